#include "ui/recovery/recovery_meta.hpp"

#include <array>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace quill::ui::recovery {

namespace {

constexpr std::size_t kMaxRecordBytes = 1 << 20;  // a record is a few hundred bytes
constexpr int kMaxNesting = 64;                   // extra keys may hold anything, but not without end
constexpr std::array<std::string_view, 6> kFields = {"key", "name", "path", "saved_at", "encrypted", "instance"};

using Json = nlohmann::json;

std::expected<void, std::string> take(const Json& value, std::string_view field, RecoveryMeta& meta) {
  auto text = [&](std::string& out) -> std::expected<void, std::string> {
    if (!value.is_string()) return std::unexpected(fmt::format("invalid type for `{}`, expected a string", field));
    out = value.get<std::string>();
    return {};
  };
  auto optional_text = [&](std::optional<std::string>& out) -> std::expected<void, std::string> {
    if (value.is_null()) {
      out.reset();
      return {};
    }
    std::string s;
    if (auto ok = text(s); !ok) return ok;
    out = std::move(s);
    return {};
  };
  if (field == "key") return text(meta.key);
  if (field == "name") return text(meta.name);
  if (field == "path") return optional_text(meta.path);
  if (field == "instance") return optional_text(meta.instance);
  if (field == "saved_at") {
    if (!value.is_number_unsigned())
      return std::unexpected(std::string("invalid type for `saved_at`, expected a non-negative integer"));
    meta.saved_at = value.get<std::uint64_t>();
    return {};
  }
  if (!value.is_boolean()) return std::unexpected(std::string("invalid type for `encrypted`, expected a boolean"));
  meta.encrypted = value.get<bool>();
  return {};
}

}  // namespace

std::string write_recovery_meta(const RecoveryMeta& meta) {
  nlohmann::ordered_json object;
  object["key"] = meta.key;
  object["name"] = meta.name;
  object["path"] = meta.path ? nlohmann::ordered_json(*meta.path) : nlohmann::ordered_json(nullptr);
  object["saved_at"] = meta.saved_at;
  object["encrypted"] = meta.encrypted;
  object["instance"] = meta.instance ? nlohmann::ordered_json(*meta.instance) : nlohmann::ordered_json(nullptr);
  return object.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<RecoveryMeta, std::string> read_recovery_meta(std::string_view bytes) {
  if (bytes.size() > kMaxRecordBytes) return std::unexpected(std::string("the record is too large"));
  std::optional<std::string> duplicate;
  bool too_deep = false;
  std::array<bool, kFields.size()> seen{};
  auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth > kMaxNesting) too_deep = true;
    if (event == Json::parse_event_t::key && depth == 1 && !duplicate) {
      for (std::size_t i = 0; i < kFields.size(); ++i)
        if (parsed.is_string() && parsed.get_ref<const std::string&>() == kFields[i]) {
          if (seen[i]) duplicate = std::string(kFields[i]);
          seen[i] = true;
        }
    }
    return !too_deep;
  };
  Json value = Json::parse(bytes.begin(), bytes.end(), watch, false);
  if (too_deep) return std::unexpected(std::string("the record is nested too deeply"));
  if (value.is_discarded()) return std::unexpected(std::string("the record is not valid JSON"));

  RecoveryMeta meta;
  if (value.is_array()) {
    if (value.size() != kFields.size())
      return std::unexpected(fmt::format("invalid length {}, expected struct RecoveryMeta with 6 elements", value.size()));
    for (std::size_t i = 0; i < kFields.size(); ++i)
      if (auto ok = take(value[i], kFields[i], meta); !ok) return std::unexpected(ok.error());
    return meta;
  }
  if (!value.is_object()) return std::unexpected(std::string("invalid type, expected struct RecoveryMeta"));
  if (duplicate) return std::unexpected(fmt::format("duplicate field `{}`", *duplicate));
  for (std::string_view field : kFields) {
    auto it = value.find(std::string(field));
    if (it == value.end()) {
      if (field == "path" || field == "instance") continue;
      return std::unexpected(fmt::format("missing field `{}`", field));
    }
    if (auto ok = take(*it, field, meta); !ok) return std::unexpected(ok.error());
  }
  return meta;
}

}  // namespace quill::ui::recovery
