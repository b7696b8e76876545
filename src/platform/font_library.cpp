// Font files: the FreeType library, the installed families (fontconfig), private fonts,
// and which file stands for a requested name.

#include <fontconfig/fontconfig.h>
// After fontconfig.h, which it needs.
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/fonts_testing.h"
#include "platform/internal/font_internal.h"

namespace platform {
namespace internal {
namespace {

struct Candidate {
  FontSource source;
  int score = 0;  // lower is closer to a regular upright face
};

std::string FoldCase(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

int StyleScore(int weight, int slant, int width) {
  int score = std::abs(weight - FC_WEIGHT_REGULAR);
  if (slant != FC_SLANT_ROMAN) score += 1000;
  if (width != FC_WIDTH_NORMAL) score += 100;
  return score;
}

// Keeps the candidate closest to a regular face; ties go to the smaller path and index
// so that the choice does not depend on the order fontconfig lists files in.
void Offer(std::map<std::string, Candidate>& table, const std::string& family, Candidate candidate) {
  std::string key = FoldCase(family);
  candidate.source.family = family;
  auto it = table.find(key);
  if (it == table.end()) {
    table.emplace(key, std::move(candidate));
    return;
  }
  const Candidate& old = it->second;
  auto rank = [](const Candidate& c) { return std::tie(c.score, c.source.path, c.source.face_index); };
  if (rank(candidate) < rank(old)) it->second = std::move(candidate);
}

struct PrivateFont {
  std::string path;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  std::vector<std::pair<int, std::vector<std::string>>> faces;  // index, families
  int registrations = 0;
};

struct Library {
  FT_Library freetype = nullptr;
  bool system_listed = false;
  std::map<std::string, Candidate> system_families;
  std::vector<PrivateFont> private_fonts;
  FontLanguage language = FontLanguage::kJapanese;
  bool chain_built = false;
  std::vector<FontSource> chain;
  bool system_fonts_hidden = false;  // tests: only private fonts exist
  // Counts the changes that may make a name resolve to another face.
  uint64_t generation = 0;
};

// Never destroyed: font handles held by other static objects close their faces at exit,
// after any static library object would be gone.
Library& Lib() {
  static Library* lib = new Library;
  return *lib;
}

// fontconfig's configuration, loaded once and released when the process ends.
bool FontconfigReady() {
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit(FcFini);
    return true;
  }();
  return ready;
}

void ListSystemFonts() {
  Library& lib = Lib();
  if (lib.system_listed) return;
  lib.system_listed = true;
  if (!FontconfigReady()) return;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* p = set->fonts[i];
      FcChar8* file = nullptr;
      if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
      int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
      FcPatternGetInteger(p, FC_INDEX, 0, &index);
      FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(p, FC_SLANT, 0, &slant);
      FcPatternGetInteger(p, FC_WIDTH, 0, &width);
      Candidate c;
      c.source.path = reinterpret_cast<const char*>(file);
      c.source.face_index = index;
      c.score = StyleScore(weight, slant, width);
      FcChar8* family = nullptr;
      for (int f = 0; FcPatternGetString(p, FC_FAMILY, f, &family) == FcResultMatch; ++f) {
        Offer(lib.system_families, reinterpret_cast<const char*>(family), c);
      }
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
}

std::optional<FontSource> FindPrivateFamily(std::string_view name) {
  std::string key = FoldCase(name);
  for (const PrivateFont& font : Lib().private_fonts) {
    for (const auto& [index, families] : font.faces) {
      for (const std::string& family : families) {
        if (FoldCase(family) == key) {
          FontSource s;
          s.path = font.path;
          s.face_index = index;
          s.bytes = font.bytes;
          s.family = family;
          return s;
        }
      }
    }
  }
  return std::nullopt;
}

std::optional<FontSource> FindSystemFamily(std::string_view name) {
  Library& lib = Lib();
  if (lib.system_fonts_hidden) return std::nullopt;
  ListSystemFonts();
  auto it = lib.system_families.find(FoldCase(name));
  if (it == lib.system_families.end()) return std::nullopt;
  return it->second.source;
}

std::optional<FontSource> FindInstalled(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (auto s = FindPrivateFamily(name)) return s;
  return FindSystemFamily(name);
}

// Fonts named by Windows games, mapped to the kind of font that stands in for them.
struct Substitute {
  const char* keyword;  // matched anywhere in the folded name
  const char* families[3];
};
constexpr Substitute kSubstitutes[] = {
    // Proportional names first, so that "mincho" and "gothic" below do not take them.
    {"Ｐ明朝", {"IPAPMincho", "Noto Serif CJK JP", nullptr}},
    {"pmincho", {"IPAPMincho", "Noto Serif CJK JP", nullptr}},
    {"游明朝", {"IPAPMincho", "Noto Serif CJK JP", nullptr}},
    {"yu mincho", {"IPAPMincho", "Noto Serif CJK JP", nullptr}},
    {"游ゴシック", {"IPAPGothic", "Noto Sans CJK JP", nullptr}},
    {"yu gothic", {"IPAPGothic", "Noto Sans CJK JP", nullptr}},
    {"明朝", {"IPAMincho", "Noto Serif CJK JP", nullptr}},
    {"mincho", {"IPAMincho", "Noto Serif CJK JP", nullptr}},
    {"Ｐゴシック", {"IPAPGothic", "Noto Sans CJK JP", nullptr}},
    {"pgothic", {"IPAPGothic", "Noto Sans CJK JP", nullptr}},
    {"ui gothic", {"IPAPGothic", "Noto Sans CJK JP", nullptr}},
    {"meiryo", {"IPAPGothic", "Noto Sans CJK JP", nullptr}},
    {"メイリオ", {"IPAPGothic", "Noto Sans CJK JP", nullptr}},
    {"malgun", {"Noto Sans CJK KR", nullptr, nullptr}},
    {"맑은", {"Noto Sans CJK KR", nullptr, nullptr}},
    {"gulim", {"Noto Sans CJK KR", nullptr, nullptr}},
    {"굴림", {"Noto Sans CJK KR", nullptr, nullptr}},
    {"dotum", {"Noto Sans CJK KR", nullptr, nullptr}},
    {"batang", {"Noto Serif CJK KR", "Noto Sans CJK KR", nullptr}},
    {"바탕", {"Noto Serif CJK KR", "Noto Sans CJK KR", nullptr}},
    {"gungsuh", {"Noto Serif CJK KR", "Noto Sans CJK KR", nullptr}},
    {"jhenghei", {"Noto Sans CJK TC", nullptr, nullptr}},
    {"正黑", {"Noto Sans CJK TC", nullptr, nullptr}},
    {"mingliu", {"Noto Serif CJK TC", "Noto Sans CJK TC", nullptr}},
    {"細明", {"Noto Serif CJK TC", "Noto Sans CJK TC", nullptr}},
    {"yahei", {"Noto Sans CJK SC", nullptr, nullptr}},
    {"雅黑", {"Noto Sans CJK SC", nullptr, nullptr}},
    {"黑体", {"Noto Sans CJK SC", nullptr, nullptr}},
    {"simhei", {"Noto Sans CJK SC", nullptr, nullptr}},
    {"simsun", {"Noto Serif CJK SC", "Noto Sans CJK SC", nullptr}},
    {"宋体", {"Noto Serif CJK SC", "Noto Sans CJK SC", nullptr}},
    {"kaiti", {"Noto Serif CJK SC", "Noto Sans CJK SC", nullptr}},
    {"楷体", {"Noto Serif CJK SC", "Noto Sans CJK SC", nullptr}},
    {"ゴシック", {"IPAGothic", "Noto Sans CJK JP", nullptr}},
    {"gothic", {"IPAGothic", "Noto Sans CJK JP", nullptr}},
    {"sans serif", {"DejaVu Sans", nullptr, nullptr}},
    {"times", {"DejaVu Serif", nullptr, nullptr}},
    {"serif", {"DejaVu Serif", nullptr, nullptr}},
    {"courier", {"DejaVu Sans Mono", nullptr, nullptr}},
    {"consolas", {"DejaVu Sans Mono", nullptr, nullptr}},
    {"arial", {"DejaVu Sans", nullptr, nullptr}},
    {"segoe", {"DejaVu Sans", nullptr, nullptr}},
    {"tahoma", {"DejaVu Sans", nullptr, nullptr}},
    {"verdana", {"DejaVu Sans", nullptr, nullptr}},
    {"system", {"DejaVu Sans", nullptr, nullptr}},
};

// The families that stand for the language, most fitting first; the last rows give
// every script a font.
std::vector<const char*> LanguageFamilies(FontLanguage language) {
  std::vector<const char*> list;
  switch (language) {
    case FontLanguage::kJapanese:
      list = {"IPAGothic", "IPAPGothic", "Noto Sans CJK JP"};
      break;
    case FontLanguage::kKorean:
      list = {"Noto Sans CJK KR"};
      break;
    case FontLanguage::kTraditionalChinese:
      list = {"Noto Sans CJK TC"};
      break;
    case FontLanguage::kSimplifiedChinese:
      list = {"Noto Sans CJK SC"};
      break;
    case FontLanguage::kWestern:
      list = {"DejaVu Sans"};
      break;
  }
  for (const char* f : {"DejaVu Sans", "IPAGothic", "Noto Sans CJK JP", "Noto Sans CJK KR",
                        "Noto Sans CJK TC", "Noto Sans CJK SC"}) {
    if (std::find_if(list.begin(), list.end(), [&](const char* g) { return std::string_view(g) == f; }) ==
        list.end()) {
      list.push_back(f);
    }
  }
  return list;
}

const char* LanguageTag(FontLanguage language) {
  switch (language) {
    case FontLanguage::kJapanese:
      return "ja";
    case FontLanguage::kKorean:
      return "ko";
    case FontLanguage::kTraditionalChinese:
      return "zh-tw";
    case FontLanguage::kSimplifiedChinese:
      return "zh-cn";
    case FontLanguage::kWestern:
      return "en";
  }
  return "ja";
}

// Last resort: whatever fontconfig thinks suits the language.
std::optional<FontSource> MatchByLanguage(FontLanguage language) {
  if (Lib().system_fonts_hidden || !FontconfigReady()) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(LanguageTag(language)));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::optional<FontSource> found;
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FontSource s;
      s.path = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(match, FC_INDEX, 0, &s.face_index);
      if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
        s.family = reinterpret_cast<const char*>(family);
      }
      found = s;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

// The Latin names that faces drawn to their widths stand in for. Only these: for a name
// fontconfig has no rule for, its stand-ins are the generic family's own preference list
// (which names Helvetica's faces among many), so Japanese and unknown names would all
// measure with whichever of those faces the machine happens to hold.
constexpr const char* kMetricCompatibleNames[] = {"Arial", "Helvetica",   "Times New Roman",
                                                  "Times", "Courier New", "Courier"};
// Faces drawn to the widths of those fonts. fontconfig's own configuration says which of
// them stands for which name.
constexpr const char* kMetricCompatibleFamilies[] = {
    "Liberation Sans", "Liberation Serif", "Liberation Mono", "Arimo",        "Tinos",
    "Cousine",         "Nimbus Sans",      "Nimbus Sans L",   "Nimbus Roman", "Nimbus Roman No9 L",
    "Nimbus Mono PS",  "Nimbus Mono L",
};
// Where fontconfig's list of stand-ins falls back to a kind of font, the faces after it
// no longer share the requested font's widths.
constexpr const char* kGenericFamilies[] = {"sans-serif", "serif",   "monospace",
                                            "cursive",    "fantasy", "system-ui"};

bool Listed(std::string_view family, const auto& list) {
  const std::string key = FoldCase(family);
  return std::any_of(std::begin(list), std::end(list), [&](const char* f) { return FoldCase(f) == key; });
}

// A family name as fontconfig compares family names: ASCII letter case and blanks do
// not count. Only the ASCII blank: a full-width space is part of the name.
std::string FamilyKey(std::string_view family) {
  std::string key = FoldCase(family);
  std::erase(key, ' ');
  return key;
}

// The metric-compatible name that `name` stands for ("TimesNewRoman" and "times new
// roman " for "Times New Roman"), or nullptr.
const char* MetricCompatibleName(std::string_view name) {
  const std::string key = FamilyKey(name);
  for (const char* listed : kMetricCompatibleNames) {
    if (FamilyKey(listed) == key) return listed;
  }
  return nullptr;
}

// The stand-ins fontconfig names for a family, in its order of preference, up to the
// first kind of font.
std::vector<std::string> FontconfigAliases(std::string_view name) {
  std::vector<std::string> aliases;
  if (!FontconfigReady()) return aliases;
  FcPattern* pattern = FcPatternCreate();
  const std::string family(name);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcChar8* value = nullptr;
  for (int i = 1; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    const char* alias = reinterpret_cast<const char*>(value);
    if (Listed(alias, kGenericFamilies)) break;
    aliases.emplace_back(alias);
  }
  FcPatternDestroy(pattern);
  return aliases;
}

// A face with the requested font's own widths, so that lines break where the game's
// author saw them break. The name matches as fontconfig would match it.
std::optional<FontSource> MetricCompatible(std::string_view name) {
  const char* listed = MetricCompatibleName(name);
  if (!listed) return std::nullopt;
  // Written otherwise, the name still stands for the font itself where it is installed.
  if (auto s = FindInstalled(listed)) return s;
  if (Lib().system_fonts_hidden) return std::nullopt;
  for (const std::string& alias : FontconfigAliases(listed)) {
    if (!Listed(alias, kMetricCompatibleFamilies)) continue;
    if (auto s = FindInstalled(alias)) return s;
  }
  return std::nullopt;
}

std::optional<FontSource> Substituted(std::string_view name) {
  std::string key = FoldCase(name);
  for (const Substitute& sub : kSubstitutes) {
    if (key.find(sub.keyword) == std::string::npos) continue;
    for (const char* family : sub.families) {
      if (!family) break;
      if (auto s = FindInstalled(family)) return s;
    }
  }
  return std::nullopt;
}

std::optional<FontSource> ForLanguage() {
  for (const char* family : LanguageFamilies(Lib().language)) {
    if (auto s = FindInstalled(family)) return s;
  }
  if (auto s = MatchByLanguage(Lib().language)) return s;
  // Any registered private font is better than none.
  for (const PrivateFont& font : Lib().private_fonts) {
    if (!font.faces.empty() && !font.faces[0].second.empty()) {
      return FindPrivateFamily(font.faces[0].second[0]);
    }
  }
  return std::nullopt;
}

std::vector<std::string> FamiliesOfFace(FT_Face face, const std::string& path, int index) {
  std::vector<std::string> families;
  FcPattern* p = FcFreeTypeQueryFace(face, reinterpret_cast<const FcChar8*>(path.c_str()),
                                     static_cast<unsigned>(index), nullptr);
  if (p) {
    FcChar8* family = nullptr;
    for (int f = 0; FcPatternGetString(p, FC_FAMILY, f, &family) == FcResultMatch; ++f) {
      families.emplace_back(reinterpret_cast<const char*>(family));
    }
    FcPatternDestroy(p);
  }
  if (families.empty() && face->family_name) families.emplace_back(face->family_name);
  return families;
}

// A font beside the game is read whole, so only a plain file of a font's size is: a pipe
// would never end and a huge sparse file would not fit in memory.
bool ReadPrivateFontFile(const std::string& path, std::vector<uint8_t>* bytes) {
  switch (ReadRegularFile(path, kMaxPrivateFontBytes, bytes)) {
    case RegularFileRead::kRead:
      return !bytes->empty();
    case RegularFileRead::kUnreadable:
      return false;
    case RegularFileRead::kNotRegular:
      std::fprintf(stderr, "font %s skipped: not a regular file\n", path.c_str());
      return false;
    case RegularFileRead::kTooLarge:
      std::fprintf(stderr, "font %s skipped: larger than %zu MB\n", path.c_str(), kMaxPrivateFontBytes >> 20);
      return false;
  }
  return false;
}

}  // namespace

FT_Library FreeTypeLibrary() {
  Library& lib = Lib();
  if (!lib.freetype && FT_Init_FreeType(&lib.freetype) != 0) lib.freetype = nullptr;
  return lib.freetype;
}

Face::~Face() {
  if (face) FT_Done_Face(face);
}

std::unique_ptr<Face> OpenFace(const FontSource& source) {
  FT_Library library = FreeTypeLibrary();
  if (!library) return nullptr;
  auto face = std::make_unique<Face>();
  FT_Error error;
  if (source.bytes) {
    face->bytes = source.bytes;
    error = FT_New_Memory_Face(library, source.bytes->data(), static_cast<FT_Long>(source.bytes->size()),
                               source.face_index, &face->face);
  } else {
    error = FT_New_Face(library, source.path.c_str(), source.face_index, &face->face);
  }
  if (error != 0 || !face->face || !(face->face->face_flags & FT_FACE_FLAG_SCALABLE)) {
    return nullptr;
  }
  return face;
}

bool ResolveFont(std::string_view name, FontSource* out) {
  std::optional<FontSource> s = FindInstalled(name);
  if (!s) s = MetricCompatible(name);
  if (!s) s = Substituted(name);
  if (!s) s = ForLanguage();
  if (!s) return false;
  *out = *s;
  return true;
}

uint64_t FontLibraryGeneration() { return Lib().generation; }

const std::vector<FontSource>& FallbackChain() {
  Library& lib = Lib();
  if (!lib.chain_built) {
    lib.chain_built = true;
    lib.chain.clear();
    for (const char* family : LanguageFamilies(lib.language)) {
      if (auto s = FindSystemFamily(family)) lib.chain.push_back(*s);
    }
  }
  return lib.chain;
}

}  // namespace internal

using internal::Lib;

void SetFontFallbackLanguage(FontLanguage language) {
  if (Lib().language == language) return;
  Lib().language = language;
  Lib().chain_built = false;
  ++Lib().generation;
}

FontLanguage GetFontFallbackLanguage() { return Lib().language; }

int AddPrivateFont(std::string_view path) {
  std::string resolved = ResolvePath(path);
  for (internal::PrivateFont& font : Lib().private_fonts) {
    if (font.path == resolved) {
      ++font.registrations;
      return static_cast<int>(font.faces.size());
    }
  }
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  if (!internal::ReadPrivateFontFile(resolved, bytes.get())) return 0;
  internal::PrivateFont font;
  font.path = resolved;
  font.bytes = bytes;
  // A collection names its face count in every face; a broken file gives none.
  int count = 1;
  for (int index = 0; index < count; ++index) {
    internal::FontSource source;
    source.path = resolved;
    source.face_index = index;
    source.bytes = bytes;
    std::unique_ptr<internal::Face> face = internal::OpenFace(source);
    if (!face) break;
    if (index == 0) count = static_cast<int>(std::clamp<FT_Long>(face->face->num_faces, 1, 256));
    font.faces.emplace_back(index, internal::FamiliesOfFace(face->face, resolved, index));
  }
  if (font.faces.empty()) return 0;
  font.registrations = 1;
  Lib().private_fonts.push_back(std::move(font));
  ++Lib().generation;
  return static_cast<int>(Lib().private_fonts.back().faces.size());
}

bool RemovePrivateFont(std::string_view path) {
  std::string resolved = ResolvePath(path);
  auto& fonts = Lib().private_fonts;
  for (auto it = fonts.begin(); it != fonts.end(); ++it) {
    if (it->path != resolved) continue;
    // Handles already made keep their own reference to the bytes.
    if (--it->registrations <= 0) {
      fonts.erase(it);
      ++Lib().generation;
    }
    return true;
  }
  return false;
}

bool IsFontInstalled(std::string_view name, int /*char_set*/) {
  return internal::FindInstalled(name).has_value();
}

namespace testing {

void HideSystemFonts(bool hidden) {
  Lib().system_fonts_hidden = hidden;
  Lib().chain_built = false;
  ++Lib().generation;
}

bool UseFontConfiguration(const std::string& xml) {
  if (!internal::FontconfigReady()) return false;
  FcConfig* config = nullptr;
  if (xml.empty()) {
    config = FcInitLoadConfigAndFonts();
  } else {
    config = FcConfigCreate();
    if (config &&
        (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) ||
         !FcConfigBuildFonts(config))) {
      FcConfigDestroy(config);
      config = nullptr;
    }
  }
  if (!config) return false;
  // The current configuration keeps its own reference.
  const bool set = FcConfigSetCurrent(config);
  FcConfigDestroy(config);
  if (!set) return false;
  internal::Library& lib = Lib();
  lib.system_listed = false;
  lib.system_families.clear();
  lib.chain_built = false;
  ++lib.generation;
  return true;
}

void RemoveAllPrivateFonts() {
  Lib().private_fonts.clear();
  ++Lib().generation;
}

std::string FontFileOf(int handle) {
  internal::FontData* font = internal::FindFont(handle);
  return font ? font->source_path() : std::string();
}

}  // namespace testing
}  // namespace platform
