// The real program under a virtual X server, driven through its control
// channel: start-up and the control file, the protocol's limits byte for
// byte, the window, documents and quitting. Every wait polls; nothing
// depends on the machine's speed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "control_client.h"
#include "ui/shell/png_image.hpp"

namespace quill::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kExe = BRIGHTFOLIO_EXE;

std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

bool have(const std::string& tool) { return run("command -v " + tool + " 2>/dev/null").size() > 0; }

std::string auth_line(const std::string& token, int id = 1) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"auth","params":{"token":")" + token + "\"}}\n";
}

const std::string kAuthOk = R"({"id":1,"jsonrpc":"2.0","result":{"ok":true}})" "\n";
const std::string kAuthFirst =
    R"({"error":{"code":-32001,"message":"authenticate first: auth {token}"},"id":1,"jsonrpc":"2.0"})" "\n";

class ControlEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
  }
};

TEST_F(ControlEndToEnd, StartupPublishesAPrivateControlFile) {
  std::string first_token;
  for (int run_number = 0; run_number < 2; ++run_number) {
    ControlClient client(kExe);
    const std::string text = [&] {
      std::ifstream in(client.child().control_file());
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    }();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '}');  // no final newline
    Json file = Json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : file.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"pid", "port", "token"}));
    EXPECT_EQ(file["pid"].get<long>(), static_cast<long>(client.child().pid()));
    if (run_number == 0) first_token = client.token();
    else EXPECT_NE(client.token(), first_token);
    if (have("ss")) {
      const std::string port = ":" + std::to_string(client.port());
      std::istringstream lines(run("ss -ltnH"));
      std::string line;
      int listed = 0;
      while (std::getline(lines, line)) {
        if (line.find(port + " ") == std::string::npos) continue;
        ++listed;
        EXPECT_NE(line.find("127.0.0.1" + port), std::string::npos) << line;
      }
      EXPECT_EQ(listed, 1);
    }
    ASSERT_EQ(client.quit(), 0);
    const std::string logs = client.child().all_logs();
    EXPECT_NE(logs.find("UI control channel on 127.0.0.1:" + std::to_string(client.port()) + " (connection details in " +
                        client.child().control_file().string() + ")"),
              std::string::npos);
    EXPECT_EQ(logs.find(client.token()), std::string::npos) << "the token reached a log";
  }
}

TEST_F(ControlEndToEnd, ControlFileFailuresStopTheStart) {
  const std::string advice = ". Use a control file in a folder only you can write, such as ~/.brightfolio-control.json";
  for (const auto& [target, error] : std::vector<std::pair<std::string, std::string>>{
           {"/", "not a file name"}, {"", "No such file or directory"}}) {
    LaunchOptions options;
    options.control = false;
    Child probe(kExe, options);  // only for its private folders
    probe.terminate();
    const std::string path = target.empty() ? (probe.temp() / "nodir" / "ctl.json").string() : target;
    LaunchOptions failing;
    failing.control = false;
    failing.extra_args = {"--control", path};
    Child child(kExe, failing);
    ASSERT_EQ(child.wait_exit(std::chrono::seconds(30)), 1);
    EXPECT_NE(child.all_logs().find("Error: --control " + path + ": " + error + advice), std::string::npos)
        << child.all_logs();
  }
}

TEST_F(ControlEndToEnd, NothingListensWithoutControl) {
  if (!have("ss") || !have("xwininfo")) GTEST_SKIP() << "needs ss and xwininfo";
  LaunchOptions options;
  options.control = false;
  Child child(kExe, options);
  // The window shows once start-up is over.
  bool shown = false;
  for (int i = 0; i < 600 && !shown && child.running(); ++i) {
    shown = run("xwininfo -root -tree 2>/dev/null").find("\"PDF Quillora\"") != std::string::npos;
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(shown);
  EXPECT_EQ(run("ss -ltnpH 2>/dev/null").find("pid=" + std::to_string(child.pid()) + ","), std::string::npos);
  EXPECT_FALSE(fs::exists(child.control_file()));
}

TEST_F(ControlEndToEnd, ProtocolRepliesByteForByte) {
  ControlClient client(kExe);
  const std::uint16_t port = client.port();
  const std::string& token = client.token();
  {
    RawConnection raw(port);
    raw.send(auth_line(token));
    EXPECT_EQ(raw.line(), kAuthOk);
  }
  std::string changed = token;
  changed[5] = changed[5] == 'a' ? 'b' : 'a';
  for (const std::string& line : {auth_line(changed), auth_line(token.substr(0, 31)),
                                  std::string(R"({"jsonrpc":"2.0","id":1,"method":"ui.state"})" "\n")}) {
    RawConnection raw(port);
    raw.send(line);
    EXPECT_EQ(raw.line(), kAuthFirst);
    EXPECT_FALSE(raw.line());
  }
  {
    std::string padded = auth_line(token);
    padded.pop_back();
    padded.append(4096 - padded.size(), ' ');
    RawConnection raw(port);
    raw.send(padded + "\n");
    EXPECT_EQ(raw.line(), kAuthOk);
  }
  const std::string too_long =
      R"({"error":{"code":-32600,"message":"request line longer than 4096 bytes before auth"},"id":null,"jsonrpc":"2.0"})" "\n";
  for (const std::string& bytes : {std::string(4097, 'x'), std::string(4096, ' ') + "\r\n"}) {
    RawConnection raw(port);
    raw.send(bytes);
    EXPECT_EQ(raw.line(), too_long);
    EXPECT_FALSE(raw.line());
  }
  {
    RawConnection silent(port);
    EXPECT_EQ(silent.line(std::chrono::seconds(20)),
              R"({"error":{"code":-32004,"message":"not authenticated within 10 s"},"id":null,"jsonrpc":"2.0"})" "\n");
    EXPECT_FALSE(silent.line());
  }
  {
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 8; ++i) idle.push_back(std::make_unique<RawConnection>(port));
    // The listener takes them in order; the ninth is refused once all eight wait.
    std::optional<std::string> refused;
    for (int attempt = 0; attempt < 200 && !refused; ++attempt) {
      RawConnection ninth(port);
      auto line = ninth.line(std::chrono::seconds(1));
      if (line && line->find("-32003") != std::string::npos) refused = line;
    }
    EXPECT_EQ(refused,
              R"({"error":{"code":-32003,"message":"too many connections waiting to authenticate; try again later"},"id":null,"jsonrpc":"2.0"})" "\n");
    idle.front()->close();
    // The server sees the close when it reads; poll until the slot is free.
    bool accepted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!accepted && std::chrono::steady_clock::now() < deadline) {
      RawConnection next(port);
      next.send(auth_line(token));
      accepted = next.line(std::chrono::seconds(5)) == kAuthOk;
      if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(accepted);
  }
  RawConnection raw(port);
  raw.send(auth_line(token));
  ASSERT_EQ(raw.line(), kAuthOk);
  raw.send("garbage\n");
  auto parse = raw.line();
  ASSERT_TRUE(parse);
  EXPECT_TRUE(parse->starts_with(R"({"error":{"code":-32700,"message":"parse error: )"));
  raw.send(R"({"jsonrpc":"2.0","id":2,"method":"ui.state"})" + std::string(8 << 20, ' ') + "\n");
  auto state = raw.line();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->starts_with(R"({"id":2,"jsonrpc":"2.0","result":{"active":)"));
  raw.send(R"({"id":3,"method":"ui.set","params":{"key":"theme","value":)" + std::string(127, '[') +
           std::string(127, ']') + "}}\n");
  EXPECT_EQ(raw.line(),
            R"({"error":{"code":-32700,"message":"parse error: nesting deeper than 128 levels"},"id":null,"jsonrpc":"2.0"})" "\n");
  raw.send(R"({"id":4,"method":"UI.STATE"})" "\n");
  EXPECT_EQ(raw.line(),
            R"x({"error":{"code":-32000,"message":"unknown method \"UI.STATE\" (ui.state, ui.inspect, ui.click, ui.focus, ui.resize, ui.quit, ui.move, ui.drag, ui.type, ui.key, ui.command, ui.commands, ui.set, ui.open, ui.screenshot)"},"id":4,"jsonrpc":"2.0"})x" "\n");
  raw.send(std::string((16u << 20) + 1, ' '));
  EXPECT_EQ(raw.line(),
            R"({"error":{"code":-32600,"message":"request line longer than 16777216 bytes"},"id":null,"jsonrpc":"2.0"})" "\n");
  EXPECT_FALSE(raw.line());
  EXPECT_TRUE(client.child().running());
  EXPECT_EQ(client.state()["home"], true);
  EXPECT_EQ(client.quit(), 0);
}

TEST_F(ControlEndToEnd, DrivesTheWindow) {
  ControlClient client(kExe);
  EXPECT_EQ(client.resize(1000, 700).dump(), R"({"requested":[1000.0,700.0]})");
  try {
    client.resize(319.9, 600);
    ADD_FAILURE() << "a too small width was accepted";
  } catch (const RpcError& e) {
    EXPECT_EQ(e.code, -32000);
    EXPECT_EQ(e.message, "ui.resize: width must be between 320 and 8192 logical points");
  }
  EXPECT_TRUE(client.wait_until([](const Json& s) { return s["window"]["width"] == 1000.0 && s["window"]["height"] == 700.0; }));
  if (have("xwininfo")) {
    const std::string tree = run("xwininfo -root -tree");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(tree, found, std::regex(R"((0x[0-9a-f]+) "PDF Quillora")")));
    const std::string info = run("xwininfo -id " + found[1].str());
    EXPECT_NE(info.find("Width: 1000"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 700"), std::string::npos) << info;
  }
  Json answer;
  auto png = client.screenshot(std::nullopt, &answer);
  auto image = ui::shell::decode_png(png);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 1000);
  EXPECT_EQ(image->height, 700);
  EXPECT_EQ(answer["pixels_per_point"], 1.0);
  if (have("identify")) {
    const fs::path file = client.child().temp() / "shot.png";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_NE(run("identify " + file.string()).find("PNG 1000x700"), std::string::npos);
  }
  auto corner = ui::shell::decode_png(client.screenshot(std::array<double, 4>{0, 0, 10, 10}));
  ASSERT_TRUE(corner);
  EXPECT_EQ(corner->width, 10);
  EXPECT_EQ(corner->height, 10);
  try {
    client.screenshot(std::array<double, 4>{5000, 0, 5010, 10});
    ADD_FAILURE() << "a region outside the window was taken";
  } catch (const RpcError& e) {
    EXPECT_EQ(e.message, "the region is outside the window");
  }
  // The File menu opens on a click and lists its items.
  EXPECT_EQ(client.inspect({{"role", "MenuItem"}})["count"], 0);
  Json file = client.inspect({{"role", "menu"}, {"query", "file"}});
  ASSERT_EQ(file["count"], 1);
  EXPECT_TRUE(file["widgets"][0]["id"].is_string());
  EXPECT_EQ(client.click_label("File")["label"], "File");
  EXPECT_GT(client.inspect({{"role", "MenuItem"}})["count"].get<int>(), 0);
  client.key("Escape");
  EXPECT_EQ(client.quit(), 0);
}

TEST_F(ControlEndToEnd, DocumentsOptionsAndCommands) {
  if (!have("qpdf")) GTEST_SKIP() << "needs qpdf";
  ControlClient client(kExe);
  const fs::path sample = fs::path(QUILL_SAMPLES_DIR) / "sample.pdf";
  const fs::path three = client.child().temp() / "a.pdf";
  run("qpdf --empty --pages " + sample.string() + " " + sample.string() + " " + sample.string() + " -- " + three.string());
  const int pages = std::stoi(run("qpdf --show-npages " + three.string()));
  ASSERT_EQ(pages, 3);
  Json opened = client.open(three.string());
  EXPECT_TRUE(opened.contains("opened") || opened.contains("accepted")) << opened;
  ASSERT_TRUE(client.wait_until([](const Json& s) { return s["pending_opens"].empty() && s["documents"].size() == 1; }));
  Json state = client.state();
  EXPECT_EQ(state["documents"][0]["pages"], pages);
  EXPECT_EQ(state["documents"][0]["path"], three.string());
  EXPECT_EQ(state["home"], false);
  Json buttons = client.inspect({{"role", "button"}});
  ASSERT_GT(buttons["count"].get<int>(), 0);
  for (const Json& button : buttons["widgets"]) EXPECT_TRUE(button["id"].is_string());
  EXPECT_EQ(client.open(three.string()).dump(), Json({{"focused", true}, {"opened", three.string()}}).dump());
  EXPECT_EQ(client.set("zoom", 150).dump(), R"({"set":"zoom","value":"150"})");
  EXPECT_TRUE(client.wait_until([](const Json& s) { return s["active"]["zoom_percent"] == 150.0; }));
  // A missing file: the open's own notice.
  client.open((client.child().temp() / "missing.pdf").string());
  EXPECT_TRUE(client.wait_until([](const Json& s) {
    return s["notice"].is_string() && s["notice"].get<std::string>().starts_with("Couldn't read missing.pdf");
  }));
  Json commands = client.call("ui.commands")["commands"];
  EXPECT_EQ(commands.size(), 205u);
  EXPECT_EQ(commands.back()["id"], "ui.dock");
  for (const Json& entry : commands)
    if (entry["id"] == "file.open") {
      EXPECT_EQ(entry["shortcut"], "Ctrl+O");
      EXPECT_EQ(entry["menu"], "File");
    }
  EXPECT_EQ(client.command("view.next_tab").dump(), R"({"ran":"view.next_tab"})");
  // After an edit, quitting asks first and the window stays.
  EXPECT_EQ(client.command("page.rotate").dump(), R"({"ran":"page.rotate"})");
  ASSERT_TRUE(client.wait_until([](const Json& s) { return s["documents"][0]["dirty"] == true; }));
  EXPECT_EQ(client.call("ui.quit").dump(), R"({"needs_confirmation":true,"quitting":false})");
  EXPECT_EQ(client.state()["close_prompt"], true);
  EXPECT_TRUE(client.child().running());
  // The prompt is drawn: "Don't save" ends the program and leaves the file as it was.
  const auto before = fs::file_size(three);
  Json prompt;
  ASSERT_TRUE(client.wait_until([&](const Json&) {
    prompt = client.inspect({{"role", "Button"}, {"query", "Don't save"}});
    return prompt["count"].get<int>() == 1;
  })) << prompt;
  client.click_label("Don't save");
  EXPECT_EQ(client.child().wait_exit(std::chrono::seconds(20)), 0);
  EXPECT_EQ(fs::file_size(three), before);
}

TEST_F(ControlEndToEnd, VulkanWindowResizesAndReadsBack) {
  LaunchOptions options;
  options.renderer = "vulkan";
  ControlClient client(kExe, options);
  client.state();  // served in a frame: start-up, and its renderer line, are over
  if (client.child().all_logs().find("renderer: Vulkan") == std::string::npos) {
    client.quit();
    GTEST_SKIP() << "no Vulkan driver";
  }
  client.resize(900, 600);
  EXPECT_TRUE(client.wait_until([](const Json& s) { return s["window"]["width"] == 900.0 && s["window"]["height"] == 600.0; }));
  auto image = ui::shell::decode_png(client.screenshot(std::nullopt));
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 900);
  EXPECT_EQ(image->height, 600);
  EXPECT_EQ(client.click_label("File")["label"], "File");
  EXPECT_GT(client.inspect({{"role", "MenuItem"}})["count"].get<int>(), 0);
  EXPECT_EQ(client.quit(), 0);
}

}  // namespace
}  // namespace quill::e2e
