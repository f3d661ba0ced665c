#include "ui/shell/storage.hpp"


#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <fmt/format.h>

#include "ui/files/atomic_write.hpp"

namespace quill::ui::shell {

namespace fs = std::filesystem;

Storage::Storage(fs::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  auto value = nlohmann::json::parse(text.str(), nullptr, false);
  if (value.is_discarded() || !value.is_object()) return;
  for (auto it = value.begin(); it != value.end(); ++it)
    if (it->is_string()) values_[it.key()] = it->get<std::string>();
}

std::optional<std::string> Storage::get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void Storage::set(const std::string& key, std::string value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  values_[key] = std::move(value);
  dirty_ = true;
}

void Storage::remove(const std::string& key) { dirty_ |= values_.erase(key) > 0; }

std::optional<std::string> Storage::flush() {
  if (!dirty_) return std::nullopt;
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : values_) object[key] = value;
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  // A new file is private: the settings hold signatures and initials.
  files::WriteOptions options;
  options.new_file_mode = 0600;
  auto written = files::write_file_atomically(file_.string(), object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), options);
  if (!written) return written.error().text;
  dirty_ = false;
  return std::nullopt;
}

}  // namespace quill::ui::shell
