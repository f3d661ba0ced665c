#pragma once
// Documents built in memory from object texts, for the page-walk tests.

#include <testkit/memory_document.hpp>

namespace quill::measure::testing {

using testkit::make_doc;
using testkit::parse;

}  // namespace quill::measure::testing
