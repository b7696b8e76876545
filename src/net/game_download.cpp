#include "net/game_download.h"

#include <cstdint>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "catalogue/localize.h"
#include "net/download_paths.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/http_client.h"
#include "state/game_system_state.h"

void (*StoreDownloadTextHook)(int32_t id, std::string text) = nullptr;

namespace {

struct ThrottleStep {
  int stamp;
  int waitMs;
};
// The third start before is not tested.
constexpr ThrottleStep kThrottleSteps[] = {{1, 200}, {2, 200}, {4, 1000}, {5, 1000}};
// The abort waits this long before it publishes the end.
constexpr int kAbortSettleMs = 200;

std::mutex g_body_mutex;
std::function<void(Game_Download&)>& WorkerBodyForTest() {
  static std::function<void(Game_Download&)> body;
  return body;
}
bool g_worker_inline = false;

void RunWorkerThread(Game_Download* download, std::function<void(Game_Download&)> body) {
  if (body) {
    body(*download);
  } else {
    download->Worker();
  }
  download->ended.store(true, std::memory_order_release);
}

void MakeGameFolderCurrent() { platform::SetCurrentFolder(GameFolder); }

}  // namespace

void Game_Download::SetWorkerBodyForTest(std::function<void(Game_Download&)> body) {
  std::lock_guard<std::mutex> lock(g_body_mutex);
  WorkerBodyForTest() = std::move(body);
}

void Game_Download::SetWorkerInlineForTest(bool run_inline) {
  std::lock_guard<std::mutex> lock(g_body_mutex);
  g_worker_inline = run_inline;
}

Game_Download::~Game_Download() {
  if (thread.joinable()) {
    RequestStop();
    thread.join();
  }
  if (tempFile != 0) platform::CloseFile(tempFile);
}

bool Game_Download::Start(std::string_view url_text, std::string_view destination, bool no_file, int32_t result_mode,
                          DownloadWaitCell* status_cell, bool post_request, std::string_view post_text,
                          bool convert_text) {
  if (busy) return false;
  busy = true;
  status.Attach(status_cell);
  status.Write(1);
  // A refused start must not close or delete what an earlier download left.
  tempFile = 0;
  tempFileCreated = false;
  requestHandle = 0;
  noFile = no_file;
  url = url_text;
  post = post_request;
  postText = post_text;
  convert = convert_text;
  local = IsLocalDownloadUrl(url);

  const DownloadPaths paths = PlanDownloadPaths(url, destination, GameFolder);
  const bool leaves_game_folder =
      paths.refusal == DownloadRefusal::kDestination ||
      !StaysWithinFolder(GameFolder, CollapseDoubleSlashes(GameFolder + std::string(destination)));
  if (leaves_game_folder) {
    if (TestPlayMode == 0) return RefuseStart("", "", "");
    return RefuseStart(Localize("[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                       Localize("エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
                       FormatEventLocation());
  }
  if (paths.refusal == DownloadRefusal::kNoFileName) {
    return RefuseStart(Localize("URLにファイル名が指定されていません"), UrlReportLine(url), "");
  }
  fileName = paths.fileName;
  if (destination.size() > 1) CreateDirectoryPath(destination, GameFolder);
  targetPath = paths.targetPath;

  gameFolder = GameFolder;
  mode = result_mode;
  startClockMs = platform::GetNowCount();
  bytesPerSecond.store(0, std::memory_order_relaxed);
  if (!local) Throttle();

  tempPath = paths.tempPath;
  result.store(0, std::memory_order_relaxed);
  for (std::string& line : errorText) line.clear();
  StartWorker();
  return true;
}

bool Game_Download::RefuseStart(std::string_view line1, std::string_view line2, std::string_view line3) {
  ReportAndCleanup(line1, line2, line3);
  return true;
}

void Game_Download::Throttle() {
  for (int i = kStampCount - 1; i > 0; --i) startStamps[i] = startStamps[i - 1];
  startStamps[0] = SystemState.PlaySeconds;
  for (const ThrottleStep& step : kThrottleSteps) {
    // Scripts may set the play time to any value: no overflow near its limits.
    const int64_t now = SystemState.PlaySeconds;
    if (startStamps[step.stamp] >= now - kBurstWindowSeconds) platform::WaitMilliseconds(step.waitMs);
  }
}

void Game_Download::StartWorker() {
  textResult.clear();
  bytesInBuffer = 0;
  proxy = Proxy;
  proxyPort = ProxyPort;
  stopRequested.store(false);
  ended.store(false);
  std::function<void(Game_Download&)> body;
  bool run_inline = false;
  {
    std::lock_guard<std::mutex> lock(g_body_mutex);
    body = WorkerBodyForTest();
    run_inline = g_worker_inline;
  }
  JoinWorker();  // assigning over a thread that was never joined would end the program
  if (run_inline) {
    RunWorkerThread(this, std::move(body));
    return;
  }
  try {
    thread = std::thread(RunWorkerThread, this, std::move(body));
  } catch (const std::system_error&) {
    // Left busy, no later start could run: end it as a silent failure.
    ReportAndCleanup("", "", "");
  }
}

void Game_Download::Poll() {
  const int32_t announced = length.load(std::memory_order_relaxed);
  publishedStatus = {received.load(std::memory_order_relaxed),
                     announced == kUnknownLength ? -1 : announced,
                     bytesPerSecond.load(std::memory_order_relaxed),
                     elapsedSeconds.load(std::memory_order_relaxed),
                     remainingSeconds.load(std::memory_order_relaxed),
                     result.load(std::memory_order_relaxed)};
  if (!busy || !ended.load(std::memory_order_acquire)) return;
  JoinWorker();
  if (result.load(std::memory_order_relaxed) == 1) {
    if (mode > 0) StoreDownloadTextHook(mode, textResult);
    busy = false;
    status.Write(0);
    status.Release();
  } else {
    // A worker that ended without a result failed all the same.
    ReportAndCleanup(errorText[0], errorText[1], errorText[2]);
  }
  MakeGameFolderCurrent();
}

void Game_Download::ReportAndCleanup(std::string_view line1, std::string_view line2, std::string_view line3) {
  if (!line1.empty() || !line2.empty() || !line3.empty()) {
    ReportError(std::string(line1), std::string(line2), std::string(line3));
  }
  ReleaseTransfer();
  FinishAsIdle();
}

void Game_Download::Abort() {
  if (!thread.joinable()) return;
  if (ended.load(std::memory_order_acquire)) {
    // Its result is the poll's to take up.
    MakeGameFolderCurrent();
    return;
  }
  RequestStop();
  JoinWorker();
  ReleaseTransfer();
  FinishAsIdle();
  platform::WaitMilliseconds(kAbortSettleMs);
  // Not through system variable 48: writing -1 there would abort again.
  publishedStatus[kPublishedResult] = -1;
  MakeGameFolderCurrent();
}

// The worker sees the request between its steps and in its waits; a cancelled request
// ends a connect or read under way at once.
void Game_Download::RequestStop() {
  stopRequested.store(true);
  platform::HttpCancel(requestHandle.load());
}

void Game_Download::JoinWorker() {
  if (thread.joinable()) thread.join();
}

// What a failed or aborted download leaves: the buffer, the temporary file if this
// download made it, the request. The target is never touched.
void Game_Download::ReleaseTransfer() {
  std::vector<uint8_t>().swap(buffer);
  bytesInBuffer = 0;
  if (!noFile && tempFile != 0) {
    platform::CloseFile(tempFile);
    tempFile = 0;
  }
  requestHandle = 0;
  MakeGameFolderCurrent();
  if (!noFile && tempFileCreated) platform::DeleteFile(tempPath);
  tempFileCreated = false;
}

void Game_Download::FinishAsIdle() {
  length.store(-1, std::memory_order_relaxed);
  received.store(-1, std::memory_order_relaxed);
  result.store(-1, std::memory_order_relaxed);
  busy = false;
  status.Write(0);
  status.Release();
}
