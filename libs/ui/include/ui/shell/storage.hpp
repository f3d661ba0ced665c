#pragma once
// The key-value persistence file of the window ("brightfolio", "window", ...),
// kept as one compact JSON object of texts in the data folder and written
// atomically (temporary file, then rename). Interface thread only.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quill::ui::shell {

inline constexpr std::string_view kStorageFileName = "brightfolio-storage.json";

class Storage {
 public:
  // Reads the file when it exists and holds a JSON object of texts; anything
  // else starts empty (the file is rewritten at the next save).
  explicit Storage(std::filesystem::path file);

  std::optional<std::string> get(const std::string& key) const;
  void set(const std::string& key, std::string value);
  void remove(const std::string& key);
  // Writes the file when something changed; returns the error text on failure.
  std::optional<std::string> flush();
  const std::filesystem::path& path() const { return file_; }

 private:
  std::filesystem::path file_;
  std::map<std::string, std::string> values_;
  bool dirty_ = false;
};

}  // namespace quill::ui::shell
