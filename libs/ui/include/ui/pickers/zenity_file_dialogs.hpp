#pragma once
// File dialogs through the zenity program, for desktops where GTK can't start
// in this process.

#include <string>

#include "ui/pickers/picker.hpp"

namespace quill::ui::pickers {

class ZenityFileDialogs final : public FileDialogs {
 public:
  explicit ZenityFileDialogs(std::string program = "zenity") : program_(std::move(program)) {}
  std::vector<std::string> show(const PickerRequest& request) override;

 private:
  std::string program_;
};

}  // namespace quill::ui::pickers
