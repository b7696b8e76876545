// The system state's block in save files. The writer always writes the newest
// layout; the reader takes each item only from the format version that brought it
// in, so a field the file cannot hold keeps the record's previous value.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/escaped_text_upgrade.h"
#include "data/game_save_stream.h"
#include "platform/system.h"
#include "state/game_system_state.h"

namespace {

// The last ten items of the music and background-sound lists stand for sounds played
// by file name; such a number is stored as this.
constexpr int32_t kSoundByFileName = -3;
constexpr int32_t kSoundFileSlots = 10;
constexpr int32_t kMusicListType = 1;
constexpr int32_t kBackgroundSoundListType = 2;
// Key bindings are 100 + a key code of the 256-entry key array.
constexpr int32_t kFirstKeyBinding = 100;
// Inclusive: 100 + 255, the last entry of the key array.
constexpr int32_t kLastKeyBinding = 355;
// Texts of saves older than this carry the old two-byte control sequences.
constexpr int kUpgradeTextsBefore = 125;

// ---- Writing ----------------------------------------------------------------

int32_t SoundNumberForSave(int32_t number, int32_t list_type) {
  // With 50 items in the list, numbers 0 to 39 are stored as they are and 40 to 49 become -3. The
  // number -1 for no sound lies below the limit and is stored unchanged. The file names and
  // volumes of the current sounds follow later in the block.
  int32_t count = SystemDatabase.GetDataCount(list_type);
  return number < count - kSoundFileSlots ? number : kSoundByFileName;
}

// Stores the bit pattern rather than a rounded number, so 1.0f goes out as 0x3F800000. The copy
// through memcpy avoids reading a float through an integer pointer, which the language does not
// allow.
void WriteFloat(Game_SaveStream& s, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  s.WriteInt32(static_cast<int32_t>(bits));
}

// ---- Reading ----------------------------------------------------------------

// Reads items in block order and stops for good at the first one the stream cannot
// give; every target is written only after its item was read whole.
class BlockReader {
 public:
  // Keeps a reference, so reading moves the position of the caller's stream, and takes the format
  // version once for all later gates.
  explicit BlockReader(Game_SaveStream& stream) : s_(stream), version_(stream.format_version) {}

  bool ok() const { return ok_; }
  // False after a failed read whatever the version, so every gated section behind the damage is
  // passed over. Both bounds are inclusive: From(98) accepts 98, UpTo(96) accepts 96.
  bool From(int version) const { return ok_ && version_ >= version; }
  bool UpTo(int version) const { return ok_ && version_ <= version; }

  void U8(uint8_t& target) {
    uint8_t v = 0;
    // The inner assignment records the result of the read, and the short circuit leaves the stream
    // alone once ok_ is false. Reading into a local keeps a failed read away from the target. The
    // other readers follow the same pattern.
    if (ok_ && (ok_ = s_.ReadByte(&v))) target = v;
  }
  void I16(int16_t& target) {
    int16_t v = 0;
    if (ok_ && (ok_ = s_.ReadInt16(&v))) target = v;
  }
  void I32(int32_t& target) {
    int32_t v = 0;
    if (ok_ && (ok_ = s_.ReadInt32(&v))) target = v;
  }
  void Skip(int32_t bytes) {
    const uint8_t* unused = nullptr;
    if (ok_) ok_ = s_.ReadBytes(bytes, &unused);
  }

  // Differs from LongText only in the stream call, and the two are not interchangeable: an item
  // written with WriteShortText has to be read here, one written with WriteString by LongText.
  void ShortText(std::string& target, bool upgrade = false) {
    std::string text;
    if (ok_ && (ok_ = s_.ReadShortText(&text))) Convert(std::move(text), target, upgrade);
  }
  void LongText(std::string& target, bool upgrade = false) {
    std::string text;
    if (ok_ && (ok_ = s_.ReadString(&text))) Convert(std::move(text), target, upgrade);
  }

  // A count that the bytes left could not possibly fill is damage, found before the
  // list is sized; a negative count reads nothing.
  bool Count(int32_t& count, int32_t min_item_bytes) {
    int32_t v = 0;
    if (!ok_ || !(ok_ = s_.ReadInt32(&v))) return false;
    // Still counts as success: the list stays as it was and reading goes on with the next item.
    if (v < 0) {
      count = 0;
      return true;
    }
    // With 40 bytes left and items of at least 4 bytes, a count of 10 passes and 11 is refused.
    // Dividing the remainder instead of multiplying the count cannot overflow. No read has failed
    // at this point, so the stream's own overrun mark is set by hand.
    if (v > s_.Remaining() / min_item_bytes) {
      s_.overrun = 1;
      ok_ = false;
      return false;
    }
    count = v;
    return true;
  }

  void Ints(std::vector<int32_t>& list) {
    int32_t n = 0;
    if (!Count(n, 4)) return;
    // The list grows but never shrinks. If it holds five entries and the file gives three, the
    // last two keep their old values. Entries added here stay 0 if the stream ends before they are
    // read.
    if (list.size() < static_cast<size_t>(n)) list.resize(n, 0);
    for (int32_t i = 0; i < n && ok_; ++i) I32(list[i]);
  }
  void Texts(std::vector<std::string>& list) {
    int32_t n = 0;
    // 4 is the least number of bytes a stored text is taken to need, which bounds the count before
    // any text is read.
    if (!Count(n, 4)) return;
    if (list.size() < static_cast<size_t>(n)) list.resize(n);
    for (int32_t i = 0; i < n && ok_; ++i) LongText(list[i]);
  }

 private:
  void Convert(std::string text, std::string& target, bool upgrade) {
    // The conversion to UTF-8 comes first because the upgrade step works on its result. The
    // upgrade needs both the caller's flag and a format version of 124 or lower.
    if (!s_.text_is_utf8) text = ConvertEscapedTextToUtf8(text, GameCodePageLocale());
    if (upgrade && version_ < kUpgradeTextsBefore) text = EscapedText_Upgrade(std::move(text));
    target = std::move(text);
  }

  Game_SaveStream& s_;
  int version_;
  // Never returns to true: each place that assigns it first tests that it still holds.
  bool ok_ = true;
};

bool IsKeyBinding(int32_t value) { return value >= kFirstKeyBinding && value <= kLastKeyBinding; }

}  // namespace

// The order and width of these writes are the file format, and Load repeats them item by item. A
// new field belongs at the end, with a version gate of its own in Load, or every item behind it
// would be misread. State of the running session, such as the measured frame rates and the filter
// screen's number, is not stored.
bool Game_SystemState::Save() {
  Game_SaveStream& s = SaveStream;
  s.WriteByte(SpareByte0);
  s.WriteByte(SpareByte1);
  s.WriteInt32(PlaySeconds);
  s.WriteInt32(SpareInt0);
  s.WriteInt32(SoundNumberForSave(CurrentBgm, kMusicListType));
  s.WriteInt32(SoundNumberForSave(CurrentBgs, kBackgroundSoundListType));
  // This float and the frame mode after it make up the 8 bytes that Load skips, so both must stay
  // in the block at this size.
  WriteFloat(s, DrawRateFactor);
  s.WriteInt32(FrameMode);
  s.WriteInt32(SystemValue0);
  for (int32_t v : {MessageTextX, MessageTextY, ChoiceWindowX, ChoiceWindowY, ChoiceDecideSe, ChoiceCursorSe,
                    ChoiceCancelSe, ChoiceInitialIndex})
    s.WriteInt32(v);
  // Nine 16-bit parts: current, target and start colour, each as red, green, blue.
  for (const auto* tone : {&ToneCurrent, &ToneTarget, &ToneStart})
    for (int16_t part : *tone) s.WriteInt16(part);
  s.WriteInt16(ToneFramesLeft);
  s.WriteInt16(ToneFramesTotal);
  for (int16_t part : FlashColour) s.WriteInt16(part);
  s.WriteInt16(FlashFramesLeft);
  s.WriteInt16(FlashFramesTotal);
  for (int32_t v : {SystemFontSize, PanoramaNumber, PanoramaSpeedX, PanoramaSpeedY, FogNumber, FogSpeedX,
                    FogSpeedY, FogBlendMode, FogOpacity})
    s.WriteInt32(v);
  s.WriteByte(MovesDuringEvents);
  s.WriteInt16(SystemValue36);
  s.WriteInt32(KeyRepeatDelay);
  s.WriteInt32(KeyRepeatInterval);
  for (int16_t v : {WaitCursorX, WaitCursorY, StringInputX, StringInputY}) s.WriteInt16(v);
  for (int32_t v : {MessageSpeed, PictureTextSpeed, MessageDelay}) s.WriteInt32(v);
  s.WriteByte(SystemValue14);
  for (int32_t v : {ScrollLimitFlag, TextShadowOffset, MouseForWindows, TransitionNumber, TransitionFrames})
    s.WriteInt32(v);
  s.WriteByte(TransitionFlag);

  // Each list goes out as its count followed by its items, the shape that Texts and Ints expect.
  s.WriteInt32(static_cast<int32_t>(PartyGraphics.size()));
  for (const std::string& graphic : PartyGraphics) s.WriteString(graphic);
  s.WriteInt32(static_cast<int32_t>(PartyOverrides.size()));
  for (int32_t v : PartyOverrides) s.WriteInt32(v);
  // Each key binding is followed by its pad mask because Load reads them as pairs.
  for (int32_t v : {ChoiceSkinBlend, PanoramaParallax, FogParallax, KeyWaitDecideRepeat, KeyWaitCancelRepeat,
                    KeyDecide, PadDecide, KeyCancel, PadCancel, KeySub, PadSub})
    s.WriteInt32(v);
  s.WriteInt16(SystemValue37);
  s.WriteShortText(SystemStringA);
  s.WriteShortText(SystemStringB);
  for (int32_t v : {FrameCounter, BgmMasterVolume, BgsMasterVolume, SeMasterVolume}) s.WriteInt32(v);
  s.WriteShortText(CurrentBgmFile);
  for (int32_t v : {CurrentBgmVolume, CurrentBgmPitch, CurrentBgmExtra}) s.WriteInt32(v);
  s.WriteShortText(CurrentBgsFile);
  for (int32_t v : {CurrentBgsVolume, CurrentBgsPitch, CurrentBgsExtra}) s.WriteInt32(v);
  s.WriteShortText(PanoramaFile);
  s.WriteShortText(FogFile);
  s.WriteByte(MouseCursorVisible);
  s.WriteByte(PartyCommandFlag);
  // The order 0, 2, 1 is part of the format, and Load uses it too. Sorting these lines on one side
  // only would swap two texts.
  s.WriteShortText(SpareText0);
  s.WriteShortText(SpareText2);
  s.WriteShortText(SpareText1);
  for (int32_t v : {SystemValue49, SystemValue42, SystemValue50, SystemValue23, CustomTileImages,
                    SystemValue123, FontThickness, SystemValue122, SaveWithoutTiles, DiagonalSpeedX,
                    DiagonalSpeedY, ScrollMarginX, ScrollMarginY})
    s.WriteInt32(v);
  s.WriteByte(PadPovAsDirection);
  s.WriteByte(PadStickAsDirection);
  // Load takes this run in two parts: the first 28 values from version 137 on, the last four,
  // beginning with SystemValueEffect, from version 138 on.
  for (int32_t v : {SystemValueMap,
                    FilterActive,
                    MapHueMode,
                    LastHueMode,
                    MapHue,
                    MapSaturation,
                    MapBrightness,
                    MapBlur,
                    MapColourFramesLeft,
                    MapBlurFramesLeft,
                    LastHue,
                    LastSaturation,
                    LastBrightness,
                    LastBlur,
                    LastColourFramesLeft,
                    LastBlurFramesLeft,
                    MapHueStart,
                    MapSaturationStart,
                    MapBrightnessStart,
                    MapBlurStart,
                    MapColourFramesTotal,
                    MapBlurFramesTotal,
                    LastHueStart,
                    LastSaturationStart,
                    LastBrightnessStart,
                    LastBlurStart,
                    LastColourFramesTotal,
                    LastBlurFramesTotal,
                    SystemValueEffect,
                    ChoiceSpacingX,
                    ChoiceSpacingY,
                    SavedLanguage})
    s.WriteInt32(v);
  s.WriteString(SpareText3);
  // Only the requested names are stored, not the request states or the name chosen for the default
  // font.
  s.WriteInt32(static_cast<int32_t>(FontSlotNames.size()));
  for (const std::string& name : FontSlotNames) s.WriteString(name);
  return true;
}

// Reads straight into this record, so after a false result the items before the break already hold
// the file's values and the rest keep their old ones. Items without a gate are expected in every
// file.
bool Game_SystemState::Load() {
  BlockReader r(SaveStream);
  r.U8(SpareByte0);
  r.U8(SpareByte1);
  // The field is an atomic wrapper, which I32 cannot take by reference. The local starts with the
  // present value, so a failed read stores that same value back.
  int32_t play_seconds = PlaySeconds;
  r.I32(play_seconds);
  PlaySeconds = play_seconds;
  r.I32(SpareInt0);
  // May come back as -3 for a sound played by file name; the name itself follows in the section
  // for version 108.
  r.I32(CurrentBgm);
  r.I32(CurrentBgs);
  // Draw-rate factor and frame mode: the record keeps its own, the player's setting.
  r.Skip(8);
  r.I32(SystemValue0);
  for (int32_t* v : {&MessageTextX, &MessageTextY, &ChoiceWindowX, &ChoiceWindowY, &ChoiceDecideSe,
                     &ChoiceCursorSe, &ChoiceCancelSe, &ChoiceInitialIndex})
    r.I32(*v);
  for (auto* tone : {&ToneCurrent, &ToneTarget, &ToneStart})
    for (int16_t& part : *tone) r.I16(part);
  r.I16(ToneFramesLeft);
  r.I16(ToneFramesTotal);
  for (int16_t& part : FlashColour) r.I16(part);
  r.I16(FlashFramesLeft);
  r.I16(FlashFramesTotal);
  for (int32_t* v : {&SystemFontSize, &PanoramaNumber, &PanoramaSpeedX, &PanoramaSpeedY, &FogNumber,
                     &FogSpeedX, &FogSpeedY, &FogBlendMode, &FogOpacity})
    r.I32(*v);
  r.U8(MovesDuringEvents);
  r.I16(SystemValue36);
  r.I32(KeyRepeatDelay);
  r.I32(KeyRepeatInterval);
  for (int16_t* v : {&WaitCursorX, &WaitCursorY, &StringInputX, &StringInputY}) r.I16(*v);
  for (int32_t* v : {&MessageSpeed, &PictureTextSpeed, &MessageDelay}) r.I32(*v);
  r.U8(SystemValue14);
  if (r.UpTo(96)) r.Skip(4);  // a value that later versions dropped
  r.I32(ScrollLimitFlag);
  if (r.From(98)) {
    r.I32(TextShadowOffset);
    r.I32(MouseForWindows);
  }
  if (r.From(100)) {
    r.I32(TransitionNumber);
    r.I32(TransitionFrames);
    r.U8(TransitionFlag);
    // Shares the growing rule of Texts: entries beyond the file's count remain in the list.
    r.Texts(PartyGraphics);
    r.Ints(PartyOverrides);
    for (int32_t* v :
         {&ChoiceSkinBlend, &PanoramaParallax, &FogParallax, &KeyWaitDecideRepeat, &KeyWaitCancelRepeat})
      r.I32(*v);
  }
  if (r.From(101)) {
    // A binding outside the key array (a damaged or foreign save) keeps the old one.
    for (auto [key, pad] : {std::pair{&KeyDecide, &PadDecide}, std::pair{&KeyCancel, &PadCancel},
                            std::pair{&KeySub, &PadSub}}) {
      // Key codes index the 256-entry key array after 100 is taken off: 144 gives entry 44, while
      // 400 would give entry 300. The pad value is read even when the key is rejected, since the
      // stream must move on to the next pair.
      int32_t binding = *key;
      r.I32(binding);
      if (r.ok() && IsKeyBinding(binding)) *key = binding;
      r.I32(*pad);
    }
  }
  if (r.From(102)) r.I16(SystemValue37);
  if (r.From(103)) {
    r.ShortText(SystemStringA);
    r.ShortText(SystemStringB);
  }
  if (r.From(104)) r.I32(FrameCounter);
  if (r.From(106))
    for (int32_t* v : {&BgmMasterVolume, &BgsMasterVolume, &SeMasterVolume}) r.I32(*v);
  if (r.From(108)) {
    r.ShortText(CurrentBgmFile);
    for (int32_t* v : {&CurrentBgmVolume, &CurrentBgmPitch, &CurrentBgmExtra}) r.I32(*v);
    r.ShortText(CurrentBgsFile);
    for (int32_t* v : {&CurrentBgsVolume, &CurrentBgsPitch, &CurrentBgsExtra}) r.I32(*v);
  }
  if (r.From(109)) {
    // The flag asks for the control sequence upgrade. The sound file names and the two system
    // strings above are read without it.
    r.ShortText(PanoramaFile, true);
    r.ShortText(FogFile, true);
    r.U8(MouseCursorVisible);
    // The field alone does not change the pointer, so the loaded value is passed to the platform
    // at once. After a failed read the pointer is left as it is.
    if (r.ok()) platform::SetMouseVisible(MouseCursorVisible != 0);
  }
  if (r.From(110)) r.U8(PartyCommandFlag);
  if (r.From(119)) {
    r.ShortText(SpareText0, true);
    r.ShortText(SpareText2, true);
    r.ShortText(SpareText1, true);
  }
  if (r.From(121)) r.I32(SystemValue49);
  if (r.From(122)) r.I32(SystemValue42);
  if (r.From(124)) r.I32(SystemValue50);
  if (r.From(126)) r.I32(SystemValue23);
  if (r.From(128)) r.I32(CustomTileImages);
  if (r.From(129)) {
    r.I32(SystemValue123);
    r.I32(FontThickness);
  }
  if (r.From(130)) r.I32(SystemValue122);
  if (r.From(131)) r.I32(SaveWithoutTiles);
  if (r.From(132))
    for (int32_t* v : {&DiagonalSpeedX, &DiagonalSpeedY, &ScrollMarginX, &ScrollMarginY}) r.I32(*v);
  if (r.From(134)) r.U8(PadPovAsDirection);
  if (r.From(136)) r.U8(PadStickAsDirection);
  if (r.From(137)) {
    for (int32_t* v : {&SystemValueMap,      &FilterActive,  &MapHueMode,
                       &LastHueMode,         &MapHue,        &MapSaturation,
                       &MapBrightness,       &MapBlur,       &MapColourFramesLeft,
                       &MapBlurFramesLeft,   &LastHue,       &LastSaturation,
                       &LastBrightness,      &LastBlur,      &LastColourFramesLeft,
                       &LastBlurFramesLeft,  &MapHueStart,   &MapSaturationStart,
                       &MapBrightnessStart,  &MapBlurStart,  &MapColourFramesTotal,
                       &MapBlurFramesTotal,  &LastHueStart,  &LastSaturationStart,
                       &LastBrightnessStart, &LastBlurStart, &LastColourFramesTotal,
                       &LastBlurFramesTotal})
      r.I32(*v);
    // Any other value would send the frame into the filter screen and never back.
    if (FilterActive != 0) FilterActive = 1;
    // The filter screen is not in the block, so a save made with filters on needs one here if the
    // record has none. An existing screen is used again, and a block that broke off creates
    // nothing.
    if (r.ok() && FilterActive != 0 && FilterScreen == -1) MakeFilterScreen();
  }
  if (r.From(138)) {
    for (int32_t* v : {&SystemValueEffect, &ChoiceSpacingX, &ChoiceSpacingY, &SavedLanguage}) r.I32(*v);
    // -1 means that no language was stored and leaves the current one. Any other value is forced
    // to one of two indexes: 0 and below give 0, and 1 or 3 gives 1.
    if (r.ok() && SavedLanguage != -1) LanguageIndex = SavedLanguage <= 0 ? 0 : 1;
    r.LongText(SpareText3);
    r.Texts(FontSlotNames);
  }
  // False as soon as one item could not be read; a file of an older version that simply ends its
  // block earlier still gives true.
  return r.ok();
}
