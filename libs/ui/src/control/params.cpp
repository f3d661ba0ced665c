// The parameter readers the control methods share.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "ui/control/methods.hpp"

namespace quill::ui::control {

std::optional<std::string> check_params(const Json& params, std::string_view method,
                                        std::span<const std::string_view> allowed) {
  if (allowed.empty() && params.is_null()) return std::nullopt;
  if (!params.is_object()) return fmt::format("{}: params must be an object", method);
  for (const auto& [name, value] : params.items())
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
      return fmt::format("{}: unknown parameter {}", method, quoted_text(name));
  return std::nullopt;
}

std::expected<std::string, std::string> string_param(const Json& params, std::string_view method, std::string_view name) {
  if (params.is_object())
    if (auto it = params.find(name); it != params.end() && it->is_string()) return it->get<std::string>();
  return std::unexpected(fmt::format("{}: missing string parameter {}", method, name));
}

std::optional<std::uint64_t> widget_id(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < 0) return std::nullopt;
    return static_cast<std::uint64_t>(n);
  }
  if (!value.is_string()) return std::nullopt;
  std::string_view text = value.get_ref<const std::string&>();
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t id = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (id > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    id = id * 10 + digit;
  }
  return id;
}

std::expected<int, std::string> button_param(const Json& params, std::string_view method) {
  if (!params.is_object()) return 0;
  auto it = params.find("button");
  if (it == params.end() || !it->is_string()) return 0;
  const std::string& word = it->get_ref<const std::string&>();
  if (word == "primary" || word == "left") return 0;
  if (word == "secondary" || word == "right") return 1;
  if (word == "middle") return 2;
  return std::unexpected(fmt::format("{}: unknown button {} (primary, secondary, middle)", method, quoted_text(word)));
}

namespace {
std::optional<float> finite_float(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const float f = static_cast<float>(value.get<double>());
  if (!std::isfinite(f)) return std::nullopt;
  return f;
}
}  // namespace

std::expected<float, std::string> coordinate_param(const Json& params, std::string_view name) {
  if (params.is_object())
    if (auto it = params.find(name); it != params.end())
      if (auto value = finite_float(*it)) return *value;
  return std::unexpected(fmt::format("ui.move: {} must be a finite coordinate in points", name));
}

std::expected<std::array<float, 2>, std::string> point_param(const Json& params, std::string_view name) {
  std::vector<double> numbers;
  if (params.is_object())
    if (auto it = params.find(name); it != params.end() && it->is_array())
      for (const Json& element : *it)
        if (element.is_number()) numbers.push_back(element.get<double>());
  if (numbers.size() != 2) return std::unexpected(fmt::format("ui.drag: {} must be [x, y] in points", name));
  const float x = static_cast<float>(numbers[0]), y = static_cast<float>(numbers[1]);
  if (!std::isfinite(x) || !std::isfinite(y))
    return std::unexpected(fmt::format("ui.drag: {} must be [x, y], finite coordinates in points", name));
  return std::array<float, 2>{x, y};
}

std::expected<std::uint8_t, std::string> modifiers_param(const Json& params) {
  if (!params.is_object()) return 0;
  auto it = params.find("modifiers");
  if (it == params.end() || !it->is_array()) return 0;
  std::uint8_t held = 0;
  for (const Json& element : *it) {
    const std::string word = element.is_string() ? element.get<std::string>() : std::string();
    if (word == "ctrl" || word == "control") held |= shell::kCtrl;
    else if (word == "shift") held |= shell::kShift;
    else if (word == "alt" || word == "option") held |= shell::kAlt;
    else if (word == "cmd" || word == "command") held |= shell::kCtrl;  // the command key is Ctrl here
    else if (word == "mac_cmd") held |= shell::kSuper;
    else return std::unexpected(fmt::format("ui.key: unknown modifier {} (command, shift, alt, ctrl)", quoted_text(word)));
  }
  return held;
}

std::expected<float, std::string> window_size_param(const Json& params, std::string_view name) {
  if (params.is_object())
    if (auto it = params.find(name); it != params.end() && it->is_number()) {
      const double value = it->get<double>();
      if (value >= kMinWindowSide && value <= kMaxWindowSide) return static_cast<float>(value);
    }
  return std::unexpected(fmt::format("ui.resize: {} must be between 320 and 8192 logical points", name));
}

std::expected<Region, std::string> region_param(const Json& value) {
  std::vector<double> numbers;
  if (value.is_array())
    for (const Json& element : value)
      if (element.is_number()) numbers.push_back(element.get<double>());
  if (numbers.size() == 4) {
    Region r{static_cast<float>(numbers[0]), static_cast<float>(numbers[1]), static_cast<float>(numbers[2]),
             static_cast<float>(numbers[3])};
    if (r[0] < r[2] && r[1] < r[3]) return r;
  }
  return std::unexpected(std::string("region must be [x0, y0, x1, y1] in points"));
}

}  // namespace quill::ui::control
