#include "ui/chrome/web_address.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <engine/command_table.hpp>

#include "test_files.hpp"
#include "ui/app.hpp"
#include "ui/chrome/commands.hpp"

namespace quill::ui::chrome {
namespace {

using namespace testing;

TEST(WebAddress, EveryHelpLinkIsAWebPageOfTheTable) {
  for (const char* id : {"help.discord", "help.app_page", "help.github", "help.website"}) {
    const auto address = help_address(id);
    ASSERT_TRUE(address) << id;
    EXPECT_TRUE(address->starts_with("https://")) << id;
    const auto* spec = engine::find_command(id);
    ASSERT_TRUE(spec) << id;
    const auto link = std::find_if(kHelpLinks.begin(), kHelpLinks.end(), [&](const HelpLink& l) { return l.command == id; });
    EXPECT_EQ(link->label, spec->label);
  }
  EXPECT_FALSE(help_address("help.about"));
}

TEST(WebAddress, TheAddressReachesTheProgramAsOneArgumentWithoutAShell) {
  TempFolder tmp;
  const fs::path script = tmp.path / "opener";
  const fs::path out = tmp.path / "out";
  const fs::path witness = tmp.path / "witness";
  write_all(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " + quoted(out) + ".part && mv " + quoted(out) +
                        ".part " + quoted(out) + "\n");
  ::chmod(script.c_str(), 0700);
  const std::string address = "https://a.example/x?y=1&z=2;touch " + witness.string() + " $(touch " + witness.string() + ")";
  ASSERT_TRUE(spawn_detached(script.string(), {address}));
  // The child runs on its own; wait for its answer (bounded, not timed).
  for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(out));
  EXPECT_EQ(read_all(out), "1\n" + address + "\n");
  EXPECT_FALSE(fs::exists(witness));
  EXPECT_FALSE(spawn_detached((tmp.path / "missing").string(), {}));
}

TEST(WebAddress, HelpCommandsAnswerWithoutAWindowAndOpenNothing) {
  App app;  // no interface context: nothing is started
  for (const HelpLink& link : kHelpLinks) {
    EXPECT_TRUE(run_known_command(app, std::string(link.command)));
    EXPECT_TRUE(app.status.text.empty()) << app.status.text;
  }
  open_address(app, "javascript:alert(1)");
  open_address(app, "-https://x.example");
  EXPECT_TRUE(app.status.text.empty());
}

}  // namespace
}  // namespace quill::ui::chrome
