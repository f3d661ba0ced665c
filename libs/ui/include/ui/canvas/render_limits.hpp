#pragma once
// Budgets of the page rasters on screen and of their exchange with the render
// service.

#include <cstddef>
#include <cstdint>

namespace quill::ui::canvas {

inline constexpr std::size_t kPageCacheBytes = 134'217'728;   // 128 MiB
inline constexpr std::size_t kTileCacheBytes = 134'217'728;   // 128 MiB
inline constexpr std::size_t kThumbnailCacheBytes = 25'165'824;  // 24 MiB
inline constexpr std::size_t kMaxKeptPages = 24;
inline constexpr std::size_t kKeptPageTexts = 24;
inline constexpr std::size_t kResultsPerFrame = 8;
inline constexpr std::size_t kResultsPerFrameInline = 1;
inline constexpr std::size_t kUploadBytesPerFrame = 16'777'216;  // 16 MiB
inline constexpr double kIntakeSeconds = 0.004;
inline constexpr double kOutstandingRepaintSeconds = 0.030;
// A page without a raster for longer than this says it is unusually complex.
inline constexpr double kSlowPlaceholderSeconds = 6.0;
// Rasters taking this many milliseconds or more mark a heavy page.
inline constexpr std::uint32_t kHeavyPageMillis = 500;
inline constexpr std::uint32_t kTextureLimit = 4096;
inline constexpr std::uint32_t kCappedWholePageSide = 2048;
// The key of a raster that is to be replaced (all bits set).
inline constexpr std::uint64_t kPendingKey = ~std::uint64_t{0};
// The key of the page text requests of the view.
inline constexpr std::uint64_t kTextKey = std::uint64_t{1} << 62;

}  // namespace quill::ui::canvas
