#pragma once
// A loopback HTTP and HTTPS server for tests: 127.0.0.1 at a free port, its own
// threads, answers scripted per path, every request recorded. It plays the ways
// servers fail: slow, stalled or cut bodies, lying lengths, unfinished chunked bodies,
// redirect chains and loops, connections accepted and never answered. Stopping it (or
// destroying it) ends every connection at once, so no test waits on a held one.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

// One request as the server read it.
struct HttpRequestRecord {
  std::string method;
  // The request target as sent: a path with its query, or a whole URL through a proxy.
  std::string target;
  // Header lines in their order, names as sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (any letter case); nullopt when absent.
  std::optional<std::string> Header(std::string_view name) const;
};

enum class HttpBodyFraming {
  kLength,      // Content-Length, then the body
  kChunked,     // Transfer-Encoding: chunked
  kUntilClose,  // no length: the body ends when the connection closes
};

// How the server answers one path.
struct HttpReply {
  int status = 200;
  // Further header lines, e.g. "Location: /next".
  std::vector<std::string> headers;
  std::string body;
  HttpBodyFraming framing = HttpBodyFraming::kLength;
  // With kLength: sent as the Content-Length text in place of the body's size.
  std::optional<std::string> lengthText;
  // Chunked: whether the closing zero-size chunk is sent.
  bool lastChunk = true;
  // The connection closes after this many body bytes; the rest is never sent.
  std::optional<size_t> cutAfter;
  // After this many body bytes the server sends nothing more and holds the
  // connection open until it stops.
  std::optional<size_t> stallAfter;
  // The body goes out in pieces of this many bytes (0: at once) ...
  size_t dripBytes = 0;
  // ... with this pause before each piece after the first.
  int dripIntervalMs = 0;
  // The request is read and never answered; the connection is held until the stop.
  bool silent = false;
};

// A whole body with its length.
HttpReply BodyReply(std::string body, int status = 200);
HttpReply RedirectReply(int status, std::string location);
// The request is read and never answered.
HttpReply SilentReply();

// Certificates made at test time for the HTTPS server.
enum class TlsLeaf {
  kOtherName,   // signed by the test CA, for a name other than the one dialled
  kExpired,     // signed by the test CA, its dates long past
  kSelfSigned,  // signed by itself, known to no one
};

class HttpTestServer {
 public:
  // Plain HTTP.
  HttpTestServer();
  // HTTPS with the given leaf certificate.
  explicit HttpTestServer(TlsLeaf leaf);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  bool tls() const { return tls_ != nullptr; }
  // "http://localhost:<port>" + path ("https" for a TLS server).
  std::string Url(std::string_view path) const;
  // The same through the address "127.0.0.1", which the game does not count as its own
  // machine.
  std::string AddressUrl(std::string_view path) const;

  // Answers requests whose path (the target up to "?", with any scheme and host
  // removed) is `path`. Unscripted paths get 404.
  void Handle(std::string path, HttpReply reply);

  // Every request read so far, in arrival order.
  std::vector<HttpRequestRecord> Requests() const;
  // Waits up to `timeout_ms` until at least `count` requests arrived (one counts as
  // soon as its headers and body are read); false when they did not.
  bool WaitForRequests(size_t count, int timeout_ms = 10000) const;

  // Ends every connection and the listening socket; the destructor calls it.
  void Stop();

  // A PEM file of the CA that signed the kOtherName and kExpired leaves, for the
  // client's extra-CA hook. Made once per process.
  static std::string TestCaFile();

 private:
  struct Tls;
  struct Connection;
  void Listen();
  void AcceptLoop();
  void Serve(std::shared_ptr<Connection> connection);
  bool Answer(Connection& connection, const HttpRequestRecord& request);
  bool SendBody(Connection& connection, const HttpReply& reply);
  // Sleeps up to ms; false once the server is stopping.
  bool Pause(int ms);
  void HoldUntilStop();

  std::unique_ptr<Tls> tls_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread accept_thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<std::pair<std::string, HttpReply>> script_;
  std::vector<HttpRequestRecord> requests_;
  std::vector<std::shared_ptr<Connection>> connections_;
  std::vector<std::thread> threads_;
};

}  // namespace test_support
