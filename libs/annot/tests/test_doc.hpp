#pragma once
// Documents built in memory from object texts, for the annotation tests.

#include <testkit/memory_document.hpp>

namespace quill::annot::testing {

using testkit::make_doc;
using testkit::parse;
using testkit::text;

}  // namespace quill::annot::testing
