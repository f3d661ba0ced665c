#pragma once
// The program's 22 built-in stamps and their lookup by the name that follows
// "stamp-" in a tool name. Pure.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quill::ui::stamps {

// PDF stamp names by stamp number; "BF" marks the program's private names.
inline constexpr std::array<std::string_view, 22> kBuiltinStampNames{
    "Approved",         "BFCompleted",   "Confidential",       "Draft",          "Final",
    "ForComment",       "ForPublicRelease", "BFInformationOnly", "NotApproved",  "NotForPublicRelease",
    "BFPreliminaryResults", "BFVoid",    "BFAccepted",         "BFInitialHere",  "BFRejected",
    "BFSignHere",       "BFWitness",     "BFDynApproved",      "BFDynConfidential", "BFDynReceived",
    "BFDynReviewed",    "BFDynRevised"};

// The stamp whose name without its "BF" prefix equals the text, ASCII case
// ignored ("signhere" gives 15, "BFVoid" nothing).
std::optional<std::uint8_t> find_stamp_by_name(std::string_view name);

}  // namespace quill::ui::stamps
