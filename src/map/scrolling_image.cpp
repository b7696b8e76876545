/*
 * Loads, scrolls and draws the repeating image of the panorama or the fog, with its settings in
 * shared state and its own state in the fields bound at construction. Draw leads: it calls Change
 * when the wanted number differs from the loaded one, ChangeByFile when the by-file flag is set,
 * and then one of two drawing paths. UpdateScroll turns speed, map scroll and shake into offsets,
 * kept in eighths of a pixel within one image period. Change ends with such a step, while
 * ChangeByFile leaves the offsets at zero until the next one.
 */
#include "map/scrolling_image.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/error_report.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/escaped_text_upgrade.h"
#include "data/graphic_cache.h"
#include "map/game_map.h"
#include "map/image_text_form.h"
#include "platform/graphics.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

// Any number but these two is looked up as an entry of the image list.
constexpr int32_t kNoImage = -1;
constexpr int32_t kByFile = -2;
// The system database's image list, shared by panorama and fog: the file name, the
// speeds X and Y and, when the type has the field, the divisor.
constexpr int32_t kImageListType = 13;
constexpr int32_t kFieldName = 0;
constexpr int32_t kFieldSpeedX = 1;
constexpr int32_t kFieldSpeedY = 2;
constexpr int32_t kFieldDivisor = 3;
constexpr int32_t kDivisorLimit = 999;
// Eighths of a pixel per pixel.
constexpr int64_t kEighths = 8;
// The zoomed path rounds a part offset of half a pixel or more up to a whole pixel.
constexpr int32_t kRoundUpFrom = 4;
constexpr int32_t kRoundUpTo = 7;

struct Settings {
  int32_t& number;
  int32_t& speed_x;
  int32_t& speed_y;
  std::string& file;
  int32_t& divisor;
  uint8_t& by_file;
};

// missing_number takes the image number, missing_file takes nothing, and too_small takes the
// image's width and height followed by the smallest width and height allowed.
struct Texts {
  const char* missing_number;
  const char* missing_file;
  const char* too_small;
};

constexpr Texts kPanoramaTexts{"遠景画像%d番に変更されましたが、画像がありません！",
                               "遠景画像が変更されましたが、以下の画像はありません！",
                               "変更された遠景画像が、１画面以上のサイズになっていません！ > 横%d 縦%d (必須 %dx%d以上)"};
constexpr Texts kFogTexts{"フォグ画像%d番に変更されましたが、画像がありません！",
                          "フォグ画像が変更されましたが、以下の画像はありません！",
                          "変更されたフォグ画像が、１画面以上のサイズになっていません！ > 横%d 縦%d (必須 %dx%d以上)"};
constexpr const char* kTooSmallHint = "このままでは正常に表示されません、画像のサイズを１画面分に増やしてください";

// The initializers must keep the member order of Settings: four members are int32_t references, so
// a swapped pair would still compile.
Settings SettingsOf(ScrollingImageKind kind) {
  if (kind == ScrollingImageKind::kPanorama) {
    return {SystemState.PanoramaNumber, SystemState.PanoramaSpeedX, SystemState.PanoramaSpeedY,
            SystemState.PanoramaFile,   SystemState.PanoramaParallax, Screen.PanoramaRefresh};
  }
  return {SystemState.FogNumber, SystemState.FogSpeedX,   SystemState.FogSpeedY,
          SystemState.FogFile,   SystemState.FogParallax, Screen.FogRefresh};
}

const Texts& TextsOf(ScrollingImageKind kind) {
  return kind == ScrollingImageKind::kPanorama ? kPanoramaTexts : kFogTexts;
}

// Remainder in 0 .. period - 1.
int64_t FloorMod(int64_t value, int64_t period) {
  // The remainder takes the sign of the value: -3 % 16 is -3, and one period more gives 13.
  const int64_t r = value % period;
  return r < 0 ? r + period : r;
}

int32_t Clamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// One axis of a scroll step. A view left of or above the image's origin is brought
// back by whole periods like one beyond its end, so the offset is never negative and
// the scroll stays in 32 bits at any speed; the picture is the same, as it repeats.
void ScrollAxis(int32_t& scroll_field, int32_t& offset_field, int64_t step, int64_t map_scroll, int64_t shake,
                int64_t divisor, int64_t period) {
  int64_t scroll = scroll_field + step + period;
  // A divisor of 0 means that the image does not follow the map. With 2, a map scroll of 80 moves
  // the view by -80; a negative divisor turns the direction round.
  const int64_t follow = divisor == 0 ? 0 : (-2 * map_scroll) / divisor;
  const int64_t view = scroll + follow + shake + period;
  const int64_t offset = FloorMod(view, period);
  // Stores the scroll so that scroll + follow + shake + period equals the offset again. With a
  // period of 2560, a scroll of 0 and a step of 8, scroll becomes 2568 and view 5128; the offset
  // is 8 and the stored scroll -2552. The next step gives offset 16.
  if (view > period || view < 0) scroll = scroll - view + offset;
  // A large follow can still push the scroll out of 32 bits. Taking off whole periods leaves later
  // offsets the same.
  if (scroll < INT32_MIN || scroll > INT32_MAX) scroll = FloorMod(scroll, period);
  scroll_field = static_cast<int32_t>(scroll);
  offset_field = static_cast<int32_t>(offset);
}

}  // namespace

int ScrollingImage::Handle() const {
  if (f_.image < 0 || static_cast<size_t>(f_.image) >= GraphicCache.HandleLists.size()) return -1;
  const std::vector<int32_t>& handles = GraphicCache.HandleLists[static_cast<size_t>(f_.image)];
  return handles.empty() ? -1 : handles[0];
}

bool ScrollingImage::Load(const std::string& name) {
  // The fields change only once the name is found in the cache, so a failed load leaves them as
  // they were and the callers see to the image index.
  if (!LoadGraphic(1, 1, 0, name)) return false;
  const auto found = GraphicCache.IndexByName.find(name);
  if (found == GraphicCache.IndexByName.end()) return false;
  // Set before the size is asked for, because Handle reads it.
  f_.image = found->second;
  int width = 0, height = 0;
  platform::GetImageSize(Handle(), &width, &height);
  f_.width = width;
  f_.height = height;
  return true;
}

void ScrollingImage::Change() {
  const Settings s = SettingsOf(kind_);
  f_.offset_x = f_.offset_y = f_.scroll_x = f_.scroll_y = 0;
  f_.image = -1;
  f_.width = f_.height = 2;
  const int32_t n = s.number;
  std::string name;
  if (n == kNoImage) {
    s.file.clear();
  } else if (n == kByFile) {
    // Only the name line: the speeds and the divisor were taken when the text was set.
    name = EscapedText_ToSource(ReadImageTextForm(s.file).name);
  } else {
    name = SystemDatabase.GetString(kImageListType, n, kFieldName);
    s.speed_x = SystemDatabase.GetInt(kImageListType, n, kFieldSpeedX);
    s.speed_y = SystemDatabase.GetInt(kImageListType, n, kFieldSpeedY);
    // A list without this field leaves the current divisor in force.
    if (SystemDatabase.GetFieldCount(kImageListType) > kFieldDivisor) {
      s.divisor = SystemDatabase.GetInt(kImageListType, n, kFieldDivisor);
    }
  }
  // An empty name is not reported: the image stays -1 and nothing is drawn.
  if (!name.empty()) {
    if (!Load(name)) {
      ReportError(FormatText(Localize(TextsOf(kind_).missing_number), n), name, "");
      s.file.clear();
      f_.image = -1;
      // Recorded on failure too; otherwise Draw would call Change again, and report the error
      // again, on each frame.
      f_.loaded_number = n;
      return;
    }
    s.file = name;
  }
  f_.loaded_number = n;
  // Places the image by the map's scroll at once, instead of showing it at offset 0 until the next
  // step.
  if (n != kNoImage && f_.image != -1) UpdateScroll();
}

void ScrollingImage::ChangeByFile() {
  const Settings s = SettingsOf(kind_);
  // Cleared before any return, so one request makes one attempt even if it fails.
  s.by_file = 0;
  const ImageTextForm form = ReadImageTextForm(s.file);
  s.speed_x = form.speed_x.value_or(s.speed_x);
  s.speed_y = form.speed_y.value_or(s.speed_y);
  if (form.divisor) s.divisor = std::clamp(*form.divisor, -kDivisorLimit, kDivisorLimit);
  const std::string name = EscapedText_ToSource(form.name);
  if (name.empty()) {
    // If another number was loaded, the next Draw sees the difference and has Change reset the
    // fields.
    s.number = kNoImage;
    return;
  }
  if (!Load(name)) {
    ReportError(Localize(TextsOf(kind_).missing_file), name, "");
    f_.image = -1;
    return;
  }
  // Held to at least 1, as it divides. A 640x480 screen at scale 2 asks for an image of 320x240.
  const int32_t scale = std::max(ScreenScale, 1);
  const int32_t ws = ScreenWidth / scale, hs = ScreenHeight / scale;
  // A small image is reported but still used.
  if (f_.width < ws || f_.height < hs) {
    ReportError(FormatText(Localize(TextsOf(kind_).too_small), f_.width, f_.height, ws, hs), name,
                Localize(kTooSmallHint));
  }
  f_.offset_x = f_.offset_y = f_.scroll_x = f_.scroll_y = 0;
  // Both numbers are set together; were they to differ, the next Draw would call Change and load
  // the file a second time.
  s.number = f_.loaded_number = kByFile;
}

void ScrollingImage::UpdateScroll() {
  const Settings s = SettingsOf(kind_);
  if (s.number == kNoImage || f_.image == -1) return;
  const int64_t w8 = kEighths * f_.width, h8 = kEighths * f_.height;
  // An empty image would give a period of 0, by which ScrollAxis divides.
  if (w8 <= 0 || h8 <= 0) return;
  const int64_t frame = std::max(FrameFactor, 1);
  // At a FrameFactor of 2, a speed of 16 moves the fog by 8 eighths and the panorama by 32.
  auto step = [&](int64_t speed) { return kind_ == ScrollingImageKind::kFog ? speed / frame : frame * speed; };
  ScrollAxis(f_.scroll_x, f_.offset_x, step(s.speed_x), Map.ScrollX, Map.ShakePixelsX, s.divisor, w8);
  ScrollAxis(f_.scroll_y, f_.offset_y, step(s.speed_y), Map.ScrollY, Map.ShakePixelsY, s.divisor, h8);
}

void ScrollingImage::Draw() {
  const Settings s = SettingsOf(kind_);
  // The order matters: Change may rewrite or clear the file text that ChangeByFile then reads.
  if (f_.loaded_number != s.number) Change();
  if (s.by_file) ChangeByFile();
  // Tested only now, since both calls above can alter the number and the image.
  if (s.number == kNoImage || f_.image == -1) return;
  const int handle = Handle();
  if (handle == -1) return;
  if (kind_ == ScrollingImageKind::kPanorama) {
    if (SoftModeFlag == 0) platform::SetBlendMode(platform::kBlendNone, 255);
    if (SoftModeFlag == 1) platform::SetBlendMode(platform::kBlendAlpha, 254);
  } else {
    const int32_t blend = SystemState.FogBlendMode;
    const int mode = blend <= 0   ? platform::kBlendAlpha
                     : blend == 1 ? platform::kBlendAdd
                     : blend == 2 ? platform::kBlendSubtract
                                  : platform::kBlendMultiply;
    // The opacity is held to 0 .. 255 - SoftModeFlag: 255 with the flag at 1 gives 254, and a
    // negative one gives 0.
    platform::SetBlendMode(mode, std::max(0, std::min(SystemState.FogOpacity, 255 - SoftModeFlag)));
  }
  if (int64_t{Map.ZoomCurrentPercent} * ScreenScale == 100) {
    DrawPlain(handle);
  } else {
    DrawZoomed(handle);
  }
}

// The image cut at the offset into four parts, so that one copy fills the screen from
// its top-left corner.
void ScrollingImage::DrawPlain(int handle) const {
  const bool transparent = kind_ == ScrollingImageKind::kFog;
  const int ox = f_.offset_x / kEighths, oy = f_.offset_y / kEighths, w = f_.width, h = f_.height;
  // For a 320x240 image with ox 20 and oy 10, this part fills 300x230 from the corner; the next
  // three fill the corner, the right strip of 20 and the bottom strip of 10.
  platform::DrawImagePart(ox, oy, 0, 0, w - ox, h - oy, handle, transparent);
  platform::DrawImagePart(0, 0, w - ox, h - oy, ox, oy, handle, transparent);
  platform::DrawImagePart(0, oy, w - ox, 0, ox, h - oy, handle, transparent);
  platform::DrawImagePart(ox, 0, 0, h - oy, w - ox, oy, handle, transparent);
}

void ScrollingImage::DrawZoomed(int handle) {
  for (int32_t* offset : {&f_.offset_x, &f_.offset_y}) {
    // Offsets of 4 to 7 become 8, while 12 stays 12. With 6 at scale 2, ox would be 0 although
    // middle_x has already moved by a pixel, so no source column would fill it. The field itself
    // changes, but UpdateScroll computes it afresh from the scroll.
    if (*offset >= kRoundUpFrom && *offset <= kRoundUpTo) *offset = static_cast<int32_t>(kEighths);
  }
  const int64_t ox = f_.offset_x / kEighths, oy = f_.offset_y / kEighths, w = f_.width, h = f_.height;
  const int64_t s = ScreenScale, d = int64_t{Map.ZoomCurrentPercent} - 100;
  const int64_t zx = Map.ZoomCurrentX, zy = Map.ZoomCurrentY;
  // The zoom centre keeps its place and everything else moves away from it. At zoom 200, scale 1,
  // centre 160 and width 320, left is -160 and right 480; an offset of 160 eighths puts middle_x
  // at -120, so 20 pixels cover 40.
  const int64_t left = -(d * zx * s) / 100, top = -(d * zy * s) / 100;
  const int64_t middle_x = ((ox - zx) * d * s) / 100 + (f_.offset_x * s) / kEighths;
  const int64_t middle_y = ((oy - zy) * d * s) / 100 + (f_.offset_y * s) / kEighths;
  const int64_t right = ((w - zx) * d * s) / 100 + w * s, bottom = ((h - zy) * d * s) / 100 + h * s;
  struct Part {
    int64_t sx, sy, width, height, x1, y1, x2, y2;
  };
  // Neighbouring parts share the same edge values, so the truncating divisions cannot pull them
  // apart.
  const std::array<Part, 4> parts{{{0, 0, w - ox, h - oy, middle_x, middle_y, right, bottom},
                                   {w - ox, h - oy, ox, oy, left, top, middle_x, middle_y},
                                   {w - ox, 0, ox, h - oy, left, middle_y, middle_x, bottom},
                                   {0, h - oy, w - ox, oy, middle_x, top, right, middle_y}}};
  const bool transparent = kind_ == ScrollingImageKind::kFog;
  for (const Part& p : parts) {
    // A part that cannot be derived is skipped and the others are still drawn. The derived image
    // is deleted right after use, or handles would pile up with each frame.
    const int part = platform::DeriveImage(Clamp32(p.sx), Clamp32(p.sy), Clamp32(p.width), Clamp32(p.height), handle);
    if (part == -1) continue;
    platform::DrawImageStretched(Clamp32(p.x1), Clamp32(p.y1), Clamp32(p.x2), Clamp32(p.y2), part, transparent);
    platform::DeleteImage(part);
  }
}
