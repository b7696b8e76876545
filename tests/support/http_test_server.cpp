/*
 * Plays a scripted web server on the loopback address, over plain TCP or over TLS with
 * certificates it makes itself. The accept thread gives every connection a thread of its own,
 * which reads one request, records it, looks up the scripted reply for its path and sends that
 * with the faults the reply asks for. One mutex guards the script, the records, the connection and
 * thread lists and the stop flag, and one condition variable announces both new requests and the
 * stop. Stopping wakes whatever blocks, joins the accept thread first and then the connection
 * threads, and closes the sockets last.
 */
#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "support/temp_folder.h"

namespace test_support {
namespace {

// Requests larger than these are not read further; the tests send small ones.
constexpr size_t kMaxRequestHead = 64 * 1024;
constexpr size_t kMaxRequestBody = 64 * 1024 * 1024;
// Certificate dates are given in days and handed to OpenSSL in seconds.
constexpr long kDaySeconds = 24 * 60 * 60;

// ASCII only and independent of the locale, which is enough for header names.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Statuses outside this list still get a valid status line, with the placeholder text "Status".
const char* ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// The path a script is keyed by: scheme and host of a proxy request removed, the
// query cut off.
std::string ScriptPath(std::string_view target) {
  const size_t scheme = target.find("://");
  if (scheme != std::string_view::npos && target.find('/') > scheme) {
    const size_t path = target.find('/', scheme + 3);
    target = path == std::string_view::npos ? std::string_view("/") : target.substr(path);
  }
  return std::string(target.substr(0, target.find('?')));
}

// ---- certificates made at test time ----------------------------------------------

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

// Throws rather than returning null, so callers may use the key unchecked.
Key MakeKey() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) throw std::runtime_error("test key not made");
  return key;
}

// The context names both certificates because some values are computed from them: "hash" from the
// subject's public key, "keyid" from the issuer's key identifier. X509_add_ext stores a copy, so
// the extension is freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("test certificate extension not made");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A certificate for `name`, signed by issuer (itself when issuer is null), valid
// from `from_days` to `to_days` around now.
Cert MakeCertificate(const char* name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key, bool ca, long serial,
                     long from_days, long to_days) {
  Cert cert(X509_new());
  // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), from_days * kDaySeconds);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), to_days * kDaySeconds);
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : subject);
  X509_set_pubkey(cert.get(), key);
  // For a self-signed certificate the signer is the certificate itself. Its public key must
  // therefore be set, and its subject key identifier added, before "keyid" can be resolved below.
  X509* signer = issuer ? issuer : cert.get();
  AddExtension(cert.get(), signer, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (ca) {
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    const std::string alt = std::string("DNS:") + name;
    AddExtension(cert.get(), signer, NID_subject_alt_name, alt.c_str());
  }
  // Signing comes last because the signature covers all fields and extensions; a change after it
  // would make the certificate invalid.
  if (X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256()) == 0) {
    throw std::runtime_error("test certificate not signed");
  }
  return cert;
}

// One CA and three leaves, each leaf made to fail a client's check for its own reason. The leaves
// share one key, so the server can load the same private key whichever leaf it presents.
struct TestCertificates {
  Key caKey;
  Cert ca;
  Key leafKey;
  Cert otherName;
  Cert expired;
  Cert selfSigned;
  TempFolder folder;
  std::string caFile;

  TestCertificates() {
    caKey = MakeKey();
    ca = MakeCertificate("Game Test CA", caKey.get(), nullptr, nullptr, true, 1, -1, 3650);
    leafKey = MakeKey();
    otherName = MakeCertificate("other.invalid", leafKey.get(), ca.get(), caKey.get(), false, 2, -1, 365);
    // Valid from 1095 to 730 days ago. It has the right name and the trusted issuer, so its dates
    // alone are wrong.
    expired = MakeCertificate("localhost", leafKey.get(), ca.get(), caKey.get(), false, 3, -3 * 365, -2 * 365);
    // The name and the dates are right here; with no issuer given it is signed with its own key,
    // and the test CA does not vouch for it.
    selfSigned = MakeCertificate("localhost", leafKey.get(), nullptr, nullptr, false, 4, -1, 365);
    caFile = folder / "test-ca.pem";
    FILE* out = std::fopen(caFile.c_str(), "wb");
    if (!out || PEM_write_X509(out, ca.get()) != 1) throw std::runtime_error("test CA file not written");
    std::fclose(out);
  }
};

// Made on first use, so tests without TLS do not pay for it. Initialisation of a local static is
// thread-safe, and all servers of the process share the one CA.
TestCertificates& Certificates() {
  static TestCertificates certificates;
  return certificates;
}

}  // namespace

// Returns a copy, so the value outlives the record. With repeated headers the first one wins.
std::optional<std::string> HttpRequestRecord::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

HttpReply BodyReply(std::string body, int status) {
  HttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

HttpReply SilentReply() {
  HttpReply reply;
  reply.silent = true;
  return reply;
}

HttpReply RedirectReply(int status, std::string location) {
  HttpReply reply;
  reply.status = status;
  reply.headers.push_back("Location: " + std::move(location));
  reply.body = "moved";
  return reply;
}

// ---- server --------------------------------------------------------------------------

struct HttpTestServer::Tls {
  // Owned here; SSL_CTX_free accepts null, so a context that could not be made needs no special
  // case.
  SSL_CTX* context = nullptr;
  ~Tls() { SSL_CTX_free(context); }
};

// One accepted socket with its optional TLS layer. The list in the server and the serving thread
// share it, and the socket closes when the last of them lets go.
struct HttpTestServer::Connection {
  int fd = -1;
  SSL* ssl = nullptr;
  ~Connection() {
    // SSL_set_fd leaves the socket open when the SSL object is freed, so the descriptor is closed
    // separately, after the layer that uses it.
    SSL_free(ssl);
    if (fd >= 0) ::close(fd);
  }
  // Gives the number of bytes read; zero or less means the end of the connection or an error, and
  // callers treat both alike.
  long Read(char* data, size_t size) {
    if (ssl) return SSL_read(ssl, data, static_cast<int>(size));
    for (;;) {
      const ssize_t got = ::recv(fd, data, size, 0);
      if (got < 0 && errno == EINTR) continue;
      return got;
    }
  }
  // Loops because a send may take only part of the data. False means the peer is gone or the
  // server is stopping.
  bool Write(std::string_view data) {
    while (!data.empty()) {
      long sent;
      if (ssl) {
        sent = SSL_write(ssl, data.data(), static_cast<int>(data.size()));
      } else {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. SSL_write
        // offers no such flag, which is why the TLS constructor ignores the signal for the whole
        // process.
        sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
      }
      if (sent <= 0) return false;
      data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }
};

HttpTestServer::HttpTestServer() { Listen(); }

HttpTestServer::HttpTestServer(TlsLeaf leaf) {
  // A client that hangs up mid-handshake must not end the test program.
  std::signal(SIGPIPE, SIG_IGN);
  TestCertificates& certificates = Certificates();
  tls_ = std::make_unique<Tls>();
  tls_->context = SSL_CTX_new(TLS_server_method());
  X509* cert = leaf == TlsLeaf::kOtherName ? certificates.otherName.get()
               : leaf == TlsLeaf::kExpired ? certificates.expired.get()
                                           : certificates.selfSigned.get();
  if (!tls_->context || SSL_CTX_use_certificate(tls_->context, cert) != 1 ||
      SSL_CTX_use_PrivateKey(tls_->context, certificates.leafKey.get()) != 1) {
    throw std::runtime_error("test TLS context not made");
  }
  // Must come after tls_ is complete: Listen starts the accept thread, and Serve decides by tls_
  // whether to shake hands.
  Listen();
}

HttpTestServer::~HttpTestServer() { Stop(); }

std::string HttpTestServer::TestCaFile() { return Certificates().caFile; }

std::string HttpTestServer::Url(std::string_view path) const {
  return std::string(tls() ? "https" : "http") + "://localhost:" + std::to_string(port_) + std::string(path);
}

std::string HttpTestServer::AddressUrl(std::string_view path) const {
  return std::string(tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void HttpTestServer::Handle(std::string path, HttpReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Replaces an existing entry, so each path appears once and a test can change an answer between
  // requests.
  for (auto& entry : script_) {
    if (entry.first == path) {
      entry.second = std::move(reply);
      return;
    }
  }
  script_.emplace_back(std::move(path), std::move(reply));
}

std::vector<HttpRequestRecord> HttpTestServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

bool HttpTestServer::WaitForRequests(size_t count, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The condition variable is also notified on a stop, so the predicate counts afresh at each
  // wake-up.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return requests_.size() >= count; });
}

void HttpTestServer::Listen() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, so servers in parallel tests do not collide;
  // getsockname below reads the chosen one back.
  address.sin_port = 0;
  socklen_t size = sizeof(address);
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listen_fd_, 64) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("test server cannot listen");
  }
  port_ = ntohs(address.sin_port);
  // Started last, since the thread uses listen_fd_ from its first step.
  accept_thread_ = std::thread(&HttpTestServer::AcceptLoop, this);
}

void HttpTestServer::Stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second call, such as the destructor's after an explicit Stop, finds the work done and
    // returns.
    if (stopping_ && !accept_thread_.joinable()) return;
    stopping_ = true;
    // Wakes a blocking accept and every blocking read of a connection.
    if (listen_fd_ >= 0) ::shutdown(listen_fd_, SHUT_RDWR);
    for (const auto& connection : connections_) ::shutdown(connection->fd, SHUT_RDWR);
  }
  changed_.notify_all();
  // Joined without the mutex, because AcceptLoop takes it after each accept. Once this thread has
  // ended, no connection or thread can be added to the lists.
  if (accept_thread_.joinable()) accept_thread_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    threads.swap(threads_);
  }
  // Also outside the lock: a connection thread may need the mutex to record its request or to
  // leave a wait.
  for (std::thread& thread : threads) thread.join();
  std::lock_guard<std::mutex> lock(mutex_);
  // Dropped only after the joins. Until then the list keeps every descriptor open, so the shutdown
  // calls above cannot hit a number that has been reused for another file.
  connections_.clear();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  listen_fd_ = -1;
}

void HttpTestServer::AcceptLoop() {
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked under the same lock that Stop sets it under: a new connection is either in the list
    // in time to be shut down there, or closed here.
    if (stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    if (fd < 0) {
      // An interrupted accept, or a client that left before being accepted, does not end the
      // server; other errors end the loop.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    connections_.push_back(connection);
    threads_.emplace_back(&HttpTestServer::Serve, this, connection);
  }
}

namespace {

// Reads the head and body of one request; false when the client hung up first or
// sent something too large.
bool ReadRequest(std::string* head, std::string* body, const std::function<long(char*, size_t)>& read) {
  std::string data;
  char block[4096];
  size_t head_end;
  // Reads in blocks until the blank line appears, so the last block may already hold the start of
  // the body. That part is handed over in *body and Serve reads the rest.
  while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
    if (data.size() > kMaxRequestHead) return false;
    const long got = read(block, sizeof(block));
    if (got <= 0) return false;
    data.append(block, static_cast<size_t>(got));
    // Not HTTP (a TLS hello to a plain port): hang up, as a real server would.
    if (data[0] < 'A' || data[0] > 'Z') return false;
  }
  *head = data.substr(0, head_end);
  *body = data.substr(head_end + 4);
  return true;
}

HttpRequestRecord ParseHead(const std::string& head) {
  HttpRequestRecord request;
  size_t line_start = 0;
  bool first = true;
  while (line_start <= head.size()) {
    size_t line_end = head.find("\r\n", line_start);
    if (line_end == std::string::npos) line_end = head.size();
    const std::string_view line(head.data() + line_start, line_end - line_start);
    if (first) {
      const size_t a = line.find(' ');
      // "GET /a HTTP/1.1" has its spaces at 3 and 6, so the target is the two characters from 4.
      // Without a second space the length becomes huge and substr clamps it to the end of the
      // line.
      const size_t b = line.find(' ', a == std::string_view::npos ? a : a + 1);
      request.method = std::string(line.substr(0, a));
      if (a != std::string_view::npos) request.target = std::string(line.substr(a + 1, b - a - 1));
      first = false;
    } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
      request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
    }
    // The last line has no line end of its own, so line_end is head.size() there and this step
    // passes the end and stops the loop.
    line_start = line_end + 2;
  }
  return request;
}

}  // namespace

void HttpTestServer::Serve(std::shared_ptr<Connection> connection) {
  if (tls_) {
    connection->ssl = SSL_new(tls_->context);
    SSL_set_fd(connection->ssl, connection->fd);
    // A client that refuses the certificate ends here, so its attempt leaves no request on record.
    if (SSL_accept(connection->ssl) != 1) {
      ERR_clear_error();
      ::shutdown(connection->fd, SHUT_RDWR);
      return;
    }
  }
  auto read = [&](char* data, size_t size) { return connection->Read(data, size); };
  std::string head, body;
  if (!ReadRequest(&head, &body, read)) {
    ::shutdown(connection->fd, SHUT_RDWR);
    return;
  }
  HttpRequestRecord request = ParseHead(head);
  const std::optional<std::string> length_text = request.Header("Content-Length");
  // A missing or non-numeric length counts as 0.
  const size_t length = length_text ? std::min<size_t>(std::strtoull(length_text->c_str(), nullptr, 10), kMaxRequestBody) : 0;
  char block[4096];
  while (body.size() < length) {
    const long got = connection->Read(block, sizeof(block));
    // A client that hangs up mid-body is still recorded, with the bytes that came.
    if (got <= 0) break;
    body.append(block, static_cast<size_t>(got));
  }
  request.body = body.substr(0, length);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before answering, so a test can wait for a request whose reply is silent or
    // stalled.
    requests_.push_back(request);
  }
  changed_.notify_all();
  // The TLS closing message is sent only after a complete answer; after a cut body the client sees
  // the connection break off without it.
  if (Answer(*connection, request) && connection->ssl) SSL_shutdown(connection->ssl);
  ::shutdown(connection->fd, SHUT_RDWR);
}

// True when the whole answer went out as scripted and the connection may end in an orderly way.
bool HttpTestServer::Answer(Connection& connection, const HttpRequestRecord& request) {
  HttpReply reply;
  reply.status = 404;
  reply.body = "not found";
  {
    const std::string path = ScriptPath(request.target);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [scripted, answer] : script_) {
      // Copied under the lock, because Handle may replace the entry while this reply is still
      // being sent.
      if (scripted == path) reply = answer;
    }
  }
  if (reply.silent) {
    HoldUntilStop();
    return false;
  }
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
  head += "Connection: close\r\n";
  if (reply.framing == HttpBodyFraming::kLength) {
    head += "Content-Length: " + reply.lengthText.value_or(std::to_string(reply.body.size())) + "\r\n";
  } else if (reply.framing == HttpBodyFraming::kChunked) {
    head += "Transfer-Encoding: chunked\r\n";
  }
  for (const std::string& line : reply.headers) head += line + "\r\n";
  head += "\r\n";
  return connection.Write(head) && SendBody(connection, reply);
}

bool HttpTestServer::SendBody(Connection& connection, const HttpReply& reply) {
  const bool chunked = reply.framing == HttpBodyFraming::kChunked;
  // The body stops at the earlier of the cut and the stall; both count body bytes without the
  // chunk framing.
  size_t limit = reply.body.size();
  if (reply.cutAfter) limit = std::min(limit, *reply.cutAfter);
  if (reply.stallAfter) limit = std::min(limit, *reply.stallAfter);
  const size_t piece_size = reply.dripBytes > 0 ? reply.dripBytes : std::max<size_t>(reply.body.size(), 1);
  for (size_t at = 0; at < limit; at += piece_size) {
    if (at > 0 && !Pause(reply.dripIntervalMs)) return false;
    const size_t piece = std::min(piece_size, reply.body.size() - at);
    // The chunk size line announces the full piece even when the limit falls inside it. With 10
    // bytes, drips of 4 and a cut after 6, the second chunk announces 4 but carries 2 and gets no
    // line end, so the client sees a broken chunk.
    const size_t sent = std::min(piece, limit - at);
    if (chunked) {
      char size_line[32];
      std::snprintf(size_line, sizeof(size_line), "%zx\r\n", piece);
      if (!connection.Write(size_line)) return false;
    }
    if (!connection.Write(std::string_view(reply.body).substr(at, sent))) return false;
    if (chunked && sent == piece && !connection.Write("\r\n")) return false;
  }
  // A stall that comes before the cut holds the connection open.
  if (reply.stallAfter && (!reply.cutAfter || *reply.stallAfter <= *reply.cutAfter)) {
    HoldUntilStop();
    return false;
  }
  // A cut at or past the end of the body removes nothing and is not treated as one.
  if (reply.cutAfter && *reply.cutAfter < reply.body.size()) return false;
  if (chunked && reply.lastChunk) return connection.Write("0\r\n\r\n");
  // A chunked body without its closing chunk counts as unfinished, so false is returned.
  return !chunked;
}

bool HttpTestServer::Pause(int ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Waits on the condition variable instead of sleeping, so a stop ends a slow drip at once.
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_; });
}

void HttpTestServer::HoldUntilStop() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stopping_; });
}

}  // namespace test_support
