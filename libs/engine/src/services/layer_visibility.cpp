#include "engine/layer_visibility.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/session.hpp"

namespace quill::engine {

std::shared_ptr<const std::vector<LayerState>> layer_states(const render::DocumentInspection& inspection) {
  std::vector<LayerState> states;
  states.reserve(inspection.layers.size());
  for (const render::LayerEntry& layer : inspection.layers)
    states.push_back({layer.id.number, layer.id.generation, layer.visible});
  return std::make_shared<const std::vector<LayerState>>(std::move(states));
}

void refresh_layer_state(OpenDocument& record) {
  record.render_options.layers = layer_states(record.inspection);
  record.rebuild_render_service();
}

bool set_layer_visible(OpenDocument& record, std::size_t index, bool visible) {
  auto& layers = record.inspection.layers;
  if (index >= layers.size() || layers[index].visible == visible) return false;
  layers[index].visible = visible;
  refresh_layer_state(record);
  return true;
}

bool apply_layer_state_action(OpenDocument& record, const std::vector<LayerStateChange>& changes,
                              bool preserve_radio_groups) {
  auto& layers = record.inspection.layers;
  std::vector<bool> before;
  before.reserve(layers.size());
  std::unordered_map<cos::ObjectId, std::size_t, cos::ObjectIdHash> index_of;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    before.push_back(layers[i].visible);
    index_of.emplace(layers[i].id, i);  // the first layer with an id wins
  }

  auto radio_rule = [&](const cos::ObjectId& id) {
    for (const std::vector<cos::ObjectId>& group : record.inspection.radio_groups) {
      if (std::find(group.begin(), group.end(), id) == group.end()) continue;
      for (const cos::ObjectId& member : group) {
        if (member == id) continue;
        if (auto other = index_of.find(member); other != index_of.end()) layers[other->second].visible = false;
      }
    }
  };

  for (const LayerStateChange& change : changes) {
    const cos::ObjectId id{change.number, change.generation};
    auto found = index_of.find(id);
    if (found == index_of.end()) continue;
    render::LayerEntry& layer = layers[found->second];
    switch (change.operation) {
      case LayerStateChange::On:
        layer.visible = true;
        if (preserve_radio_groups) radio_rule(id);
        break;
      case LayerStateChange::Off: layer.visible = false; break;
      case LayerStateChange::Toggle:
        layer.visible = !layer.visible;
        if (layer.visible && preserve_radio_groups) radio_rule(id);
        break;
      default: break;
    }
  }

  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].visible != before[i]) {
      refresh_layer_state(record);
      return true;
    }
  }
  return false;
}

bool Session::set_layer_visible(std::uint64_t id, std::size_t index, bool visible) {
  OpenDocument* record = find(id);
  return record && engine::set_layer_visible(*record, index, visible);
}

bool Session::apply_layer_state_action(std::uint64_t id, const std::vector<LayerStateChange>& changes,
                                       bool preserve_radio_groups) {
  OpenDocument* record = find(id);
  return record && engine::apply_layer_state_action(*record, changes, preserve_radio_groups);
}

}  // namespace quill::engine
