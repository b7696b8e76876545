// The HTTP client against the loopback test server: what it sends, TLS checks,
// cancelling from another thread, and URL cracking.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/http_client.h"
#include "platform/http_client_testing.h"
#include "support/http_test_server.h"

namespace {

using test_support::BodyReply;
using test_support::HttpReply;
using test_support::SilentReply;
using test_support::HttpTestServer;
using test_support::TlsLeaf;

// The result of one request. The defaults describe a request that was never sent, and body keeps
// whatever arrived before a failed read, so failed and a partial body can occur together.
struct Fetched {
  bool sent = false;
  int status = 0;
  std::string body;
  bool failed = false;  // a read failed
};

// Runs a request from creation to close on the calling thread and returns only when the reply has
// ended or failed.
Fetched Fetch(const std::string& url, const std::string& method = "GET", const std::string& body = "") {
  Fetched f;
  const int h = platform::HttpCreate(method, url, {"Accept: */*"}, body, {platform::HttpProxyMode::kDirect, ""});
  EXPECT_NE(h, 0) << url;
  f.sent = platform::HttpSend(h);
  f.status = platform::HttpStatus(h);
  char chunk[4096];
  // HttpRead gives a byte count, 0 at the end of the body, or a negative value on failure. Testing
  // f.sent first means nothing is read after a failed send.
  for (int n; f.sent && (n = platform::HttpRead(h, chunk, sizeof(chunk))) != 0;) {
    if (n < 0) {
      f.failed = true;
      break;
    }
    f.body.append(chunk, static_cast<size_t>(n));
  }
  platform::HttpClose(h);
  return f;
}

// Sends the headers and "abc", then goes quiet with half of the six-byte body outstanding. The
// send therefore succeeds and it is a later read that hangs.
HttpReply StalledReply() {
  HttpReply reply = BodyReply("abcdef");
  reply.stallAfter = 3;
  return reply;
}

// Makes the client accept certificates issued by the test server's authority. This and the time
// limits are settings of the whole client, not of one request, so TearDown resets both to keep one
// test from affecting the next.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::SetHttpExtraCaFile(HttpTestServer::TestCaFile()); }
  void TearDown() override {
    platform::testing::SetHttpExtraCaFile("");
    platform::testing::SetHttpLimits(0, 0);
  }
};

TEST_F(HttpClientTest, GetSendsOnlyWhatTheGameAsks) {
  HttpTestServer server;
  server.Handle("/a/b.txt", BodyReply("hello"));
  const Fetched f = Fetch(server.Url("/a/b.txt?x=1&y=%20"));
  EXPECT_TRUE(f.sent);
  EXPECT_EQ(f.status, 200);
  EXPECT_EQ(f.body, "hello");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "GET");
  // The query reaches the server untouched; the %20 is not encoded a second time as %2520.
  EXPECT_EQ(r.target, "/a/b.txt?x=1&y=%20");
  // Fetch passes only the Accept header, so this one is added by the client itself.
  EXPECT_EQ(r.Header("User-Agent"), "ZELT RPG EDITOR");
  EXPECT_EQ(r.Header("Accept"), "*/*");
  // A caching proxy on the way must fetch the file afresh.
  EXPECT_EQ(r.Header("Cache-Control"), "no-cache");
  EXPECT_EQ(r.Header("Pragma"), "no-cache");
  for (const char* absent : {"Expect", "Content-Length", "If-Modified-Since"}) {
    EXPECT_FALSE(r.Header(absent)) << absent;
  }
  EXPECT_EQ(r.body, "");
}

TEST_F(HttpClientTest, BytesAUrlCannotCarryAreEncodedAsTheRequestIsMade) {
  HttpTestServer server;
  server.Handle("/a%20b.txt", BodyReply("fox"));
  // The server knows the path in its encoded form and without the query, so the reply arrives only
  // if the space was sent as %20. In the query the tab must become %09, while %41 is neither
  // decoded to "A" nor given a second escape.
  const Fetched f = Fetch(server.Url("/a b.txt?name=Red Fox&k=\t%41&t=\xE7\x8B\x90"));
  EXPECT_TRUE(f.sent);
  EXPECT_EQ(f.status, 200);
  EXPECT_EQ(f.body, "fox");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Bytes of text stay as the game wrote them; an escape already there is kept.
  EXPECT_EQ(requests[0].target, "/a%20b.txt?name=Red%20Fox&k=%09%41&t=\xE7\x8B\x90");
}

TEST_F(HttpClientTest, PostSendsItsBodyWithoutWaitingForContinue) {
  HttpTestServer server;
  server.Handle("/post", BodyReply("ok"));
  const int h = platform::HttpCreate("POST", server.Url("/post"), {"Content-Type: text/plain"}, "a=1&b=2",
                                     {platform::HttpProxyMode::kDirect, ""});
  ASSERT_TRUE(platform::HttpSend(h));
  platform::HttpClose(h);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "a=1&b=2");
  EXPECT_EQ(requests[0].Header("Content-Type"), "text/plain");
  // A client that sends "Expect: 100-continue" may hold its body back until the server answers,
  // which delays the request when the server does not.
  EXPECT_FALSE(requests[0].Header("Expect"));
  // Neither another method nor another scheme is made at all.
  EXPECT_EQ(platform::HttpCreate("PUT", server.Url("/post"), {}, "", {}), 0);
  // Refusal shows as handle 0 at creation, before anything is sent; a file URL must not turn into
  // a read of the local disk.
  EXPECT_EQ(platform::HttpCreate("GET", "file:///etc/passwd", {}, "", {}), 0);
  EXPECT_EQ(platform::HttpCreate("GET", "no url", {}, "", {}), 0);
}

TEST_F(HttpClientTest, TlsChecksTheChainButNotTheNameOrDates) {
  struct Case {
    TlsLeaf leaf;
    bool sent;
  };
  // The first two certificates lead back to the test authority and are accepted despite the wrong
  // name or past date. The self-signed one has no known issuer, so the send fails and Fetch leaves
  // the body empty.
  for (const Case& c : {Case{TlsLeaf::kOtherName, true}, Case{TlsLeaf::kExpired, true},
                        Case{TlsLeaf::kSelfSigned, false}}) {
    SCOPED_TRACE(static_cast<int>(c.leaf));
    HttpTestServer server(c.leaf);
    server.Handle("/s.txt", BodyReply("secure"));
    const Fetched f = Fetch(server.Url("/s.txt"));
    EXPECT_EQ(f.sent, c.sent);
    EXPECT_EQ(f.body, c.sent ? "secure" : "");
  }
  // Without the test's authority even a good chain is unknown.
  platform::testing::SetHttpExtraCaFile("");
  // The loop above accepted this same kind of certificate, so the missing authority is the only
  // reason left for the failure.
  HttpTestServer server(TlsLeaf::kOtherName);
  EXPECT_FALSE(Fetch(server.Url("/s.txt")).sent);
  // TLS to a plain server.
  HttpTestServer plain;
  // The URL is put together by hand to force https on a server that speaks plain HTTP. The
  // handshake must fail, with no fallback to an unencrypted request.
  EXPECT_FALSE(Fetch("https://localhost:" + std::to_string(plain.port()) + "/x").sent);
}

TEST_F(HttpClientTest, CancelFromAnotherThreadEndsAPendingSendOrRead) {
  HttpTestServer server;
  server.Handle("/silent", SilentReply());
  server.Handle("/stall", StalledReply());
  // The two paths block in different calls: "/silent" never answers, so HttpSend waits, while
  // "/stall" gets through the send and leaves HttpRead waiting.
  for (const char* path : {"/silent", "/stall"}) {
    SCOPED_TRACE(path);
    const int h = platform::HttpCreate("GET", server.Url(path), {}, "", {platform::HttpProxyMode::kDirect, ""});
    std::thread canceller([&] {
      server.WaitForRequests(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      platform::HttpCancel(h);
    });
    const auto start = std::chrono::steady_clock::now();
    bool failed = !platform::HttpSend(h);
    char chunk[16];
    // Positive counts, such as the "abc" of the stalled reply, keep the loop going. A body that
    // ended normally would return 0 and leave failed false.
    for (int n = 0; !failed && (n = platform::HttpRead(h, chunk, sizeof(chunk))) != 0;) failed = n < 0;
    EXPECT_TRUE(failed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The thread must be finished before the handle is closed, since it calls HttpCancel on that
    // handle and reads this scope's variables by reference.
    canceller.join();
    platform::HttpClose(h);
  }
}

TEST_F(HttpClientTest, StallAndConnectLimitsEndTheRequest) {
  // Long enough that a loaded machine still delivers the headers and "abc" within
  // it; far below the default, so only the limit set here can end the requests.
  constexpr auto kStall = std::chrono::milliseconds(3000);
  platform::testing::SetHttpLimits(0, static_cast<int>(kStall.count()));
  HttpTestServer server;
  server.Handle("/silent", SilentReply());
  server.Handle("/stall", StalledReply());
  struct Case {
    const char* path;
    bool sent, failed;
    const char* body;
  };
  // With "/silent" the send itself times out, so no read is tried and failed stays false. With
  // "/stall" the send succeeds, "abc" arrives, and the next read runs into the limit.
  for (const Case& c : {Case{"/silent", false, false, ""}, Case{"/stall", true, true, "abc"}}) {
    SCOPED_TRACE(c.path);
    const auto start = std::chrono::steady_clock::now();
    const Fetched f = Fetch(server.Url(c.path));
    const auto took = std::chrono::steady_clock::now() - start;
    // The lower bound rules out an early error passing for a timeout; the upper bound rules out
    // the default limit having ended the request.
    EXPECT_GE(took, kStall);
    EXPECT_LT(took, std::chrono::milliseconds(platform::kHttpStallTimeoutMs / 2));
    EXPECT_EQ(f.sent, c.sent);
    EXPECT_EQ(f.failed, c.failed);
    EXPECT_EQ(f.body, c.body);
  }
}

TEST_F(HttpClientTest, CrackUrlKeepsTheQueryAndTheSchemesPort) {
  struct Case {
    std::string url;
    bool ok;
    std::string scheme, host;
    int port;
    std::string path;
  };
  // The scheme comes back in lower case but the host keeps its case. A missing port follows the
  // scheme (80 or 21), a missing path becomes "/", also ahead of a bare query, and 99999 is
  // refused because ports end at 65535. Line breaks are escaped, so they cannot split a request
  // line.
  const Case cases[] = {
      {"http://example.com/a/b?x=1", true, "http", "example.com", 80, "/a/b?x=1"},
      {"https://h:8443", true, "https", "h", 8443, "/"},
      {"HTTP://H/x", true, "http", "H", 80, "/x"},
      {"ftp://h/x", true, "ftp", "h", 21, "/x"},
      {"h/x", false, "", "", 0, ""},
      {"http://h:99999/x", false, "", "", 0, ""},
      {"http://h/a b?name=Red Fox", true, "http", "h", 80, "/a%20b?name=Red%20Fox"},
      {"http://h?q=\r\n", true, "http", "h", 80, "/?q=%0D%0A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    platform::HttpUrlParts parts;
    ASSERT_EQ(platform::HttpCrackUrl(c.url, &parts), c.ok);
    // For a refused URL only the return value counts; what is left in parts is not checked.
    if (!c.ok) continue;
    EXPECT_EQ(parts.scheme, c.scheme);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
  }
}

}  // namespace
