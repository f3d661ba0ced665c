#pragma once
// The user's choice of visible layers (optional content groups): kept in the
// record, handed to the render service, never written into the document.
// Runs on the interface thread, like every record operation.

#include <cstdint>
#include <memory>
#include <vector>

#include <render/inspection.hpp>

#include "engine/open_document.hpp"

namespace quill::engine {

// One entry of a set-layer-state action.
struct LayerStateChange {
  enum : std::uint8_t { On = 0, Off = 1, Toggle = 2 };
  std::uint8_t operation = On;
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
};

// The render service's copy of the layers' flags, in layer order.
std::shared_ptr<const std::vector<LayerState>> layer_states(const render::DocumentInspection& inspection);

// Rebuilds the layer state from the layers and then the render service; the
// edit counter stays.
void refresh_layer_state(OpenDocument& record);

// True when the layer's flag changed.
bool set_layer_visible(OpenDocument& record, std::size_t index, bool visible);
// True when any layer's flag changed; the radio groups of the default
// configuration hold only with `preserve_radio_groups`.
bool apply_layer_state_action(OpenDocument& record, const std::vector<LayerStateChange>& changes,
                              bool preserve_radio_groups);

}  // namespace quill::engine
