#pragma once
// One HTTP or HTTPS request at a time per handle, read in pieces by its caller.
//
// Only http and https are spoken, for redirects too; redirects are followed (at most
// five) and the final response's status is the one reported. The user agent is the
// game editor's own. Every request asks for a fresh copy (kNoCacheHeaders) and makes no
// "Expect: 100-continue" wait. Blanks and control bytes, which a request line cannot
// carry, are percent-encoded after the host, both when a URL is cracked and when it is requested.
// HTTPS checks the certificate chain against the system's store, but neither
// the host name nor the dates, as the games' servers expect. A connection must be made
// within 30 seconds, and a request that receives no byte for 60 seconds fails.
//
// Handles are >= 1; 0 means failure. A handle is used by one thread at a time, except
// HttpCancel, which any thread may call.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr const char* kHttpUserAgent = "ZELT RPG EDITOR";
inline constexpr int kHttpMaxRedirects = 5;
inline constexpr const char* kNoCacheHeaders[] = {"Cache-Control: no-cache", "Pragma: no-cache"};
inline constexpr int kHttpConnectTimeoutMs = 30'000;
inline constexpr int kHttpStallTimeoutMs = 60'000;

// Opens and sets up the HTTP library the first time it is called; HttpCrackUrl and
// HttpCreate call it, so a run that never downloads never loads the library. False
// when the library cannot be opened (then every request fails).
bool HttpGlobalInit();

// A URL split as the request will use it.
struct HttpUrlParts {
  std::string scheme;  // lower case
  std::string host;
  int port = 0;  // the scheme's default when the URL names none
  // The path with its query ("/a/b?x=1").
  std::string path;
};
// False when the URL cannot be parsed (no scheme, a bad port, ...).
bool HttpCrackUrl(std::string_view url, HttpUrlParts* parts);

enum class HttpProxyMode {
  kSystem,  // the system's settings: the environment's proxy variables
  kDirect,  // no proxy, whatever the environment says
  kNamed,   // the proxy "host:port" given
};
struct HttpProxy {
  HttpProxyMode mode = HttpProxyMode::kSystem;
  std::string name;
};

// Prepares a request; nothing is sent yet. `method` is "GET" or "POST" (a POST sends
// `body`, a GET nothing); `headers` are whole lines without line ends. 0 for another
// method, an unparsable URL or a scheme other than http and https.
int HttpCreate(std::string_view method, std::string_view url, const std::vector<std::string>& headers,
               std::string_view body, const HttpProxy& proxy);
// Connects, sends the request and reads the final response's headers. False for any
// failure before a status is known; a redirect that cannot be followed (a loop, another
// scheme) ends with the redirect's status.
bool HttpSend(int handle);
// The final response's status code; 0 before HttpSend succeeded.
int HttpStatus(int handle);
// The final response's Content-Length text, as the server sent it; false without one.
bool HttpContentLength(int handle, std::string* text);
// Reads up to `size` bytes of the body: the count, 0 at its clean end, -1 when the
// transfer failed, stalled, ended short of its announced length or was cancelled.
int HttpRead(int handle, void* data, int size);
// Makes a pending or later HttpSend or HttpRead of the handle fail at once.
void HttpCancel(int handle);
void HttpClose(int handle);

}  // namespace platform
