// The control channel's listener and line protocol over real loopback
// sockets, with a stand-in interface thread that answers the calls.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "control_socket.hpp"
#include "ui/control/server.hpp"

namespace quill::ui::control {
namespace {

using testing::RawClient;

// Answers calls on its own thread: "echo" with its params, "drop" by dropping
// the call, "slow" never (until the test ends).
class FakeInterface {
 public:
  FakeInterface() : queue_(std::make_shared<CallQueue>()) {
    thread_ = std::thread([this] {
      while (!stop_) {
        for (UiCall& call : queue_->take_all()) {
          if (call.method == "drop") continue;
          if (call.method == "slow") {
            parked_.push_back(std::move(call));
            continue;
          }
          if (call.method == "fail") call.reply.send(ErrorText{"it failed"});
          else call.reply.send(Json{{"method", call.method}, {"params", call.params}});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
  }
  ~FakeInterface() {
    stop_ = true;
    thread_.join();
  }
  UiLink link() const { return UiLink{queue_, nullptr}; }
  std::shared_ptr<CallQueue> queue() const { return queue_; }

 private:
  std::shared_ptr<CallQueue> queue_;
  std::vector<UiCall> parked_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

std::string auth_line(const std::string& token, int id = 1) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"auth","params":{"token":")" + token + "\"}}\n";
}

struct Server {
  FakeInterface interface;
  Endpoint endpoint;
  explicit Server(Timings timings = {}) {
    auto started = start_listener(interface.link(), timings);
    EXPECT_TRUE(started) << started.error();
    endpoint = *started;
  }
  std::unique_ptr<RawClient> authenticated() {
    auto client = std::make_unique<RawClient>(endpoint.port);
    client->send(auth_line(endpoint.token));
    EXPECT_EQ(client->line(), R"({"id":1,"jsonrpc":"2.0","result":{"ok":true}})" "\n");
    return client;
  }
};

const std::string kAuthFirst =
    R"({"error":{"code":-32001,"message":"authenticate first: auth {token}"},"id":1,"jsonrpc":"2.0"})" "\n";

TEST(ControlToken, FreshHexTokensComparedAtEqualLength) {
  auto a = make_token(), b = make_token();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  for (const auto& token : {*a, *b}) {
    ASSERT_EQ(token.size(), 32u);
    for (char c : token) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << token;
  }
  EXPECT_TRUE(token_matches(*a, *a));
  EXPECT_FALSE(token_matches(a->substr(0, 31), *a));
  EXPECT_FALSE(token_matches(*a + "0", *a));
  std::string changed = *a;
  changed[31] = changed[31] == '0' ? '1' : '0';
  EXPECT_FALSE(token_matches(changed, *a));
}

TEST(ControlServer, HandshakeAcceptsOnlyTheToken) {
  Server server;
  server.authenticated();

  std::string changed = server.endpoint.token;
  changed[0] = changed[0] == 'a' ? 'b' : 'a';
  for (const std::string& line :
       {auth_line(changed), auth_line(server.endpoint.token.substr(0, 31)),
        std::string(R"({"jsonrpc":"2.0","id":1,"method":"ui.state"})" "\n")}) {
    RawClient client(server.endpoint.port);
    client.send(line);
    EXPECT_EQ(client.line(), kAuthFirst);
    EXPECT_FALSE(client.line());
  }
}

TEST(ControlServer, LineLimitBeforeAuthentication) {
  Server server;
  {
    // Exactly 4096 bytes before the LF are read.
    std::string line = auth_line(server.endpoint.token);
    line.pop_back();
    line.append(4096 - line.size(), ' ');
    RawClient client(server.endpoint.port);
    client.send(line + "\n");
    EXPECT_EQ(client.line(), R"({"id":1,"jsonrpc":"2.0","result":{"ok":true}})" "\n");
    // After authentication the limit is gone.
    std::string big = R"({"id":2,"method":"echo","params":")" + std::string(3 << 20, 'x') + "\"}\n";
    client.send(big);
    auto reply = client.line();
    ASSERT_TRUE(reply);
    EXPECT_GT(reply->size(), 3u << 20);
  }
  const std::string too_long =
      R"({"error":{"code":-32600,"message":"request line longer than 4096 bytes before auth"},"id":null,"jsonrpc":"2.0"})" "\n";
  for (const std::string& bytes : {std::string(4097, ' '), std::string(4096, ' ') + "\r\n"}) {
    RawClient client(server.endpoint.port);
    client.send(bytes);
    EXPECT_EQ(client.line(), too_long);
    EXPECT_FALSE(client.line());
  }
}

TEST(ControlServer, SilenceBeforeAuthenticationEndsWithOneLine) {
  Timings timings;
  // Long enough for a handshake on a busy machine, short enough to wait out.
  timings.auth_deadline = std::chrono::milliseconds(1500);
  Server server(timings);
  RawClient client(server.endpoint.port);
  EXPECT_EQ(client.line(),
            R"({"error":{"code":-32004,"message":"not authenticated within 10 s"},"id":null,"jsonrpc":"2.0"})" "\n");
  EXPECT_FALSE(client.line());
  // An authenticated connection has no idle limit: it outlives the deadline.
  auto live = server.authenticated();
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  live->send(R"({"id":5,"method":"echo"})" "\n");
  EXPECT_EQ(live->line(), R"({"id":5,"jsonrpc":"2.0","result":{"method":"echo","params":null}})" "\n");
}

TEST(ControlServer, NinthWaitingClientIsRefused) {
  Server server;
  std::vector<std::unique_ptr<RawClient>> waiting;
  for (int i = 0; i < 8; ++i) {
    waiting.push_back(std::make_unique<RawClient>(server.endpoint.port));
    // A blank line gets no reply; the echo of a later request proves the thread runs.
    ASSERT_TRUE(waiting.back()->connected());
  }
  // The listener takes connections in order; wait until all eight hold their slots.
  std::optional<std::string> refused;
  for (int attempt = 0; attempt < 2000 && !refused; ++attempt) {
    RawClient ninth(server.endpoint.port);
    auto line = ninth.line();
    if (line && line->find("-32003") != std::string::npos) {
      refused = line;
      EXPECT_FALSE(ninth.line());
    }
  }
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused,
            R"({"error":{"code":-32003,"message":"too many connections waiting to authenticate; try again later"},"id":null,"jsonrpc":"2.0"})" "\n");
  // Once one of the eight authenticates, a new client gets in.
  waiting.front()->send(auth_line(server.endpoint.token));
  EXPECT_EQ(waiting.front()->line(), R"({"id":1,"jsonrpc":"2.0","result":{"ok":true}})" "\n");
  bool accepted = false;
  for (int attempt = 0; attempt < 2000 && !accepted; ++attempt) {
    RawClient client(server.endpoint.port);
    client.send(auth_line(server.endpoint.token));
    auto line = client.line();
    accepted = line && line->find(R"("ok":true)") != std::string::npos;
  }
  EXPECT_TRUE(accepted);
}

TEST(ControlServer, RequestsAfterAuthentication) {
  Server server;
  auto client = server.authenticated();
  // Garbage is a parse error and the connection stays.
  client->send("garbage\n");
  auto parse = client->line();
  ASSERT_TRUE(parse);
  EXPECT_TRUE(parse->starts_with(R"({"error":{"code":-32700,"message":"parse error: )")) << *parse;
  EXPECT_TRUE(parse->ends_with(R"(},"id":null,"jsonrpc":"2.0"})" "\n"));
  // Blank lines get nothing; CR LF works; no id gives null; two in one write come in order.
  client->send("\n  \r\n" R"({"method":"echo","params":[1]})" "\r\n" R"({"id":"a","method":"fail"})" "\n");
  EXPECT_EQ(client->line(), R"({"id":null,"jsonrpc":"2.0","result":{"method":"echo","params":[1]}})" "\n");
  EXPECT_EQ(client->line(), R"({"error":{"code":-32000,"message":"it failed"},"id":"a","jsonrpc":"2.0"})" "\n");
  // A method that isn't a string is "", a non-object request has none of the members.
  client->send(R"({"id":3,"method":7})" "\n" "[1,2]\n");
  EXPECT_EQ(client->line(), R"({"id":3,"jsonrpc":"2.0","result":{"method":"","params":null}})" "\n");
  EXPECT_EQ(client->line(), R"({"id":null,"jsonrpc":"2.0","result":{"method":"","params":null}})" "\n");
  // "auth" after authentication is an ordinary method.
  client->send(R"({"id":4,"method":"auth"})" "\n");
  EXPECT_EQ(client->line(), R"({"id":4,"jsonrpc":"2.0","result":{"method":"auth","params":null}})" "\n");
  // A dropped call is answered at once.
  client->send(R"({"id":6,"method":"drop"})" "\n");
  EXPECT_EQ(client->line(), R"({"error":{"code":-32002,"message":"the app did not answer within 30 s"},"id":6,"jsonrpc":"2.0"})" "\n");
}

TEST(ControlServer, NestingDepthIsLimitedWhileParsing) {
  Server server;
  auto client = server.authenticated();
  auto nested = [](int depth) {
    return R"({"id":1,"method":"echo","params":{"value":)" + std::string(depth - 2, '[') + std::string(depth - 2, ']') + "}}\n";
  };
  client->send(nested(128));  // the request and params objects plus 126 arrays
  auto ok = client->line();
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->find("result") != std::string::npos);
  client->send(nested(129));
  EXPECT_EQ(client->line(),
            R"({"error":{"code":-32700,"message":"parse error: nesting deeper than 128 levels"},"id":null,"jsonrpc":"2.0"})" "\n");
  // Far deeper input is refused the same way, without building it.
  client->send(std::string(100000, '[') + "\n");
  EXPECT_EQ(client->line(),
            R"({"error":{"code":-32700,"message":"parse error: nesting deeper than 128 levels"},"id":null,"jsonrpc":"2.0"})" "\n");
  client->send(R"({"id":2,"method":"echo"})" "\n");
  EXPECT_EQ(client->line(), R"({"id":2,"jsonrpc":"2.0","result":{"method":"echo","params":null}})" "\n");
}

TEST(ControlServer, LineCapAfterAuthentication) {
  Server server;
  auto client = server.authenticated();
  std::string line(kMaxLineAfterAuth + 1, ' ');
  client->send(line);
  EXPECT_EQ(client->line(),
            R"({"error":{"code":-32600,"message":"request line longer than 16777216 bytes"},"id":null,"jsonrpc":"2.0"})" "\n");
  EXPECT_FALSE(client->line());
}

TEST(ControlServer, InvalidUtf8EndsTheConnectionSilently) {
  Server server;
  auto client = server.authenticated();
  client->send("{\"id\":1,\"method\":\"echo\",\"params\":\"\xff\"}\n");
  EXPECT_FALSE(client->line());
}

TEST(ControlServer, SlowInterfaceAnswersNoAnswerAndGoesOn) {
  Timings timings;
  timings.answer_wait = std::chrono::milliseconds(100);
  Server server(timings);
  auto client = server.authenticated();
  client->send(R"({"id":1,"method":"slow"})" "\n");
  EXPECT_EQ(client->line(), R"({"error":{"code":-32002,"message":"the app did not answer within 30 s"},"id":1,"jsonrpc":"2.0"})" "\n");
  client->send(R"({"id":2,"method":"echo"})" "\n");
  EXPECT_EQ(client->line(), R"({"id":2,"jsonrpc":"2.0","result":{"method":"echo","params":null}})" "\n");
}

TEST(ControlServer, ClosedInterfaceAnswersAppClosed) {
  Server server;
  auto client = server.authenticated();
  server.interface.queue()->close();
  client->send(R"({"id":1,"method":"echo"})" "\n");
  EXPECT_EQ(client->line(), R"({"error":{"code":-32000,"message":"the app has closed"},"id":1,"jsonrpc":"2.0"})" "\n");
}

TEST(ControlServer, AuthenticatedConnectionsAreCapped) {
  Server server;
  std::vector<std::unique_ptr<RawClient>> live;
  for (std::size_t i = 0; i < kMaxAuthenticated; ++i) live.push_back(server.authenticated());
  RawClient extra(server.endpoint.port);
  extra.send(auth_line(server.endpoint.token, 9));
  EXPECT_EQ(extra.line(),
            R"({"error":{"code":-32003,"message":"too many control connections; try again later"},"id":9,"jsonrpc":"2.0"})" "\n");
  EXPECT_FALSE(extra.line());
  // A client that never reads its replies doesn't hold up the others.
  live[0]->send(R"({"id":1,"method":"echo"})" "\n");
  live[1]->send(R"({"id":1,"method":"echo"})" "\n");
  EXPECT_EQ(live[1]->line(), R"({"id":1,"jsonrpc":"2.0","result":{"method":"echo","params":null}})" "\n");
  live.back()->close();
  bool accepted = false;
  for (int attempt = 0; attempt < 2000 && !accepted; ++attempt) {
    RawClient client(server.endpoint.port);
    client.send(auth_line(server.endpoint.token));
    auto line = client.line();
    accepted = line && line->find(R"("ok":true)") != std::string::npos;
  }
  EXPECT_TRUE(accepted);
}

}  // namespace
}  // namespace quill::ui::control
