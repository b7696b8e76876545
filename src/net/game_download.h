#pragma once
// Game_Download: the one download record, a global for the whole run (a title start
// leaves it alone), shared by the main thread and the download worker thread.
//
// Start writes every field the worker reads before the thread starts. While the
// worker runs, the main thread reads only the atomic progress fields and `ended`; it
// reads everything else after joining the thread. The worker never touches the
// current folder: its paths are absolute.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/download_response.h"
#include "net/download_wait_cell.h"

class Game_Download {
 public:
  static constexpr int32_t kChunkSize = 4096;
  static constexpr int32_t kStampCount = 6;
  static constexpr int32_t kNoStamp = -100;
  // Starts within this many play seconds of each other count as a burst.
  static constexpr int64_t kBurstWindowSeconds = 30;
  // The length the worker sets when the server announces none.
  static constexpr int32_t kUnknownLength = 100'000'000;
  // The most a download may hold; a server may send without end.
  static constexpr int64_t kMaxDownloadBytes = 256 * 1024 * 1024;
  // The receive buffer never reserves more than this ahead of the data.
  static constexpr int64_t kMaxReserveAhead = 1024 * 1024;
  // The values of system variables 43 to 48, in order.
  static constexpr int kPublishedCount = 6;
  static constexpr int kPublishedResult = 5;

  Game_Download() = default;
  Game_Download(const Game_Download&) = delete;
  Game_Download& operator=(const Game_Download&) = delete;
  // Stops and joins a worker that still runs, and closes its temporary file.
  ~Game_Download();

  // Starts a download of `url` into `destination` (relative to the game folder).
  // False only while a download runs; true also when the start reported or refused.
  bool Start(std::string_view url, std::string_view destination, bool no_file, int32_t result_mode,
             DownloadWaitCell* status_cell, bool post_request, std::string_view post_text, bool convert_text);
  // Once per frame: publishes the progress, and takes up an ended worker.
  void Poll();
  // Ends a failed start or a failed download; reports when a line is not empty.
  void ReportAndCleanup(std::string_view line1, std::string_view line2, std::string_view line3);
  // Ends a running download without a report; nothing when none runs.
  void Abort();
  // The worker thread's body.
  void Worker();
  // The worker's part from the response's status to the text result: the progress,
  // the data in `buffer` and `textResult`. False when the worker must end here (a
  // failure, with `result` -1, or a stop request).
  bool ReceiveResponse(DownloadResponse& response);

  // Replaces the worker thread's body (nullptr: the real one).
  static void SetWorkerBodyForTest(std::function<void(Game_Download&)> body);
  // Runs the worker's body on the starting thread, ended before Start returns, instead
  // of on a thread of its own: a fuzz run starts downloads thousands of times a second.
  static void SetWorkerInlineForTest(bool run_inline);
  // Replaces the worker's real-time waits (nullptr: real waits).
  static void SetWorkerWaitForTest(std::function<void(int ms)> wait);
  // Lowers kMaxDownloadBytes (0 restores it).
  static void SetMaxBytesForTest(int64_t bytes);

  bool busy = false;
  bool post = false;
  std::string fileName;
  bool noFile = false;
  // -1 idle, failed or aborted; 0 running; 1 done.
  std::atomic<int32_t> result{-1};
  std::atomic<int32_t> received{0};
  std::atomic<int32_t> length{0};
  std::atomic<int32_t> bytesPerSecond{0};
  int32_t startClockMs = 0;
  std::atomic<int32_t> elapsedSeconds{0};
  std::atomic<int32_t> remainingSeconds{0};
  // Above 0: the string variable that takes the text; -2: the temporary file stays;
  // anything else: the data is copied to the target.
  int32_t mode = 0;
  std::string targetPath;
  std::string url;
  std::string gameFolder;
  // The waiting script's cell, while one waits.
  DownloadWaitLink status;
  // Play seconds of the latest six starts to other hosts, newest first.
  std::array<int32_t, kStampCount> startStamps{kNoStamp, kNoStamp, kNoStamp, kNoStamp, kNoStamp, kNoStamp};
  std::string tempPath;
  std::string postText;
  bool convert = false;
  bool local = false;
  uint32_t bytesRead = 0;
  // The worker's HTTP request; 0 none. The main thread cancels it to stop the worker.
  std::atomic<int32_t> requestHandle{0};
  // The open temporary file; 0 none.
  int tempFile = 0;
  std::string body;
  std::string host;
  std::string path;
  uint16_t port = 0;
  std::string method;
  std::string headers;
  std::array<uint8_t, kChunkSize> chunk{};
  int32_t chunkSize = kChunkSize;
  std::vector<uint8_t> buffer;
  int32_t bytesInBuffer = 0;
  std::thread thread;
  // Set by the worker, with release, as its last act.
  std::atomic<bool> ended{false};
  std::array<std::string, 3> errorText;
  std::string textResult;

  // Asks the worker to stop at its next step or wait.
  std::atomic<bool> stopRequested{false};
  // The player's proxy settings as they were at the start: scripts may rewrite the
  // live ones while the worker runs.
  std::string proxy;
  std::string proxyPort;
  // Set by the worker once it has made the temporary file, so that a clean-up never
  // deletes a file of that name that this download did not make.
  bool tempFileCreated = false;
  // What scripts read as system variables 43 to 48, published by the poll.
  std::array<int32_t, kPublishedCount> publishedStatus{0, 0, 0, 0, 0, -1};

 private:
  bool CreateTemporaryFile(const std::string& target);
  bool PrepareRequest();
  bool Stopped() const { return stopRequested.load(); }
  // Waits ms in real time; false when a stop request ended it.
  bool WorkerWait(int ms);
  void AfterTransferWaits();
  void Interrupted();
  bool WriteTemporaryFile(const std::string& target);
  void CloseRequest();
  void DeliverFile(const std::string& target);
  void RequestStop();
  bool RefuseStart(std::string_view line1, std::string_view line2, std::string_view line3);
  void Throttle();
  void StartWorker();
  void ReleaseTransfer();
  void FinishAsIdle();
  void JoinWorker();
};

extern Game_Download Download;

// Puts a download's text result into string variable `id`. The variables sit above
// the downloads, so the interpreter side installs this before main
// (global_objects.cpp).
extern void (*StoreDownloadTextHook)(int32_t id, std::string text);
