#include "single_instance.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace quill::app;
using quill::platform::LocalSocket;

namespace {

struct TempFolder {
  fs::path path;
  TempFolder() {
    char name[] = "/tmp/si-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path); }
};

// Sends raw bytes and returns what the listener answered before closing.
std::string send_request(const fs::path& socket, std::string_view request) {
  auto connection = LocalSocket::connect(socket);
  if (!connection) return "<no connection>";
  connection->set_timeouts(5000);
  (void)connection->send_all(request);
  ::shutdown(connection->fd(), SHUT_WR);
  auto reply = connection->read_line(64);
  return reply ? *reply : "<error>";
}

ElectionTimings fast() { return {std::chrono::milliseconds(1), std::chrono::milliseconds(200), std::chrono::milliseconds(1)}; }

}  // namespace

TEST(SingleInstance, Names) {
  EXPECT_EQ(socket_base_name("3", std::nullopt), "instance-s3.sock");
  EXPECT_EQ(socket_base_name(std::nullopt, "Console #1/x"), "instance-Console1x.sock");
  EXPECT_EQ(socket_base_name(std::nullopt, "!!"), "instance.sock");
  EXPECT_EQ(socket_base_name(std::nullopt, std::string(40, 'a')), "instance-" + std::string(32, 'a') + ".sock");
  auto place = election_place("/run/x", true, "instance-s3.sock");
  EXPECT_EQ(place.socket_path, "/run/x/portable-instance-s3.sock");
  EXPECT_EQ(place.lock_path, "/run/x/portable-instance-s3.lock");
}

TEST(SingleInstance, RequestCheck) {
  EXPECT_EQ(parse_open_request(R"({"open":["/a.pdf","/b c.pdf"]})"), (std::vector<std::string>{"/a.pdf", "/b c.pdf"}));
  EXPECT_TRUE(parse_open_request("{\"open\":[\"/x\"],\"more\":1}  \r\n"));
  EXPECT_TRUE(parse_open_request("{\"open\":[\"/x\"]}\u3000\n"));
  for (std::string_view bad : {R"({"open":[]})", R"({"open":[1]})", R"({"open":[""]})", R"({"open":"/x"})", "[]",
                               "not json", R"({"open":["/x"]} trailing)", ""}) {
    EXPECT_FALSE(parse_open_request(bad)) << bad;
  }
  EXPECT_EQ(open_request_line({"/a"}), "{\"open\":[\"/a\"]}\n");
}

TEST(SingleInstance, SecondLaunchHandsOffAndMalformedRequestsAreDropped) {
  TempFolder tmp;
  auto place = election_place(tmp.path / "PDF Quillora", false, "instance.sock");
  auto first = run_election(place, {"/tmp/a.pdf"}, true, fast());
  ASSERT_TRUE(std::holds_alternative<Listening>(first));
  auto inbox = std::get<Listening>(first).inbox;
  struct stat st {};
  ASSERT_EQ(::stat((tmp.path / "PDF Quillora").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  int wakes = 0;
  inbox->set_wake([&] { ++wakes; });
  auto second = run_election(place, {"/tmp/b.pdf", "/tmp/c.pdf"}, true, fast());
  EXPECT_TRUE(std::holds_alternative<HandedOff>(second));
  EXPECT_EQ(inbox->take_all(), (std::vector<std::string>{"/tmp/b.pdf", "/tmp/c.pdf"}));
  EXPECT_EQ(wakes, 1);

  // Without the right to hand off, a launch starts on its own and does not listen.
  EXPECT_TRUE(std::holds_alternative<NoService>(run_election(place, {"/tmp/b.pdf"}, false, fast())));

  EXPECT_EQ(send_request(place.socket_path, "{\"open\":[\"/x\"]}\n"), "ok\n");
  for (std::string bad : {std::string("{\"open\":[]}\n"), std::string("{\"open\":[1]}\n"), std::string("[]\n"),
                          std::string(2 * 1048576, '['), std::string("{\"open\":[\"/x\"]}")}) {
    std::string reply = send_request(place.socket_path, bad);
    if (bad.back() == '}' ) {
      EXPECT_EQ(reply, "ok\n") << "unterminated";  // the end of the stream ends the line too
    } else {
      EXPECT_EQ(reply.substr(0, 20), "") << bad.size();
    }
  }
  EXPECT_EQ(inbox->take_all(), (std::vector<std::string>{"/x", "/x"}));
}

TEST(SingleInstance, StaleSocketIsCleared) {
  TempFolder tmp;
  auto place = election_place(tmp.path / "PDF Quillora", false, "instance.sock");
  fs::create_directories(place.socket_path.parent_path());
  {
    auto dead = LocalSocket::listen(place.socket_path);
    ASSERT_TRUE(dead);
  }  // closed: the file stays, nobody listens
  ASSERT_TRUE(fs::exists(place.socket_path));
  auto outcome = run_election(place, {"/tmp/a.pdf"}, true, fast());
  ASSERT_TRUE(std::holds_alternative<Listening>(outcome));
  EXPECT_EQ(send_request(place.socket_path, "{\"open\":[\"/y\"]}\n"), "ok\n");
}

TEST(SingleInstance, LongSocketPathMeansNoService) {
  TempFolder tmp;
  auto place = election_place(tmp.path / std::string(120, 'd'), false, "instance.sock");
  EXPECT_TRUE(std::holds_alternative<NoService>(run_election(place, {"/a"}, true, fast())));
}

TEST(SingleInstance, UnconfirmedReplyIsAFailure) {
  TempFolder tmp;
  auto place = election_place(tmp.path / "PDF Quillora", false, "instance.sock");
  fs::create_directories(place.socket_path.parent_path());
  auto fake = LocalSocket::listen(place.socket_path);
  ASSERT_TRUE(fake);
  std::thread server([&] {
    auto connection = fake->accept();
    if (!connection) return;
    (void)connection->read_line(1 << 20);
    (void)connection->send_all("okay\n");
  });
  EXPECT_TRUE(std::holds_alternative<NoService>(run_election(place, {"/a"}, true, fast())));
  server.join();
}
