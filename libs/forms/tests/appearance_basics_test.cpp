#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "forms/widget_frame.hpp"
#include "forms/widget_geometry.hpp"
#include "test_pdf.hpp"

namespace {

using namespace quill;

cos::Document doc_with(const std::string& object3) {
  return forms_test::make_document(
      {{1, "<< /Type /Catalog /Pages 2 0 R >>"}, {2, "<< /Type /Pages /Kids [] >>"}, {3, object3}, {4, "[0 0 1]"},
       {5, "0.5"}});
}

cos::Dictionary third(const cos::Document& doc) { return *doc.get_object(3)->as_dictionary(); }

TEST(FormatNumber, ThreeDecimalsHalfToEvenNeverExponent) {
  struct Case {
    double value;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& c : {Case{12, "12"}, Case{13.8, "13.8"}, Case{0.3333, "0.333"}, Case{-0.00049, "0"},
                        Case{0.0004, "0"}, Case{0.0006, "0.001"}, Case{-2.5, "-2.5"}, Case{100, "100"},
                        Case{0.1 + 0.2, "0.3"}, Case{0.0625, "0.062"}, Case{0.1875, "0.188"}, Case{1e9, "1000000000"},
                        Case{-0.0004999, "0"}, Case{-0.0005, "-0.001"}, Case{inf, "0"}, Case{-inf, "0"},
                        Case{std::nan(""), "0"}}) {
    EXPECT_EQ(forms::format_number(c.value), c.text) << c.value;
  }
  const auto huge = forms::format_number(1e300);
  EXPECT_EQ(huge.size(), 301u);
  EXPECT_EQ(huge.find_first_not_of("0123456789"), std::string::npos);
}

TEST(DefaultAppearanceString, Parsing) {
  struct Case {
    const char* da;
    const char* font;
    double size;
    const char* colour;
  };
  for (const auto& c : {Case{"/Helv 0 Tf 0 g", "Helv", 0, "0 g"},
                        Case{"/F1 12 Tf 0.5 g /F2 9 Tf", "F2", 9, "0.5 g"},
                        Case{"12 Tf", "Helv", 0, "0 g"},
                        Case{"//Arial 10 Tf", "Arial", 10, "0 g"},
                        Case{"/Helv 400 Tf", "Helv", 300, "0 g"},
                        Case{"/Helv -5 Tf", "Helv", 0, "0 g"},
                        Case{"/Cour x Tf", "Cour", 0, "0 g"},
                        Case{"/Helv 12 Tf 1.0  0 0 rg", "Helv", 12, "1.0 0 0 rg"},
                        Case{"/Helv 12 Tf 0 0 rg", "Helv", 12, "0 g"},
                        Case{"/Helv 12 Tf 0 a 0 rg", "Helv", 12, "0 g"},
                        Case{"0.5 g 1 0 0 rg", "Helv", 0, "1 0 0 rg"},
                        Case{"1 0 0 rg 0.5 g", "Helv", 0, "0.5 g"},
                        Case{"0 0 0 1 k", "Helv", 0, "0 0 0 1 k"},
                        Case{"", "Helv", 0, "0 g"},
                        Case{"/F#20a\xC2\xA0" "7 Tf", "F#20a", 7, "0 g"}}) {
    const auto da = forms::parse_default_appearance(c.da);
    EXPECT_EQ(da.font_name, c.font) << c.da;
    EXPECT_EQ(da.font_size, c.size) << c.da;
    EXPECT_EQ(da.colour, c.colour) << c.da;
  }
}

TEST(AppearanceGeometry, RotationsAndDegenerateRectangles) {
  auto g = forms::appearance_geometry({10, 20, 110, 40}, 90);
  EXPECT_EQ(g.width, 20);
  EXPECT_EQ(g.height, 100);
  EXPECT_EQ(g.matrix, (std::array<double, 6>{0, 1, -1, 0, 100, 0}));
  g = forms::appearance_geometry({10, 20, 110, 40}, 270);
  EXPECT_EQ(g.matrix, (std::array<double, 6>{0, -1, 1, 0, 0, 20}));
  g = forms::appearance_geometry({10, 20, 110, 40}, 180);
  EXPECT_EQ(g.matrix, (std::array<double, 6>{-1, 0, 0, -1, 100, 20}));
  g = forms::appearance_geometry({10, 20, 5, 40}, 0);
  EXPECT_EQ(g.width, 1);
  EXPECT_FALSE(g.matrix);
  g = forms::appearance_geometry({0, 0, std::nan(""), 5}, 0);
  EXPECT_EQ(g.width, 1);

  auto doc = doc_with("<< >>");
  for (const auto& [mk, r] : std::vector<std::pair<std::string, unsigned>>{
           {"<< /MK << /R 90 >> >>", 90}, {"<< /MK << /R -90 >> >>", 270}, {"<< /MK << /R 450 >> >>", 90},
           {"<< /MK << /R 45 >> >>", 0}, {"<< /MK << /R 89.6 >> >>", 90}, {"<< /MK << /R 90.0 >> >>", 90},
           {"<< /MK << /R 10000000.0 >> >>", 0}, {"<< /MK << /R 10000000.5 >> >>", 0}, {"<< /MK << /R /R >> >>", 0}}) {
    auto d = doc_with(mk);
    EXPECT_EQ(forms::widget_rotation(d, third(d)), r) << mk;
  }
}

TEST(WidgetFrame, BackgroundsAndBorders) {
  struct Case {
    const char* widget;
    double w, h;
    const char* content;
    double inset;
  };
  for (const auto& c : {
           Case{"<< /MK << /BG [1] >> >>", 50, 20, "1 g\n0 0 50 20 re f\n", 0},
           Case{"<< /MK << /BC [0 0 1] >> >>", 50, 20, "0 0 1 RG\n1 w\n0.5 0.5 49 19 re S\n[] 0 d\n", 1},
           Case{"<< /MK << /BC [0] >> /BS << /W 0 >> >>", 50, 20, "", 0},
           Case{"<< /MK << /BC [0] >> /BS << /W -3 >> >>", 50, 20, "", 0},
           Case{"<< /MK << /BC [0] >> /BS << /S /D /W 2 >> >>", 50, 20, "0 G\n2 w\n[3] 0 d\n1 1 48 18 re S\n[] 0 d\n", 2},
           Case{"<< /MK << /BC [0] >> /BS << /S /U /W 2 >> >>", 50, 20, "0 G\n2 w\n0 1 m 50 1 l S\n", 2},
           Case{"<< /MK << /BC [0] >> /BS << /S /B /W 1 >> >>", 100, 20,
                "0 G\n1 w\n0.5 0.5 99 19 re S\n[] 0 d\n1 g\n1 1 m 1 19 l 99 19 l 98 18 l 2 18 l 2 2 l f\n"
                "0.5 g\n99 19 m 99 1 l 1 1 l 2 2 l 98 2 l 98 18 l f\n",
                2},
           Case{"<< /MK << /BC [0] >> /BS << /S /I /W 1 >> >>", 100, 20,
                "0 G\n1 w\n0.5 0.5 99 19 re S\n[] 0 d\n0.5 g\n1 1 m 1 19 l 99 19 l 98 18 l 2 18 l 2 2 l f\n"
                "0.75 g\n99 19 m 99 1 l 1 1 l 2 2 l 98 2 l 98 18 l f\n",
                2},
           Case{"<< /MK << /BC [0] >> /BS << /S /Beveled >> >>", 50, 20, "0 G\n1 w\n0.5 0.5 49 19 re S\n[] 0 d\n", 1},
           Case{"<< /MK << /BC [0.5 0.5] >> >>", 50, 20, "", 0},
           Case{"<< /MK << /BC 4 0 R >> >>", 50, 20, "0 0 1 RG\n1 w\n0.5 0.5 49 19 re S\n[] 0 d\n", 1},
           Case{"<< /MK << /BG [5 0 R 0.00001 0.12345 1] >> >>", 10, 10, "0.5 0 0.123 1 k\n0 0 10 10 re f\n", 0},
       }) {
    auto doc = doc_with(c.widget);
    const auto frame = forms::paint_frame(doc, third(doc), c.w, c.h);
    EXPECT_EQ(frame.content, c.content) << c.widget;
    EXPECT_EQ(frame.inset, c.inset) << c.widget;
  }
  EXPECT_EQ(forms::stroke_colour("1 0 0 rg"), "1 0 0 RG");
  EXPECT_EQ(forms::stroke_colour("0 0 0 1 k"), "0 0 0 1 K");
  EXPECT_EQ(forms::stroke_colour("g"), "0 G");
  EXPECT_EQ(forms::stroke_colour("1 x"), "0 G");
}

TEST(ListBoxMetrics, FontTopIndexAndMargin) {
  struct Case {
    const char* field;
    const char* widget;
    std::uint64_t top;
    double margin;
    double size;
  };
  for (const auto& c : {
           Case{"<< /TI 3 >>", "<< >>", 3, 2, 12},
           Case{"<< /TI 2 >>", "<< /TI 2.5 >>", 2, 2, 12},
           Case{"<< >>", "<< /TI 2.0 >>", 2, 2, 12},
           Case{"<< >>", "<< /TI -1 >>", 0, 2, 12},
           Case{"<< >>", "<< /DA (/Cour 10 Tf) /MK << /BC [0] >> /BS << /W 2 /S /B >> >>", 0, 6, 10},
           Case{"<< >>", "<< /MK << /BC [0] >> >>", 0, 3, 12},
           Case{"<< >>", "<< /BS << /W 5 >> >>", 0, 2, 12},
           Case{"<< >>", "<< /MK << /BC [0] >> /BS << /W 1 /S /B >> >>", 0, 4, 12},
       }) {
    auto doc = doc_with(c.widget);
    auto field = doc_with(c.field);
    const auto m = forms::list_box_metrics(doc, "/Helv 0 Tf 0 g", third(field), third(doc));
    EXPECT_EQ(m.top_index, c.top) << c.widget;
    EXPECT_EQ(m.margin, c.margin) << c.widget;
    EXPECT_EQ(m.font_size, c.size) << c.widget;
    EXPECT_DOUBLE_EQ(m.line_height, 1.15 * c.size);
  }
}

}  // namespace
