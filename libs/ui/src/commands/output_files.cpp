#include "ui/commands/output_files.hpp"

#include <fmt/format.h>

#include <filesystem>

#include <sign/certificate_files.hpp>
#include <sign/name.hpp>

#include "ui/app.hpp"
#include "ui/files/atomic_write.hpp"
#include "ui/files/safe_file_name.hpp"
#include "ui/i18n/text.hpp"

namespace quill::ui::files {

namespace fs = std::filesystem;

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos;
}

std::string unused_name_in(const std::string& folder, std::string_view name) {
  auto taken = [&](const std::string& candidate) {
    std::error_code ignored;
    return fs::symlink_status(fs::path(folder) / candidate, ignored).type() != fs::file_type::not_found;
  };
  if (!taken(std::string(name))) return std::string(name);
  const std::size_t dot = name.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > 0;
  const std::string_view stem = has_extension ? name.substr(0, dot) : name;
  const std::string_view extension = has_extension ? name.substr(dot) : std::string_view();
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = fmt::format("{} ({}){}", stem, n, extension);
    if (!taken(candidate)) return candidate;
  }
}

void write_files_to_folder(App& app, const std::string& folder, const std::vector<OutputFile>& files) {
  for (const OutputFile& file : files) {
    const std::string name = unused_name_in(folder, file.name);
    const std::string path = (fs::path(folder) / name).string();
    std::string_view bytes;
    if (file.contents) bytes = {reinterpret_cast<const char*>(file.contents->data()), file.contents->size()};
    if (auto written = write_file_atomically(path, bytes); !written) {
      app.set_status(i18n::fill_placeholders(i18n::tr("Couldn't write {name}: {e}"),
                                             {{"name", file.name}, {"e", written.error().text}}));
      return;
    }
  }
  if (files.size() == 1)
    app.set_status(i18n::fill_placeholders(i18n::tr("Wrote 1 file to {dir}"), {{"dir", folder}}));
  else
    app.set_status(i18n::fill_placeholders(i18n::tr("Wrote {n} files to {dir}"),
                                           {{"n", std::to_string(files.size())}, {"dir", folder}}));
}

void write_output_files(App& app, std::vector<OutputFile> files, std::string title) {
  for (const OutputFile& file : files) {
    if (!is_plain_file_name(file.name)) {
      app.set_status(i18n::fill_placeholders(
          i18n::tr("Couldn't write {name}: {e}"), {{"name", file.name}, {"e", i18n::tr("the name is not a plain file name")}}));
      return;
    }
  }
  pickers::PickerRequest request;
  request.kind = pickers::PickerKind::PickFolder;
  request.title = std::move(title);
  app.request_picker(std::move(request), pickers::NoBinding{},
                     [files = std::move(files)](App& a, std::vector<std::string> paths) {
                       if (!paths.empty()) write_files_to_folder(a, paths.front(), files);
                     });
}

}  // namespace quill::ui::files

namespace quill::ui::sign {

void export_certificate(App& app, const quill::sign::Certificate& certificate) {
  const std::string pem = quill::sign::certificate_pem(certificate);
  files::OutputFile file{files::safe_file_name(quill::sign::name_display(certificate.subject)) + ".cer",
                         std::make_shared<const std::vector<std::uint8_t>>(pem.begin(), pem.end())};
  files::write_output_files(app, {std::move(file)}, i18n::tr("Export certificate"));
}

}  // namespace quill::ui::sign
