#include "forms/field_regeneration.hpp"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <cos/writer.hpp>
#include <fonts/undrawn_char.hpp>

#include "appearance_fixture.hpp"
#include "forms/appearance_flag.hpp"
#include "forms/missing_field_appearances.hpp"

namespace {

using namespace quill;
using forms_test::decoded;
using forms_test::form_document;

const cos::Dictionary& dict(const cos::ObjectPtr& object) { return *object->dictionary_or_stream_dict(); }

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

bool have(const char* tool) { return !run(std::string("command -v ") + tool + " 2>/dev/null").empty(); }

std::string save_file(const cos::Document& doc, const std::string& name, bool full) {
  auto bytes = full ? doc.write_full(cos::SaveOptions{.use_object_streams = false}) : doc.save(cos::SaveOptions{});
  EXPECT_TRUE(bytes);
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  return path;
}

const char* const name_field =
    "<< /FT /Tx /T (Name) /Type /Annot /Subtype /Widget /Rect [50 100 150 120] /DA (/Helv 12 Tf 0 g) /V (Hi) "
    "/P 4 0 R >>";

TEST(RegenerateField, WorkedExampleInOtherReaders) {
  auto doc = form_document(name_field, {}, "");
  ASSERT_TRUE(forms::regenerate_field_appearances(doc, "Name"));
  const auto widget = doc.get_object(10);
  const auto* ap = dict(widget).get("AP")->as_dictionary();
  ASSERT_TRUE(ap);
  const auto n = ap->get("N")->as_reference();
  ASSERT_TRUE(n);
  EXPECT_EQ(n->generation, 0);
  EXPECT_EQ(decoded(doc, *ap->get("N")),
            "/Tx BMC\nq\n0 0 100 20 re W n\nBT\n/Helv 12 Tf\n0 g\n1 0 0 1 2 6.934 Tm (Hi) Tj\nET\nQ\nEMC\n");

  if (!have("qpdf") || !have("mutool") || !have("pdftotext")) GTEST_SKIP() << "qpdf, mutool or pdftotext missing";
  const auto path = save_file(doc, "worked_example.pdf", true);
  EXPECT_NE(run("qpdf --check " + path + " 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
  // A full save numbers the objects afresh: find the stream again in the saved file.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto back = forms_test::load_bytes(bytes);
  const auto back_model = forms::build_form_model(back);
  ASSERT_EQ(back_model.fields.size(), 1u);
  const auto back_widget = back.get_object(back_model.fields[0].widgets.at(0).object_id.number);
  const auto saved_n = dict(back_widget).get("AP")->as_dictionary()->get("N")->as_reference();
  ASSERT_TRUE(saved_n);
  EXPECT_EQ(run(fmt::format("mutool show -b {} {} 2>/dev/null", path, saved_n->number)),
            "/Tx BMC\nq\n0 0 100 20 re W n\nBT\n/Helv 12 Tf\n0 g\n1 0 0 1 2 6.934 Tm (Hi) Tj\nET\nQ\nEMC\n");
  EXPECT_NE(run("pdftotext " + path + " - 2>/dev/null").find("Hi"), std::string::npos);
  // "H" at x = 50 + 2 and baseline 100 + 6.934 (stext y runs down from the top of a 200-high page).
  const auto stext = run("mutool draw -F stext -o - " + path + " 2>/dev/null");
  EXPECT_NE(stext.find("<char quad=\"52 "), std::string::npos) << stext;
  EXPECT_NE(stext.find("c=\"H\""), std::string::npos);
}

TEST(RegenerateField, UndrawableCharacterAndNeedAppearances) {
  const std::string field = "<< /FT /Tx /T (Name) /Subtype /Widget /Rect [0 0 100 20] /V (x) >>";
  auto doc = form_document(field);
  ASSERT_TRUE(forms::regenerate_field_appearances(doc, "Name"));
  EXPECT_FALSE(forms::need_appearances(doc));

  const std::string omega = "<< /FT /Tx /T (Name) /Subtype /Widget /Rect [0 0 100 20] /V <FEFF03A9006D006500670061> >>";
  doc = form_document(omega);
  ASSERT_TRUE(forms::regenerate_field_appearances(doc, "Name"));
  EXPECT_EQ(fonts::undrawn_char(dict(doc.get_object(10))), U'\x3A9');
  EXPECT_TRUE(forms::need_appearances(doc));

  // Typing "Omega" afterwards: the record goes, the flag stays.
  auto copy = dict(doc.get_object(10));
  copy.set("V", cos::Object::new_string("Omega"));
  doc.set_object(10, 0, cos::Object(std::move(copy)));
  ASSERT_TRUE(forms::regenerate_field_appearances(doc, "Name"));
  EXPECT_FALSE(dict(doc.get_object(10)).contains_key("BFUndrawn"));
  EXPECT_TRUE(forms::need_appearances(doc));

  auto pdfa = form_document(omega,
                            {{11, "<< /Type /Metadata /Subtype /XML /Length 34 >>\nstream\n"
                                  "<x pdfaid:part=\"1\" pdfaid:c=\"B\"/>\nendstream"}},
                            "", "/Metadata 11 0 R");
  ASSERT_TRUE(forms::regenerate_field_appearances(pdfa, "Name"));
  EXPECT_EQ(fonts::undrawn_char(dict(pdfa.get_object(10))), U'\x3A9');
  EXPECT_FALSE(forms::need_appearances(pdfa));

  if (!have("qpdf")) GTEST_SKIP() << "qpdf missing";
  const auto path = save_file(doc, "omega.pdf", true);
  EXPECT_NE(run("qpdf --json " + path + " 2>/dev/null").find("\"needappearances\": true"), std::string::npos);
}

TEST(RegenerateField, StatesPositionsAndErrors) {
  // A check box without an on state gets "Yes"; the old D keeps the states the new N has.
  auto doc = form_document(
      "<< /FT /Btn /T (C) /Subtype /Widget /Rect [0 0 20 20] /V /Yes /AS /Yes /BFUndrawn (x) "
      "/AP << /N << /Yes 11 0 R /Off 11 0 R >> /D << /Yes 11 0 R /Off 11 0 R /Gone 11 0 R >> >> >>",
      {{11, "<< /Length 0 >>\nstream\n\nendstream"}});
  ASSERT_TRUE(forms::regenerate_field_appearances(doc, "C"));
  const auto& widget = dict(doc.get_object(10));
  const auto* ap = widget.get("AP")->as_dictionary();
  ASSERT_TRUE(ap);
  const auto* d = ap->get("D")->as_dictionary();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->size(), 2u);
  EXPECT_FALSE(d->contains_key("Gone"));
  EXPECT_TRUE(ap->get("N")->as_dictionary()->contains_key("Yes"));
  EXPECT_NE(ap->get("N")->as_dictionary()->get("Yes")->as_reference()->number, 11u);
  EXPECT_FALSE(widget.contains_key("BFUndrawn"));
  EXPECT_TRUE(widget.get("AS")->is_name("Yes"));
  EXPECT_TRUE(widget.get("V")->is_name("Yes"));

  // A text field loses D and R; an indirect AP becomes direct.
  doc = form_document("<< /FT /Tx /T (T) /Subtype /Widget /Rect [0 0 20 20] /AP 11 0 R >>",
                      {{11, "<< /N 12 0 R /D 12 0 R /R 12 0 R >>"}, {12, "<< /Length 0 >>\nstream\n\nendstream"}});
  ASSERT_TRUE(forms::regenerate_field_appearances(doc, "T"));
  const auto* text_ap = dict(doc.get_object(10)).get("AP")->as_dictionary();
  ASSERT_TRUE(text_ap);
  EXPECT_EQ(text_ap->size(), 1u);

  // Position past the end: nothing written. Unknown names fail.
  doc = form_document("<< /FT /Tx /T (T) /Subtype /Widget /Rect [0 0 20 20] >>");
  const auto before = doc.add_object(cos::Object());
  ASSERT_TRUE(forms::regenerate_field_appearances(doc, "T", 5));
  EXPECT_EQ(doc.add_object(cos::Object()), before + 1);
  const auto missing = forms::regenerate_field_appearances(doc, "Nope");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "there is no field named \"Nope\"");
  EXPECT_EQ(forms::refresh_field_appearance(doc, "T", 0).has_value(), true);
}

TEST(RegenerateField, FirstOfTwoNamesAndOneWidget) {
  auto doc = forms_test::make_document({
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R] >> >>"},
      {2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"},
      {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [10 0 R 11 0 R 20 0 R 21 0 R] >>"},
      {10, "<< /FT /Tx /T (Same) /Subtype /Widget /Rect [0 0 20 20] >>"},
      {11, "<< /FT /Tx /T (Same) /Subtype /Widget /Rect [0 0 20 20] >>"},
      {12, "<< /FT /Tx /T (Two) /Kids [20 0 R 21 0 R] >>"},
      {20, "<< /Parent 12 0 R /Subtype /Widget /Rect [0 0 20 20] >>"},
      {21, "<< /Parent 12 0 R /Subtype /Widget /Rect [0 0 20 20] >>"},
  });
  ASSERT_TRUE(forms::regenerate_field_appearances(doc, "Same"));
  EXPECT_TRUE(dict(doc.get_object(10)).contains_key("AP"));
  EXPECT_FALSE(dict(doc.get_object(11)).contains_key("AP"));
  ASSERT_TRUE(forms::regenerate_field_appearances(doc, "Two", 1));
  EXPECT_FALSE(dict(doc.get_object(20)).contains_key("AP"));
  EXPECT_TRUE(dict(doc.get_object(21)).contains_key("AP"));
}

TEST(RegenerateField, BatchGivesTheBytesOfSingleCalls) {
  const std::map<std::uint32_t, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R 12 0 R 13 0 R] >> >>"},
      {2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>"},
      {4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [10 0 R 11 0 R 12 0 R 13 0 R] >>"},
      {10, "<< /FT /Tx /T (A) /Subtype /Widget /Rect [0 0 50 20] /V (\\251x) >>"},
      {11, "<< /FT /Btn /T (B) /Subtype /Widget /Rect [0 0 20 20] /MK << /CA (H) >> >>"},
      {12, "<< /FT /Sig /T (S) /Subtype /Widget /Rect [0 0 20 20] /V 1 >>"},
      {13, "<< /FT /Btn /Ff 65536 /T (P) /Subtype /Widget /Rect [0 0 60 20] /MK << /CA (Go) >> >>"},
  };
  auto batch = forms_test::make_document(objects);
  auto single = forms_test::make_document(objects);
  ASSERT_TRUE(forms::regenerate_all_field_appearances(batch));
  for (const char* name : {"A", "B", "P"}) ASSERT_TRUE(forms::regenerate_field_appearances(single, name));
  const auto a = batch.write_full(cos::SaveOptions{});
  const auto b = single.write_full(cos::SaveOptions{});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_FALSE(dict(batch.get_object(12)).contains_key("AP"));
  const auto model = forms::build_form_model(batch);
  EXPECT_EQ(forms::field_check_style(batch, model.fields.at(1)), forms::CheckStyle::Star);
}

TEST(MissingFieldAppearances, DrawsOnlyWhatIsMissing) {
  auto complete = form_document("<< /FT /Tx /T (T) /Subtype /Widget /Rect [0 0 20 20] /AP << /N 11 0 R >> >>",
                                {{11, "<< /Length 0 >>\nstream\n\nendstream"}});
  EXPECT_FALSE(forms::add_missing_field_appearances(complete));
  auto bare = form_document("<< /FT /Tx /T (T) /Subtype /Widget /Rect [0 0 20 20] /V (x) >>");
  const auto drawn = forms::add_missing_field_appearances(bare);
  ASSERT_TRUE(drawn);
  EXPECT_TRUE(dict(drawn->get_object(10)).contains_key("AP"));
  EXPECT_FALSE(dict(bare.get_object(10)).contains_key("AP"));
}

// Six check styles: dark pixels in the box only while /AS names the on state.
TEST(RegenerateField, CheckStylesDrawnByMutool) {
  if (!have("mutool")) GTEST_SKIP() << "mutool missing";
  for (const char* ca : {"4", "l", "8", "u", "n", "H"}) {
    for (const char* as : {"Yes", "Off"}) {
      auto doc = form_document(fmt::format("<< /FT /Btn /T (C) /Type /Annot /Subtype /Widget /Rect [100 50 160 110] "
                                           "/V /{0} /AS /{0} /MK << /CA ({1}) >> /F 4 /P 4 0 R >>",
                                           as, ca));
      const auto size_before = doc.trailer.get_integer("Size");
      ASSERT_TRUE(forms::regenerate_field_appearances(doc, "C"));
      const auto path = save_file(doc, fmt::format("check_{}_{}.pdf", static_cast<int>(ca[0]), as), false);
      // The incremental save adds exactly the two appearance streams.
      const auto trailer = run("qpdf --show-object=trailer " + path + " 2>/dev/null");
      if (size_before) {
        EXPECT_NE(trailer.find(fmt::format("/Size {}", *size_before + 2)), std::string::npos) << trailer;
      }
      const auto pgm = run("mutool draw -q -r 72 -c gray -F pgm -o - " + path + " 2>/dev/null");
      // Header "P5\n300 200\n255\n", then rows from the top.
      ASSERT_GT(pgm.size(), 300u * 200u);
      const std::string_view pixels(pgm.data() + pgm.size() - 300 * 200, 300 * 200);
      int dark = 0;
      for (int y = 200 - 110; y < 200 - 50; ++y)
        for (int x = 100; x < 160; ++x)
          if (static_cast<unsigned char>(pixels[y * 300 + x]) < 128) ++dark;
      if (std::string(as) == "Yes")
        EXPECT_GT(dark, 20) << ca;
      else
        EXPECT_EQ(dark, 0) << ca;
    }
  }
}

}  // namespace

namespace {

// A driver for checking by hand: with QUILL_FORMS_DRIVER_IN and _OUT set,
// regenerates the fields named in QUILL_FORMS_DRIVER_FIELDS (comma-separated;
// every field when unset) and saves a full file.
TEST(RegenerateDriver, FromEnvironment) {
  const char* in = std::getenv("QUILL_FORMS_DRIVER_IN");
  const char* out = std::getenv("QUILL_FORMS_DRIVER_OUT");
  if (!in || !out) GTEST_SKIP() << "QUILL_FORMS_DRIVER_IN and QUILL_FORMS_DRIVER_OUT unset";
  std::ifstream file(in, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto doc = forms_test::load_bytes(bytes);
  std::vector<std::string> names;
  if (const char* list = std::getenv("QUILL_FORMS_DRIVER_FIELDS")) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      names.emplace_back(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  } else {
    for (const auto& field : forms::build_form_model(doc).fields) names.push_back(field.name);
  }
  for (const auto& name : names) {
    const auto r = forms::regenerate_field_appearances(doc, name);
    EXPECT_TRUE(r) << name << ": " << (r ? "" : r.error().message());
  }
  const auto saved = doc.write_full(cos::SaveOptions{});
  ASSERT_TRUE(saved);
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(saved->data()), static_cast<std::streamsize>(saved->size()));
}

}  // namespace
