// Game_Download::Worker: the download thread's body. It makes the request, reads the
// whole response into memory while it keeps the progress fields current, and delivers
// the data as text and as a file copied to its destination. It never touches the
// script or the screen; the poll takes up what it leaves once it has ended.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "base/text_encoding.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "net/download_paths.h"
#include "net/game_download.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/http_client.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr const char* kGetHeader = "Accept: */*";
constexpr std::string_view kContentMarker = "<<CONTENT>>";
constexpr std::string_view kContentEndMarker = "<<CONTENT_END>>";
constexpr const char* kDefaultPostType = "application/x-www-form-urlencoded";
constexpr const char* kContentTypePrefix = "Content-Type: ";
constexpr const char* kCopyFailureLine =
    "[ダウンロード] ファイルがダウンロードできませんでした。以下のファイルが読み取り専用になっていないかご確認下さい。";
// Longer host names and paths are not taken.
constexpr size_t kMaxUrlPart = 4095;
// Temporary names tried after the plain one: "_tmp1" to "_tmp99".
constexpr int kMaxTemporaryNumber = 99;
constexpr int kBeforeReadWaitMs = 500;
constexpr int kAfterTransferWaitMs = 900;
// How often a real-time wait looks for a stop request.
constexpr int kWaitSliceMs = 5;
struct AfterTransferWait {
  int stamp;
  int waitMs;
};
// The third start before is not tested, as in the start's throttle.
constexpr AfterTransferWait kAfterTransferWaits[] = {{1, 100}, {2, 100}, {4, 300}, {5, 400}};

std::mutex g_hook_mutex;
std::function<void(int)>& WaitForTest() {
  static std::function<void(int)> wait;
  return wait;
}
std::atomic<int64_t> g_max_bytes{Game_Download::kMaxDownloadBytes};

class ClientResponse : public DownloadResponse {
 public:
  explicit ClientResponse(int handle) : handle_(handle) {}
  int Status() override { return platform::HttpStatus(handle_); }
  bool ContentLength(std::string* text) override { return platform::HttpContentLength(handle_, text); }
  int Read(void* data, int size) override { return platform::HttpRead(handle_, data, size); }

 private:
  int handle_;
};

platform::HttpProxy ProxyOf(const std::string& proxy, const std::string& proxy_port) {
  if (proxy == "NO") return {platform::HttpProxyMode::kDirect, ""};
  if (!proxy.empty()) return {platform::HttpProxyMode::kNamed, proxy + ":" + proxy_port};
  return {platform::HttpProxyMode::kSystem, ""};
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The announced length as the worker keeps it: blanks, a sign and digits, read
// without overflow; none, a negative one or one past the cap count as unknown.
int32_t ParseContentLength(const std::string* text, int64_t cap) {
  if (!text) return Game_Download::kUnknownLength;
  size_t i = 0;
  while (i < text->size() && IsBlank((*text)[i])) ++i;
  bool negative = false;
  if (i < text->size() && ((*text)[i] == '+' || (*text)[i] == '-')) negative = (*text)[i++] == '-';
  int64_t value = 0;
  for (; i < text->size() && (*text)[i] >= '0' && (*text)[i] <= '9'; ++i) {
    value = std::min<int64_t>(value * 10 + ((*text)[i] - '0'), cap + 1);
  }
  if (negative && value != 0) return Game_Download::kUnknownLength;
  if (value > cap) return Game_Download::kUnknownLength;
  return static_cast<int32_t>(value);
}

// The content type a script set, cut at a line end: it must stay one header line.
std::string SingleLine(std::string_view text) { return std::string(text.substr(0, text.find_first_of("\r\n"))); }

}  // namespace

void Game_Download::SetWorkerWaitForTest(std::function<void(int ms)> wait) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  WaitForTest() = std::move(wait);
}

void Game_Download::SetMaxBytesForTest(int64_t bytes) { g_max_bytes.store(bytes > 0 ? bytes : kMaxDownloadBytes); }

void Game_Download::Worker() {
  const std::string target = DeliveryTarget(targetPath, fileName);
  if (!noFile && !CreateTemporaryFile(target)) return;
  if (Stopped()) return;
  if (!PrepareRequest()) {
    result.store(-1);
    return;
  }
  Screen.DownloadStatus = -1;
  const int handle = platform::HttpCreate(method, url, {headers}, body, ProxyOf(proxy, proxyPort));
  if (handle == 0) {
    errorText[0] = FormatText(Localize("ファイル %s のダウンロードに失敗しました"), fileName);
    errorText[1] = url;
    result.store(-1);
    return;
  }
  requestHandle.store(handle);
  bool complete = false;
  if (!Stopped()) {
    if (platform::HttpSend(handle)) {
      ClientResponse response(handle);
      complete = ReceiveResponse(response);
    } else if (!Stopped()) {
      result.store(-1);
    }
  }
  CloseRequest();
  if (!complete || Stopped()) {
    std::vector<uint8_t>().swap(buffer);
    return;
  }
  if (!noFile && !WriteTemporaryFile(target)) return;
  std::vector<uint8_t>().swap(buffer);
  if (mode == -2 || noFile) {
    result.store(1);
    return;
  }
  if (Stopped()) return;
  DeliverFile(target);
}

bool Game_Download::CreateTemporaryFile(const std::string& target) {
  const std::string plain = tempPath;
  // The temporary file is deleted after the copy: it must never be the target itself.
  const std::string resolved_target = platform::ResolvePath(target);
  for (int k = 0; k <= kMaxTemporaryNumber; ++k) {
    if (Stopped()) return false;
    const std::string candidate = k == 0 ? plain : plain + std::to_string(k);
    if (platform::ResolvePath(candidate) == resolved_target) continue;
    const int file = platform::OpenFileForWriting(candidate);
    if (file != 0) {
      tempFile = file;
      tempPath = candidate;
      tempFileCreated = true;
      return true;
    }
  }
  errorText = {Localize("ネット接続エラー：一時ファイルが作成できませんでした"),
               Localize("アクセス制限などの設定をご確認ください"), plain};
  result.store(-1);
  return false;
}

bool Game_Download::PrepareRequest() {
  platform::HttpUrlParts parts;
  if (!platform::HttpCrackUrl(url, &parts)) return false;
  if (parts.scheme != "http" && parts.scheme != "https") return false;
  if (parts.host.size() > kMaxUrlPart || parts.path.size() > kMaxUrlPart) return false;
  host = parts.host;
  path = parts.path;
  port = static_cast<uint16_t>(parts.port);
  if (!post) {
    method = "GET";
    headers = kGetHeader;
    body.clear();
    return true;
  }
  method = "POST";
  std::string type = kDefaultPostType;
  const size_t open = postText.find(kContentMarker);
  if (open != std::string::npos) {
    const size_t type_at = open + kContentMarker.size();
    const size_t close = postText.find(kContentEndMarker, type_at);
    if (close != std::string::npos) {
      type = SingleLine(std::string_view(postText).substr(type_at, close - type_at));
      postText = postText.substr(close + kContentEndMarker.size());
    }
  }
  headers = kContentTypePrefix + type;
  body = postText.substr(0, postText.find('\0'));
  return true;
}

bool Game_Download::ReceiveResponse(DownloadResponse& response) {
  const int status = response.Status();
  Screen.DownloadStatus = status;
  if (status != 200) {
    result.store(-1);
    return false;
  }
  const int64_t cap = g_max_bytes.load();
  std::string length_text;
  received.store(0);
  length.store(ParseContentLength(response.ContentLength(&length_text) ? &length_text : nullptr, cap));
  // The announced length is the server's word: reserve from it only a little.
  buffer.clear();
  buffer.reserve(static_cast<size_t>(std::min<int64_t>({length.load(), kMaxReserveAhead, cap})));
  bytesInBuffer = 0;
  result.store(0);
  if (!WorkerWait(kBeforeReadWaitMs)) return false;

  for (;;) {
    const int got = response.Read(chunk.data(), chunkSize);
    if (got < 0 || got > chunkSize) {
      if (!Stopped()) Interrupted();
      return false;
    }
    bytesRead = static_cast<uint32_t>(got);
    received.store(received.load() + got);
    const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(platform::GetNowCount()) -
                                                 static_cast<uint32_t>(startClockMs)) /
                            1000;
    elapsedSeconds.store(elapsed);
    bytesPerSecond.store(received.load() / std::max(elapsed, 1));
    if (length.load() != kUnknownLength) {
      remainingSeconds.store((length.load() - received.load()) / std::max(bytesPerSecond.load(), 1));
    }
    result.store(0);
    if (got == 0) break;
    if (bytesInBuffer + static_cast<int64_t>(got) > cap) {
      Interrupted();
      return false;
    }
    if (buffer.capacity() < buffer.size() + got) {
      buffer.reserve(static_cast<size_t>(std::min<int64_t>(std::max<size_t>(buffer.capacity() * 2, buffer.size() + got), cap)));
    }
    buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + got);
    bytesInBuffer += got;
  }
  // A body that ends short of its announced length is cut, not complete.
  if (length.load() != kUnknownLength && bytesInBuffer < length.load()) {
    Interrupted();
    return false;
  }
  if (!local) AfterTransferWaits();
  if (Stopped()) return false;
  if (mode > 0) {
    const auto end = std::find(buffer.begin(), buffer.end(), uint8_t{0});
    textResult.assign(buffer.begin(), end);
    if (convert) textResult = ConvertCodePageToUtf8(textResult, GameCodePageLocale());
  }
  return true;
}

bool Game_Download::WorkerWait(int ms) {
  std::function<void(int)> hook;
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    hook = WaitForTest();
  }
  if (hook) {
    hook(ms);
    return !Stopped();
  }
  // Real time: the frame clock of a headless run must not move for the worker.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!Stopped()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now,
                                                                              std::chrono::milliseconds(kWaitSliceMs)));
  }
  return false;
}

void Game_Download::AfterTransferWaits() {
  if (!WorkerWait(kAfterTransferWaitMs)) return;
  for (const AfterTransferWait& step : kAfterTransferWaits) {
    const int64_t now = SystemState.PlaySeconds;
    if (startStamps[step.stamp] >= now - kBurstWindowSeconds && !WorkerWait(step.waitMs)) return;
  }
}

void Game_Download::Interrupted() {
  errorText[0] = FormatText(Localize("ファイル %s のダウンロードが途中中断されてしまいました"), fileName);
  result.store(-1);
}

bool Game_Download::WriteTemporaryFile(const std::string& target) {
  bool ok = platform::WriteToFile(tempFile, buffer.data(), static_cast<size_t>(bytesInBuffer)) &&
            platform::FlushFile(tempFile);
  if (!platform::CloseFile(tempFile)) ok = false;
  tempFile = 0;
  if (ok) return true;
  // A file that may not hold the data is not copied anywhere.
  platform::DeleteFile(tempPath);
  tempFileCreated = false;
  errorText = {kCopyFailureLine, target, ""};
  result.store(-1);
  return false;
}

void Game_Download::CloseRequest() {
  const int handle = requestHandle.exchange(0);
  if (handle != 0) platform::HttpClose(handle);
}

void Game_Download::DeliverFile(const std::string& target) {
  const bool copied = platform::CopyFile(tempPath, target);
  platform::DeleteFile(tempPath);
  tempFileCreated = false;
  if (copied) {
    result.store(1);
    return;
  }
  errorText = {kCopyFailureLine, target, ""};
  result.store(-1);
}
