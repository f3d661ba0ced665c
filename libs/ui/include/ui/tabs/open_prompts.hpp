#pragma once
// The small modal prompts that opening, saving and closing raise: the
// password of a protected document, "Save over the changed file?" and
// "Save changes to … before closing?". Each is drawn
// while its state is set in the application record and answers through the
// record's own operations. Interface thread only.

#include <array>
#include <string>
#include <vector>

namespace quill::ui {
class App;
}

namespace quill::ui::tabs {

// A button drawn this frame: its label and screen rectangle (min x, min y,
// max x, max y), so the buttons can be named and found without the pixels.
struct DrawnButton {
  std::string label;
  std::array<float, 4> rect{};
};

// "Password required": the document's name, the optional error line, a
// masked field and Open / Cancel. Enter opens, Escape cancels. The typed
// text lives only in the prompt while it shows; it is wiped from the field's
// editing state when the prompt goes.
std::vector<DrawnButton> password_prompt(App& app);

// "Save over the changed file?": Save anyway, Save as… or Cancel (which, like
// Escape, drops the parked save with its follow-up unrun).
std::vector<DrawnButton> overwrite_prompt(App& app);

// A document name as the save prompt shows it: whole up to 80 characters,
// else its first 59, "…" and its last 20.
std::string shorten_document_name(const std::string& name);

// "Save changes to “{name}” before closing?" while a tab close or a quit
// waits on unsaved changes: Don't save, Cancel (or Escape) and Save.
std::vector<DrawnButton> save_prompt(App& app);

}  // namespace quill::ui::tabs
