#pragma once
// Documents built in memory from object texts, for the annotation tests.

#include <string_view>

#include <testkit/memory_document.hpp>

namespace quill::annot::testing {

using testkit::make_doc;
using testkit::parse;
using testkit::text;

// One page whose /Annots lists object 10, the given annotation.
inline cos::Document page_with(std::string_view annotation) {
  auto doc = make_doc({{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"}});
  doc.set_object(3, 0, parse("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R] >>"));
  doc.set_object(10, 0, parse(annotation));
  return doc;
}

}  // namespace quill::annot::testing
