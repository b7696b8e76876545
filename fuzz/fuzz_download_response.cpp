// Any status, length text and body, split into any pieces and ended cleanly or by a
// failed read, with any result mode, conversion and code page, through the worker's
// receive-and-deliver part under a small cap: no overrun, never more than the cap
// held, the data kept as it came and the text ending at the first NUL.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/text_encoding.h"
#include "net/game_download.h"

namespace {

constexpr int64_t kCap = 16 * 1024;
constexpr int32_t kModes[] = {0, -2, 5, 3000005};
constexpr uint8_t kFailedRead = 0xFF;

// The input after the header, as pieces: a size byte, then that many bytes; the size
// byte 0xFF is a failed read, the input's end the clean end.
class ScriptedResponse : public DownloadResponse {
 public:
  ScriptedResponse(int status, bool has_length, std::string length, const uint8_t* data, size_t size)
      : status_(status), has_length_(has_length), length_(std::move(length)), data_(data), size_(size) {}
  int Status() override { return status_; }
  bool ContentLength(std::string* text) override {
    if (has_length_) *text = length_;
    return has_length_;
  }
  int Read(void* out, int size) override {
    if (piece_left_ == 0) {
      if (at_ >= size_) return 0;
      const uint8_t piece = data_[at_++];
      if (piece == kFailedRead) return -1;
      piece_left_ = std::min<size_t>(piece, size_ - at_);
      if (piece_left_ == 0) return Read(out, size);
    }
    const size_t n = std::min(piece_left_, static_cast<size_t>(size));
    std::memcpy(out, data_ + at_, n);
    delivered_.append(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    piece_left_ -= n;
    return static_cast<int>(n);
  }
  const std::string& delivered() const { return delivered_; }

 private:
  int status_;
  bool has_length_;
  std::string length_;
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  size_t piece_left_ = 0;
  std::string delivered_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  static const bool ready = [] {
    Game_Download::SetWorkerWaitForTest([](int) {});
    Game_Download::SetMaxBytesForTest(kCap);
    return true;
  }();
  (void)ready;
  const uint8_t flags = data[0];
  const int status = (flags & 1) ? 200 : (data[1] << 8 | data[2]);
  const size_t length_size = std::min<size_t>(data[3] & 0x3F, size - 4);
  const bool has_length = (data[3] & 0x40) == 0;
  ScriptedResponse response(status, has_length, std::string(reinterpret_cast<const char*>(data) + 4, length_size),
                            data + 4 + length_size, size - 4 - length_size);

  Game_Download d;
  d.mode = kModes[(flags >> 1) & 3];
  d.convert = (flags & 8) != 0;
  d.local = true;
  CodePageIndex = (flags >> 4) % kCodePageRowCount;
  if (!d.ReceiveResponse(response)) return 0;

  const std::string& got = response.delivered();
  if (static_cast<int64_t>(got.size()) > kCap || d.bytesInBuffer != static_cast<int32_t>(got.size())) std::abort();
  if (d.buffer.size() != got.size() || (!got.empty() && std::memcmp(d.buffer.data(), got.data(), got.size()) != 0))
    std::abort();
  if (d.received.load() != d.bytesInBuffer) std::abort();
  const int32_t length = d.length.load();
  if (length < 0 || (length != Game_Download::kUnknownLength && d.bytesInBuffer < length)) std::abort();
  if (d.mode > 0 && !d.convert && d.textResult != got.substr(0, got.find('\0'))) std::abort();
  if (d.mode <= 0 && !d.textResult.empty()) std::abort();
  return 0;
}
