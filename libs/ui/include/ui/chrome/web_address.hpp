#pragma once
// Web addresses the program opens in the desktop's browser: the Help menu's
// links, and the one way to hand an address to the browser.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill::ui {
class App;
}

namespace quill::ui::chrome {

struct HelpLink {
  std::string_view command, label, address, icon;
};
// The makers' community chat, the product page, its source code and the
// makers' site.
extern const std::array<HelpLink, 4> kHelpLinks;
std::optional<std::string_view> help_address(std::string_view command);

// Starts `program` with `arguments` as its argument vector (no shell, so no
// character of an argument means anything more) and does not wait for it;
// the child is reaped in the background. The error names what failed.
std::expected<void, std::string> spawn_detached(const std::string& program, const std::vector<std::string>& arguments);

// Opens an http or https address in the browser through xdg-open, as one
// argument; only while the window exists. Anything else says why on the
// status line.
void open_address(App& app, std::string_view address);

}  // namespace quill::ui::chrome
