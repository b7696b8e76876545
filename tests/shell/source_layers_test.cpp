// The folders of src/ form layers: a file includes only its own folder and the folders
// below it, except for the few pairs that really need each other. The order here is
// the one the README's layout gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Bottom first.
const std::vector<std::string> kLayerOrder = {
    "platform", "catalogue", "base", "data",        "state",    "sound", "net",
    "text",     "map",       "pictures", "interpreter", "testplay", "save",  "shell",
};

// Each pair includes the other; every other include goes downwards.
const std::set<std::pair<std::string, std::string>> kMutualPairs = {
    // Map events own interpreters, and commands move characters.
    {"map", "interpreter"},
    // The save and load commands drive the save manager, whose snapshots hold the
    // interpreters.
    {"interpreter", "save"},
};

bool Mutual(const std::string& a, const std::string& b) {
  return kMutualPairs.count({a, b}) != 0 || kMutualPairs.count({b, a}) != 0;
}

int RankOf(const std::string& folder) {
  for (size_t i = 0; i < kLayerOrder.size(); ++i)
    if (kLayerOrder[i] == folder) return static_cast<int>(i);
  return -1;
}

// "src/a/b.cpp:12 includes c/d.h": one line per include that goes upwards, and one per
// folder the order does not place.
std::vector<std::string> LayerViolations(const fs::path& src) {
  std::vector<std::string> found;
  for (const auto& folder : fs::directory_iterator(src)) {
    if (!folder.is_directory()) continue;
    const std::string name = folder.path().filename().string();
    if (RankOf(name) < 0) found.push_back("src/" + name + " has no place in the layer order");
  }
  static const std::regex include_line(R"re(^\s*#\s*include\s+"([^/"]+)/[^"]+")re");
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), src);
    if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end()) continue;
    const std::string from = relative.begin()->string();
    const int from_rank = RankOf(from);
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include_line)) continue;
      const std::string to = m[1].str();
      const int to_rank = RankOf(to);
      if (to_rank < 0 || from_rank < 0 || to_rank <= from_rank || Mutual(from, to)) continue;
      found.push_back("src/" + relative.generic_string() + ":" + std::to_string(number) + " includes " +
                      line.substr(line.find('"')));
    }
  }
  return found;
}

TEST(SourceLayers, NoFolderIncludesAHigherOneButTheNamedPairs) {
  const char* source_dir = std::getenv("GAME_SOURCE_DIR");
  ASSERT_NE(source_dir, nullptr);
  std::string report;
  for (const std::string& line : LayerViolations(fs::path(source_dir) / "src")) report += line + "\n";
  EXPECT_EQ(report, "");
}

TEST(SourceLayers, UpwardIncludesAndUnplacedFoldersAreNamed) {
  test_support::TempFolder temp;
  const fs::path src = fs::path(temp / "src");
  const std::map<std::string, std::string> files = {
      {"data/reader.cpp", "#include \"data/reader.h\"\n#include \"base/error_report.h\"\n"},
      {"data/reader.h", "// nothing\n\n  #include \"shell/title_start.h\"\n"},
      {"map/game_map.cpp", "#include \"interpreter/game_event_interpreter.h\"\n"},
      {"interpreter/commands.cpp", "#include \"map/game_map.h\"\n#include \"testplay/debug_window.h\"\n"},
      {"extra/thing.cpp", "#include \"platform/system.h\"\n"},
  };
  for (const auto& [name, text] : files) {
    fs::create_directories((src / name).parent_path());
    std::ofstream(src / name) << text;
  }
  std::vector<std::string> found = LayerViolations(src);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "src/data/reader.h:3 includes \"shell/title_start.h\"",
                       "src/extra has no place in the layer order",
                       "src/interpreter/commands.cpp:2 includes \"testplay/debug_window.h\"",
                   }));
}

}  // namespace
