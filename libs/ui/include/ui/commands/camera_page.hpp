#pragma once
// Adjusting a photographed page again: the previous clean-up (and its turn)
// is taken back first when it is still the newest history, so clean-ups
// never stack. Interface thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>

#include <engine/error.hpp>
#include <engine/session.hpp>

namespace quill::ui {
class App;
}

namespace quill::ui::editing {

// Cleans up the photographed page and records it as one edit labelled
// "Enhance camera image".
using CameraEnhancer = std::function<std::expected<void, engine::Error>(
    engine::Session& session, std::uint64_t document_id, std::uint64_t page, const std::array<double, 8>& corners,
    std::uint8_t mode, std::uint8_t option)>;

// The clean-up this build has: none yet, so it answers with an error.
CameraEnhancer camera_enhancer();

// Re-applies the tab's camera adjustment.
void enhance_camera_page(App& app, std::size_t tab_index, const CameraEnhancer& enhance = camera_enhancer());

}  // namespace quill::ui::editing
