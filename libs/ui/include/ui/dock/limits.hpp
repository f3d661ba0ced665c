#pragma once
// Bounds of the dock layout, so a corrupt or hostile layout stays cheap to check.
#include <cstddef>

namespace quill::ui::docking {

inline constexpr std::size_t kMaxFloating = 4096;   // floating groups in a layout
inline constexpr std::size_t kMaxPanels = 4096;     // panels in one group and in the whole layout
inline constexpr std::size_t kMaxDepth = 64;        // tree levels, the root at level 1
inline constexpr std::size_t kMaxNodes = 8192;      // tree nodes a walk visits
inline constexpr std::size_t kMaxPathSteps = 63;    // steps of a split path
inline constexpr float kMaxGeometry = 1'000'000.0f; // points, for positions, sizes and heights

}  // namespace quill::ui::docking
