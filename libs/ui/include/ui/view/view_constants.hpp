#pragma once
// The document view's fixed numbers, in screen points unless named otherwise.

#include <cstddef>

namespace quill::ui::view {

inline constexpr float kPointsToScreen = 4.0f / 3.0f;  // per PDF point at zoom 1
inline constexpr float kSideMargin = 70;
inline constexpr float kHorizontalAllowance = 140;
inline constexpr float kSmallestFitWidth = 100;
inline constexpr float kTopMargin = 28;
inline constexpr float kVerticalAllowance = 56;
inline constexpr float kPageGap = 14;
inline constexpr float kPixelTolerance = 0.01f;
inline constexpr float kZoomMin = 0.08f;
inline constexpr float kZoomMax = 64.0f;
inline constexpr float kNearBand = 400;            // pages this close are prepared, not counted visible
inline constexpr float kCurrentPageHysteresis = 0.5f;
inline constexpr float kHitTopOffset = 60;          // page points above a find hit
inline constexpr std::size_t kBackHistoryLimit = 200;
inline constexpr double kFlickTimeConstant = 0.35;
inline constexpr double kFlickFrameGap = 0.1;
inline constexpr float kFlickStopSpeed = 10;
inline constexpr double kRenderSettle = 0.35;
inline constexpr double kRenderSettleRepaint = 0.38;
inline constexpr double kScrollSettle = 0.25;
inline constexpr double kScrollSettleRepaint = 0.28;
inline constexpr float kScrollSettleDistance = 2;
inline constexpr float kDeviceScaleEpsilon = 1.1920929e-7f;

}  // namespace quill::ui::view
