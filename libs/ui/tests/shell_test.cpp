#include "ui/shell/shell.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ui/shell/input_log.hpp"
#include "ui/shell/png_image.hpp"
#include "ui/shell/storage.hpp"

namespace fs = std::filesystem;
using namespace quill::ui::shell;

namespace {

struct TempFolder {
  fs::path path;
  TempFolder() {
    char name[] = "/tmp/ui-shell-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path); }
};

// Draws one button and one picture; records what the frames saw.
class ProbeApp : public Application {
 public:
  int logic_calls = 0, ui_calls = 0;
  int clicks = 0;
  std::vector<std::string> order;
  std::vector<InputEvent> seen;
  ImTextureID picture = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(42));

  void logic(FrameContext& frame) override {
    ++logic_calls;
    order.push_back("logic");
    for (const auto& e : frame.input->events()) seen.push_back(e.event);
  }
  void ui(FrameContext&) override {
    ++ui_calls;
    order.push_back("ui");
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorPos(ImVec2(10, 10));
    if (ImGui::Button("press", ImVec2(100, 40))) ++clicks;
    ImGui::Image(picture, ImVec2(64, 64));
    ImGui::End();
  }
  void save(Storage& storage) override { storage.set("brightfolio", "{}"); }
  void raw_input_hook(InputLog&) override { order.push_back("raw"); }
};

AppCreator probe_creator() {
  return [](CreationContext&) -> std::expected<std::unique_ptr<Application>, std::string> {
    return std::make_unique<ProbeApp>();
  };
}

}  // namespace

TEST(Shell, HeadlessFramesRunTheOperationsInOrder) {
  HeadlessShell shell(800, 600);
  ASSERT_TRUE(shell.start(probe_creator()));
  auto& app = static_cast<ProbeApp&>(shell.app());
  shell.frame();
  EXPECT_EQ(app.order, (std::vector<std::string>{"raw", "logic", "ui"}));
  ImDrawData* data = shell.draw_data();
  ASSERT_TRUE(data);
  bool saw_picture = false;
  for (int n = 0; n < data->CmdListsCount; ++n)
    for (const auto& cmd : data->CmdLists[n]->CmdBuffer) saw_picture |= cmd.TextureId == app.picture;
  EXPECT_TRUE(saw_picture);  // user textures reach the draw commands
}

TEST(Shell, ClickWithinOneFrameIsNotLost) {
  HeadlessShell shell(800, 600);
  ASSERT_TRUE(shell.start(probe_creator()));
  auto& app = static_cast<ProbeApp&>(shell.app());
  shell.frame();
  shell.input().push(PointerMoved{50, 30});
  shell.input().push(PointerButton{50, 30, 0, true, 0, 1});
  shell.input().push(PointerButton{50, 30, 0, false, 0, 1});
  shell.input().push(Key{65, true, false, 0});
  shell.frame();
  EXPECT_EQ(app.seen.size(), 4u);  // the frame sees every event in order
  shell.frame();                   // the release waited for this frame
  EXPECT_EQ(app.clicks, 1);
  EXPECT_TRUE(std::holds_alternative<Key>(app.seen.back()));
  EXPECT_EQ(app.seen.size(), 6u);  // the deferred release and key were seen again in their frame
}

TEST(Shell, KeyPressAndReleaseWithinOneFrameAreNotLost) {
  HeadlessShell shell(800, 600);
  ASSERT_TRUE(shell.start(probe_creator()));
  InputLog log, carry;
  InputState state;
  ImGuiIO& io = ImGui::GetIO();
  log.push(Text{U'a'});
  log.push(Key{257, true, false, 0});  // Enter, pressed and released at once
  log.push(Key{257, false, false, 0});
  log.push(Text{U'b'});
  apply_to_imgui(log, state, io, carry);
  EXPECT_TRUE(io.KeysDown[257]);  // down for this frame
  EXPECT_EQ(io.InputQueueCharacters.Size, 1);  // what came after the release waits too
  ASSERT_EQ(carry.events().size(), 2u);
  InputLog next;
  apply_to_imgui(carry, state, io, next);
  EXPECT_FALSE(io.KeysDown[257]);
  EXPECT_TRUE(next.empty());
}

TEST(Shell, WheelAndTextReachImGui) {
  HeadlessShell shell(800, 600);
  ASSERT_TRUE(shell.start(probe_creator()));
  InputLog log, carry;
  InputState state;
  ImGuiIO& io = ImGui::GetIO();
  io.MouseWheel = 0;
  log.push(Wheel{0, -2, kCtrl});
  log.push(Text{U'é'});
  log.events()[1].consumed = true;  // a consumed key or text no longer reaches widgets
  log.push(Key{340, true, false, kShift});
  apply_to_imgui(log, state, io, carry);
  EXPECT_EQ(io.MouseWheel, -2.0f);
  EXPECT_TRUE(io.KeysDown[340]);
  EXPECT_TRUE(io.KeyShift);
  EXPECT_EQ(io.InputQueueCharacters.Size, 0);
  EXPECT_TRUE(carry.empty());
}

TEST(Shell, RepaintHandleKeepsTheEarliestDeadline) {
  RepaintHandle handle;
  int wakes = 0;
  handle.set_waker([&] { ++wakes; });
  handle.request_repaint_after(10);
  auto later = handle.peek_deadline();
  std::thread([&] { handle.request_repaint(); }).join();
  ASSERT_TRUE(handle.peek_deadline());
  EXPECT_LT(*handle.peek_deadline(), *later);
  handle.request_repaint_after(20);
  EXPECT_LT(*handle.peek_deadline(), *later);
  EXPECT_TRUE(handle.take_deadline());
  EXPECT_FALSE(handle.take_deadline());
  EXPECT_EQ(wakes, 3);
}

TEST(Storage, RoundTripAndDamagedFile) {
  TempFolder tmp;
  fs::path file = tmp.path / "data" / kStorageFileName;
  {
    Storage storage(file);
    EXPECT_FALSE(storage.get("window"));
    storage.set("brightfolio", "{\"theme\":\"dark\"}");
    storage.set("window", "1 2 3 4 0");
    EXPECT_FALSE(storage.flush());
  }
  EXPECT_EQ((fs::status(file).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
  Storage again(file);
  EXPECT_EQ(again.get("brightfolio"), "{\"theme\":\"dark\"}");
  EXPECT_EQ(again.get("window"), "1 2 3 4 0");
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path().filename(), kStorageFileName);  // no temporary copy left behind

  std::ofstream(file) << "[1,2";
  Storage damaged(file);
  EXPECT_FALSE(damaged.get("window"));
}

TEST(PngImage, DecodesAndRefuses) {
  // A 1x1 opaque red PNG.
  const std::uint8_t red[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                              0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08,
                              0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d,
                              0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  auto image = decode_png(red);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 1);
  EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255}));
  const std::uint8_t junk[] = {1, 2, 3};
  EXPECT_FALSE(decode_png(junk));
  EXPECT_FALSE(decode_png(std::span<const std::uint8_t>(red, 20)));
}
