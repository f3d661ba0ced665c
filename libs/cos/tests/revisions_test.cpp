#include "cos/revisions.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cos/document.hpp"
#include "cos/encryption.hpp"
#include "cos/parser.hpp"
#include "cos/serializer.hpp"
#include "cos/writer.hpp"
#include "save_fixture.hpp"

using namespace quill;
using namespace save_fixture;

namespace {

cos::Document record_with_revisions(std::string_view bytes, std::vector<std::uint64_t> offsets,
                                    std::uint64_t header_offset = 0) {
  auto doc = cos::Document::fresh_record(buffer_of(bytes), "1.4", header_offset);
  std::vector<cos::XrefRevision> revisions;
  for (auto o : offsets) revisions.push_back(cos::XrefRevision{o, false, false});
  doc.revisions = std::make_shared<const std::vector<cos::XrefRevision>>(std::move(revisions));
  return doc;
}

TEST(RevisionEndOffsets, EachMarkerWithAtMostTwoLineEndBytes) {
  const std::string bytes = "%PDF-1.4\n"       // 0
                            "AAAA%%EOF\r\n"    // 9: ends at 20
                            "BBBB%%EOF\n\n\n"  // 20: ends at 31 (two of the three line ends)
                            "CCCC%%EOF"        // 32: ends at 41, no line end
                            "DDDD\n";          // 41: no marker
  // Oldest first; the second revision reaches the same marker as the first,
  // the last lies beyond the file.
  auto doc = record_with_revisions(bytes, {9, 12, 20, 32, 41, 1000});
  EXPECT_EQ(doc.revision_end_offsets(), (std::vector<std::uint64_t>{20, 31, 41}));

  // Offsets count from the header, whatever the revisions say.
  const std::string junk = "junk\n";
  auto shifted = record_with_revisions(junk + bytes, {9, 20, 32}, junk.size());
  EXPECT_EQ(shifted.revision_end_offsets(), (std::vector<std::uint64_t>{25, 36, 46}));

  EXPECT_TRUE(cos::Document::new_empty().revision_end_offsets().empty());
  // A marker cut short at the end of the file is no marker.
  EXPECT_TRUE(record_with_revisions("%PDF-1.4\n%%EO", {9}).revision_end_offsets().empty());
}

// An index of our own making over hand-written bytes.
cos::Document record_with_index(std::string_view bytes, cos::XrefMap map, std::uint64_t header_offset = 0) {
  auto doc = cos::Document::fresh_record(buffer_of(bytes), "1.4", header_offset);
  doc.xref = std::make_shared<const cos::XrefIndex>(cos::XrefIndex{cos::XrefTable::rebuilt(std::move(map)), 0, true});
  return doc;
}

TEST(EntryMatchesObject, ReadsTheHeaderAtTheEntry) {
  const std::string junk = "junk";
  const std::string body = "%PDF-1.4\n12 0 obj\n(a)\nendobj\n13 5 obj\n(b)\nendobj\n";
  const std::uint64_t at12 = body.find("12 0 obj"), at13 = body.find("13 5 obj");
  cos::XrefMap map;
  map.insert_or_assign(12, cos::XrefEntry::in_file(0, at13));  // points at 13's header
  map.insert_or_assign(13, cos::XrefEntry::in_file(0, at13));  // generations are not compared
  map.insert_or_assign(14, cos::XrefEntry::free(1));
  map.insert_or_assign(15, cos::XrefEntry::in_file(0, 100000));
  auto doc = record_with_index(body, map);
  EXPECT_FALSE(doc.entry_matches_object(12));
  EXPECT_TRUE(doc.entry_matches_object(13));
  EXPECT_FALSE(doc.entry_matches_object(14));
  EXPECT_FALSE(doc.entry_matches_object(15));
  EXPECT_FALSE(doc.entry_matches_object(16));  // no entry

  // Counted from the header, the entry reaches 12's header only once the
  // header offset is added.
  cos::XrefMap relative;
  relative.insert_or_assign(12, cos::XrefEntry::in_file(0, at12));
  EXPECT_TRUE(record_with_index(junk + body, relative, junk.size()).entry_matches_object(12));
  EXPECT_FALSE(record_with_index(junk + body, relative, 0).entry_matches_object(12));
}

cos::SaveOptions save_options(std::optional<std::string> date = std::nullopt, bool object_streams = true) {
  cos::SaveOptions o;
  o.modification_date = std::move(date);
  o.use_object_streams = object_streams;
  return o;
}

TEST(EntryMatchesObject, CompressedEntriesNameTheirPlaceInTheStream) {
  auto doc = cos::Document::new_empty();
  doc.add_object(cos::Object(1));  // unreachable, dropped by the full write
  auto out = open(doc.write_full(save_options()).value()).value();
  // Catalog 1 and pages 2 in object stream 3; the xref stream is 4.
  ASSERT_EQ(out.xref_entry(1), cos::XrefEntry::compressed(3, 0));
  for (std::uint32_t n : {1, 2, 3, 4}) EXPECT_TRUE(out.entry_matches_object(n)) << n;

  cos::XrefMap wrong;
  wrong.insert_or_assign(1, cos::XrefEntry::compressed(3, 1));  // 2 stands there
  wrong.insert_or_assign(2, cos::XrefEntry::compressed(3, 7));  // past the list
  wrong.insert_or_assign(5, cos::XrefEntry::compressed(9, 0));  // no such stream
  out.xref = std::make_shared<const cos::XrefIndex>(cos::XrefIndex{cos::XrefTable::rebuilt(std::move(wrong)), 0, true});
  for (std::uint32_t n : {1, 2, 5}) EXPECT_FALSE(out.entry_matches_object(n)) << n;
}

// A table file: catalog 1, pages 2, strings 3 and 4, information dictionary 5
// and string 6 of generation 65535 (a number that cannot be used again).
std::string small_file() {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::pair<std::size_t, int>> rows;
  auto object = [&](std::string_view body, int generation = 0) {
    rows.emplace_back(pdf.size(), generation);
    pdf += fmt::format("{} {} obj\n{}\nendobj\n", rows.size(), generation, body);
  };
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [] /Count 0 >>");
  object("(three)");
  object("(four)");
  object("<< /Title (first) >>");
  object("(six)", 65535);
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 7\n0000000000 65535 f \n";
  for (auto [offset, generation] : rows) pdf += fmt::format("{:010} {:05} n \n", offset, generation);
  pdf += fmt::format("trailer\n<< /Size 7 /Root 1 0 R /Info 5 0 R /ID [<0A> <0B>] >>\nstartxref\n{}\n%%EOF\n", xref);
  return pdf;
}

std::string slot_text(const cos::Document& doc, std::uint32_t number) {
  const cos::ObjectSlot* slot = doc.overlay.find(number);
  if (!slot) return "none";
  if (auto* f = slot->as_freed()) return fmt::format("freed {}", f->next_generation);
  return fmt::format("{} {}", slot->as_present()->generation, cos::to_bytes(*slot->as_present()->object));
}

TEST(ApplyChangesFrom, RecordsExactlyTheDifferences) {
  const auto bytes = buffer_of(small_file());
  auto edited = open(bytes).value();
  edited.set_object(3, 0, cos::Object::new_string("THREE"));  // changed
  edited.set_object(4, 1, cos::Object::new_string("four"));   // equal, but a new generation
  edited.set_object(2, 0, *edited.load_object(2).value());    // stored again, equal: no change
  edited.overlay.set(5, cos::ObjectSlot::freed(1));           // removed
  edited.overlay.set(6, cos::ObjectSlot::freed(0));           // removed; 65535 cannot grow
  const std::uint32_t added = edited.add_object(cos::Object(7));
  edited.trailer.set("Custom", cos::Object(true));

  auto fresh = open(bytes).value();
  const auto fresh_cache = fresh.object_cache;
  ASSERT_TRUE(fresh.apply_changes_from(edited));
  EXPECT_EQ(fresh.changed_object_numbers(), (std::vector<std::uint32_t>{3, 4, 5, 6, added}));
  EXPECT_EQ(slot_text(fresh, 3), "0 (THREE)");
  EXPECT_EQ(slot_text(fresh, 4), "1 (four)");
  EXPECT_EQ(slot_text(fresh, 5), "freed 1");
  EXPECT_EQ(slot_text(fresh, 6), "freed 65535");
  EXPECT_EQ(slot_text(fresh, added), "0 7");
  EXPECT_TRUE(fresh.trailer.eq(edited.trailer));
  EXPECT_EQ(fresh.object_cache, fresh_cache);

  // An incremental save of the result writes just those objects.
  const std::string text = text_of(fresh.save(save_options()).value());
  const std::string appended = text.substr(bytes->size());
  ASSERT_EQ(added, 7u);
  EXPECT_EQ(appended.substr(0, appended.find("trailer")),
            fmt::format("3 0 obj\n(THREE)\nendobj\n4 1 obj\n(four)\nendobj\n7 0 obj\n7\nendobj\n"
                        "xref\n3 5\n{:010} 00000 n \n{:010} 00001 n \n0000000000 00001 f \n0000000000 65535 f \n"
                        "{:010} 00000 n \n",
                        bytes->size(), bytes->size() + 23, bytes->size() + 45));
}

TEST(ApplyChangesFrom, StopsAtAnObjectThatCannotBeLoaded) {
  const std::string body = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  cos::XrefMap map;
  map.insert_or_assign(1, cos::XrefEntry::in_file(0, 9));
  map.insert_or_assign(2, cos::XrefEntry::compressed(40, 0));  // in an object stream that does not exist
  auto self = record_with_index(body, map);
  self.trailer.set("Root", cos::Object::reference(1));
  auto other = self.clone();
  other.set_object(1, 0, cos::Object(cos::Dictionary()));
  auto result = self.apply_changes_from(other);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<cos::Error::MissingObject>());
}

TEST(WithoutChanges, WalksTheObjectsAsTheFileHoldsThem) {
  auto doc = open(buffer_of(small_file())).value();
  doc.set_object(3, 0, cos::Object::new_string("THREE"));
  cos::UnchangedWalk walk = doc.without_changes({3, 4, 9});
  std::vector<std::string> seen;
  while (auto item = walk.next()) {
    ASSERT_TRUE(item->second);
    seen.push_back(fmt::format("{}={}", item->first, cos::to_bytes(**item->second)));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3=(three)", "4=(four)", "9=null"}));
  EXPECT_EQ(slot_text(doc, 3), "0 (THREE)");
  EXPECT_NE(walk.document.object_cache, doc.object_cache);
}

std::string title_of(const cos::Document& doc) {
  const cos::Object* info = doc.trailer.get("Info");
  if (!info) return "none";
  auto dict = doc.get_dictionary(*info);
  const cos::Object* title = dict ? dict->get("Title") : nullptr;
  return title && title->as_string() ? title->as_string()->bytes : "none";
}

void set_title(cos::Document& doc, std::string_view title) {
  auto info = doc.trailer.get_reference("Info").value();
  auto object = doc.load_object(info.number).value()->clone();
  object.as_dictionary_mut()->set("Title", cos::Object::new_string(title));
  doc.set_object(info.number, info.generation, std::move(object));
}

// Saves the document incrementally twice with new titles, opening the bytes
// again in between; returns the final bytes.
cos::Buffer save_two_revisions(cos::Document doc, const std::optional<std::string>& password) {
  for (const char* title : {"second", "third"}) {
    set_title(doc, title);
    auto bytes = doc.save(save_options("D:20240101000000Z"));
    EXPECT_TRUE(bytes);
    if (!bytes) return {};
    auto reopened = open(*bytes, password);
    EXPECT_TRUE(reopened && reopened->warnings->empty());
    if (!reopened) return {};
    doc = std::move(*reopened);
  }
  return *doc.file;
}

TEST(LoadRevision, OpensEveryEarlierRevision) {
  auto bytes = save_two_revisions(open(buffer_of(small_file())).value(), std::nullopt);
  auto doc = open(bytes).value();
  auto ends = doc.revision_end_offsets();
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_EQ(ends.back(), bytes.size());
  const char* titles[] = {"first", "second", "third"};
  for (std::size_t k = 0; k < ends.size(); ++k) {
    auto revision = doc.load_revision(buffer_of(cos::Buffer(bytes.begin(), bytes.begin() + ends[k])));
    ASSERT_TRUE(revision) << revision.error().message();
    EXPECT_EQ(title_of(*revision), titles[k]);
    EXPECT_EQ(revision->revisions->size(), k + 1);
  }
}

crypt::EncryptionOptions aes256(std::uint8_t seed) {
  crypt::EncryptionOptions o;
  o.seed.fill(seed);
  o.user_password = "u";
  o.owner_password = "o";
  return o;
}

TEST(LoadRevision, EncryptedRevisionsOpenWithoutAskingForThePassword) {
  auto doc = open(buffer_of(small_file())).value();
  doc.set_encryption(aes256(3));
  auto encrypted = open(doc.save(save_options()).value(), "u").value();
  auto bytes = save_two_revisions(std::move(encrypted), "u");
  auto last = open(bytes, "u").value();
  auto ends = last.revision_end_offsets();
  ASSERT_EQ(ends.size(), 3u);
  const char* titles[] = {"first", "second", "third"};
  for (std::size_t k = 0; k < ends.size(); ++k) {
    auto prefix = buffer_of(cos::Buffer(bytes.begin(), bytes.begin() + ends[k]));
    auto revision = last.load_revision(prefix);
    ASSERT_TRUE(revision) << revision.error().message();
    EXPECT_EQ(title_of(*revision), titles[k]);
    EXPECT_TRUE(open(prefix).error().is<cos::Error::PasswordRequired>());
  }

  // Another file's handler does not fit: another /ID and other keys.
  auto other = open(buffer_of(small_file())).value();
  other.trailer.remove("ID");
  other.set_encryption(aes256(4));
  auto stranger = open(other.save(save_options()).value(), "u").value();
  auto result = stranger.load_revision(buffer_of(cos::Buffer(bytes.begin(), bytes.begin() + ends[0])));
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is<cos::Error::PasswordRequired>());
}

// ---- Real files ----

struct SectionRow {
  char type;  // 'n', 'f' or 'c'
  std::uint64_t generation;
  friend bool operator==(const SectionRow&, const SectionRow&) = default;
};

// The rows of the newest cross-reference section, table or stream, by number.
std::map<std::uint32_t, SectionRow> newest_section(const cos::Buffer& bytes) {
  std::map<std::uint32_t, SectionRow> rows;
  const std::string text = text_of(bytes);
  const std::size_t at = text.rfind("startxref\n");
  if (at == std::string::npos) return rows;
  const std::size_t position = std::stoull(text.substr(at + 10));
  if (text.compare(position, 5, "xref\n") == 0) {
    std::size_t p = position + 5;
    while (text.compare(p, 7, "trailer") != 0) {
      unsigned long first = 0, count = 0;
      int used = 0;
      if (std::sscanf(text.c_str() + p, "%lu %lu\n%n", &first, &count, &used) != 2) return {};
      p += used;
      for (unsigned long k = 0; k < count; ++k, p += 20)
        rows[static_cast<std::uint32_t>(first + k)] = {text[p + 17], std::stoull(text.substr(p + 11, 5))};
    }
    return rows;
  }
  auto parsed = cos::parser::parse_indirect_object(bytes, bytes.size(), nullptr, position, {});
  if (!parsed || !parsed->object.as_stream()) return rows;
  const cos::Stream& stream = *parsed->object.as_stream();
  auto data = stream.decode_strict().value();
  const auto& w = *stream.dict.get("W")->as_array();
  const auto& index = *stream.dict.get("Index")->as_array();
  const std::size_t w0 = *w[0].as_integer(), w1 = *w[1].as_integer(), w2 = *w[2].as_integer();
  auto field = [&](std::size_t& p, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < width; ++k) v = (v << 8) | data[p++];
    return v;
  };
  std::size_t p = 0;
  for (std::size_t i = 0; i + 1 < index.size(); i += 2)
    for (std::int64_t k = 0; k < *index[i + 1].as_integer(); ++k) {
      auto type = field(p, w0);
      field(p, w1);
      auto third = field(p, w2);
      rows[static_cast<std::uint32_t>(*index[i].as_integer() + k)] = {type == 0 ? 'f' : type == 1 ? 'n' : 'c', third};
    }
  return rows;
}

TEST(RevisionsRealFiles, RevisionsListedAndOpenedAndChangesCarriedOver) {
  if (!have_tool("qpdf")) GTEST_SKIP() << "qpdf not installed";
  auto files = reference_files();
  if (files.empty()) GTEST_SKIP() << "libtasn1.pdf and shared-mime-info-spec.pdf not installed";
  TempDir dir;
  for (const auto& file : files) {
    struct Copy {
      const char* name;
      const char* args;
      std::optional<std::string> password;
    };
    for (const Copy& c : {Copy{"table", "--object-streams=disable", std::nullopt},
                          Copy{"r4", "--encrypt u o 128 --use-aes=y --", "u"}}) {
      SCOPED_TRACE(file.stem().string() + "-" + c.name);
      auto copy = dir.file(file.stem().string() + "-" + c.name + ".pdf");
      ASSERT_EQ(run(fmt::format("qpdf {} {} {}", c.args, quoted(file), quoted(copy))).exit_code, 0);
      auto first = open(read_file(copy).value(), c.password).value();
      const std::string original_title = title_of(first);
      const auto bytes = save_two_revisions(std::move(first), c.password);
      auto doc = open(bytes, c.password).value();

      const auto ends = doc.revision_end_offsets();
      ASSERT_EQ(ends.size(), 3u);
      EXPECT_TRUE(ends[0] < ends[1] && ends[1] < ends[2]);
      EXPECT_EQ(ends[2], bytes.size());
      const std::string titles[] = {original_title, "second", "third"};
      for (std::size_t k = 0; k < ends.size(); ++k) {
        cos::Buffer prefix(bytes.begin(), bytes.begin() + ends[k]);
        auto revision = doc.load_revision(buffer_of(prefix));
        ASSERT_TRUE(revision) << revision.error().message();
        EXPECT_TRUE(revision->warnings->empty());
        EXPECT_EQ(title_of(*revision), titles[k]);
        auto path = dir.write(fmt::format("{}-{}-rev{}.pdf", file.stem().string(), c.name, k), prefix);
        auto check = run(fmt::format("qpdf --check{} {}", c.password ? " --password=u" : "", quoted(path)));
        EXPECT_EQ(check.exit_code, 0) << check.output;
        EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
      }

      // Three dictionaries changed and one number freed in a copy, carried
      // onto a fresh reading of the file.
      auto edited = doc.clone();
      std::vector<std::uint32_t> changed;
      std::optional<std::uint32_t> freed;
      const auto info = doc.trailer.get_reference("Info").value();
      const auto root = doc.root_reference().value();
      for (std::uint32_t n : doc.object_numbers()) {
        if (n == info.number || n == root.number) continue;
        auto object = doc.load_object(n).value();
        if (!object->is_dictionary()) continue;
        // A file whose page tree is gone is repaired from its headers.
        if (object->as_dictionary()->get("Type") && object->as_dictionary()->get("Type")->is_name("Pages")) continue;
        if (changed.size() < 3) {
          auto copy = object->clone();
          copy.as_dictionary_mut()->set("QuillTest", cos::Object(static_cast<std::int64_t>(n)));
          edited.set_object(n, doc.generation_of(n), std::move(copy));
          changed.push_back(n);
        } else if (!freed && doc.generation_of(n) == 0) {
          freed = n;
          edited.overlay.set(n, cos::ObjectSlot::freed(1));
          break;
        }
      }
      ASSERT_TRUE(freed);
      auto fresh = open(bytes, c.password).value();
      ASSERT_TRUE(fresh.apply_changes_from(edited));
      auto saved = fresh.save(save_options("D:20240102000000Z"));
      ASSERT_TRUE(saved);
      ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), saved->begin()));

      std::map<std::uint32_t, SectionRow> expected;
      for (std::uint32_t n : changed) expected[n] = {'n', 0};
      expected[info.number] = {'n', info.generation};
      expected[*freed] = {'f', 1};
      ASSERT_EQ(expected.size(), 5u);
      auto rows = newest_section(*saved);
      if (doc.revisions->back().is_stream) rows.erase(std::prev(rows.end()));  // the stream's own row
      EXPECT_EQ(rows, expected);
      EXPECT_EQ(open(*saved, c.password).value().get_object(*freed)->kind(), cos::Object::Kind::Null);
    }
  }
}

}  // namespace
