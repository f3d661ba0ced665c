#pragma once
// The commands the window chrome runs itself, reached by their identifiers
// until the full command table takes them over. Interface thread only.

#include <string>

#include "ui/app.hpp"

namespace quill::ui::dialog_kind {
inline constexpr std::uint8_t About = 1;
inline constexpr std::uint8_t Preferences = 2;
}  // namespace quill::ui::dialog_kind

namespace quill::ui::chrome {

// Runs the command when the chrome or the document view knows it; false
// otherwise (nothing changed).
bool run_known_command(App& app, const std::string& id);

// The application's command handler: a known command runs; any other one is
// reported in the status line and the log, so it never seems to have worked.
void dispatch_command(App& app, const std::string& id);

}  // namespace quill::ui::chrome
