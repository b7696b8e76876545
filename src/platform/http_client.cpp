/*
 * Runs HTTP GET and POST requests through libcurl, which is loaded at run time, and gives callers
 * integer handles for them. HttpCreate sets up a Request, HttpSend drives its transfer until the
 * final headers are in, and HttpRead drives it further whenever the buffer is empty. The transfer
 * advances only inside those two calls, while libcurl's callbacks fill the Request. HttpCancel may
 * come from another thread and makes a waiting call return. The table's mutex covers the lookup,
 * not the use of a Request, so HttpClose must not overlap a send or read on the same handle.
 */
#include "platform/http_client.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/handle_table.h"
#include "platform/http_client_testing.h"
#include "platform/internal/shared_library.h"

namespace platform {
namespace {

constexpr const char* kAllowedProtocols = "http,https";
// Received data waiting for the reader beyond this pauses the transfer.
constexpr size_t kMaxBuffered = 256 * 1024;
// The longest single wait inside the transfer loop, so a cancel is seen even if a
// wake-up were lost.
constexpr int kLongestPollMs = 1000;

// HttpCreate reads both limits once per request, so a change reaches only requests made later.
std::atomic<int> g_connect_timeout_ms{kHttpConnectTimeoutMs};
std::atomic<int> g_stall_timeout_ms{kHttpStallTimeoutMs};
// Guards g_extra_ca_file, which OnTlsContext reads on whichever thread is driving a transfer.
std::mutex g_ca_mutex;
std::string g_extra_ca_file;

// The HTTP client's library and the TLS functions its context callback calls, opened
// with the first request.
struct CurlLibrary {
  // The types come from the libraries' own headers. A function added here also needs its line in
  // Curl(), or its pointer is never bound.
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_free) free;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_pause) easy_pause;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::SSL_CTX_get0_param) SSL_CTX_get0_param;
  decltype(&::SSL_CTX_load_verify_locations) SSL_CTX_load_verify_locations;
  decltype(&::X509_VERIFY_PARAM_set_flags) X509_VERIFY_PARAM_set_flags;
};

// nullptr when a library or one of its functions is missing.
const CurlLibrary* Curl() {
  using internal::SharedLibrary;
  // BIND(url_set) looks up "curl_url_set" and stores it in f.url_set; the TLS functions carry no
  // such prefix and are named in full. The chain stops at the first name that fails, and the
  // result then counts as no library at all.
  return internal::BindOnce<CurlLibrary>("libcurl.so.4", [](const SharedLibrary& curl, CurlLibrary& f) {
    const SharedLibrary tls("libssl.so.3");
#define BIND(name) curl.Bind(f.name, "curl_" #name)
    return BIND(global_init) && BIND(free) && BIND(url) && BIND(url_set) && BIND(url_get) && BIND(url_cleanup) &&
           BIND(slist_append) && BIND(slist_free_all) && BIND(easy_init) && BIND(easy_setopt) &&
           BIND(easy_getinfo) && BIND(easy_pause) && BIND(easy_cleanup) && BIND(multi_init) &&
           BIND(multi_add_handle) && BIND(multi_remove_handle) && BIND(multi_perform) && BIND(multi_info_read) &&
           BIND(multi_poll) && BIND(multi_wakeup) && BIND(multi_cleanup) &&
           tls.Bind(f.SSL_CTX_get0_param, "SSL_CTX_get0_param") &&
           tls.Bind(f.SSL_CTX_load_verify_locations, "SSL_CTX_load_verify_locations") &&
           tls.Bind(f.X509_VERIFY_PARAM_set_flags, "X509_VERIFY_PARAM_set_flags");
#undef BIND
  });
}

// A steady clock, so setting the system time cannot cause or hide a stall.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string_view TrimmedLine(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The header's value when `line` is that header (any letter case).
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
  // The colon must follow the name directly, so a longer header name with the same start does not
  // match. "content-length: 42" gives "42" for the name "Content-Length".
  if (line.size() <= name.size() || line[name.size()] != ':') return std::nullopt;
  for (size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i]))) {
      return std::nullopt;
    }
  }
  return TrimmedLine(line.substr(name.size() + 1));
}

// 304 is left out because it is an answer in itself and names no new place to go.
bool IsFollowedRedirect(long status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// libcurl holds this object's address for its callbacks, so it must not move while the transfer
// exists; the table keeps it behind a unique_ptr. Only cancelled is atomic, as HttpCancel sets it
// while another thread may be in Drive. The other fields belong to the thread that sends and
// reads.
struct Request {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  std::atomic<bool> cancelled{false};

  bool sent = false;
  bool headersDone = false;
  int status = 0;
  // The latest redirect whose headers ended, should following it fail.
  int redirectStatus = 0;
  bool redirectFailed = false;
  // Of the response whose headers are being read.
  std::optional<std::string> contentLength;
  bool sawLocation = false;

  // Bytes before readAt have been handed to the caller; those from readAt on still wait.
  std::string buffered;
  size_t readAt = 0;
  bool paused = false;
  bool finished = false;
  CURLcode finishCode = CURLE_OK;
  int64_t lastByteMs = 0;
  int stallTimeoutMs = kHttpStallTimeoutMs;

  // The easy handle leaves the multi handle before either is cleaned up, and the header list goes
  // last because libcurl uses it without copying it. The checks are for a request that HttpCreate
  // gave up half-built.
  ~Request() {
    if (multi && easy) Curl()->multi_remove_handle(multi, easy);
    if (easy) Curl()->easy_cleanup(easy);
    if (multi) Curl()->multi_cleanup(multi);
    Curl()->slist_free_all(headers);
  }
};

std::mutex g_table_mutex;
HandleTable<Request>& Requests() {
  static HandleTable<Request> table;
  return table;
}

// The lock ends with this call, so the pointer holds only until HttpClose removes the handle.
Request* Find(int handle) {
  std::lock_guard<std::mutex> lock(g_table_mutex);
  return Requests().Get(handle);
}

// libcurl calls this for each header line, including the status line and the blank line that ends
// the headers. For a 301 with a Location followed by a 200, the 301 sets only redirectStatus, and
// the 200 sets status and headersDone.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  Request& r = *static_cast<Request*>(user);
  const size_t bytes = size * count;
  r.lastByteMs = NowMs();
  const std::string_view line(data, bytes);
  // A status line starts a new response, so what was noted from the one before, such as a
  // redirect, is dropped.
  if (line.starts_with("HTTP/")) {
    r.contentLength.reset();
    r.sawLocation = false;
  } else if (auto length = HeaderValue(line, "Content-Length")) {
    r.contentLength = std::string(*length);
  } else if (HeaderValue(line, "Location")) {
    r.sawLocation = true;
  } else if (TrimmedLine(line).empty()) {
    long code = 0;
    Curl()->easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 100 && code < 200) return bytes;  // an interim answer; the real one follows
    // Without a Location there is nothing to follow, so such a response counts as the final one.
    if (IsFollowedRedirect(code) && r.sawLocation) {
      r.redirectStatus = static_cast<int>(code);
    } else {
      r.status = static_cast<int>(code);
      r.headersDone = true;
    }
  }
  // Any other count would make libcurl abort the transfer.
  return bytes;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Request& r = *static_cast<Request*>(user);
  const size_t bytes = size * count;
  r.lastByteMs = NowMs();
  // The limit is tested before appending, so the buffer can pass it by one block. After a pause
  // libcurl delivers this same block again, so it must not be stored now.
  if (r.buffered.size() - r.readAt >= kMaxBuffered) {
    r.paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // Once all has been read the buffer starts over, which keeps a long download from piling up in
  // memory.
  if (r.readAt == r.buffered.size()) {
    r.buffered.clear();
    r.readAt = 0;
  }
  r.buffered.append(data, bytes);
  return bytes;
}

// The certificate chain is checked, its dates are not; an extra authority for tests.
CURLcode OnTlsContext(CURL*, void* context, void*) {
  SSL_CTX* ssl = static_cast<SSL_CTX*>(context);
  Curl()->X509_VERIFY_PARAM_set_flags(Curl()->SSL_CTX_get0_param(ssl), X509_V_FLAG_NO_CHECK_TIME);
  std::lock_guard<std::mutex> lock(g_ca_mutex);
  if (!g_extra_ca_file.empty()) Curl()->SSL_CTX_load_verify_locations(ssl, g_extra_ca_file.c_str(), nullptr);
  return CURLE_OK;
}

void SetProxy(CURL* easy, const HttpProxy& proxy) {
  switch (proxy.mode) {
    case HttpProxyMode::kSystem:
      break;  // libcurl reads the environment's proxy variables
    case HttpProxyMode::kDirect:
      Curl()->easy_setopt(easy, CURLOPT_PROXY, "");
      break;
    case HttpProxyMode::kNamed:
      Curl()->easy_setopt(easy, CURLOPT_PROXY, proxy.name.c_str());
      // Every host goes through it, as no bypass list is given.
      Curl()->easy_setopt(easy, CURLOPT_NOPROXY, "");
      break;
  }
}

// A byte that cannot stand in a request line: blanks, control bytes and DEL. Bytes of
// multi-byte text go out as they are, as games' servers have always received them.
bool NeedsEncoding(unsigned char c) { return c <= 0x20 || c == 0x7F; }

// Games write URLs as people type them ("?name=Red Fox"); such bytes after the host go
// out percent-encoded. A "%" is left alone, as the URL may already be encoded.
std::string EncodeUrl(std::string_view url) {
  // Everything up to the first "/", "?" or "#" after the scheme is copied unchanged. Without such
  // a character, find_first_of gives npos, and min turns it into the end of the text.
  const size_t scheme_end = url.find("://");
  const size_t host_start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
  const size_t path_start = std::min(url.find_first_of("/?#", host_start), url.size());
  std::string out(url.substr(0, path_start));
  for (size_t i = path_start; i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (!NeedsEncoding(c)) {
      out += static_cast<char>(c);
      continue;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The two halves of the byte become two hex digits: a blank, 0x20, gives "%20", so "/a b"
    // becomes "/a%20b".
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
  }
  return out;
}

bool Configure(Request& r, std::string_view method, std::string_view url, const std::vector<std::string>& headers,
               std::string_view body, const HttpProxy& proxy) {
  CURL* e = r.easy;
  const std::string url_text(url);
  if (Curl()->easy_setopt(e, CURLOPT_URL, url_text.c_str()) != CURLE_OK) return false;
  // The same list holds for redirects. One that leads to another scheme ends the transfer with an
  // error, and HttpSend then reports the redirect's own status.
  Curl()->easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  Curl()->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  Curl()->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  Curl()->easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(kHttpMaxRedirects));
  Curl()->easy_setopt(e, CURLOPT_USERAGENT, kHttpUserAgent);
  // Keeps libcurl from using signals for its timeouts, which would not suit a program with several
  // threads.
  Curl()->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  Curl()->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(g_connect_timeout_ms.load()));
  // Without this a proxy's answer to CONNECT would reach OnHeader too, and its 200 would be taken
  // for the server's final response.
  Curl()->easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  Curl()->easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  Curl()->easy_setopt(e, CURLOPT_HEADERDATA, &r);
  Curl()->easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  Curl()->easy_setopt(e, CURLOPT_WRITEDATA, &r);
  Curl()->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl()->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L);
  Curl()->easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, OnTlsContext);
  SetProxy(e, proxy);
  for (const std::string& line : headers) r.headers = Curl()->slist_append(r.headers, line.c_str());
  // Every file is fetched afresh from its server, never from a cache on the way.
  for (const char* line : kNoCacheHeaders) r.headers = Curl()->slist_append(r.headers, line);
  // No waiting for a "100 Continue" before a POST body.
  r.headers = Curl()->slist_append(r.headers, "Expect:");
  // libcurl keeps this pointer and makes no copy, so the list stays in the Request until the easy
  // handle is gone.
  Curl()->easy_setopt(e, CURLOPT_HTTPHEADER, r.headers);
  if (method == "POST") {
    Curl()->easy_setopt(e, CURLOPT_POST, 1L);
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once. A body
    // with zero bytes in it thus goes out whole, and the temporary string may die after the call.
    Curl()->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    Curl()->easy_setopt(e, CURLOPT_COPYPOSTFIELDS, std::string(body).c_str());
  } else {
    Curl()->easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  // Adding the handle sends nothing yet; the transfer starts with the first multi_perform in
  // Drive.
  return Curl()->multi_add_handle(r.multi, e) == CURLM_OK;
}

// Runs the transfer until `ready` holds or it has finished; false when it was
// cancelled or stalled.
template <class Ready>
bool Drive(Request& r, Ready ready) {
  // The cancel check comes first, so a cancelled request fails even when data is ready. A true
  // result may also mean that the transfer ended without `ready` holding, so callers must test for
  // that themselves.
  for (;;) {
    if (r.cancelled.load()) return false;
    if (ready() || r.finished) return true;
    int running = 0;
    if (Curl()->multi_perform(r.multi, &running) != CURLM_OK) {
      r.finished = true;
      r.finishCode = CURLE_FAILED_INIT;
    }
    int queued = 0;
    // The multi handle carries only this one transfer, so a DONE message is always about this
    // request.
    while (CURLMsg* message = Curl()->multi_info_read(r.multi, &queued)) {
      if (message->msg == CURLMSG_DONE) {
        r.finished = true;
        r.finishCode = message->data.result;
      }
    }
    // Goes back to the top to return from there, so that a cancel is looked at once more.
    if (ready() || r.finished) continue;
    // Until the request goes out, the connect limit is the one that holds.
    curl_off_t pretransfer_us = 0;
    Curl()->easy_getinfo(r.easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer_us);
    // Moving the mark up to now keeps the quiet time near 0 during name lookup, connecting and the
    // TLS handshake.
    if (pretransfer_us == 0) r.lastByteMs = NowMs();
    const int64_t quiet_ms = NowMs() - r.lastByteMs;
    if (quiet_ms >= r.stallTimeoutMs) return false;
    // The wait ends no later than the stall limit: with a limit of 30000 and 29600 quiet it is 400
    // ms, and with 5000 quiet it is the full 1000.
    const int wait_ms = static_cast<int>(std::min<int64_t>(r.stallTimeoutMs - quiet_ms, kLongestPollMs));
    // Returns early on socket activity or when HttpCancel wakes it.
    Curl()->multi_poll(r.multi, nullptr, 0, wait_ms, nullptr);
  }
}

}  // namespace

// The set-up runs once, whichever thread comes first, and others wait until it is done. Ignoring
// SIGPIPE applies to the whole process.
bool HttpGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!Curl()) return;
    Curl()->global_init(CURL_GLOBAL_DEFAULT);
    // A server that hangs up while TLS writes must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
  });
  return Curl() != nullptr;
}

// Fills *parts only on success; a failure leaves it as it was.
bool HttpCrackUrl(std::string_view url, HttpUrlParts* parts) {
  if (!HttpGlobalInit()) return false;
  CURLU* u = Curl()->url();
  if (!u) return false;
  // libcurl's URL parser refuses blanks and control bytes, so they are encoded before it sees
  // them.
  const std::string text = EncodeUrl(url);
  bool ok = Curl()->url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
  auto get = [&](CURLUPart part, unsigned flags, std::string* out) {
    // libcurl allocates the text, so it is copied out and then released with curl_free, which
    // accepts null.
    char* value = nullptr;
    const CURLUcode code = Curl()->url_get(u, part, &value, flags);
    if (code == CURLUE_OK && value) *out = value;
    Curl()->free(value);
    return code;
  };
  HttpUrlParts p;
  std::string port, query;
  if (ok) {
    // CURLU_DEFAULT_PORT supplies the scheme's port when the URL names none, such as 443 for
    // https; without it the port lookup would fail.
    ok = get(CURLUPART_SCHEME, 0, &p.scheme) == CURLUE_OK && get(CURLUPART_HOST, 0, &p.host) == CURLUE_OK &&
         get(CURLUPART_PORT, CURLU_DEFAULT_PORT, &port) == CURLUE_OK && get(CURLUPART_PATH, 0, &p.path) == CURLUE_OK;
  }
  // A URL without a query is fine and keeps its path alone. "/a" with the query "x=1" becomes
  // "/a?x=1".
  if (ok && get(CURLUPART_QUERY, 0, &query) == CURLUE_OK) p.path += "?" + query;
  Curl()->url_cleanup(u);
  if (!ok) return false;
  p.port = std::atoi(port.c_str());
  *parts = std::move(p);
  return true;
}

// Returns 0 for every failure, including a full table, whose -1 is turned into 0. No connection is
// made here. A request that is given up is freed by its unique_ptr.
int HttpCreate(std::string_view method, std::string_view url, const std::vector<std::string>& headers,
               std::string_view body, const HttpProxy& proxy) {
  if (!HttpGlobalInit() || (method != "GET" && method != "POST")) return 0;
  HttpUrlParts parts;
  if (!HttpCrackUrl(url, &parts) || (parts.scheme != "http" && parts.scheme != "https")) return 0;
  const std::string encoded = EncodeUrl(url);
  auto r = std::make_unique<Request>();
  r->easy = Curl()->easy_init();
  r->multi = Curl()->multi_init();
  r->stallTimeoutMs = g_stall_timeout_ms.load();
  if (!r->easy || !r->multi || !Configure(*r, method, encoded, headers, body, proxy)) return 0;
  std::lock_guard<std::mutex> lock(g_table_mutex);
  const int handle = Requests().Add(std::move(r));
  return handle < 0 ? 0 : handle;
}

// Blocks until the final headers are in. A request can be sent only once; a second call returns
// false.
bool HttpSend(int handle) {
  Request* r = Find(handle);
  if (!r || r->sent) return false;
  r->sent = true;
  r->lastByteMs = NowMs();
  if (!Drive(*r, [r] { return r->headersDone; })) return false;
  // Drive also returns true when the transfer ended early, so the headers are checked again.
  if (r->headersDone) return true;
  // Ended before a final response: a redirect that could not be followed still has
  // its status.
  if (r->redirectStatus != 0) {
    r->status = r->redirectStatus;
    r->redirectFailed = true;
    // Any length noted here came with a response that is not being delivered.
    r->contentLength.reset();
    r->headersDone = true;
    return true;
  }
  return false;
}

int HttpStatus(int handle) {
  Request* r = Find(handle);
  return r && r->headersDone ? r->status : 0;
}

// Hands over the header's text as the server sent it, without checking that it is a number. False
// when the response had no such header.
bool HttpContentLength(int handle, std::string* text) {
  Request* r = Find(handle);
  if (!r || !r->headersDone || !r->contentLength) return false;
  *text = *r->contentLength;
  return true;
}

// Returns the number of bytes copied, 0 at the end of the body, or -1 on failure, cancel or stall.
// It may copy fewer than size, so callers read in a loop.
int HttpRead(int handle, void* data, int size) {
  Request* r = Find(handle);
  if (!r || !r->headersDone || size < 0) return -1;
  // The time the caller spent away from the transfer is not the server's silence.
  if (r->readAt == r->buffered.size()) r->lastByteMs = NowMs();
  // With bytes already waiting this returns without touching the network, unless the request was
  // cancelled.
  if (!Drive(*r, [r] { return r->readAt < r->buffered.size(); })) return -1;
  const size_t waiting = r->buffered.size() - r->readAt;
  // Reached only when the buffer is empty, so bytes that arrived before an error are still handed
  // out first.
  if (waiting == 0) return r->finishCode == CURLE_OK && !r->redirectFailed ? 0 : -1;
  const size_t n = std::min(waiting, static_cast<size_t>(size));
  std::memcpy(data, r->buffered.data() + r->readAt, n);
  r->readAt += n;
  // The transfer resumes only once the buffer is drained. Unpausing may call OnBody right here,
  // which can clear the buffer and pause again, so the copy, readAt and the flag must all be
  // settled before it.
  if (r->readAt == r->buffered.size() && r->paused) {
    r->paused = false;
    Curl()->easy_pause(r->easy, CURLPAUSE_CONT);
  }
  return static_cast<int>(n);
}

// The lock is held through the wake-up, so HttpClose cannot destroy the request in between. The
// flag is never cleared: later sends and reads on this handle fail as well.
void HttpCancel(int handle) {
  std::lock_guard<std::mutex> lock(g_table_mutex);
  Request* r = Requests().Get(handle);
  if (!r) return;
  r->cancelled.store(true);
  Curl()->multi_wakeup(r->multi);
}

void HttpClose(int handle) {
  // Declared outside the locked block, so the connection is torn down after the lock is released
  // and other handles need not wait for it.
  std::unique_ptr<Request> r;
  {
    std::lock_guard<std::mutex> lock(g_table_mutex);
    r = Requests().Remove(handle);
  }
}

}  // namespace platform

namespace platform::testing {

// A value of 0 or less brings back the default for that limit.
void SetHttpLimits(int connect_timeout_ms, int stall_timeout_ms) {
  g_connect_timeout_ms.store(connect_timeout_ms > 0 ? connect_timeout_ms : kHttpConnectTimeoutMs);
  g_stall_timeout_ms.store(stall_timeout_ms > 0 ? stall_timeout_ms : kHttpStallTimeoutMs);
}

// Applies to TLS contexts set up from now on, for all requests.
void SetHttpExtraCaFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_ca_mutex);
  g_extra_ca_file = path;
}

}  // namespace platform::testing
