#pragma once
// The reading-colours list of Preferences: six modes, the current one
// marked; a choice updates the setting and re-renders every open tab whose
// document takes the new colours. Interface thread only.

#include <array>
#include <string_view>

namespace quill::ui {

class App;
struct DocTab;

struct ReadingMode {
  std::string_view key, name;
};
inline constexpr std::array<ReadingMode, 6> kReadingModes{{{"off", "Off"},
                                                           {"black-on-white", "Black on white"},
                                                           {"white-on-black", "White on black"},
                                                           {"yellow-on-black", "Yellow on black"},
                                                           {"green-on-black", "Green on black"},
                                                           {"custom", "Custom"}}};

// The key of the application's setting: "off", a named mode whose colours
// and switches it holds exactly, else "custom".
std::string_view current_reading_key(const App& app);

// What choosing `key` does: the setting changes (a parser error leaves it and
// every tab alone), each tab's document takes it, and tabs whose document
// changed drop their page-derived state. Returns the number of tabs cleared.
std::size_t choose_reading_mode(App& app, std::string_view key);

// Drops what was derived from the tab's pages: rasters and their textures,
// page texts, find hits, selection and pending requests.
void clear_derived_state(App& app, DocTab& tab);

// The list inside an open popup (the Preferences combo); closes it on a choice.
void reading_colours_menu(std::string_view current_key, App& app);

}  // namespace quill::ui
