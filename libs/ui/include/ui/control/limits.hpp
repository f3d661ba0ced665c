#pragma once
// The control channel's fixed limits. None of them is configurable.

#include <chrono>
#include <cstddef>

namespace quill::ui::control {

inline constexpr std::size_t kMaxWaiting = 8;           // connections waiting to authenticate
inline constexpr std::size_t kMaxLingering = 8;         // connections draining after a final error
inline constexpr std::size_t kMaxAuthenticated = 16;    // live authenticated connections
inline constexpr std::size_t kMaxLineBeforeAuth = 4096; // bytes, without the line feed
inline constexpr std::size_t kMaxLineAfterAuth = 16u << 20;
inline constexpr int kMaxJsonDepth = 128;
inline constexpr std::chrono::seconds kAuthDeadline{10};
inline constexpr std::chrono::seconds kSendTimeout{30};
inline constexpr std::chrono::seconds kDrainTime{1};
inline constexpr std::chrono::seconds kAnswerWait{30};  // a connection's wait for the interface
inline constexpr double kFrameWaitSeconds = 5.0;        // deferred answers: input and screenshots
inline constexpr std::size_t kFailedHandshakeBurst = 16;  // within one second, then accept pauses 1 s
inline constexpr std::size_t kReadBuffer = 8192;
inline constexpr std::size_t kDrainPiece = 1024;
inline constexpr int kListenBacklog = 128;
inline constexpr int kTokenBytes = 16;
inline constexpr std::size_t kDefaultInspectLimit = 500;
inline constexpr int kMaxDragSteps = 200;
inline constexpr int kDefaultDragSteps = 8;
inline constexpr double kMinWindowSide = 320, kMaxWindowSide = 8192;

}  // namespace quill::ui::control
