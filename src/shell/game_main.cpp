/*
 * Runs start-up as a fixed sequence of steps, then hands over to the title and main loop. The
 * steps pass their results on through process-wide values such as DataFolder, ArchiveExtension and
 * WindowModeFlag, and through a few members of one short-lived object, so their order matters: the
 * command line gives the data folder, the folder gives the archives, the archive key opens the
 * game's settings, and those and the player's settings shape the window before the kit starts. A
 * step that can stop the start shows its own message and returns false, which becomes -1 for the
 * caller.
 */
#include "shell/game_main.h"

#include <string>

#include "base/data_folder.h"
#include "base/file_utilities.h"
#include "base/screen_size.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/archive_key_text.h"
#include "data/game_data_kind.h"
#include "data/game_settings.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/presentation.h"
#include "platform/sound.h"
#include "shell/command_line.h"
#include "shell/game_folder.h"
#include "shell/game_ini.h"
#include "shell/startup_services.h"
#include "shell/window_caption.h"

namespace {

// Setting bytes of Game.dat that start-up reads.
constexpr int kSettingByteUseMidi = 3;
constexpr int kSettingByteFramesPerSecond = 4;
constexpr int kSettingByteMidiDevice = 6;
constexpr int kSettingByteSmoothScaling = 18;
constexpr int kSettingByteSnapScreenSize = 21;
constexpr int kFirstKeySwitchByte = 22;
constexpr int kLastKeySwitchByte = 31;

// Inclusive: data of version 210 still gets the old curve, 211 the new one.
constexpr int kOldVolumeCurveDataVersion = 210;
constexpr int kRefreshRate = 60;
constexpr int kCaptionSettleWaits = 11;
constexpr int kCaptionSettleMilliseconds = 16;
constexpr int kMidiDefaultDevice = -1;
constexpr int kMidiOtherDevice = -1100;

// Failures before and around the kit's start have no window to belong to.
void ShowStartupError(const std::string& text) { platform::ShowMessageBox("Error!", text); }

// For a size not listed here ReadGameDat leaves TileSize at the value it already had.
bool IsSupportedTileSize(int size) { return size == 16 || size == 32 || size == 40 || size == 48; }

// One start-up attempt, made and run once. It keeps a reference to the services, so they must
// outlive it.
class StartUp {
 public:
  StartUp(std::string_view command_line, StartupServices& services) : services_(services) {
    CommandLineText = command_line;
  }

  // False when the start failed; the player has been told why.
  bool Run() {
    // ReadCommandLine comes first because it sets TestPlayMode, which KitLog checks, and
    // DataFolder, from which SetPaths builds its paths.
    ReadCommandLine();
    ChooseLanguage();
    SetPaths();
    if (!RegisterArchives()) return false;
    ReadGameDat();
    ReadPlayerSettings();
    if (!StartKit()) return false;
    RegisterPrivateFonts();
    PreloadArchives();
    HookMainWindow();
    OpenDebugWindow();
    BindMidi();
    WriteGameIni(0, 0);  // the start has succeeded
    services_.LoadDatabases();
    services_.BuildMapScene();
    services_.RegisterGraphicsRestore();
    KitLog(Localize("タイトル処理開始\n"));
    return true;
  }

 private:
  void KitLog(const char* line) {
    if (TestPlayMode) services_.WriteKitLog(line);
  }

  void ReadCommandLine() {
    // The leading :: picks the free function; without it the name would mean this method.
    options_ = ::ReadCommandLine(SplitCommandLine(CommandLineText));
    TestPlayMode = options_.test_play ? 1 : 0;
    DataFolder = options_.data_folder_name;
    // The folder test is registered before SetPaths asks the platform for the folder.
    ChooseGameFolderFor(DataFolder);
  }

  void ChooseLanguage() {
    // Any system language other than "Japanese" selects index 1. This is set before the first
    // message here is looked up.
    LanguageIndex = services_.SystemLanguageName() == "Japanese" ? 0 : 1;
    // The depth is taken before ReadGameDat sets a screen mode, and is used again there and in
    // ReadPlayerSettings.
    desktop_depth_ = services_.DesktopColorDepth();
    KitLog(Localize("Main 初期化開始\n"));
  }

  void SetPaths() {
    GameFolder = platform::ExecutableFolder();
    DataFolderPath = GameFolder + DataFolder;
    platform::SetCurrentFolder(GameFolder);
    // Only bit 0 is set; other bits of PositionCheckOff stay as they were.
    if (TestPlayMode && platform::FileExists(GameFolder + "Game_PosErrorStop.txt")) PositionCheckOff |= 1;
    game_dat_path_ = GameFolder + DataFolder + "BasicData/Game.dat";
  }

  // Drops the last character of DataFolder unconditionally, so the name must end in its separator:
  // "Data/" with the extension ".zelt" gives "Data.zelt" in the game folder.
  std::string WholeFolderArchivePath() const {
    return GameFolder + DataFolder.substr(0, DataFolder.size() - 1) + ArchiveExtension;
  }

  // Looks at the whole-folder archive first. If the data turns out to be a plain folder, the
  // archives inside that folder decide the kind and key instead.
  bool RegisterArchives() {
    services_.SetUseArchives(true);
    services_.ApplyDownloadedData();
    // This call also fills ArchiveExtension, so it must come before WholeFolderArchivePath, which
    // uses the extension.
    ArchiveKeyText = services_.BuildArchiveKeyText(-1, &ArchiveExtension);
    const std::string archive = WholeFolderArchivePath();
    // Starts as true, so a key is demanded unless the detection says otherwise.
    bool enciphered = true;
    int kind = DetectGameDataKind(archive, &enciphered);
    switch (kind) {
      case kGameDataMissing:
        ShowStartupError(FormatText(
            Localize("以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s"),
            GameFolder + DataFolder));
        return false;
      case kGameDataUnknownKind:
        ShowStartupError(FormatText(
            Localize("以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s"), archive));
        return false;
      case kGameDataNotGameData:
      case kGameDataTooOld:
        ShowStartupError(
            FormatText(Localize("以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデ"
                                "ータと認識できませんでした。起動を中止します。\r\n\r\n %s"),
                       archive));
        return false;
      case kGameDataPlainFolder:
        // The && guarantees that the search has filled kind_found_ and archive_found_ before they
        // are passed on. An empty archive_found_ means no enciphered archive was named, so no key
        // text is asked for.
        return SearchDataFolder() && SetArchiveKey(kind_found_, archive_found_, !archive_found_.empty());
      default:
        return SetArchiveKey(kind, archive, enciphered);
    }
  }

  bool SearchDataFolder() {
    // The returned text is dropped: ArchiveKeyText keeps what RegisterArchives stored, and just
    // the extension is refreshed for the search below.
    services_.BuildArchiveKeyText(0, &ArchiveExtension);
    ArchiveFolderSearch search;
    // The search is given an extension but no folder, so the data folder is made current for it
    // and the game folder restored afterwards.
    if (platform::SetCurrentFolder(DataFolderPath)) {
      search = SearchArchivesInFolder(ArchiveExtension);
      platform::SetCurrentFolder(GameFolder);
    }
    using Stop = ArchiveFolderSearch::Stop;
    switch (search.stop) {
      case Stop::kTwoKinds:
        ShowStartupError(FormatText(
            Localize(
                "以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されていなければデー"
                "タを読み込むことはできません。\r\n起動を中断します。\r\n\r\n %s\r\n\r\n %s"),
            search.first_name, search.second_name));
        return false;
      case Stop::kUnknownKind:
        ShowUnknownArchiveVersion(search.first_name);
        return false;
      case Stop::kTooOld:
        ShowStartupError(
            FormatText(Localize("以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことがで"
                                "きませんでした。\r\n起動を中断します。\r\n\r\n %s"),
                       search.first_name));
        return false;
      case Stop::kNone:
        break;
    }
    kind_found_ = search.kind;
    // The archive named when its key text is missing: one that needs it.
    archive_found_ = search.enciphered_name;
    return true;
  }

  void ShowUnknownArchiveVersion(const std::string& name) {
    ShowStartupError(
        FormatText(Localize("以下の暗号化データは、現在の Game.exe では\r\n動作させられない未知のバー"
                            "ジョンのため読み込めません。\r\n起動を中断します。\r\n\r\n %s"),
                   name));
  }

  // The key texts of the two archive kinds are not part of this program; an archive
  // whose key it was not given cannot be read, so the start stops as for an archive
  // of a kind it does not know. Archives that say "no key" are read with the empty
  // key string and need no key text at all.
  bool SetArchiveKey(int kind, const std::string& archive, bool enciphered) {
    // A plain folder matches neither branch and keeps the key text RegisterArchives built.
    if ((kind == kGameDataFirstKind || kind == kGameDataSecondKind) && !enciphered) {
      ArchiveKeyText.clear();
    } else if (kind == kGameDataFirstKind || kind == kGameDataSecondKind) {
      std::string key = services_.ArchiveKindKeyText(kind);
      if (key.empty()) {
        // An empty key stops the start either way; the path decides the message. The whole-folder
        // archive is reported as unreadable game data, an archive inside the data folder as one of
        // an unknown version.
        if (archive == WholeFolderArchivePath()) {
          ShowStartupError(FormatText(
              Localize("以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n %s"),
              archive));
        } else {
          ShowUnknownArchiveVersion(archive);
        }
        return false;
      }
      ArchiveKeyText = key;
    }
    // The limit applies to the built, cleared and looked-up key alike, so it stands after the
    // branches.
    if (ArchiveKeyText.size() > data::kArchiveKindKeyTextMax)
      ArchiveKeyText.resize(data::kArchiveKindKeyTextMax);
    // The archive layer gets the extension without its dot: ".zelt" is passed as "zelt".
    std::string_view extension = ArchiveExtension;
    if (extension.starts_with('.')) extension.remove_prefix(1);
    services_.ConfigureArchiveLayer(extension, ArchiveKeyText);
    return true;
  }

  void ReadGameDat() {
    // Needs the archive layer configured by SetArchiveKey, since the data folder may exist just as
    // an archive.
    services_.LoadGameSettings(game_dat_path_);
    platform::SetSoundVolumeCurve(Game_Settings::GetValue(kSettingValueDataVersion) <=
                                          kOldVolumeCurveDataVersion
                                      ? platform::SoundVolumeCurve::kOld
                                      : platform::SoundVolumeCurve::kNew);
    platform::SetRunWhileInactive(true);
    MidiAllowed = 1;
    KitLog(Localize("ゲーム基本情報ファイル読み込み完了\n"));

    // Every desktop depth other than 16 becomes 32, so a 24-bit desktop also asks for 32.
    const int depth = desktop_depth_ == 16 ? 16 : 32;
    if (IsSupportedTileSize(Game_Settings::GetByte(kSettingByteTileSize))) {
      TileSize = Game_Settings::GetByte(kSettingByteTileSize);
    }
    ScreenSizeChoice screen = ChooseScreenSize(Game_Settings::GetValue(kSettingValueScreenWidth),
                                               Game_Settings::GetValue(kSettingValueScreenHeight),
                                               Game_Settings::GetByte(kSettingByteSnapScreenSize) >= 1);
    // Scale, size, tile size and FrameFactor are all in place before ResetSystemStateForScreen
    // runs at the end of this step.
    ScreenScale = screen.scale;
    ScreenWidth = screen.width;
    ScreenHeight = screen.height;
    // The function-key switches stay on until the title start reads Game.dat again.
    for (int byte = kFirstKeySwitchByte; byte <= kLastKeySwitchByte; ++byte) Game_Settings::SetByte(byte, 1);
    platform::SetScreenMode(ScreenWidth, ScreenHeight, depth, kRefreshRate);
    platform::SetSmoothScaling(Game_Settings::GetByte(kSettingByteSmoothScaling) == 1);
    FrameFactor = FrameFactorFor(Game_Settings::GetByte(kSettingByteFramesPerSecond));
    services_.ResetSystemStateForScreen();
  }

  void ReadPlayerSettings() {
    ReadGameIni(&start_flag_, &SoftModeFlag, &WindowModeFlag, &SEandBGM, &FrameModeSetting);
    // The adjustment is made before SetWindowMode below, so the platform receives the corrected
    // mode.
    if (desktop_depth_ == 24 && WindowModeFlag == 1) {
      WindowModeFlag = 0;
      platform::ShowMessageBox(
          Localize("画面モード調整"),
          Localize("24ビットカラーの画面モードでは、\r\nウィンドウモードでの起動ができません。\r\n"
                   "強制的に全画面で起動します。"));
    }
    // A chosen display needs no record: the debug window then keeps to the display the
    // game window is on.
    if (Display_Number >= 1) {
      // Display_Number counts from 1 and the platform from 0: 2 selects display 1, while 0 takes
      // the other branch and passes -1.
      platform::SetStartDisplay(Display_Number - 1);
    } else {
      platform::SetStartDisplay(-1);
      RecordMonitorRect();
    }
    platform::SetWindowMode(WindowModeFlag == 1);
    // A 1 here was written by an earlier start that did not get as far as writing 0 again. The
    // window is forced for this run, replacing the mode chosen above.
    if (start_flag_ == 1) {
      WindowModeFlag = 1;
      platform::SetWindowMode(true);
      platform::ShowMessageBox(
          Localize("起動中です、初期化処理を行っています"),
          Localize(
              "前回の起動失敗を検知しました。\r\nこのあと起動に失敗した場合は、【ゲームを閉じた後】、以下のど"
              "ちらかをお試しください。\r\n\r\n-"
              "「Config」を起動し「グラフィック表示モード」を「ソフトウェアモ"
              "ード」にする。\r\n\r\n- または「Game.ini」を開き「SoftModeFlag」の行を「SoftModeFlag=1」に書き"
              "替える。"));
    }
    // Drawing is always done in software here; the flag only decides whether a start
    // that never finishes is noticed next time.
    if (SoftModeFlag != 1) WriteGameIni(1, 0);
  }

  // The list and the platform's display numbers share one order, so the index under the cursor
  // fits both. Displays beyond the list's capacity are not stored, hence the check against
  // list.count; without a match MonitorRect is left alone.
  static void RecordMonitorRect() {
    MonitorRectList list;
    const std::vector<platform::DisplayRect> displays = platform::GetDisplays();
    for (const platform::DisplayRect& display : displays) CollectMonitorRect(display, &list);
    const int nearest = platform::DisplayUnderCursor();
    if (nearest >= 0 && nearest < list.count) MonitorRect = list.items[nearest];
  }

  bool StartKit() {
    platform::SetWindowStyle(platform::WindowStyle::kFramed);
    UpdateWindowCaption(-1);
    platform::SetWindowSizeRate(1.0);
    if (services_.StartKit() != 0) {
      platform::ShowMessageBox(
          Localize("エラー"),
          Localize(
              "起動に失敗しました。\r\nすでにGame.exeが実行されている可能性があります。\r\n\r\n※タスクバー上"
              "にもGameを確認できない場合は、\r\n　Ctrl+Alt+"
              "Delの「タスクマネージャ」からGameプロセスを切ってくだ"
              "さい。"));
      // Clears the start flag, so that a start refused here is not reported as a failure next
      // time.
      WriteGameIni(0, 0);
      return false;
    }
    UpdateWindowCaption(0);
    // 11 waits of 16 ms, made as one pause of 176 ms.
    platform::WaitMilliseconds(kCaptionSettleWaits * kCaptionSettleMilliseconds);
    PrivateFontList.clear();
    return true;
  }

  // Loose font files beside the game and in the data folder; fonts inside archives
  // are not found.
  void RegisterPrivateFonts() {
    RegisterFontsIn(GameFolder, "");
    RegisterFontsIn(DataFolderPath, DataFolder);
    platform::SetCurrentFolder(GameFolder);
  }

  // The list gets the name with its prefix, such as "Data/x.ttf", but the service gets the bare
  // name, which relies on the folder made current here. A folder that cannot be entered is
  // skipped.
  void RegisterFontsIn(const std::string& folder, const std::string& listed_prefix) {
    if (!platform::SetCurrentFolder(folder)) return;
    for (const char* pattern : {"*.ttf", "*.ttc"}) {
      platform::FindData found;
      int search = platform::FindFirst(pattern, &found);
      if (search < 0) continue;
      do {
        // In a do-while loop, continue still evaluates the FindNext condition, so the search moves
        // past the folder.
        if (found.is_folder) continue;
        PrivateFontList.push_back(listed_prefix + found.name);
        services_.RegisterPrivateFont(found.name);
      } while (platform::FindNext(search, &found));
      platform::FindClose(search);
    }
  }

  void PreloadArchives() {
    PreloadedArchiveList = services_.PreloadArchives();
    platform::SetCurrentFolder(GameFolder);
  }

  void HookMainWindow() {
    platform::SetWindowSizeHook(MainWindowHook);
    // The old log must go before the held note is appended; in the other order the note would be
    // deleted with it.
    platform::DeleteFile(GameFolder + kErrorLogFileName);
    LogHeldGameIniNote();
    UpdateWindowCaption(1);
  }

  void OpenDebugWindow() {
    // Must follow ReadPlayerSettings, which may change WindowModeFlag; in full screen the request
    // is ignored.
    if (options_.use_debug_window && WindowModeFlag != 0) services_.CreateDebugWindow();
  }

  void BindMidi() {
    if (Game_Settings::GetByte(kSettingByteUseMidi) != 1) return;
    if (!services_.LoadMidiPlayer()) {
      platform::ShowMessageBox(
          Localize("初期化失敗"),
          Localize("実行ファイルの場所に「 GuruGuruSMF4.dll 」が見つかりませんでした。\r\nMIDI再"
                   "生なしで起動します。"),
          platform::MessageBoxButtons::kOkCancel);
      // A missing player does not stop the start: MIDI is switched off and no device is opened.
      MidiAllowed = 0;
      return;
    }
    services_.OpenMidiDevice(Game_Settings::GetByte(kSettingByteMidiDevice) == 0 ? kMidiDefaultDevice
                                                                                 : kMidiOtherDevice);
  }

  StartupServices& services_;
  CommandLineOptions options_;
  int desktop_depth_ = 32;
  int32_t start_flag_ = 0;
  std::string game_dat_path_;
  int kind_found_ = kGameDataPlainFolder;
  std::string archive_found_;
};

}  // namespace

// Stores edges, not sizes: x 1920 and width 1280 give a right edge of 3200. The result is true
// even when the list is full and the monitor is dropped.
bool CollectMonitorRect(const platform::DisplayRect& monitor, MonitorRectList* list) {
  if (list->count < kMonitorRectListCapacity) {
    list->items[list->count++] = {monitor.x, monitor.y, monitor.x + monitor.width,
                                  monitor.y + monitor.height};
  }
  return true;
}

void MainWindowHook(platform::WindowSizeEvent event) {
  // Any event other than maximising clears the flag.
  WindowMaximised = event == platform::WindowSizeEvent::kMaximized ? 1 : 0;
}

int GameMain(std::string_view command_line, StartupServices& services) {
  if (!StartUp(command_line, services).Run()) return -1;
  return services.RunTitleAndMainLoop();
}

int GameMain(std::string_view command_line) {
  // Lives on this stack frame until the main loop has returned, which covers every use of the
  // reference passed on.
  KitStartupServices services;
  return GameMain(command_line, services);
}
