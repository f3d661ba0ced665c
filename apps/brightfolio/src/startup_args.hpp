#pragma once
// What the entry hands to the application creator.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "single_instance.hpp"

namespace quill::app {

inline constexpr std::string_view kVersion = "0.13.0";

struct StartupArgs {
  std::vector<std::string> files;  // absolute, in command-line order
  std::vector<std::pair<std::string, std::string>> options;
  std::optional<std::pair<std::string, std::string>> startup_message;  // always empty from the entry
  std::optional<std::string> control_file;
  std::shared_ptr<bool> creator_reached = std::make_shared<bool>(false);  // interface thread only
  std::shared_ptr<InstanceInbox> instance_inbox;  // present when this process listens
  bool restored = false;                           // always false from the entry
  bool create_images = false;
};

}  // namespace quill::app
