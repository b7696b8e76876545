// Speed of the text renderer's draw pass against the 16.6 ms frame budget: a full
// message window's text, 50 string pictures drawn zoomed and turned, and a whole frame
// of the message and choice windows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "data/database.h"
#include "data/game_settings.h"
#include "platform/file_source.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "platform/presentation.h"
#include "platform/system.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/text_fonts.h"
#include "support/window_images.h"
#include "text/game_choice_window.h"
#include "text/game_font_cache.h"
#include "text/game_message_window.h"
#include "text/game_text_context.h"

namespace {

constexpr double kFrameBudgetSeconds = 0.0166;
constexpr int kPictures = 50;
using Clock = std::chrono::steady_clock;

// Colour and size sequences as the message expansion writes them.
std::string Digits(int v, int count) {
  std::string s(static_cast<size_t>(count), '\0');
  for (int i = count - 1; i >= 0; --i, v /= 64) s[static_cast<size_t>(i)] = static_cast<char>(v % 64 + 14);
  return s;
}
std::string Colour(int n) { return std::string{'\x01', '\x06', '\x02'} + Digits(n, 3) + '\x01'; }
std::string Size(int n) { return std::string{'\x01', '\x05', '\x03'} + Digits(n, 2) + '\x01'; }

// Fonts and settings once for the whole run: the font cache keeps its handles between
// the benchmarks, as it does between frames.
void SetUpText() {
  static bool done = false;
  if (done) return;
  done = true;
  test_support::UseOnlyTheProjectGothicFont();
  platform::SetScreenMode(640, 480);
  Game_Settings::SetDefaults();
  test_support::GiveEveryFontSlotTheProjectGothic();
  SystemState.SystemFontSize = 24;
}

// 25 full-width characters per line.
const char* const kLines[] = {"朝の市場で野菜と果物を買い、帰り道に古い本屋へ寄った。",
                              "店の奥には誰も読まない地図と、色あせた手紙が並んでいる。",
                              "主人は静かに笑って、この町の昔話をひとつ聞かせてくれた。",
                              "外はもう夕方で、港の灯りがゆっくりと水面に揺れていた。"};

// Four lines of 25 full-width characters, each line with its colour and size codes.
std::string FullMessage() {
  std::string text;
  for (int line = 0; line < 4; ++line) {
    const std::string chars = kLines[line];
    text += Colour(line) + Size(18 + line * 2) + chars.substr(0, 25 * 3) + Colour(0) + Size(24);
    if (line < 3) text += "\n";
  }
  return text;
}

// How many strings one pass hands the platform, so that a figure never comes from a
// pass that draws nothing.
template <class Pass>
double StringsDrawn(Pass pass) {
  platform::testing::StartTextLog();
  pass();
  const double n = static_cast<double>(platform::testing::TakeTextLog().size());
  platform::testing::StopTextLog();
  return n;
}

void Report(benchmark::State& state, Clock::duration total) {
  const double per_frame = std::chrono::duration<double>(total).count() / state.iterations();
  state.counters["ms_per_frame"] = per_frame * 1000;
  state.counters["of_frame_budget"] = per_frame / kFrameBudgetSeconds;
}

void BM_MessageWindowText(benchmark::State& state) {
  SetUpText();
  Game_TextContext c;
  c.sourceText = FullMessage();
  c.revealAllOnReset = 1;
  c.originX = 20;
  c.originY = 340;
  c.Render(false, 0, 1, 1);
  state.counters["strings"] = StringsDrawn([&] { c.Render(true, 0, 1, 1); });
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    c.Render(true, 0, 1, 1);
    total += Clock::now() - t0;
    benchmark::DoNotOptimize(platform::BackBuffer().pixels[0]);
  }
  Report(state, total);
}
BENCHMARK(BM_MessageWindowText)->Unit(benchmark::kMillisecond);

void BM_FiftyStringPictures(benchmark::State& state) {
  SetUpText();
  std::vector<Game_TextContext> pictures(kPictures);
  for (int i = 0; i < kPictures; ++i) {
    Game_TextContext& c = pictures[i];
    c.sourceText = Colour(i % 4) + "Score " + std::to_string(i * 1234) + " 得点";
    c.revealAllOnReset = 1;
    c.originX = static_cast<float>(i % 10 * 60);
    c.originY = static_cast<float>(i / 10 * 90);
    int width = 0, height = 0;
    c.Measure(width, height);
  }
  // Every other picture is zoomed, every fifth one also turned.
  const auto draw_all = [&] {
    for (int i = 0; i < kPictures; ++i) {
      const double zoom = i % 2 ? 1.5 : 1.0;
      pictures[i].Render(true, i % 5 == 0 ? 0.2 : 0.0, zoom, zoom);
    }
  };
  state.counters["strings"] = StringsDrawn(draw_all);
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    draw_all();
    total += Clock::now() - t0;
    benchmark::DoNotOptimize(platform::BackBuffer().pixels[0]);
  }
  Report(state, total);
}
BENCHMARK(BM_FiftyStringPictures)->Unit(benchmark::kMillisecond);

// The window images and the face, served from memory for the window benchmark.
class WindowFiles : public platform::FileSource {
 public:
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* out) override {
    static const std::string cursor = test_support::CursorStripPng(16, 12, 2);
    static const std::string skin = test_support::SkinPng(8, 8);
    static const std::string choice = test_support::ChoiceCursorPng(4, 4, 2);
    static const std::string face = test_support::FacePng(64);
    const std::string& png = path.ends_with("skin.png")     ? skin
                             : path.ends_with("choice.png") ? choice
                             : path.ends_with("face.png")   ? face
                                                            : cursor;
    out->assign(png.begin(), png.end());
    return true;
  }
  bool Exists(std::string_view path) override { return path.ends_with(".png"); }
};

std::string FaceAndMessage() { return std::string{'\x01', '\x02', '\x17'} + "face.png]" + FullMessage(); }

// One frame of both windows: the choice and message updates and draws, at 640 x 480,
// with the message revealed (its waiting cursor shown) and a four-line choice with its
// skin opaque and cursor. The same run times a bare draw pass of the message's text,
// so the ratio says what the windows add.
void BM_MessageWindowFrame(benchmark::State& state) {
  SetUpText();
  static WindowFiles files;
  platform::InstallFileSource(&files);
  SystemDatabase = Game_Database();
  SystemDatabase.kind = Game_Database::kSystem;
  SystemDatabase.types.resize(13);
  SystemDatabase.types[10].field_codes = {2000, 1000};
  SystemDatabase.types[10].items = {{{2}, {"cursor.png"}}, {{1}, {"skin.png"}}, {{2}, {"choice.png"}}};
  SystemDatabase.types[12].field_codes = {1000, 1001, 1002};
  SystemDatabase.types[12].items = {{{255, 255, 255}, {}}, {{255, 96, 96}, {}}, {{96, 255, 96}, {}}, {{96, 96, 255}, {}}};
  SystemState.MessageDelay = 0;
  SystemState.WaitCursorX = 320;
  SystemState.ChoiceSpacingX = SystemState.ChoiceSpacingY = 14;
  Game_MessageWindow message;
  Game_ChoiceWindow choice;
  message.LoadCursorImage();
  choice.LoadSkin();
  Screen.PendingMessageText = FaceAndMessage();
  Screen.ChoiceWithMessage = 1;
  Screen.PendingChoiceText = "North\nSouth\nEast\nWest\n";
  Screen.ChoiceCount = 4;
  Screen.ChoiceCancelIndex = -1;
  Screen.ChoiceResultSlot = -1;
  const auto frame = [&] {
    choice.Update();
    message.Update();
    message.Draw();
    choice.Draw();
  };
  // Long enough for the text to reveal and the skin to fade in fully.
  for (int i = 0; i < 240; ++i) frame();
  if (!Screen.MessageComplete || choice.skinAlpha != 255) state.SkipWithError("the windows did not open");
  Game_TextContext bare;
  bare.sourceText = FaceAndMessage();
  bare.revealAllOnReset = 1;
  bare.Render(false, 0, 1, 1);
  Clock::duration total{}, text_total{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    frame();
    total += Clock::now() - t0;
    t0 = Clock::now();
    bare.Render(true, 0, 1, 1);
    text_total += Clock::now() - t0;
    benchmark::DoNotOptimize(platform::BackBuffer().pixels[0]);
  }
  Report(state, total);
  state.counters["ratio_to_text_pass"] =
      std::chrono::duration<double>(total).count() / std::chrono::duration<double>(text_total).count();
  choice.Close();
  message.Close();
  platform::InstallFileSource(nullptr);
}
BENCHMARK(BM_MessageWindowFrame)->Unit(benchmark::kMillisecond);

}  // namespace
