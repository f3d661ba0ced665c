#include "command_line.hpp"

#include <gtest/gtest.h>

#include <set>

using namespace quill::app;

namespace {
CommandLine parse(std::vector<std::string> args) { return parse_command_line(args); }
using Options = std::vector<std::pair<std::string, std::string>>;
}  // namespace

TEST(CommandLine, VersionStopsReading) {
  auto line = parse({"a.pdf", "--version", "--control", "x"});
  EXPECT_TRUE(line.version);
  EXPECT_FALSE(line.control_file);
  EXPECT_FALSE(parse({"--version=1"}).version);
  EXPECT_FALSE(parse({"--Version"}).version);
}

TEST(CommandLine, OptionsTakeTheNextArgument) {
  auto line = parse({"--theme", "dark", "a.pdf"});
  EXPECT_EQ(line.options, (Options{{"theme", "dark"}}));
  EXPECT_EQ(line.files, std::vector<std::string>{"a.pdf"});

  line = parse({"--theme", "a.pdf"});
  EXPECT_EQ(line.options, (Options{{"theme", "a.pdf"}}));
  EXPECT_TRUE(line.files.empty());

  line = parse({"--zoom", "--new-window", "---x", "--", "-", "-x", "--last"});
  EXPECT_EQ(line.options, (Options{{"zoom", "--new-window"}, {"-x", "--"}, {"last", ""}}));
  EXPECT_FALSE(line.new_window);
  EXPECT_EQ(line.files, (std::vector<std::string>{"-", "-x"}));
}

TEST(CommandLine, ControlAndFlags) {
  auto line = parse({"--control"});
  EXPECT_FALSE(line.control_file);
  line = parse({"--control", "a.json", "--control", "b.json", "--new-window", "--create-images"});
  EXPECT_EQ(line.control_file, "b.json");
  EXPECT_TRUE(line.new_window);
  EXPECT_TRUE(line.create_images);
  line = parse({"--control=c.json", "x"});
  EXPECT_EQ(line.options, (Options{{"control=c.json", "x"}}));
  EXPECT_FALSE(line.control_file);
}

TEST(CommandLine, FileAddresses) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"file:///C:/My%20Papers/a.pdf", "C:/My Papers/a.pdf"},
      {"file://localhost/C:/a.pdf", "C:/a.pdf"},
      {"file:///home/u/a%c3%a9.pdf", "/home/u/a\xc3\xa9.pdf"},
      {"file://server/share/a.pdf", "file://server/share/a.pdf"},
      {"file://", "file://"},
      {"file:///C:/100%.pdf", "C:/100%.pdf"},
      {"file:///a%ff.pdf", "file:///a%ff.pdf"},
      {"file:///a%4", "/a%4"},
      {"/plain/path.pdf", "/plain/path.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_address_to_path(c.in), c.out) << c.in;
  EXPECT_EQ(parse({"file:///tmp/x%20y.pdf"}).files, std::vector<std::string>{"/tmp/x y.pdf"});
}

TEST(CommandLine, RejoinsSplitPaths) {
  std::set<std::string> existing = {"C:\\My Papers\\a.pdf", "b.pdf", "x y z"};
  auto exists = [&](const std::string& p) { return existing.contains(p); };
  EXPECT_EQ(rejoin_split_paths({"C:\\My", "Papers\\a.pdf", "b.pdf"}, exists),
            (std::vector<std::string>{"C:\\My Papers\\a.pdf", "b.pdf"}));
  EXPECT_EQ(rejoin_split_paths({"q", "r"}, exists), (std::vector<std::string>{"q", "r"}));
  EXPECT_EQ(rejoin_split_paths({"x", "y", "z", "w"}, exists), (std::vector<std::string>{"x y z", "w"}));

  // 33 pieces never join; 32 do.
  std::vector<std::string> pieces(33, "p");
  std::string joined32 = "p";
  for (int i = 1; i < 32; ++i) joined32 += " p";
  existing = {joined32};
  auto out = rejoin_split_paths(pieces, exists);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], joined32);
  existing = {joined32 + " p"};
  EXPECT_EQ(rejoin_split_paths(pieces, exists).size(), 33u);
}

TEST(CommandLine, HandOffAndRenderer) {
  EXPECT_TRUE(may_hand_off(parse({"a.pdf"})));
  EXPECT_FALSE(may_hand_off(parse({})));
  EXPECT_FALSE(may_hand_off(parse({"a.pdf", "--new-window"})));
  EXPECT_FALSE(may_hand_off(parse({"a.pdf", "--theme", "dark"})));
  EXPECT_FALSE(may_hand_off(parse({"a.pdf", "--control", "c"})));
  EXPECT_FALSE(may_hand_off(parse({"a.pdf", "--create-images"})));

  EXPECT_EQ(renderer_choice(std::nullopt), RendererChoice::Automatic);
  EXPECT_EQ(renderer_choice("GL"), RendererChoice::OpenGlOnly);
  EXPECT_EQ(renderer_choice("OpenGL"), RendererChoice::OpenGlOnly);
  EXPECT_EQ(renderer_choice("Vulkan"), RendererChoice::GpuOnly);
  EXPECT_EQ(renderer_choice(" gl"), RendererChoice::Automatic);
  EXPECT_EQ(renderer_choice("\xff"), RendererChoice::Automatic);
  EXPECT_EQ(make_absolute("/a/b"), "/a/b");
  EXPECT_TRUE(make_absolute("rel.pdf").starts_with("/"));
}
