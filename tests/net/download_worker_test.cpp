// The download worker end to end: the request it sends, every way a server can end
// a response, the result modes, the file steps failing, and aborts at each wait.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <thread>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "download_worker_fixture.h"

namespace download_test {
namespace {

using test_support::HttpBodyFraming;
using test_support::RedirectReply;
using test_support::SilentReply;
using test_support::TlsLeaf;

constexpr const char* kInterrupted = "ファイル f.txt のダウンロードが途中中断されてしまいました";
constexpr const char* kCopyFailed =
    "[ダウンロード] ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になっていないかご確認下さい。";
// Passed as the mode, this number makes the worker store the received text in that string
// variable.
constexpr int32_t kStringVariable5 = 3000005;

// The reply is taken by value, so a row can alter its own copy inside the const table without
// touching another row's.
HttpReply With(HttpReply reply, const std::function<void(HttpReply&)>& change) {
  change(reply);
  return reply;
}

// All rows share one server, whose request list keeps growing. Row i must find exactly i + 1
// requests, so a repeated or missing request fails the row before its fields are compared.
TEST_F(WorkerTest, RequestsCarryTheMethodHeadersAndBodyTheScriptAsked) {
  HttpTestServer server;
  server.Handle("/f.txt", BodyReply("ok"));
  struct Case {
    bool post;
    std::string text;
    std::string method, body;
    // nullopt means that the request must not carry the header at all, which is what a GET
    // expects.
    std::optional<std::string> type;
  };
  // The markers count only as a pair in the right order. In the second row the x before them is
  // dropped, text/plain becomes the type and a=1 the body. With the end marker missing or placed
  // first, the whole text is sent as a form. The explicit length 7 keeps the NUL in the string,
  // and the body must stop there.
  const Case cases[] = {
      {false, "ignored", "GET", "", std::nullopt},
      {true, "x<<CONTENT>>text/plain<<CONTENT_END>>a=1", "POST", "a=1", "text/plain"},
      {true, "<<CONTENT>>a=1", "POST", "<<CONTENT>>a=1", "application/x-www-form-urlencoded"},
      {true, "<<CONTENT_END>>t<<CONTENT>>b", "POST", "<<CONTENT_END>>t<<CONTENT>>b",
       "application/x-www-form-urlencoded"},
      {true, std::string("a=1\0b=2", 7), "POST", "a=1", "application/x-www-form-urlencoded"},
      // A type that would start a second header line stays one line.
      {true, "<<CONTENT>>text/plain\r\nX-Injected: 1<<CONTENT_END>>z", "POST", "z", "text/plain"},
      // A GET right after a POST has no body.
      {false, "a=1", "GET", "", std::nullopt},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(Run(server.Url("/f.txt?q=1&r=%2F"), "f.txt", 0, false, c.post, c.text).result, 1);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), i + 1);
    const auto& r = requests.back();
    EXPECT_EQ(r.method, c.method);
    // The query arrives as written: %2F is neither decoded nor encoded a second time.
    EXPECT_EQ(r.target, "/f.txt?q=1&r=%2F");
    EXPECT_EQ(r.Header("User-Agent"), "ZELT RPG EDITOR");
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.Header("Content-Type"), c.type);
    EXPECT_EQ(r.Header("Accept"), "*/*");
    EXPECT_FALSE(r.Header("Expect"));
    EXPECT_FALSE(r.Header("X-Injected"));
  }
}

TEST_F(WorkerTest, ProxySettingChoosesTheWay) {
  HttpTestServer server, proxy;
  server.Handle("/f.txt", BodyReply("direct"));
  // Both servers answer the same path, so the body alone tells which way the request went.
  proxy.Handle("/f.txt", BodyReply("proxied"));
  const char* saved = std::getenv("http_proxy");
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
  // An exception list in the environment could exempt the loopback address and send the last row
  // directly to the server.
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");
  struct Case {
    std::string proxy, port;
    std::string body;
  };
  // "NO" must win over both the port beside it and the proxy named by the environment. An empty
  // setting leaves the choice to the environment.
  const Case cases[] = {
      {"NO", "9", "direct"},
      {"127.0.0.1", std::to_string(proxy.port()), "proxied"},
      {"", "", "proxied"},  // the environment's proxy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proxy);
    Proxy = c.proxy;
    ProxyPort = c.port;
    EXPECT_EQ(Run(server.Url("/f.txt"), "f.txt").result, 1);
    EXPECT_EQ(ReadGameFile("f.txt"), c.body);
  }
  // Through a proxy the request names the whole URL.
  ASSERT_EQ(proxy.Requests().size(), 2u);
  EXPECT_EQ(proxy.Requests()[0].target, server.Url("/f.txt"));
  if (saved) {
    setenv("http_proxy", saved, 1);
  } else {
    unsetenv("http_proxy");
  }
}

// The server's side of one row.
enum class Serve { kPlain, kOtherName, kExpired, kSelfSigned, kRefused, kTlsToPlain };

TEST_F(WorkerTest, EveryEndOfAResponseGivesItsResultAndLeavesNoTemporaryFile) {
  // With the cap at 1000, the 600-byte body passes and 1001 bytes fail. The 5000-byte row sends no
  // length, so there the cap has to work on the bytes counted while reading.
  Game_Download::SetMaxBytesForTest(1000);
  // Long enough that a slow but live transfer on a loaded machine is never taken for a
  // stall; the stalled and silent rows wait it out.
  platform::testing::SetHttpLimits(0, 2000);
  // The stalled and cut rows stop at 300, halfway through this body, after the status and some
  // data have arrived.
  const std::string body(600, 'b');
  struct Case {
    const char* name;
    Serve serve;
    std::string path;
    HttpReply reply;
    int32_t result;
    // A report is expected only when a 200 response breaks off in its body. Error statuses, failed
    // redirects and failed connections end in -1 without one.
    const char* line;  // the report's first line, or none
    // This is the status of the last response, so a redirect that is not followed to its end
    // leaves 302. It is -1 when no response came at all.
    int32_t status;
    std::optional<std::string> target;  // nullopt: untouched
  };
  // The row with a length short of the body announces 5 of its 100 bytes. The transfer is complete
  // after those five, so it succeeds with "xxxxx".
  const Case cases[] = {
      {"whole", Serve::kPlain, "/f.txt", BodyReply("hello"), 1, nullptr, 200, "hello"},
      {"chunked", Serve::kPlain, "/f.txt",
       With(BodyReply(body), [](HttpReply& r) { r.framing = HttpBodyFraming::kChunked, r.dripBytes = 100; }), 1,
       nullptr, 200, body},
      {"until close", Serve::kPlain, "/f.txt",
       With(BodyReply(body), [](HttpReply& r) { r.framing = HttpBodyFraming::kUntilClose; }), 1, nullptr, 200, body},
      {"stalled", Serve::kPlain, "/f.txt", With(BodyReply(body), [](HttpReply& r) { r.stallAfter = 300; }), -1,
       kInterrupted, 200, std::nullopt},
      {"cut", Serve::kPlain, "/f.txt", With(BodyReply(body), [](HttpReply& r) { r.cutAfter = 300; }), -1,
       kInterrupted, 200, std::nullopt},
      {"chunked cut", Serve::kPlain, "/f.txt",
       With(BodyReply(body), [](HttpReply& r) { r.framing = HttpBodyFraming::kChunked, r.lastChunk = false; }), -1,
       kInterrupted, 200, std::nullopt},
      {"length short of the body", Serve::kPlain, "/f.txt",
       With(BodyReply(std::string(100, 'x')), [](HttpReply& r) { r.lengthText = "5"; }), 1, nullptr, 200, "xxxxx"},
      {"past the cap", Serve::kPlain, "/f.txt", BodyReply(std::string(1001, 'c')), -1, kInterrupted, 200,
       std::nullopt},
      {"past the cap, no length", Serve::kPlain, "/f.txt",
       With(BodyReply(std::string(5000, 'c')), [](HttpReply& r) { r.framing = HttpBodyFraming::kUntilClose; }), -1,
       kInterrupted, 200, std::nullopt},
      {"404", Serve::kPlain, "/f.txt", BodyReply("missing", 404), -1, nullptr, 404, std::nullopt},
      {"500", Serve::kPlain, "/f.txt", BodyReply("broken", 500), -1, nullptr, 500, std::nullopt},
      {"redirected", Serve::kPlain, "/f.txt", RedirectReply(302, "/b/real.txt"), 1, nullptr, 200, "real"},
      {"redirect loop", Serve::kPlain, "/f.txt", RedirectReply(302, "/f.txt"), -1, nullptr, 302, std::nullopt},
      {"redirect to a file", Serve::kPlain, "/f.txt", RedirectReply(302, "file:///etc/passwd"), -1, nullptr, 302,
       std::nullopt},
      {"refused", Serve::kRefused, "/f.txt", BodyReply("x"), -1, nullptr, -1, std::nullopt},
      {"silent", Serve::kPlain, "/f.txt", SilentReply(), -1, nullptr, -1, std::nullopt},
      {"other name", Serve::kOtherName, "/f.txt", BodyReply("tls"), 1, nullptr, 200, "tls"},
      {"expired", Serve::kExpired, "/f.txt", BodyReply("tls"), 1, nullptr, 200, "tls"},
      {"self-signed", Serve::kSelfSigned, "/f.txt", BodyReply("tls"), -1, nullptr, -1, std::nullopt},
      {"TLS to a plain port", Serve::kTlsToPlain, "/f.txt", BodyReply("tls"), -1, nullptr, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The certificate is chosen when the server is built, so each row needs a server of its own.
    std::unique_ptr<HttpTestServer> server;
    switch (c.serve) {
      case Serve::kOtherName: server = std::make_unique<HttpTestServer>(TlsLeaf::kOtherName); break;
      case Serve::kExpired: server = std::make_unique<HttpTestServer>(TlsLeaf::kExpired); break;
      case Serve::kSelfSigned: server = std::make_unique<HttpTestServer>(TlsLeaf::kSelfSigned); break;
      default: server = std::make_unique<HttpTestServer>(); break;
    }
    server->Handle(c.path, c.reply);
    server->Handle("/b/real.txt", BodyReply("real"));
    std::string url = server->Url(c.path);
    // The URL was taken while the server still had its port. Stopping it afterwards leaves an
    // address where nothing listens.
    if (c.serve == Serve::kRefused) server->Stop();
    // Dropping the four letters of "http" keeps "://" and the rest, so a TLS handshake is sent to
    // the plain port.
    if (c.serve == Serve::kTlsToPlain) url = "https" + url.substr(4);
    // The earlier content tells an untouched target from one that was emptied or removed. Rows
    // without a target of their own must still read "old" at the end.
    temp_.Write("game/f.txt", "old");

    const Outcome outcome = Run(url, "f.txt");
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.httpStatus, c.status);
    if (c.line) {
      ASSERT_EQ(outcome.reports.size(), 1u);
      EXPECT_EQ(outcome.reports[0].first, c.line);
    } else {
      EXPECT_TRUE(outcome.reports.empty());
    }
    EXPECT_EQ(ReadGameFile("f.txt"), c.target.value_or("old"));
    EXPECT_TRUE(TemporaryFiles().empty());
  }
}

TEST_F(WorkerTest, HostileLengthTextsNeverOverrunOrAllocateFromTheHeader) {
  HttpTestServer server;
  struct Case {
    std::string length;
    int32_t result;
    // -1 stands for an unknown length. The overflowing text ends this way too, although its
    // download succeeds.
    int32_t published_length;  // system variable 44 at the end
  };
  // libcurl refuses a negative or unreadable length and reads an overflowing one to
  // the connection's end, which the worker takes as an unknown length.
  const Case cases[] = {
      {"-5", -1, -1},
      {"abc", -1, -1},
      {"99999999999999999999", 1, -1},
      {" 5", 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    server.Handle("/f.txt", With(BodyReply("hello"), [&](HttpReply& r) { r.lengthText = c.length; }));
    const Outcome outcome = Run(server.Url("/f.txt"), "f.txt");
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(download_.publishedStatus[1], c.published_length);
    // The refused rows have to come first in the table. They expect no content, and a file left by
    // a successful row would still read "hello".
    EXPECT_EQ(ReadGameFile("f.txt"), c.result == 1 ? "hello" : "");
    EXPECT_TRUE(TemporaryFiles().empty());
  }
}

// The worker's figures reach publishedStatus through Poll, so the test polls as the frame would
// and notes each new byte count. Forty bytes in steps of 10, 100 ms apart, take a few hundred
// milliseconds, against 5 ms between polls.
TEST_F(WorkerTest, ProgressMovesWhileTheBodyDrips) {
  HttpTestServer server;
  const std::string body(40, 'd');
  server.Handle("/f.txt", With(BodyReply(body), [](HttpReply& r) {
                  r.framing = HttpBodyFraming::kChunked;
                  r.dripBytes = 10;
                  r.dripIntervalMs = 100;
                }));
  // Run would block until the end and hide the progress, so the download is started directly.
  ASSERT_TRUE(download_.Start(server.Url("/f.txt"), "f.txt", false, 0, nullptr, false, "", false));
  std::vector<int32_t> received;
  while (!download_.ended.load()) {
    download_.Poll();
    const auto& published = download_.publishedStatus;
    if (published[0] > 0 && (received.empty() || published[0] != received.back())) {
      received.push_back(published[0]);
      EXPECT_EQ(published[1], -1);  // chunked: no length
      EXPECT_EQ(published[5], 0);   // running
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The loop can leave before the end has been taken up. This poll publishes the result checked
  // below.
  download_.Poll();
  // Up to four counts could be seen, but a loaded machine may merge steps, so two are enough to
  // show movement.
  EXPECT_GE(received.size(), 2u);
  EXPECT_EQ(download_.publishedStatus[5], 1);
  EXPECT_EQ(ReadGameFile("f.txt"), body);
}

TEST_F(WorkerTest, ModesDeliverTextFilesAndKeptTemporaryFiles) {
  HttpTestServer server;
  // The explicit length 10 keeps the NUL and the five letters after it, which a plain literal
  // would lose.
  server.Handle("/f.txt", BodyReply(std::string("text\0after", 10)));
  server.Handle("/sjis.txt", BodyReply("\x82\xA0\x82\xA2"));  // "あい" in code page 932

  // Text only: no file is made, the string variable takes the text up to its NUL.
  EXPECT_EQ(Run(server.Url("/f.txt"), "f.txt", kStringVariable5, true).result, 1);
  EXPECT_EQ(VariableStore.GetString(kStringVariable5), "text");
  EXPECT_FALSE(platform::FileExists(game_ + "f.txt"));

  // Text and file: the file keeps every byte.
  EXPECT_EQ(Run(server.Url("/sjis.txt"), "s.txt", kStringVariable5, false, false, "", true).result, 1);
  // Only the copy for the variable is converted. The file checked next still holds the four bytes
  // of code page 932.
  EXPECT_EQ(VariableStore.GetString(kStringVariable5), "あい");
  EXPECT_EQ(ReadGameFile("s.txt"), "\x82\xA0\x82\xA2");
  EXPECT_EQ(Run(server.Url("/f.txt"), "t.txt", kStringVariable5).result, 1);
  EXPECT_EQ(ReadGameFile("t.txt"), std::string("text\0after", 10));

  // A destination naming a folder keeps the URL's file name.
  EXPECT_EQ(Run(server.Url("/f.txt"), "dir/").result, 1);
  EXPECT_EQ(ReadGameFile("dir/f.txt"), std::string("text\0after", 10));

  // -2 keeps the temporary file, under the next number when a folder takes the name.
  ASSERT_TRUE(platform::CreateFolder(game_ + "f.txt_tmp"));
  EXPECT_EQ(Run(server.Url("/f.txt"), "kept.txt", -2).result, 1);
  EXPECT_EQ(ReadGameFile("f.txt_tmp1"), std::string("text\0after", 10));
  // With -2 the destination is not written, and the temporary file itself is what the script gets.
  EXPECT_FALSE(platform::FileExists(game_ + "kept.txt"));

  // The temporary file never takes the target's own name.
  EXPECT_EQ(Run(server.Url("/f.txt"), "f.txt_tmp2").result, 1);
  // By now f.txt_tmp is a folder and f.txt_tmp1 the kept file, so the next number would give
  // f.txt_tmp2, which is this download's target.
  EXPECT_EQ(ReadGameFile("f.txt_tmp2"), std::string("text\0after", 10));
}

TEST_F(WorkerTest, FailingFileStepsNeverTouchTheTarget) {
  using platform::testing::FileCall;
  HttpTestServer server;
  server.Handle("/f.txt", BodyReply("new data"));
  struct Case {
    const char* name;
    FileCall call;
    // The fault begins at the call numbered first, counted from 1, and lasts for count calls. A
    // count of -1 makes every later call fail too.
    int first, count;
    const char* line;  // nullptr: the download succeeds all the same
  };
  // The table follows the worker's steps. The first create makes the temporary file and the second
  // makes the file for the copy, which a rename then puts in the target's place. Until that rename
  // the target keeps its old content. When only the first create fails, a numbered temporary name
  // is tried and the download succeeds.
  const Case cases[] = {
      {"every temporary name", FileCall::kCreate, 1, -1, "ネット接続エラー：一時ファイルが作成できませんでした"},
      {"the plain temporary name", FileCall::kCreate, 1, 1, nullptr},
      {"write", FileCall::kWrite, 1, 1, kCopyFailed},
      {"fsync", FileCall::kSync, 1, 1, kCopyFailed},
      {"close", FileCall::kClose, 1, 1, kCopyFailed},
      {"the copy's file", FileCall::kCreate, 2, 1, kCopyFailed},
      {"the copy's rename", FileCall::kRename, 1, 1, kCopyFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_.Write("game/f.txt", "old");
    platform::testing::ClearFileFaults();
    // The fault is set after the old file is written, so the test's own file calls neither use it
    // up nor fail by it.
    platform::testing::FailFileCall(c.call, c.first, c.count, EIO);
    const Outcome outcome = Run(server.Url("/f.txt"), "f.txt");
    // The faults are removed before the checks, which read the folder and its files themselves.
    platform::testing::ClearFileFaults();
    if (c.line) {
      EXPECT_EQ(outcome.result, -1);
      ASSERT_EQ(outcome.reports.size(), 1u);
      EXPECT_EQ(outcome.reports[0].first, c.line);
      EXPECT_EQ(ReadGameFile("f.txt"), "old");
    } else {
      EXPECT_EQ(outcome.result, 1);
      EXPECT_EQ(ReadGameFile("f.txt"), "new data");
    }
    EXPECT_TRUE(TemporaryFiles().empty());
  }
  ASSERT_TRUE(platform::CreateFolder(game_ + "folder"));
  temp_.Write("game/ro.txt", "read-only");
  // A POSIX rename needs write permission on the folder, not on the file it replaces, so the
  // rename alone would not protect this file.
  std::filesystem::permissions(game_ + "ro.txt", std::filesystem::perms::owner_read);
  // "folder" has no slash at its end, so it is taken as the target file's own name. The file is
  // not placed inside it, as it is for "dir/".
  for (const char* target : {"ro.txt", "folder"}) {
    SCOPED_TRACE(target);
    const Outcome outcome = Run(server.Url("/f.txt"), target);
    ASSERT_EQ(outcome.reports.size(), 1u);
    EXPECT_EQ(outcome.reports[0].first, kCopyFailed);
    EXPECT_EQ(outcome.reports[0].second, game_ + target);
    EXPECT_TRUE(TemporaryFiles().empty());
  }
  EXPECT_EQ(ReadGameFile("ro.txt"), "read-only");
  EXPECT_TRUE(platform::IsFolder(game_ + "folder"));
}

TEST_F(WorkerTest, AfterTransferWaitsFollowTheRecentStartsToOtherHosts) {
  HttpTestServer server;
  server.Handle("/f.txt", BodyReply("x"));
  std::vector<int> waits;
  // The hook notes each wait instead of sleeping, so the test sees their order and lengths without
  // spending the time.
  Game_Download::SetWorkerWaitForTest([&](int ms) { waits.push_back(ms); });
  struct Case {
    bool local;
    int32_t stamps;  // every earlier start's play second
    std::vector<int> waits;
  };
  // Each download waits 500, and one to another host waits 900 more. Recent earlier starts add the
  // last four waits. A stamp of 69 is too old to count, so its row gives the same waits as having
  // no stamps.
  const Case cases[] = {
      {true, 100, {500}},
      {false, Game_Download::kNoStamp, {500, 900}},
      {false, 100, {500, 900, 100, 100, 300, 400}},
      {false, 69, {500, 900}},
  };
  for (const Case& c : cases) {
    // Starts to other hosts leave stamps of their own, so the list is filled again for each row.
    download_.startStamps.fill(c.stamps);
    waits.clear();
    // Both URLs reach this server, but only the first counts as local, which lets one server play
    // the other host too.
    EXPECT_EQ(Run(c.local ? server.Url("/f.txt") : server.AddressUrl("/f.txt"), "f.txt").result, 1);
    EXPECT_EQ(waits, c.waits);
  }
}

// Aborts at every point where a worker can be: connecting, in its waits, mid-body.
TEST_F(WorkerTest, AbortEndsTheWorkerWhereverItIsWithoutAReport) {
  Game_Download::SetWorkerWaitForTest(nullptr);  // real waits, which the abort must end
  HttpTestServer server;
  server.Handle("/silent.txt", SilentReply());
  server.Handle("/quick.txt", BodyReply("quick"));
  // One byte every 50 ms makes the 100 bytes last about five seconds, so the abort is sure to come
  // before the end.
  server.Handle("/drip.txt", With(BodyReply(std::string(100, 'd')), [](HttpReply& r) {
                  r.dripBytes = 1;
                  r.dripIntervalMs = 50;
                }));
  struct Case {
    const char* name;
    std::string url;
    int delayMs;
  };
  // The delays follow from the waits of 500 and 900 ms. 100 ms lies inside the first wait, and 700
  // ms is past it, so the slow body is being read by then. For the quick body from another host,
  // 700 ms falls in the second wait, which runs from about 500 to 1400 ms.
  const Case cases[] = {
      {"connecting", server.Url("/silent.txt"), 100},
      {"in the wait before reading", server.Url("/quick.txt"), 100},
      {"mid-body", server.Url("/drip.txt"), 700},
      {"in the wait after the transfer", server.AddressUrl("/quick.txt"), 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_.Write("game/f.txt", "old");
    DownloadWaitCell cell;
    ASSERT_TRUE(download_.Start(c.url, "f.txt", false, 0, &cell, false, "", false));
    std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
    // A worker that had already ended would make the abort trivial, so the row stops here rather
    // than pass for nothing.
    ASSERT_FALSE(download_.ended.load());
    const auto before = std::chrono::steady_clock::now();
    download_.Abort();
    // The bound is generous for a loaded machine, yet well below the time the dripping body still
    // needs, so waiting for the transfer to finish would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(cell, 0);
    EXPECT_FALSE(download_.busy);
    EXPECT_EQ(download_.publishedStatus[Game_Download::kPublishedResult], -1);
    // A poll after the abort must not take up the ended worker as a failure and report it late.
    download_.Poll();
    EXPECT_TRUE(TakeReportedErrorsForTest().empty());
    EXPECT_EQ(ReadGameFile("f.txt"), "old");
    EXPECT_TRUE(TemporaryFiles().empty());
  }
}

}  // namespace
}  // namespace download_test
