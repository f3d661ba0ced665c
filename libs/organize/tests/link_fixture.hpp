#pragma once
// Links and page texts of a saved file, as mutool and pdftotext see them.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "fixture.hpp"

namespace link_fixture {

inline const char* link_script = R"js(var doc = new Document(scriptArgs[0]);
for (var i = 0; i < doc.countPages(); i++) {
  var links = doc.loadPage(i).getLinks();
  for (var j = 0; j < links.length; j++) {
    var l = links[j];
    var uri = (typeof l.getURI == "function") ? l.getURI() : l.uri;
    print((i + 1) + " " + uri);
  }
}
)js";

struct Link {
  std::uint64_t page = 0;
  std::uint64_t target = 0;  // 0: none or external
  friend bool operator==(const Link&, const Link&) = default;
};

inline std::vector<Link> internal_links(const fixture::fs::path& script, const fixture::fs::path& file) {
  std::vector<Link> links;
  auto out = fixture::run(fmt::format("mutool run {} {}", fixture::quoted(script), fixture::quoted(file)));
  if (!out) return links;
  std::istringstream in(*out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Link link;
    std::string uri;
    fields >> link.page >> uri;
    if (uri.rfind("#page=", 0) == 0) link.target = std::stoull(uri.substr(6));
    if (uri.rfind("mailto:", 0) != 0 && uri.rfind("http", 0) != 0) links.push_back(link);
  }
  return links;
}

inline std::vector<std::string> page_texts(const fixture::fs::path& file) {
  auto out = fixture::run(fmt::format("pdftotext -layout {} -", fixture::quoted(file)));
  std::vector<std::string> pages;
  if (!out) return pages;
  std::size_t from = 0;
  for (std::size_t ff; (ff = out->find('\f', from)) != std::string::npos; from = ff + 1)
    pages.push_back(out->substr(from, ff - from));
  return pages;
}


}  // namespace link_fixture
