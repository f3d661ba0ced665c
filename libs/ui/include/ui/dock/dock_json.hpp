#pragma once
// The JSON form of the dock layout and of single dock operations. Writing
// never fails; reading returns the first fault as a text that names what
// was wrong (a missing member, a wrong type, length or value, an unknown
// variant). Reading checks form only: the layout checks judge the values.
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/dock/layout.hpp"

namespace quill::ui::docking {

nlohmann::json write_layout_json(const DockLayout& state);
nlohmann::json write_node_json(const DockNode& node);
nlohmann::json write_placement_json(const Placement& placement);
nlohmann::json write_split_size_json(SplitSize size);

std::expected<DockOperation, std::string> read_operation_json(const nlohmann::json& value);
std::expected<std::vector<Side>, std::string> read_path_json(const nlohmann::json& value);
std::expected<SplitSize, std::string> read_split_size_json(const nlohmann::json& value);
std::expected<Placement, std::string> read_placement_json(const nlohmann::json& value);
std::expected<DockRect, std::string> read_rect_json(const nlohmann::json& value);
std::expected<PanelId, std::string> read_panel_json(const nlohmann::json& value);

}  // namespace quill::ui::docking
