#include "creator.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "folder_moves.hpp"
#include "ui/shell/shell.hpp"

namespace fs = std::filesystem;
using namespace quill;
using namespace quill::app;

namespace {

struct TempFolder {
  fs::path path;
  TempFolder() {
    char name[] = "/tmp/creator-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path); }
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(Creator, RendererLines) {
  ui::shell::RendererInfo gl;
  gl.kind = ui::shell::RendererKind::OpenGl;
  gl.renderer_name = "llvmpipe (LLVM 15.0.6, 256 bits)";
  EXPECT_EQ(renderer_line(gl), "renderer: OpenGL (llvmpipe (LLVM 15.0.6, 256 bits))");
  ui::shell::RendererInfo vk;
  vk.kind = ui::shell::RendererKind::Vulkan;
  vk.renderer_name = "Vulkan 1.3";
  vk.adapter_name = "llvmpipe (LLVM 15.0.6, 256 bits)";
  vk.device_type = ui::shell::DeviceType::Cpu;
  vk.backend = "vulkan";
  vk.max_texture_dimension_2d = 16384;
  EXPECT_EQ(renderer_line(vk),
            "renderer: Vulkan 1.3; adapter: llvmpipe (LLVM 15.0.6, 256 bits) (CPU, vulkan); max_texture_dimension_2d: 16384");
}

TEST(Creator, ControlFileIsPrivateAndReplacedWhole) {
  TempFolder tmp;
  fs::path file = tmp.path / "ctl.json";
  std::ofstream(file) << "old contents that are longer";
  std::string text = control_file_text(4242, 50123, "00ff");
  EXPECT_EQ(text, R"({"pid":4242,"port":50123,"token":"00ff"})");
  EXPECT_FALSE(write_control_file(file, text));
  EXPECT_EQ(read_text(file), text);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::size_t entries = 0;
  for (auto& e : fs::directory_iterator(tmp.path)) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1u);

  EXPECT_EQ(write_control_file("/", text), "not a file name");
  EXPECT_EQ(write_control_file(tmp.path / "missing" / "c.json", text), "No such file or directory");
  EXPECT_EQ(control_file_failure("/", "not a file name"),
            "--control /: not a file name. Use a control file in a folder only you can write, such as "
            "~/.brightfolio-control.json");
}

TEST(Creator, ControlFileThatCantBeWrittenStopsTheStart) {
  TempFolder tmp;
  ui::shell::HeadlessShell shell(800, 600);
  StartupArgs args;
  const std::string path = (tmp.path / "missing" / "ctl.json").string();
  args.control_file = path;
  auto reached = args.creator_reached;
  auto started = shell.start([args](ui::shell::CreationContext& c) { return app_creator(args, c); });
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), control_file_failure(path, "No such file or directory"));
  EXPECT_TRUE(*reached);
  EXPECT_FALSE(fs::exists(tmp.path / "missing"));
}

TEST(Creator, ControlChannelPublishesItsEndpoint) {
  TempFolder tmp;
  ui::shell::HeadlessShell shell(800, 600);
  StartupArgs args;
  args.control_file = (tmp.path / "ctl.json").string();
  ASSERT_TRUE(shell.start([args](ui::shell::CreationContext& c) { return app_creator(args, c); }));
  const std::string text = read_text(tmp.path / "ctl.json");
  auto json = nlohmann::json::parse(text);
  EXPECT_EQ(json["pid"].get<long>(), static_cast<long>(::getpid()));
  EXPECT_GT(json["port"].get<unsigned>(), 0u);
  EXPECT_EQ(json["token"].get<std::string>().size(), 32u);
  EXPECT_NE(text.back(), '\n');
  struct stat st {};
  ASSERT_EQ(::stat((tmp.path / "ctl.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(static_cast<ui::App&>(shell.app()).control);
}

TEST(Creator, NoControlChannelUnlessAsked) {
  ui::shell::HeadlessShell shell(800, 600);
  StartupArgs args;
  ASSERT_TRUE(shell.start([args](ui::shell::CreationContext& c) { return app_creator(args, c); }));
  EXPECT_FALSE(static_cast<ui::App&>(shell.app()).control);
}

TEST(Creator, SoftwareAdapterStatusAndHandOff) {
  ui::shell::HeadlessShell shell(800, 600);
  StartupArgs args;
  args.instance_inbox = std::make_shared<InstanceInbox>();
  args.options = {{"theme", "dark"}, {"rotate", "45"}, {"grid-zoom", "301"}};
  ui::shell::RendererInfo cpu;
  cpu.kind = ui::shell::RendererKind::Vulkan;
  cpu.device_type = ui::shell::DeviceType::Cpu;
  ASSERT_TRUE(shell.start([args](ui::shell::CreationContext& c) { return app_creator(args, c); }, nullptr, cpu));
  auto& record = static_cast<ui::App&>(shell.app());
  EXPECT_EQ(record.theme, ui::Theme::Dark);  // the options that need a document only warn
  EXPECT_EQ(record.status.text,
            "PDF Quillora is drawing without a graphics processor, so it may be slow. Updating the graphics driver may "
            "help.");
  int repaints = 0;
  shell.repaint()->set_waker([&] { ++repaints; });
  args.instance_inbox->append({"/x.pdf"});  // from the listener thread in the program
  EXPECT_EQ(repaints, 1);
  shell.frame();
  EXPECT_EQ(record.opens.next_open_id, 1u);  // handed to the open worker
}

TEST(FolderMoves, MovesOnlyARealFolderToAFreeName) {
  TempFolder tmp;
  fs::create_directories(tmp.path / "Pressloom" / "data");
  std::ofstream(tmp.path / "Pressloom" / "data" / "x") << "1";
  EXPECT_TRUE(move_older_folder(tmp.path / "Pressloom" / "data", tmp.path / "PDF Quillora" / "data"));
  EXPECT_TRUE(fs::exists(tmp.path / "PDF Quillora" / "data" / "x"));
  EXPECT_FALSE(move_older_folder(tmp.path / "Pressloom", tmp.path / "PDF Quillora"));  // target exists
  fs::create_directories(tmp.path / "real");
  fs::create_directory_symlink(tmp.path / "real", tmp.path / "link");
  EXPECT_FALSE(move_older_folder(tmp.path / "link", tmp.path / "moved"));
  EXPECT_FALSE(move_older_folder(tmp.path / "absent", tmp.path / "moved"));
}
