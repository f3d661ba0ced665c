// The change analysis on hand-made revisions: a signed file and updates
// appended to it, judged object by object.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <fmt/format.h>
#include <testkit/pdf_file.hpp>

#include "sign/modification_analysis.hpp"
#include "sign/wordings.hpp"

namespace quill::sign {
namespace {

using Objects = std::map<std::uint32_t, std::string>;

std::string row(std::uint64_t offset, std::uint32_t generation, char type) {
  return fmt::format("{:010} {:05} {} \n", offset, generation, type);
}

std::uint64_t last_startxref(const std::string& bytes) {
  const auto at = bytes.rfind("startxref");
  return std::stoull(bytes.substr(at + 9));
}

// An incremental update of `objects` after `base`; `stream_rows`, when
// given, makes the section hybrid: its /XRefStm stream (object 90) lists
// each number at the offset given.
std::string append_update(const std::string& base, const Objects& objects,
                          const std::map<std::uint32_t, std::uint64_t>& stream_rows = {}) {
  std::string out = base;
  std::map<std::uint32_t, std::uint64_t> offsets;
  for (const auto& [number, body] : objects) {
    offsets[number] = out.size();
    out += fmt::format("{} 0 obj\n{}\nendobj\n", number, body);
  }
  std::string extra;
  if (!stream_rows.empty()) {
    std::string data, index;
    for (const auto& [number, offset] : stream_rows) {
      data += '\x01';
      for (int i = 3; i >= 0; --i) data += static_cast<char>((offset >> (8 * i)) & 0xFF);
      data += std::string(2, '\0');
      index += fmt::format("{} 1 ", number);
    }
    const auto at = out.size();
    out += fmt::format("90 0 obj\n<< /Type /XRef /W [1 4 2] /Index [{}] /Size 91 /Length {} >>\nstream\n", index,
                       data.size()) +
           data + "\nendstream\nendobj\n";
    extra = fmt::format(" /XRefStm {}", at);
  }
  const auto xref = out.size();
  out += "xref\n0 1\n" + row(0, 65535, 'f');
  for (const auto& [number, offset] : offsets) out += fmt::format("{} 1\n", number) + row(offset, 0, 'n');
  out += fmt::format("trailer\n<< /Size 91 /Root 1 0 R /Prev {}{} >>\nstartxref\n{}\n%%EOF\n", last_startxref(base),
                     extra, xref);
  return out;
}

cos::Document load(const std::string& bytes) {
  auto document = cos::Document::load(std::make_shared<const cos::Buffer>(bytes.begin(), bytes.end()),
                                      cos::SecuritySource::none());
  EXPECT_TRUE(document) << document.error().message();
  return std::move(*document);
}

// The analysis of `updated` against its first `signed_length` bytes, as an
// approval signature judges it.
Modifications analyse(const std::string& updated, std::size_t signed_length) {
  const auto current = load(updated);
  const auto signed_revision = load(updated.substr(0, signed_length));
  return analyse_modifications(current, &signed_revision, false, 2);
}

Modifications permitted(std::vector<std::string_view> kinds) { return {Modifications::Permitted{std::move(kinds)}}; }
Modifications refused(std::vector<std::string_view> kinds) { return {Modifications::NotPermitted{std::move(kinds)}}; }

// One page whose contents are an indirect array, resources shared with a
// form XObject that points back at them, a category dictionary of its own,
// an XFA form and a /DSS store.
Objects signed_objects() {
  return {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 9 0 R /DSS 20 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
      {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R /Resources 5 0 R >>"},
      {4, "[6 0 R 7 0 R]"},
      {5, "<< /Font << /F1 8 0 R >> /XObject << /X1 10 0 R >> /ExtGState 11 0 R >>"},
      {6, testkit::stream_object("", "q Q")},
      {7, testkit::stream_object("", "/X1 Do")},
      {8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
      {9, "<< /Fields [] /XFA [(preamble) 12 0 R 13 0 R 14 0 R (form) 15 0 R] >>"},
      {10, testkit::stream_object("/Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources 5 0 R", "")},
      {11, "<< /GS1 << /CA 1 >> >>"},
      {12, testkit::stream_object("", "<xdp>")},
      {13, "(datasets)"},
      {14, testkit::stream_object("", "<data/>")},
      {15, testkit::stream_object("", "<form/>")},
      {20, "<< /Certs 21 0 R /VRI 22 0 R >>"},
      {21, "[23 0 R]"},
      {22, "<< /ABC 24 0 R >>"},
      {23, testkit::stream_object("", "certificate one")},
      {24, "<< /TU (D:20240101000000Z) >>"},
  };
}

TEST(ModificationAnalysis, ObjectsTheSignerSawAndTheirKinds) {
  const std::string base = testkit::assemble_numbered_pdf(signed_objects());
  struct Case {
    const char* what;
    Objects update;
    Modifications expected;
  } cases[] = {
      {"a content stream named by the indirect array", {{7, testkit::stream_object("", "0 0 m")}},
       refused({pdf::kind::PAGE_CONTENT})},
      {"the indirect content array itself (an array)", {{4, "[6 0 R]"}}, refused({pdf::kind::OTHER_CHANGES})},
      {"a font reached through the resources", {{8, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}},
       refused({pdf::kind::PAGE_CONTENT})},
      {"shared resources that gained an entry, reached again from the form",
       {{5, "<< /Font << /F1 8 0 R >> /XObject << /X1 10 0 R >> /ExtGState 11 0 R /Shading << >> >>"}},
       refused({pdf::kind::PAGE_CONTENT})},
      {"a category dictionary that only gained an entry", {{11, "<< /GS1 << /CA 1 >> /GS2 << /CA 0.5 >> >>"}},
       refused({pdf::kind::OTHER_CHANGES})},
      {"a category dictionary whose entry changed", {{11, "<< /GS1 << /CA 0.5 >> >>"}},
       refused({pdf::kind::PAGE_CONTENT})},
      {"the datasets packet named by an indirect string", {{14, testkit::stream_object("", "<data>1</data>")}},
       permitted({pdf::kind::FORM_FILL})},
      {"the form packet", {{15, testkit::stream_object("", "<form>1</form>")}}, permitted({pdf::kind::FORM_FILL})},
      {"another XFA packet", {{12, testkit::stream_object("", "<xdp/>")}}, refused({pdf::kind::OTHER_CHANGES})},
      {"a store list that gained a certificate",
       {{21, "[23 0 R 25 0 R]"}, {25, testkit::stream_object("", "certificate two")}},
       permitted({pdf::kind::DOCUMENT_SECURITY_STORE})},
      {"a store list that lost a certificate", {{21, "[]"}}, refused({pdf::kind::OTHER_CHANGES})},
      {"a store list holding a direct value", {{21, "[23 0 R (x)]"}}, refused({pdf::kind::OTHER_CHANGES})},
      {"a validation dictionary that lost a key", {{22, "<< >>"}}, refused({pdf::kind::OTHER_CHANGES})},
      {"a validation dictionary that gained an entry", {{22, "<< /ABC 24 0 R /DEF 26 0 R >>"}, {26, "<< /TU (D:2025) >>"}},
       permitted({pdf::kind::DOCUMENT_SECURITY_STORE})},
      {"a validation entry with a key of no store", {{24, "<< /TU (D:20240101000000Z) /Foo 1 >>"}},
       refused({pdf::kind::OTHER_CHANGES})},
      {"a store with a key of no store", {{20, "<< /Certs 21 0 R /VRI 22 0 R /Foo 1 >>"}},
       refused({pdf::kind::OTHER_CHANGES})},
      {"a store whose list is replaced by a longer copy",
       {{20, "<< /Certs 27 0 R /VRI 22 0 R >>"}, {27, "[23 0 R 28 0 R]"}, {28, testkit::stream_object("", "c3")}},
       permitted({pdf::kind::DOCUMENT_SECURITY_STORE})},
      {"a new signature field in the form, which is its own widget, and new signature flags",
       {{9, "<< /Fields [40 0 R] /SigFlags 3 /XFA [(preamble) 12 0 R 13 0 R 14 0 R (form) 15 0 R] >>"},
        {40, "<< /FT /Sig /Subtype /Widget /T (S2) /Rect [0 0 0 0] >>"}},
       permitted({SIGNATURE_KIND})},
      {"the same with a changed default appearance",
       {{9, "<< /Fields [40 0 R] /DA (/Helv 0 Tf) /XFA [(preamble) 12 0 R 13 0 R 14 0 R (form) 15 0 R] >>"},
        {40, "<< /FT /Sig /Subtype /Widget /T (S2) /Rect [0 0 0 0] >>"}},
       permitted({pdf::kind::FORM_FILL, SIGNATURE_KIND})},
      {"a new link", {{41, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>"}}, refused({pdf::kind::LINKS})},
      {"a new page-tree node", {{42, "<< /Type /Pages /Kids [] /Count 0 >>"}},
       refused({pdf::kind::DOCUMENT_STRUCTURE})},
      {"the same objects written again", {{8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
       permitted({})},
  };
  for (const auto& c : cases) {
    const auto updated = append_update(base, c.update);
    EXPECT_EQ(analyse(updated, base.size()), c.expected) << c.what;
  }
}

TEST(ModificationAnalysis, ValidationDataAddedAfterSigning) {
  auto objects = signed_objects();
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 9 0 R >>";
  for (std::uint32_t n : {20, 21, 22, 23, 24}) objects.erase(n);
  const std::string base = testkit::assemble_numbered_pdf(objects);
  const auto updated = append_update(base, {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 9 0 R /DSS 30 0 R >>"},
                                            {30, "<< /Type /DSS /Certs 31 0 R /CRLs [32 0 R] /VRI << >> >>"},
                                            {31, "[33 0 R]"},
                                            {32, testkit::stream_object("", "crl")},
                                            {33, testkit::stream_object("", "certificate")}});
  EXPECT_EQ(analyse(updated, base.size()),
            permitted({pdf::kind::METADATA, pdf::kind::DOCUMENT_SECURITY_STORE}));
  // A list holding a dictionary in place of a stream is no validation data:
  // the list, a new array, is ignored, and the dictionary counts as a new
  // object of no known role.
  const auto odd = append_update(base, {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 9 0 R /DSS 30 0 R >>"},
                                        {30, "<< /Certs 31 0 R /OCSPs 34 0 R >>"},
                                        {31, "[33 0 R]"},
                                        {33, testkit::stream_object("", "certificate")},
                                        {34, "[35 0 R]"},
                                        {35, "<< /Not (a stream) >>"}});
  EXPECT_EQ(analyse(odd, base.size()),
            permitted({pdf::kind::METADATA, pdf::kind::DOCUMENT_SECURITY_STORE, pdf::kind::FORM_FILL}));
}

TEST(ModificationAnalysis, ResourcesAreInheritedThroughAtMost64Nodes) {
  // A page below a chain of Pages nodes; only the top node has /Resources.
  for (std::uint32_t depth : {63u, 64u}) {
    Objects objects;
    objects[1] = "<< /Type /Catalog /Pages 100 0 R >>";
    for (std::uint32_t i = 0; i < depth; ++i) {
      const std::uint32_t node = 100 + i;
      const std::string kid = i + 1 < depth ? fmt::format("{} 0 R", node + 1) : "3 0 R";
      const std::string parent = i == 0 ? "" : fmt::format("/Parent {} 0 R", node - 1);
      const std::string resources = i == 0 ? "/Resources << /Font << /F1 8 0 R >> >>" : "";
      objects[node] = fmt::format("<< /Type /Pages /Kids [{}] /Count 1 {} {} >>", kid, parent, resources);
    }
    objects[3] = fmt::format("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 10 10] >>", 100 + depth - 1);
    objects[8] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    const std::string base = testkit::assemble_numbered_pdf(objects);
    const auto updated = append_update(base, {{8, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}});
    // The page and 63 ancestors are searched; the 65th node is not.
    EXPECT_EQ(analyse(updated, base.size()),
              refused({depth == 63 ? pdf::kind::PAGE_CONTENT : pdf::kind::OTHER_CHANGES}))
        << depth;
  }
}

TEST(ModificationAnalysis, ContradictingHybridEntriesOfLaterUpdates) {
  const std::string base = testkit::assemble_numbered_pdf(signed_objects());
  const auto other = base.find("11 0 obj");
  // The update's table lists 6 and 8 where they are; its stream names other
  // definitions for them. Nothing else changed.
  const auto updated = append_update(base, {{6, testkit::stream_object("", "q Q")},
                                            {8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
                                     {{6, other}, {8, other}});
  const auto current = load(updated);
  ASSERT_EQ(current.xref_conflicts->size(), 2u);
  EXPECT_EQ(analyse(updated, base.size()), refused({pdf::kind::PAGE_CONTENT, pdf::kind::OTHER_CHANGES}));

  // An update whose entry for an unchanged object points at another
  // object's definition.
  std::string repointed = base + "xref\n0 1\n" + row(0, 65535, 'f') + "8 1\n" + row(other, 0, 'n') +
                          fmt::format("trailer\n<< /Size 91 /Root 1 0 R /Prev {} >>\nstartxref\n", last_startxref(base));
  repointed += fmt::format("{}\n%%EOF\n", repointed.rfind("xref\n0 1"));
  EXPECT_EQ(analyse(repointed, base.size()), refused({pdf::kind::OTHER_CHANGES}));

  // A contradiction the signed revision already had is not a change.
  const auto hybrid_base = append_update(base, {{8, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}},
                                         {{8, other}});
  const auto later = append_update(hybrid_base, {{50, "<< /Note (later) >>"}});
  EXPECT_EQ(analyse(later, hybrid_base.size()), permitted({pdf::kind::FORM_FILL}));
}

}  // namespace
}  // namespace quill::sign
