#pragma once
// Files a feature produces besides the open document (reports, exported
// pages, certificates): checked names, a folder the user picks, and never a
// file already there replaced. Interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sign/certificate.hpp>

namespace quill::ui {
class App;
}

namespace quill::ui::files {

struct OutputFile {
  std::string name;  // a plain file name, no folder
  std::shared_ptr<const std::vector<std::uint8_t>> contents;
};

// Not empty, ".", "..", no "/" or "\", no ":" anywhere (so no drive letter).
bool is_plain_file_name(std::string_view name);

// The name to write `name` under in `folder` without replacing a file:
// "report.html", else "report (2).html", "report (3).html", ...
std::string unused_name_in(const std::string& folder, std::string_view name);

// Writes the files in order into the folder; stops at the first failure.
// The status line tells the outcome.
void write_files_to_folder(App& app, const std::string& folder, const std::vector<OutputFile>& files);

// Checks every name, then asks for a folder titled `title` and writes there.
void write_output_files(App& app, std::vector<OutputFile> files, std::string title);

}  // namespace quill::ui::files

namespace quill::ui::sign {

// Writes the certificate as PEM into a folder the user picks, named for its holder.
void export_certificate(App& app, const quill::sign::Certificate& certificate);

}  // namespace quill::ui::sign
