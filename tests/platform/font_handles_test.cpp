#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "font_test_fonts.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "support/font_files.h"
#include "support/temp_folder.h"

namespace {

using namespace platform;
namespace hooks = platform::testing;

class FontHandles : public ::testing::Test {
 protected:
  void TearDown() override {
    DeleteAllFontHandles();
    hooks::RemoveAllPrivateFonts();
    hooks::HideSystemFonts(false);
    SetFontFallbackLanguage(FontLanguage::kJapanese);
  }
};

TEST_F(FontHandles, PrivateFontMakesItsFamiliesUsableUntilRemoved) {
  hooks::HideSystemFonts(true);
  EXPECT_FALSE(IsFontInstalled("IPAPGothic"));
  EXPECT_EQ(AddPrivateFont(test_fonts::kPGothic), 1);
  // The English and the localised family name, in any ASCII case.
  for (const char* name : {"IPAPGothic", "ipapgothic", "IPA Pゴシック", "ipa pゴシック"}) {
    EXPECT_TRUE(IsFontInstalled(name)) << name;
  }
  int font = CreateFontHandle("IPA Pゴシック", 20, 5, kFontTypeAntialiasing);
  ASSERT_GE(font, 1);
  EXPECT_EQ(hooks::FontFileOf(font), test_fonts::kPGothic);

  EXPECT_TRUE(RemovePrivateFont(test_fonts::kPGothic));
  EXPECT_FALSE(IsFontInstalled("IPAPGothic"));
  EXPECT_FALSE(RemovePrivateFont(test_fonts::kPGothic));
  // A handle made before the removal keeps drawing with its font.
  EXPECT_GT(GetFontStringWidth("あ", font), 0);
}

TEST_F(FontHandles, PrivateFontsAreReadByRelativePathAndCountRegistrations) {
  test_support::TempFolder t;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(test_fonts::kCjk, &bytes));
  CreateFolder(t / "Data");
  ASSERT_TRUE(WriteBinaryFile(t / "Data/game.ttc", bytes.data(), bytes.size()));
  std::string before = GetCurrentFolder();
  SetCurrentFolder(t.path());
  hooks::HideSystemFonts(true);
  int faces = AddPrivateFont("Data/game.ttc");
  EXPECT_GT(faces, 1);  // every face of the collection
  EXPECT_EQ(AddPrivateFont("data/GAME.ttc"), faces);
  EXPECT_TRUE(IsFontInstalled("Noto Sans CJK KR"));
  EXPECT_TRUE(RemovePrivateFont("Data/game.ttc"));
  EXPECT_TRUE(IsFontInstalled("Noto Sans CJK KR")) << "registered twice, removed once";
  EXPECT_TRUE(RemovePrivateFont("Data/game.ttc"));
  EXPECT_FALSE(IsFontInstalled("Noto Sans CJK KR"));
  SetCurrentFolder(before);
}

TEST_F(FontHandles, FilesThatAreNotFontsAreRefused) {
  test_support::TempFolder t;
  t.Write("broken.ttf", std::string("\0\1\0\0garbage", 11));
  t.Write("empty.ttc", "");
  EXPECT_EQ(AddPrivateFont(t / "broken.ttf"), 0);
  EXPECT_EQ(AddPrivateFont(t / "empty.ttc"), 0);
  EXPECT_EQ(AddPrivateFont(t / "missing.ttf"), 0);
  EXPECT_FALSE(RemovePrivateFont(t / "broken.ttf"));
}

TEST_F(FontHandles, OnlyRegularFilesOfAFontsSizeAreRead) {
  test_support::TempFolder t;
  // A pipe would wait for a writer for ever; a sparse file of a huge size would not fit
  // in memory.
  ASSERT_EQ(::mkfifo((t / "pipe.ttf").c_str(), 0600), 0);
  const std::string huge = t / "huge.ttf";
  t.Write("huge.ttf", "");
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMaxPrivateFontBytes) + 1), 0);
  for (const char* name : {"pipe.ttf", "huge.ttf"}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(AddPrivateFont(t / name), 0) << name;
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(name), std::string::npos) << name;
  }
  // A font within the limit is still read.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(test_fonts::kPGothic, &bytes));
  ASSERT_TRUE(WriteBinaryFile(t / "fine.ttf", bytes.data(), bytes.size()));
  EXPECT_EQ(AddPrivateFont(t / "fine.ttf"), 1);
}

TEST_F(FontHandles, ShippedFontWithAWindowsNameIsInstalled) {
  // A game may ship a font under a Windows name; then it is really there.
  hooks::HideSystemFonts(true);
  AddPrivateFont(test_fonts::kLatin);
  EXPECT_TRUE(IsFontInstalled("dejavu sans"));
  EXPECT_FALSE(IsFontInstalled("Meiryo"));
}

TEST_F(FontHandles, CharactersTheFontLacksComeFromFallbackFonts) {
  // IPAGothic has no Hangul: the fallback fonts draw real, distinct glyphs for it
  // rather than the replacement glyph.
  SetFontFallbackLanguage(FontLanguage::kKorean);
  int font = CreateFontHandle("IPAGothic", 20, 5, kFontTypeAntialiasing);
  ASSERT_GE(font, 1);
  auto drawn = [&](std::string_view text) {
    hooks::ResetGraphics();
    int screen = MakeScreen(24, 24, false);
    SetDrawTarget(screen);
    DrawFontString(0, 0, text, 0xFFFFFF, font);
    return hooks::ReadImagePixels(screen);
  };
  const auto replacement = drawn("\xEF\xBF\xBD");
  EXPECT_NE(drawn("한"), replacement);
  EXPECT_NE(drawn("한"), drawn("국"));
  hooks::ResetGraphics();
  // With no font at all nothing can stand in.
  hooks::HideSystemFonts(true);
  EXPECT_EQ(CreateFontHandle("IPAGothic", 20, 5, kFontTypeAntialiasing), -1);
}

TEST_F(FontHandles, HandleLifecycle) {
  int a = CreateFontHandle("IPAGothic", 24, 5, kFontTypeAntialiasingEdge8x8, kCharSetUtf8, 2);
  int b = CreateFontHandle("IPAGothic", 0, -1, kFontTypeNormal, kCharSetUtf8, -1);
  ASSERT_GE(a, 1);
  ASSERT_GE(b, 1);
  FontInfo info;
  ASSERT_TRUE(GetFontInfo(b, &info));
  EXPECT_EQ(info.size, kDefaultFontSize);
  EXPECT_EQ(info.thickness, kDefaultFontThickness);
  EXPECT_EQ(info.edge_size, 1);
  EXPECT_TRUE(IsFontHandleValid(a));
  EXPECT_TRUE(CanCacheFontGlyphs(a));
  EXPECT_EQ(DeleteFontHandle(a), 0);
  EXPECT_FALSE(IsFontHandleValid(a));
  EXPECT_FALSE(CanCacheFontGlyphs(a));
  EXPECT_EQ(DeleteFontHandle(a), -1);
  EXPECT_EQ(GetFontStringWidth("x", a), -1);
  DeleteAllFontHandles();
  EXPECT_FALSE(IsFontHandleValid(b));
  EXPECT_EQ(FontHandleCount(), 0);
  for (int bad : {-1, 0, 0x7FFFFFFF}) EXPECT_FALSE(IsFontHandleValid(bad));
  // Sizes no screen can show are refused rather than allocated.
  EXPECT_EQ(CreateFontHandle("IPAGothic", kMaxFontSize + 1, 5, 0), -1);
  EXPECT_GE(CreateFontHandle("IPAGothic", 9999 % kMaxFontSize, 99, 0x7F, 99, 99), 1);
}

TEST_F(FontHandles, WidthsNeverReadPastTheTextAndCutSequencesAreOneGlyph) {
  int font = CreateFontHandle("IPAGothic", 20, 5, kFontTypeAntialiasing);
  ASSERT_GE(font, 1);
  const int a = GetFontStringWidth("a", font);
  const int kana = GetFontStringWidth("あ", font);  // E3 81 82
  const int replacement = GetFontStringWidth("\xEF\xBF\xBD", font);
  ASSERT_GT(a, 0);
  ASSERT_GT(kana, a);
  ASSERT_GT(replacement, 0);
  struct Case {
    std::string text;
    int width;
  };
  const Case cases[] = {
      {"", 0},
      {"\xE3\x81", replacement},  // cut after two of three bytes
      {"\xE3", replacement},      // only the lead byte
      {"a\xE3\x81", a + replacement},
      {"\xE3\x81"
       "a",
       replacement + a},                  // the cut sequence ends at 'a'
      {"\x80\x80", 2 * replacement},      // stray continuation bytes
      {"\xF0\x9F\x98", replacement},      // cut four-byte sequence
      {"\xED\xA0\x80", 3 * replacement},  // encoded surrogate: lead and two strays
      {"\xC0\xAF", 2 * replacement},      // overlong slash
  };
  for (const Case& c : cases) EXPECT_EQ(GetFontStringWidth(c.text, font), c.width) << c.text.size();

  const std::string text = "aあa";
  EXPECT_EQ(GetFontStringWidthN(text, 1, font), a);
  EXPECT_EQ(GetFontStringWidthN(text, 3, font), a + replacement);  // range ends in the kana
  EXPECT_EQ(GetFontStringWidthN(text, 4, font), a + kana);
  EXPECT_EQ(GetFontStringWidthN(text, 999, font), 2 * a + kana);
  // A view into a longer buffer: bytes behind the view are never looked at.
  std::string buffer = "\xE3\x81\x82";
  EXPECT_EQ(GetFontStringWidth(std::string_view(buffer.data(), 2), font), replacement);
}

TEST_F(FontHandles, CharBytesPerCodePage) {
  struct Case {
    int code_page;
    std::string text;
    size_t pos;
    int bytes;
  };
  const Case cases[] = {
      {65001, "a", 0, 1},
      {65001, "\xE3\x81\x82", 0, 3},
      {65001, "\xE3\x81", 0, 2},  // cut: what is there, no more
      {65001, "\xF0\x9F\x98\x80", 0, 4},
      {65001, "\xE3\x81\x82", 1, 1},
      {65001, "abc", 3, 0},
      {65001, "abc", 99, 0},
      {932, "\x82\xA0", 0, 2},
      {932, "\x82", 0, 1},      // lead byte at the end
      {932, "\xA0\x82", 0, 1},  // half-width katakana
      {932, "\xE0\x40", 0, 2},
      {949, "\xB0\xA1", 0, 2},
      {950, "\xA4\x40", 0, 2},
      {936, "\xC4\xE3", 0, 2},
      {936, "\xFF\x41", 0, 1},
      {1252, "\xE9\x41", 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetCharBytes(c.code_page, c.text, c.pos), c.bytes)
        << c.code_page << " pos " << c.pos << " size " << c.text.size();
  }
}

TEST_F(FontHandles, DefaultFontIsRebuiltAfterAChange) {
  SetDefaultFont("IPAGothic");
  SetDefaultFontSize(10);
  const int small = GetDefaultStringWidth("あいう");
  SetDefaultFontSize(20);
  EXPECT_EQ(GetDefaultFontSize(), 20);
  EXPECT_EQ(GetDefaultStringWidth("あいう"), 2 * small);
  SetDefaultFontType(kFontTypeAntialiasing);
  SetDefaultFontThickness(5);
  EXPECT_EQ(GetDefaultFontType(), kFontTypeAntialiasing);
  EXPECT_EQ(GetDefaultFontThickness(), 5);
  EXPECT_EQ(GetDefaultFontName(), "IPAGothic");
  // The default font survives the deletion of every handle.
  DeleteAllFontHandles();
  EXPECT_EQ(GetDefaultStringWidth("あいう"), 2 * small);
}

// Settings that come back (the error panel's and the game's) find their font again, but
// never one built before the installed fonts changed.
TEST_F(FontHandles, DefaultFontFollowsFontsInstalledSinceItWasBuilt) {
  hooks::HideSystemFonts(true);
  ASSERT_EQ(AddPrivateFont(test_fonts::kLatin), 1);
  SetDefaultFont("IPAGothic");
  SetDefaultFontSize(20);
  const int substitute = GetDefaultStringWidth("iii");
  SetDefaultFontSize(11);
  GetDefaultStringWidth("iii");
  SetDefaultFontSize(20);
  EXPECT_EQ(GetDefaultStringWidth("iii"), substitute);

  ASSERT_EQ(AddPrivateFont(test_fonts::kGothic), 1);
  SetDefaultFont("IPAGothic");
  // The half-width letters of the installed face, not the substitute's.
  EXPECT_EQ(GetDefaultStringWidth("iii"), 30);
  EXPECT_NE(substitute, 30);
}

// How names resolve must not change with the other font packages a machine holds. Most
// desktops have the URW faces (scripts/setup installs them), whose fontconfig rules put
// Helvetica's faces into every sans-serif fallback list; the same table holds with those
// faces hidden by a configuration of the test's own.
enum class UrwFaces { kInstalled, kHidden };

// fontconfig's rules as this machine has them, less the URW package's, over the folders
// of the fonts the tests draw with: a machine without the URW faces.
std::string ConfigurationWithoutUrwFaces() {
  namespace fs = std::filesystem;
  std::set<std::string> folders;
  for (const char* file : {test_fonts::kGothic, test_fonts::kPGothic, test_fonts::kMincho,
                           test_fonts::kPMincho, test_fonts::kCjk, test_fonts::kLatin,
                           test_fonts::kMetricSans, test_fonts::kMetricSerif, test_fonts::kMetricMono}) {
    folders.insert(fs::path(file).parent_path());
  }
  std::set<std::string> rules;  // read in the order of their names, as fontconfig does
  for (const fs::directory_entry& entry : fs::directory_iterator("/etc/fonts/conf.d")) {
    const std::string name = entry.path().filename();
    if (entry.path().extension() == ".conf" && name.find("urw") == std::string::npos)
      rules.insert(entry.path());
  }
  std::string xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
  for (const std::string& folder : folders) xml += "  <dir>" + folder + "</dir>\n";
  for (const std::string& rule : rules) xml += "  <include>" + rule + "</include>\n";
  return xml + "  <cachedir>/var/cache/fontconfig</cachedir>\n</fontconfig>\n";
}

class FontResolution : public FontHandles, public ::testing::WithParamInterface<UrwFaces> {
 protected:
  void SetUp() override {
    if (GetParam() == UrwFaces::kHidden) {
      ASSERT_TRUE(hooks::UseFontConfiguration(ConfigurationWithoutUrwFaces()));
    }
    ASSERT_EQ(IsFontInstalled("Nimbus Sans"), GetParam() == UrwFaces::kInstalled)
        << "scripts/setup installs fonts-urw-base35";
  }
  void TearDown() override {
    if (GetParam() == UrwFaces::kHidden) {
      EXPECT_TRUE(hooks::UseFontConfiguration(""));
    }
    FontHandles::TearDown();
  }
};

INSTANTIATE_TEST_SUITE_P(UrwFaces, FontResolution, ::testing::Values(UrwFaces::kInstalled, UrwFaces::kHidden),
                         [](const auto& info) {
                           return info.param == UrwFaces::kInstalled ? "Installed" : "Hidden";
                         });

TEST_P(FontResolution, WindowsNamesAreSubstitutedButNeverInstalled) {
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {"ＭＳ ゴシック", test_fonts::kGothic},
      {"MS Gothic", test_fonts::kGothic},
      {"MS UI Gothic", test_fonts::kPGothic},
      {"ＭＳ Ｐゴシック", test_fonts::kPGothic},
      {"Microsoft Sans Serif", test_fonts::kLatin},
      {"Meiryo", test_fonts::kPGothic},
      {"ＭＳ 明朝", test_fonts::kMincho},
      {"Malgun Gothic", test_fonts::kCjk},
      {"Microsoft YaHei", test_fonts::kCjk},
      // Proportional Japanese names keep proportional faces.
      {"MS PMincho", test_fonts::kPMincho},
      {"ＭＳ Ｐ明朝", test_fonts::kPMincho},
      {"Yu Mincho", test_fonts::kPMincho},
      {"Yu Gothic", test_fonts::kPGothic},
      {"游ゴシック", test_fonts::kPGothic},
      // A face with the same widths where one is installed; a Latin face otherwise,
      // never a face that only shares the kind of font.
      {"Arial", test_fonts::kMetricSans},
      {"Tahoma", test_fonts::kLatin},
      {"Arial Narrow", test_fonts::kLatin},
      // Only ASCII blanks are left out of a name: with a full-width space or full-width
      // letters the name is not a metric-compatible one.
      {"Times\u3000New Roman", test_fonts::kLatinSerif},
      {"Ａｒｉａｌ", test_fonts::kGothic},
      {"ＭＳ　ゴシック", test_fonts::kGothic},
      {"ＭＳゴシック", test_fonts::kGothic},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(IsFontInstalled(c.name)) << c.name;
    int font = CreateFontHandle(c.name, 16, 5, kFontTypeNormal);
    ASSERT_GE(font, 1) << c.name;
    EXPECT_EQ(hooks::FontFileOf(font), c.file) << c.name;
  }
}

// Japanese games are laid out in fixed-pitch faces: half-width letters and digits,
// full-width kana. A proportional Latin face would change every line and window width.
TEST_P(FontResolution, JapaneseNamesMeasureAsTheIpaFaces) {
  const std::string line = std::string(16, 'i') + "1234あいう";
  const int ipa = CreateFontHandle("IPAGothic", 22, 5, kFontTypeAntialiasing);
  ASSERT_GE(ipa, 1);
  const int half = GetFontStringWidth("i", ipa);
  const int full = GetFontStringWidth("あ", ipa);
  ASSERT_EQ(GetFontStringWidth(line, ipa), 20 * half + 3 * full);
  for (const char* name : {"ＭＳ ゴシック", "ＭＳ 明朝", "MS Gothic", "MS Mincho"}) {
    const int font = CreateFontHandle(name, 22, 5, kFontTypeAntialiasing);
    ASSERT_GE(font, 1) << name;
    EXPECT_EQ(GetFontStringWidth(line, font), GetFontStringWidth(line, ipa)) << name;
  }
}

TEST_P(FontResolution, LatinFontsMeasureWithTheirMetricCompatibleFaces) {
  struct Case {
    const char* name;
    const char* face;
    const char* file;  // nullptr: the configuration chooses among faces of the same widths
    const char* like = nullptr;  // the name as listed, which must give the same face
  };
  const Case cases[] = {
      {"Arial", "Liberation Sans", test_fonts::kMetricSans},
      {"Times New Roman", "Liberation Serif", test_fonts::kMetricSerif},
      {"Courier New", "Liberation Mono", test_fonts::kMetricMono},
      {"Helvetica", "Liberation Sans", nullptr},
      {"Times", "Liberation Serif", nullptr},
      {"Courier", "Liberation Mono", nullptr},
      // fontconfig ignores letter case and blanks in family names, and so do these.
      {"Times New Roman ", "Liberation Serif", test_fonts::kMetricSerif, "Times New Roman"},
      {"times new roman", "Liberation Serif", test_fonts::kMetricSerif, "Times New Roman"},
      {"TimesNewRoman", "Liberation Serif", test_fonts::kMetricSerif, "Times New Roman"},
      {" ARIAL", "Liberation Sans", test_fonts::kMetricSans, "Arial"},
      {"CourierNew", "Liberation Mono", test_fonts::kMetricMono, "Courier New"},
      {"helvetica ", "Liberation Sans", nullptr, "Helvetica"},
      {"Ti mes", "Liberation Serif", nullptr, "Times"},
      {"COURIER", "Liberation Mono", nullptr, "Courier"},
  };
  const std::string line = "The quick brown fox jumps over the lazy dog, 0123456789.";
  const int other_face = CreateFontHandle("DejaVu Sans", 22, 5, kFontTypeAntialiasing);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int asked = CreateFontHandle(c.name, 22, 5, kFontTypeAntialiasing);
    const int own = CreateFontHandle(c.face, 22, 5, kFontTypeAntialiasing);
    ASSERT_GE(asked, 1);
    ASSERT_GE(own, 1);
    if (c.file) {
      EXPECT_EQ(hooks::FontFileOf(asked), c.file);
    }
    if (c.like) {
      const int listed = CreateFontHandle(c.like, 22, 5, kFontTypeAntialiasing);
      ASSERT_GE(listed, 1);
      EXPECT_EQ(hooks::FontFileOf(asked), hooks::FontFileOf(listed));
    }
    const int width = GetFontStringWidth(line, asked);
    const int expected = GetFontStringWidth(line, own);
    EXPECT_NEAR(width, expected, expected * 0.05);
    EXPECT_NE(width, GetFontStringWidth(line, other_face));
    // A stand-in, not the font itself: the game's own fallback order still applies.
    EXPECT_FALSE(IsFontInstalled(c.name));
  }
}

// A game may ship the font itself: the name written otherwise then finds that font, as
// the name as listed does, not a stand-in.
TEST_P(FontResolution, AMetricNameWrittenOtherwiseFindsTheShippedFontItself) {
  test_support::TempFolder t;
  std::vector<uint8_t> latin;
  ASSERT_TRUE(ReadWholeFile(test_fonts::kLatin, &latin));
  const std::vector<uint8_t> renamed = testsupport::RenamedFont(latin, "Times New Roman");
  ASSERT_FALSE(renamed.empty());
  ASSERT_TRUE(WriteBinaryFile(t / "times.ttf", renamed.data(), renamed.size()));
  ASSERT_EQ(AddPrivateFont(t / "times.ttf"), 1);
  for (const char* name : {"Times New Roman", "Times New Roman ", "times new roman", "TimesNewRoman"}) {
    const int font = CreateFontHandle(name, 16, 5, kFontTypeNormal);
    ASSERT_GE(font, 1) << name;
    EXPECT_EQ(hooks::FontFileOf(font), t / "times.ttf") << name;
  }
}

TEST_P(FontResolution, UnknownNamesFallBackByLanguage) {
  struct Case {
    FontLanguage language;
    const char* family;
  };
  const Case cases[] = {
      {FontLanguage::kJapanese, "IPAGothic"},
      {FontLanguage::kKorean, "Noto Sans CJK KR"},
      {FontLanguage::kTraditionalChinese, "Noto Sans CJK TC"},
      {FontLanguage::kSimplifiedChinese, "Noto Sans CJK SC"},
      {FontLanguage::kWestern, "DejaVu Sans"},
  };
  for (const Case& c : cases) {
    SetFontFallbackLanguage(c.language);
    int font = CreateFontHandle("No Such Font 12345", 16, 5, kFontTypeAntialiasing);
    ASSERT_GE(font, 1);
    FontInfo info;
    ASSERT_TRUE(GetFontInfo(font, &info));
    EXPECT_EQ(info.family, c.family);
    EXPECT_EQ(info.requested_name, "No Such Font 12345");
  }
}

}  // namespace
