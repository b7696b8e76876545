// Pictures under effects and queued commands from any bytes: the input picks the frame
// step, a few pictures (images, divided images, texts, shapes, windows), values written
// straight into their effect fields (as a damaged save could hold them), effects started
// with any arguments, and queued commands of any kind and length. Every frame updates
// the list and draws it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "fuzz_clean_state.h"
#include "pictures/game_picture_list.h"
#include "platform/file_source.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "support/image_files.h"
#include "support/memory_file_source.h"
#include "support/text_fonts.h"

namespace {

constexpr int kMostPictures = 6;
constexpr int kMostSteps = 12;
constexpr int kFrames = 6;
constexpr size_t kMostQueuedItems = 24;
// A small screen: pictures zoomed past it are cut to it, so a full-size screen only
// made each fill cost more without reaching any further code.
constexpr int kScreenWidth = 64;
constexpr int kScreenHeight = 48;

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Small values most of the time, any value now and then.
  int32_t Value() {
    const uint8_t how = Byte();
    if ((how & 3) != 0) return static_cast<int8_t>(Byte()) * (how >> 2);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return static_cast<int32_t>(v);
  }
  bool More() const { return at_ < size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Fields a save restores as they were stored.
int32_t* EffectField(Game_Picture& p, uint8_t which) {
  int32_t* fields[] = {&p.flashRemaining,  &p.flashDuration,     &p.swellCounter,       &p.swellDuration,
                       &p.toneTarget,      &p.toneStart,         &p.toneRemaining,      &p.shakeSwings,
                       &p.shakeHalfFrames, &p.shakeCounter,      &p.pointZoomRemaining, &p.pointZoomStart,
                       &p.blinkPeriod,     &p.blinkPhase,        &p.blinkWave,          &p.bounceCounter,
                       &p.bounceDuration,  &p.bouncePause,       &p.animStepFrames,     &p.animCounter,
                       &p.animMode,        &p.animPattern,       &p.animFirst,          &p.animLast,
                       &p.pivotRemaining,  &p.zoomFactorXTarget, &p.angleOffsetTarget,  &p.remainingFrames,
                       &p.durationFrames,  &p.pattern,           &p.shakeX,             &p.bounceZoomX};
  return fields[which % (sizeof(fields) / sizeof(fields[0]))];
}

void ShowOne(Game_Picture& p, Bytes& in) {
  const uint8_t kind = in.Byte() % 5;
  const int32_t columns = in.Byte() % 4 + 1, rows = in.Byte() % 3 + 1;
  const int32_t angle = in.Value(), zoom = in.Value();
  switch (kind) {
    case 0:
    case 1:
      p.Show(columns, rows, 10, 10, 1, 255, 0, in.Value(), zoom, zoom, angle, in.Byte() % 8, 0x1000000, 0, false, 0,
             "image.bmp");
      break;
    case 2:
      p.ShowText(5, 5, 1, 255, 0, in.Value(), zoom, zoom, angle, 0, 0x1000000, 0, false, "text");
      break;
    case 3:
      p.Show(12, 8, 20, 20, 1, 255, 0, 0, zoom, zoom, angle, 0, 0x1000000, 0, false, 4, "<SQUARE>");
      break;
    default:
      p.Show(24, 20, 30, 30, 1, 255, 0, 0, zoom, zoom, angle, 0, 0x1000000, 0, false, 4, "image.bmp");
      break;
  }
}

void Step(Game_Picture& p, Bytes& in) {
  const uint8_t what = in.Byte() % 3;
  if (what == 0) {
    *EffectField(p, in.Byte()) = in.Value();
  } else if (what == 1) {
    const int32_t kind = static_cast<int32_t>(in.Byte() % 32) - 2;
    const int32_t p1 = in.Value(), p2 = in.Value(), p3 = in.Value(), duration = in.Value();
    p.SetEffect(kind, p1, p2, p3, duration);
  } else {
    std::vector<int32_t> entry;
    const size_t items = in.Byte() % (kMostQueuedItems + 1);
    for (size_t i = 0; i < items; ++i) entry.push_back(i == 1 ? in.Byte() % 9 : in.Value());
    p.delayedArgs.push_back(std::move(entry));
    if ((in.Byte() & 1) != 0) p.delayedTexts.push_back({(in.Byte() & 1) != 0 ? "image.bmp" : "<CIRCLE>"});
  }
}

MemoryFileSource& Images() {
  static MemoryFileSource source;
  return source;
}

// Puts back the state before the input, so that an input leaves nothing allocated
// behind: the fuzzer runs its costly leak check after every input that does. Clearing
// the list keeps the pictures' private copies, which only a title start's deletion of
// every image frees.
void EndInput() {
  PictureList.Clear(true);
  platform::DeleteAllImages();
  FrameFactor = 1;
  fuzz_support::StartFromCleanState();
  platform::InstallFileSource(nullptr);
}

}  // namespace

// String pictures make the font library's first allocations, which it keeps for the
// whole process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::PrepareTestProcess();
  platform::SetScreenMode(kScreenWidth, kScreenHeight);
  ScreenWidth = kScreenWidth;
  ScreenHeight = kScreenHeight;
  // An uncompressed file: what is shown does not depend on the format, and a PNG's
  // decoder set-up was most of an input's time (the decoders have targets of their own).
  // One translucent pixel gives the image an alpha channel, as the PNG's had.
  std::vector<uint32_t> pixels(24 * 12, 0xFF80C040u);
  pixels.back() = 0x80FFFFFFu;
  const std::string bmp = test_support::BmpFile(pixels, 24, 12, 32, false, true);
  Images().contents.assign(bmp.begin(), bmp.end());
  test_support::UseOnlyTheProjectGothicFont();
  Game_Settings::SetDefaults();
  test_support::GiveEveryFontSlotTheProjectGothic();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  platform::InstallFileSource(&Images());
  Bytes in(data, size);
  FrameFactor = in.Byte() % 4 + 1;

  const int pictures = in.Byte() % kMostPictures + 1;
  for (int n = 0; n < pictures; ++n) {
    PictureList.records.emplace_back();
    PictureList.records.back().number = n * 50000 - 60000;
  }
  PictureList.RebuildIndex();
  for (Game_Picture& p : PictureList.records) ShowOne(p, in);
  for (int step = 0; step < kMostSteps && in.More(); ++step) {
    Step(PictureList.records[in.Byte() % PictureList.records.size()], in);
  }
  for (int frame = 0; frame < kFrames; ++frame) {
    PictureList.Update();
    for (int32_t layer = -2; layer <= 1; ++layer) PictureList.DrawLayer(layer);
    if (!PictureList.records.empty() && in.More()) {
      Step(PictureList.records[in.Byte() % PictureList.records.size()], in);
    }
  }
  EndInput();
  return 0;
}
