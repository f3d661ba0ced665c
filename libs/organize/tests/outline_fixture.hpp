#pragma once
// Outlines for the bookmark tests: small trees built from a compact text,
// the tree read back as text, and mutool's outline listing parsed.

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <cos/text_string.hpp>
#include <fmt/format.h>

#include "fixture.hpp"
#include "organize/outline.hpp"

namespace outline_fixture {

using namespace quill;

// The tree as "Title{Count}(children...)", siblings separated by commas;
// {Count} only where the item has one. Each object is shown once, as the
// library's own walks read it.
inline std::string tree_text(const cos::Document& doc, cos::ObjectId node, cos::ObjectIdSet& visited) {
  std::vector<std::string> parts;
  for (cos::ObjectId kid : organize::outline_children(doc, node, visited)) {
    const cos::Dictionary* d = doc.get_object(kid.number)->dictionary_or_stream_dict();
    std::string text;
    if (const cos::Object* t = d->get("Title"); t && t->as_string()) text = cos::decode_text_string(t->as_string()->bytes);
    if (const cos::Object* c = d->get("Count")) {
      cos::Bytes count;
      c->write(count);
      text += "{" + count + "}";
    }
    std::string inner = tree_text(doc, kid, visited);
    if (!inner.empty()) text += "(" + inner + ")";
    parts.push_back(text);
  }
  return fmt::format("{}", fmt::join(parts, ","));
}

inline std::string tree_text(const cos::Document& doc) {
  auto root = organize::outline_root(doc);
  if (!root) return "<no outline>";
  cos::ObjectIdSet visited;
  visited.insert(*root);
  std::string text = tree_text(doc, *root, visited);
  const cos::Dictionary* d = doc.get_object(root->number)->dictionary_or_stream_dict();
  if (const cos::Object* c = d ? d->get("Count") : nullptr) {
    cos::Bytes count;
    c->write(count);
    text = "{" + count + "}" + text;
  }
  return text;
}

// A document with `pages` pages (objects 3..) and an outline rooted at
// object 100 whose items are given as (number, body) pairs; bodies may name
// pages and each other.
inline cos::Document with_outline(std::uint32_t pages, const std::map<std::uint32_t, std::string>& items,
                                  std::string root = "<< /Type /Outlines /First 101 0 R /Last 101 0 R >>") {
  std::map<std::uint32_t, std::string> objects = items;
  std::string kids;
  for (std::uint32_t k = 0; k < pages; ++k) {
    objects[3 + k] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
    kids += fmt::format("{} 0 R ", 3 + k);
  }
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /Outlines 100 0 R >>";
  objects[2] = fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages);
  objects[100] = std::move(root);
  return fixture::document_of(objects);
}

// Three top-level items A, B, C (101, 102, 103), B with children B1, B2
// (111, 112), closed.
inline cos::Document abc(std::uint32_t pages = 5) {
  return with_outline(
      pages,
      {
          {101, "<< /Title (A) /Parent 100 0 R /Next 102 0 R /Dest [3 0 R /Fit] >>"},
          {102, "<< /Title (B) /Parent 100 0 R /Prev 101 0 R /Next 103 0 R /First 111 0 R /Last 112 0 R /Count -2 >>"},
          {103, "<< /Title (C) /Parent 100 0 R /Prev 102 0 R >>"},
          {111, "<< /Title (B1) /Parent 102 0 R /Next 112 0 R >>"},
          {112, "<< /Title (B2) /Parent 102 0 R /Prev 111 0 R >>"},
      },
      "<< /Type /Outlines /First 101 0 R /Last 103 0 R /Count 3 >>");
}

// One item of a listing: its depth (0 = top level), title and 1-based page
// (0 when it has none).
struct Line {
  int depth = 0;
  std::string title;
  std::uint64_t page = 0;
  char mark = 0;  // mutool's: '-' open, '+' closed, '|' leaf; not compared
  friend bool operator==(const Line& a, const Line& b) {
    return a.depth == b.depth && a.title == b.title && a.page == b.page;
  }
};

inline std::string to_string(const std::vector<Line>& lines) {
  std::string out;
  for (const auto& l : lines) out += fmt::format("{}{} #{}\n", std::string(2 * l.depth, ' '), l.title, l.page);
  return out;
}

// `mutool show file outline`: a state mark, one tab per level, the quoted
// title, a tab and the link (#page=N&...).
inline std::vector<Line> mutool_outline(const fixture::fs::path& file) {
  std::vector<Line> lines;
  auto out = fixture::run(fmt::format("mutool show {} outline", fixture::quoted(file)));
  if (!out) return lines;
  std::istringstream in(*out);
  for (std::string text; std::getline(in, text);) {
    if (text.empty()) continue;
    Line line;
    line.mark = text[0];
    std::size_t at = 1;
    while (at < text.size() && text[at] == '\t') ++at;
    line.depth = static_cast<int>(at) - 2;
    std::size_t open = text.find('"', at);
    std::size_t close = text.rfind('"');
    if (open == std::string::npos || close <= open) continue;
    line.title = text.substr(open + 1, close - open - 1);
    std::size_t page = text.find("#page=", close);
    if (page != std::string::npos) line.page = std::stoull(text.substr(page + 6));
    lines.push_back(line);
  }
  return lines;
}

}  // namespace outline_fixture
