#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ui/dock/dock_json.hpp"
#include "ui/dock/docking.hpp"

namespace quill::ui::docking {
namespace {

using Json = nlohmann::json;
constexpr PanelId C = PanelId::Canvas, T = PanelId::Tools, I = PanelId::Inspector;

DockNode tabs(std::vector<PanelId> panels, std::size_t active = 0) { return DockNode{TabsNode{std::move(panels), active}}; }
DockNode split(Axis axis, SplitSize size, DockNode a, DockNode b) {
  return DockNode{SplitNode(axis, size, std::move(a), std::move(b))};
}
Layout with_root(DockNode root) { return Layout{std::move(root), {}}; }
const TabsNode& tabs_at(const Layout& layout) { return std::get<TabsNode>(layout.root->node); }

TEST(DockModel, ValidationCodes) {
  const float above_one = std::nextafter(1.0f, 2.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case { const char* name; Layout layout; DockResult expected; };
  std::vector<Case> cases;
  cases.push_back({"empty", Layout{}, std::nullopt});
  cases.push_back({"empty tabs", with_root(tabs({})), std::nullopt});
  cases.push_back({"empty tabs active 1", with_root(tabs({}, 1)), DockError::ActiveOutOfBounds});
  cases.push_back({"empty floating", Layout{std::nullopt, {Floating{{}, 0, {0, 0, 10, 10}}}}, DockError::InvalidGeometry});
  cases.push_back({"tree and floating", Layout{tabs({T}), {Floating{{T}, 0, {0, 0, 10, 10}}}}, DockError::DuplicatePanel});
  cases.push_back({"ratio 1", with_root(split(Axis::Horizontal, {SizeKind::Ratio, 1.0f}, tabs({C}), tabs({T}))), std::nullopt});
  cases.push_back({"ratio -0", with_root(split(Axis::Horizontal, {SizeKind::Ratio, -0.0f}, tabs({C}), tabs({T}))), std::nullopt});
  cases.push_back({"ratio above 1", with_root(split(Axis::Horizontal, {SizeKind::Ratio, above_one}, tabs({C}), tabs({T}))),
                   DockError::InvalidGeometry});
  cases.push_back({"ratio NaN", with_root(split(Axis::Horizontal, {SizeKind::Ratio, nan}, tabs({C}), tabs({T}))),
                   DockError::InvalidGeometry});
  cases.push_back({"stack height 1e6", with_root(DockNode{StackNode{{StackEntry{T, true, 1e6f}}}}), std::nullopt});
  cases.push_back({"width 0", Layout{std::nullopt, {Floating{{T}, 0, {0, 0, 0, 10}}}}, DockError::InvalidGeometry});
  cases.push_back({"x -1e6", Layout{std::nullopt, {Floating{{T}, 0, {-1e6f, 0, 10, 10}}}}, std::nullopt});
  Layout many;
  many.floating.assign(4097, Floating{{}, 0, {0, 0, 0, 0}});  // the count is checked before anything else
  cases.push_back({"4097 floating", many, DockError::LimitExceeded});
  for (const auto& c : cases) EXPECT_EQ(validate(c.layout), c.expected) << c.name;
}

TEST(DockModel, DepthLimitIsSixtyFourLevels) {
  auto nested = [](int splits) {
    DockNode node = tabs({C});
    for (int i = 0; i < splits; ++i) node = split(Axis::Vertical, {}, std::move(node), tabs({}));
    return with_root(std::move(node));
  };
  EXPECT_EQ(validate(nested(63)), std::nullopt);
  EXPECT_EQ(validate(nested(64)), DockError::LimitExceeded);
}

TEST(DockModel, ClosingTabsKeepsASensibleActiveTab) {
  struct Case { std::size_t active; PanelId closed; std::size_t expected; };
  const std::vector<PanelId> three{C, T, I};
  for (const Case& c : {Case{2, I, 1}, Case{0, I, 0}, Case{1, C, 0}}) {
    Layout layout = with_root(tabs(three, c.active));
    ASSERT_EQ(apply(layout, Close{c.closed}), std::nullopt);
    EXPECT_EQ(tabs_at(layout).active, c.expected) << c.active;
  }
  Layout layout = with_root(tabs({C, T, I}, 1));
  ASSERT_EQ(apply(layout, Close{T}), std::nullopt);  // the shown tab closes: the next one slides in
  EXPECT_EQ(tabs_at(layout).panels[tabs_at(layout).active], I);
}

TEST(DockModel, OperationResults) {
  const Layout two = with_root(split(Axis::Horizontal, {}, tabs({C, T}), tabs({I})));
  struct Case { const char* name; DockOperation op; DockResult expected; };
  const std::vector<Case> cases = {
      {"move onto itself", Move{T, T, Zone::Left}, DockError::UnsupportedPlacement},
      {"before itself in its group", Move{T, C, TabPlacement{T}}, std::nullopt},
      {"before itself elsewhere", Move{I, C, TabPlacement{I}}, DockError::UnsupportedPlacement},
      {"before not with target", Move{T, I, TabPlacement{C}}, DockError::DestinationGone},
      {"resize through tabs", ResizeSplit{{Side::First, Side::First}, {}}, DockError::DestinationGone},
      {"resize 64 steps", ResizeSplit{std::vector<Side>(64, Side::First), {}}, DockError::LimitExceeded},
      {"resize ratio 1.5", ResizeSplit{{}, {SizeKind::Ratio, 1.5f}}, DockError::InvalidGeometry},
      {"stack open in tabs", SetStackOpen{T, false}, DockError::SourceMissing},
      {"open present activates", Open{T, std::nullopt}, std::nullopt},
      {"move floating not floating", MoveFloating{T, {0, 0, 10, 10}}, DockError::SourceMissing},
  };
  for (const auto& c : cases) {
    Layout layout = two;
    EXPECT_EQ(apply(layout, c.op), c.expected) << c.name;
  }
  Layout unchanged = two;
  ASSERT_EQ(apply(unchanged, Move{T, C, TabPlacement{T}}), std::nullopt);
  EXPECT_EQ(unchanged, two);
  Layout no_root = with_root(tabs({I}));
  ASSERT_EQ(apply(no_root, Close{I}), std::nullopt);
  EXPECT_EQ(apply(no_root, Open{T, std::nullopt}), std::nullopt);
  EXPECT_EQ(apply(no_root, Open{I, std::nullopt}), DockError::DestinationGone);
}

TEST(DockModel, FloatingAndSplittingPlacements) {
  Layout layout = with_root(tabs({T}));
  ASSERT_EQ(apply(layout, Float{T, {1, 2, 300, 200}}), std::nullopt);
  EXPECT_FALSE(layout.root);
  ASSERT_EQ(layout.floating.size(), 1u);
  layout.root = tabs({C});
  EXPECT_EQ(apply(layout, Move{I, T, Zone::Right}), DockError::SourceMissing);
  layout.floating[0].panels.push_back(I);
  Layout copy = layout;
  EXPECT_EQ(apply(copy, Move{I, T, Zone::Right}), DockError::UnsupportedPlacement);
  Layout centre = with_root(tabs({C}));
  centre.floating.push_back(Floating{{T}, 0, {0, 0, 10, 10}});
  centre.root = split(Axis::Horizontal, {}, tabs({C}), tabs({I}));
  ASSERT_EQ(apply(centre, Move{I, T, Zone::Center}), std::nullopt);
  EXPECT_EQ(centre.floating[0].panels, (std::vector<PanelId>{T, I}));
  EXPECT_EQ(centre.floating[0].active, 1u);
  EXPECT_EQ(centre.root, tabs({C}));  // the emptied split collapsed onto its other child
  Layout left = with_root(tabs({C}));
  left.floating.push_back(Floating{{T}, 0, {0, 0, 10, 10}});
  ASSERT_EQ(apply(left, Move{T, C, Zone::Left}), std::nullopt);
  EXPECT_EQ(left.root, split(Axis::Horizontal, {}, tabs({T}), tabs({C})));
  EXPECT_TRUE(left.floating.empty());
}

TEST(DockModel, CloseAndRestoreNextToExactlyItsSiblings) {
  const SplitSize size{SizeKind::FixedSecond, 120};
  const Layout before = with_root(split(Axis::Horizontal, size, tabs({C, T}), tabs({I})));
  auto place = location_of(before, I);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->anchor, C);
  EXPECT_EQ(place->placement, Placement{Zone::Right});
  EXPECT_EQ(place->sibling, (std::vector<PanelId>{C, T}));
  EXPECT_EQ(place->size, size);
  Layout layout = before;
  ASSERT_EQ(apply(layout, Close{I}), std::nullopt);
  EXPECT_EQ(restore(layout, T, *place), DockError::DuplicatePanel);
  ASSERT_EQ(restore(layout, I, *place), std::nullopt);
  EXPECT_EQ(layout, before);
  Location twice = *place;
  twice.sibling = {C, C};
  ASSERT_EQ(apply(layout, Close{I}), std::nullopt);
  EXPECT_EQ(restore(layout, I, twice), DockError::UnsupportedPlacement);
}

TEST(DockState, WindowRules) {
  DockLayout state = default_state();
  EXPECT_EQ(check_state(state), std::nullopt);
  EXPECT_EQ(apply_operation(state, Close{C}), "this panel does not allow the requested docking operation");
  EXPECT_EQ(apply_operation(state, Move{T, C, Zone::Center}), "this panel does not allow the requested docking operation");
  EXPECT_EQ(apply_operation(state, Open{I, C}), "this panel does not allow the requested docking operation");
  EXPECT_EQ(state, default_state());

  ASSERT_EQ(set_panel_open(state, I, false), std::nullopt);
  ASSERT_EQ(state.hidden.size(), 1u);
  const Location& remembered = state.hidden[0].second;
  EXPECT_EQ(remembered.anchor, C);
  EXPECT_EQ(remembered.placement, Placement{Zone::Right});
  EXPECT_EQ(remembered.size, (SplitSize{SizeKind::FixedSecond, 330}));
  EXPECT_EQ(remembered.sibling, std::vector<PanelId>{C});
  ASSERT_EQ(set_panel_open(state, I, true), std::nullopt);
  EXPECT_EQ(state, default_state());

  // Nothing remembered: tools come back on the left of the document view, halves.
  DockLayout bare;
  bare.layout.root = tabs({C});
  ASSERT_EQ(set_panel_open(bare, T, true), std::nullopt);
  EXPECT_EQ(bare.layout.root, split(Axis::Horizontal, {}, tabs({T}), tabs({C})));

  // Closed while floating alone: back as its own floating group.
  DockLayout floating = default_state();
  ASSERT_EQ(apply_operation(floating, Float{T, {5, 6, 200, 300}}), std::nullopt);
  ASSERT_EQ(set_panel_open(floating, T, false), std::nullopt);
  ASSERT_EQ(set_panel_open(floating, T, true), std::nullopt);
  ASSERT_EQ(floating.layout.floating.size(), 1u);
  EXPECT_EQ(floating.layout.floating[0].rect, (DockRect{5, 6, 200, 300}));
}

TEST(DockState, CheckMessages) {
  struct Case { const char* name; DockLayout state; std::string expected; };
  std::vector<Case> cases;
  DockLayout shared;
  shared.layout.root = tabs({C, T});
  cases.push_back({"shared", shared, "The document view cannot share a tab group"});
  DockLayout stacked;
  stacked.layout.root = DockNode{StackNode{{StackEntry{C, true, std::nullopt}}}};
  cases.push_back({"stacked", stacked, "The document view cannot be collapsed"});
  DockLayout floats;
  floats.layout.floating.push_back(Floating{{C}, 0, {0, 0, 10, 10}});
  cases.push_back({"floats", floats, "The document view cannot float"});
  DockLayout missing;
  missing.layout.root = tabs({T});
  cases.push_back({"no canvas", missing, "The panel layout must contain its document view and bounded hidden panels"});
  DockLayout hidden_canvas = default_state();
  hidden_canvas.hidden.emplace_back(C, Location{});
  cases.push_back({"hidden canvas", hidden_canvas, "A hidden panel has an invalid or duplicate identity"});
  DockLayout hidden_docked = default_state();
  hidden_docked.hidden.emplace_back(T, Location{});
  cases.push_back({"hidden docked", hidden_docked, "A hidden panel has an invalid or duplicate identity"});
  DockLayout over;
  over.layout.root = tabs({C});
  Location onto_canvas;
  onto_canvas.anchor = C;
  over.hidden.emplace_back(T, onto_canvas);
  cases.push_back({"over canvas", over, "A hidden panel cannot restore over the document view"});
  for (const auto& c : cases) EXPECT_EQ(check_state(c.state), c.expected) << c.name;
  // Beside the document view is fine.
  over.hidden[0].second.placement = Zone::Left;
  EXPECT_EQ(check_state(over), std::nullopt);
}

TEST(DockState, PanelNamesAndToolsSide) {
  EXPECT_EQ(parse_panel_id("inspector"), I);
  EXPECT_EQ(parse_panel_id("Tools").error(), "Unknown panel: Tools");
  DockLayout state = default_state();
  EXPECT_FALSE(tools_on_right(state));
  ASSERT_EQ(apply_operation(state, Move{T, I, Zone::Right}), std::nullopt);
  EXPECT_TRUE(tools_on_right(state));
  ASSERT_EQ(set_panel_open(state, T, false), std::nullopt);
  EXPECT_TRUE(tools_on_right(state));  // closed: where it would come back
  ASSERT_EQ(set_panel_open(state, T, true), std::nullopt);
  ASSERT_EQ(apply_operation(state, Float{T, {0, 0, 100, 100}}), std::nullopt);
  EXPECT_FALSE(tools_on_right(state));
}

TEST(DockState, ToolsSidePreferenceMovesOnlyTheRememberedPlaceOfAClosedPanel) {
  DockLayout state = default_state();
  ASSERT_EQ(set_tools_side(state, true), std::nullopt);
  auto place = location_of(state.layout, T);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->anchor, I);
  EXPECT_EQ(place->placement, Placement{Zone::Right});
  ASSERT_EQ(set_panel_open(state, T, false), std::nullopt);
  ASSERT_EQ(set_tools_side(state, false), std::nullopt);
  EXPECT_FALSE(contains(state.layout, T));
  EXPECT_FALSE(tools_on_right(state));
  ASSERT_EQ(set_panel_open(state, T, true), std::nullopt);
  EXPECT_EQ(location_of(state.layout, T)->placement, Placement{Zone::Left});
}

TEST(DockJson, DefaultLayoutText) {
  EXPECT_EQ(write_layout_json(default_state()).dump(),
            R"({"hidden":[],"layout":{"floating":[],"root":{"Split":{"axis":"Horizontal","first":{"Tabs":{"active":0,)"
            R"("panels":["tools"]}},"second":{"Split":{"axis":"Horizontal","first":{"Tabs":{"active":0,"panels":["canvas"]}},)"
            R"("second":{"Tabs":{"active":0,"panels":["inspector"]}},"size":{"FixedSecond":330.0}}},"size":{"FixedFirst":272.0}}}}})");
  DockLayout closed = default_state();
  ASSERT_EQ(set_panel_open(closed, I, false), std::nullopt);
  EXPECT_EQ(write_layout_json(closed)["hidden"].dump(),
            R"([["inspector",{"anchor":"canvas","floating":null,"placement":{"Split":"Right"},"sibling":["canvas"],)"
            R"("size":{"FixedSecond":330.0},"stack":null}]])");
  EXPECT_EQ(write_split_size_json({SizeKind::Ratio, 0.35f}).dump(), R"({"Ratio":0.3499999940395355})");
}

TEST(DockJson, PlacementsAndSizesReadBackWhatIsWritten) {
  for (const Placement& p : {Placement{Zone::Left}, Placement{Zone::Center}, Placement{TabPlacement{}},
                             Placement{TabPlacement{I}}})
    EXPECT_EQ(read_placement_json(write_placement_json(p)), p) << write_placement_json(p).dump();
  for (SplitSize s : {SplitSize{SizeKind::Ratio, 0.35f}, SplitSize{SizeKind::FixedFirst, 272}, SplitSize{SizeKind::FixedSecond, 0}})
    EXPECT_EQ(read_split_size_json(write_split_size_json(s)), s);
  EXPECT_FALSE(read_split_size_json(Json(0.5)));
  EXPECT_FALSE(read_split_size_json(Json("Ratio")));
  EXPECT_FALSE(read_path_json(Json::parse("[0]")));
  EXPECT_EQ(read_path_json(Json::parse("[false,true]")), (std::vector<Side>{Side::First, Side::Second}));
}

TEST(DockJson, ReadingOperations) {
  auto read = [](const char* text) { return read_operation_json(Json::parse(text)); };
  auto close = read(R"({"Close":{"panel":"tools","note":1}})");
  ASSERT_TRUE(close);
  EXPECT_EQ(std::get<Close>(*close).panel, T);
  EXPECT_FALSE(std::get<Open>(*read(R"({"Open":{"panel":"inspector","anchor":null}})")).target);
  EXPECT_FALSE(std::get<ResizeStack>(*read(R"({"ResizeStack":{"panel":"tools"}})")).height);
  auto resize = read(R"({"ResizeSplit":{"path":[],"size":{"Ratio":0.5}}})");
  ASSERT_TRUE(resize);
  EXPECT_TRUE(std::get<ResizeSplit>(*resize).path.empty());
  auto move = read(R"({"Move":{"panel":"tools","anchor":"canvas","placement":{"Tab":{"before":"inspector"}}}})");
  ASSERT_TRUE(move);
  EXPECT_EQ(std::get<Move>(*move).placement, Placement{TabPlacement{I}});

  const std::vector<std::pair<const char*, const char*>> refused = {
      {R"("Close")", "invalid type: a string, expected the Close operation as an object"},
      {R"({"Close":{}})", "missing member \"panel\""},
      {R"({"Close":null})", "invalid type: null, expected the Close operation as an object"},
      {R"({"OpenAt":{"panel":"inspector","placement":{"Split":"Right"}}})", "missing member \"anchor\""},
      {R"({"Move":{}})", "missing member \"panel\""},
      {R"({"Float":{"panel":"tools","rect":[0,0,300]}})", "invalid length 3, expected a rectangle of 4 numbers"},
      {R"({"Resize":{}})",
       "unknown variant \"Resize\", expected one of Move, Float, Close, Activate, Open, OpenAt, MoveFloating, "
       "ResizeSplit, SetStackOpen, ResizeStack"},
      {R"({"Close":{"panel":"comments"}})", "unknown variant \"comments\", expected one of canvas, tools, inspector"},
      {R"({"Close":{"panel":"tools"},"Open":{}})",
       "invalid value: an object with 2 members, expected a dock operation as an object with a single member"},
      {"5", "invalid type: a number, expected a dock operation as a string or an object"},
  };
  for (const auto& [text, message] : refused) {
    auto result = read(text);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error(), message) << text;
  }
  // Reading checks form only: a non-finite rectangle is for the layout checks.
  EXPECT_TRUE(read(R"({"Float":{"panel":"tools","rect":[0,0,1e300,5]}})"));
}

}  // namespace
}  // namespace quill::ui::docking
