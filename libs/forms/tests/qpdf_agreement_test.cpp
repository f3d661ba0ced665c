// The model against qpdf's reading of the same forms: every widget row that
// `qpdf --json --json-key=acroform` lists belongs to a model field of the same
// full name, kind and flags. Skips when qpdf or the corpus is missing.
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include <cos/text_string.hpp>

#include "corpus_test.hpp"
#include "forms/form_model.hpp"

namespace {

using namespace quill;

struct QpdfRow {
  std::uint32_t widget = 0;
  std::string full_name;
  std::string field_type;
  std::uint32_t flags = 0;
};

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 65536> buffer{};
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

// The JSON string starting at the quote at `pos`.
std::string json_string(std::string_view line, std::size_t pos) {
  std::string out;
  for (std::size_t i = pos + 1; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] != '\\' || i + 1 >= line.size()) {
      out += line[i];
      continue;
    }
    const char e = line[++i];
    if (e == 'u' && i + 4 < line.size()) {
      cos::append_utf8(out, static_cast<char32_t>(std::stoul(std::string(line.substr(i + 1, 4)), nullptr, 16)));
      i += 4;
    } else {
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
  }
  return out;
}

// qpdf prints one key a line: field keys indented 8 spaces, those of the
// field's annotation 10.
std::vector<QpdfRow> qpdf_rows(const std::filesystem::path& file) {
  std::vector<QpdfRow> rows;
  std::istringstream in(run("qpdf --json --json-key=acroform '" + file.string() + "' 2>/dev/null"));
  std::string line;
  QpdfRow row;
  while (std::getline(in, line)) {
    auto value_of = [&](std::string_view key) -> std::optional<std::string_view> {
      std::string prefix = "\"";
      prefix += key;
      prefix += "\": ";
      const auto at = line.find(prefix);
      if (at == std::string::npos) return std::nullopt;
      return std::string_view(line).substr(at + prefix.size());
    };
    const bool annotation_key = line.starts_with("          \"");
    const bool field_key = !annotation_key && line.starts_with("        \"");
    if (annotation_key) {
      if (auto v = value_of("object")) row.widget = static_cast<std::uint32_t>(std::stoul(json_string(*v, 0)));
    } else if (field_key) {
      if (auto v = value_of("fieldflags")) row.flags = static_cast<std::uint32_t>(std::stoul(std::string(*v)));
      if (auto v = value_of("fieldtype"); v && v->starts_with('"')) row.field_type = json_string(*v, 0);
      if (auto v = value_of("fullname")) row.full_name = json_string(*v, 0);
      if (value_of("value")) {  // the last key of a field
        rows.push_back(row);
        row = {};
      }
    }
  }
  return rows;
}

std::optional<forms::FieldKind> kind_of(const QpdfRow& row) {
  if (row.field_type.empty()) return std::nullopt;
  return forms::field_kind(row.field_type.substr(1), row.flags);
}

TEST(QpdfAgreement, WidgetsBelongToTheSameFields) {
  const auto root = forms_test::corpus_path("");
  if (!std::filesystem::exists(root) || run("qpdf --version 2>/dev/null").empty()) GTEST_SKIP();
  // Rows where the model follows its own rules and qpdf reads differently.
  const std::map<std::string, std::set<std::uint32_t>> known = {
      // /Fields lists the two widgets of "veg" (no /T, no /FT of their own)
      // but not their parent: the walk starts at the listed objects, which
      // make no field; qpdf climbs to the parent.
      {"opt_demo.pdf", {22, 23}},
      // The kids of Group1 carry /T (Group1) themselves, so each is a field
      // Group1.Group1 below the group; qpdf takes them as widgets of Group1.
      {"issue15096.pdf", {62, 66}},
  };
  std::size_t files = 0, rows_checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.path().extension() != ".pdf") continue;
    const auto rows = qpdf_rows(entry.path());
    if (rows.empty()) continue;
    auto doc = forms_test::load_file(entry.path());
    if (!doc) continue;
    ++files;
    const auto model = forms::build_form_model(*doc);
    std::multimap<std::uint32_t, const forms::FormField*> by_widget;
    for (const auto& f : model.fields)
      for (const auto& w : f.widgets) by_widget.emplace(w.object_id.number, &f);
    const auto name = entry.path().filename().string();
    for (const auto& row : rows) {
      if (known.contains(name) && known.at(name).contains(row.widget)) continue;
      ++rows_checked;
      const auto [first, last] = by_widget.equal_range(row.widget);
      const bool found = std::any_of(first, last, [&](const auto& item) {
        const auto& f = *item.second;
        return f.name == row.full_name && f.flags == row.flags && kind_of(row) == f.kind;
      });
      EXPECT_TRUE(found) << name << " widget " << row.widget << " " << row.full_name;
    }
  }
  EXPECT_GE(files, 40u);
  EXPECT_GT(rows_checked, 300u);
}

}  // namespace
