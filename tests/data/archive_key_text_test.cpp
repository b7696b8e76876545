// The key text from the key file, the kind key texts, and the data-kind probe.

#include "data/archive_key_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "platform/testing.h"
#include "support/archive_writer.h"

namespace data {
namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Checks how a key text is recovered from key files and environment variables, and how an
// archive's header tells its data kind. The fixture makes a temporary folder the executable
// folder, because BuildArchiveKeyText looks there for key files, and puts the former one back
// afterwards. Each key file is written under a name the search tries, and the text and the
// extension that come back are then compared.
class ArchiveKeyTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = (fs::temp_directory_path() / ("archive_key_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string() +
            "/";
    fs::create_directories(root_);
    // Saved before the override, so that TearDown can restore it for later tests.
    previous_exe_ = platform::ExecutableFolder();
    platform::testing::SetExecutableFolder(root_);
  }
  void TearDown() override {
    platform::testing::SetExecutableFolder(previous_exe_);
    fs::remove_all(root_);
  }
  void Write(const std::string& name, const Bytes& bytes) {
    fs::create_directories(fs::path(root_ + name).parent_path());
    ASSERT_TRUE(platform::WriteBinaryFile(root_ + name, bytes.data(), bytes.size()));
  }

  std::string root_;
  std::string previous_exe_;
};

TEST_F(ArchiveKeyTextTest, KeyFilesValidAndRefused) {
  const std::string long_text(127, 'L');
  Bytes zero_length = archive_test::BuildKeyFile("abc", 1, 9);
  // Only the length byte of a well-formed file is changed. 0 and 128 lie just outside the lengths
  // accepted, of which 127 below is the longest.
  zero_length[kKeyFileLengthAt] = 0;
  Bytes too_long = archive_test::BuildKeyFile("abc", 1, 9);
  too_long[kKeyFileLengthAt] = 128;
  Bytes short_file = archive_test::BuildKeyFile("abc", 1, 9);
  short_file.resize(kKeyFileSize - 1);
  // The selector decides which extension comes back: 0 gives .zelt, 3 gives .bin and 7 gives
  // .resource, while 8 is refused.
  struct Case {
    const char* what;
    Bytes file;
    std::string text;
    std::string extension;
  } cases[] = {
      {"selector 3", archive_test::BuildKeyFile("synthetic-key", 3, 77), "synthetic-key", ".bin"},
      {"unscrambled, seed 0", archive_test::BuildKeyFile("plain", 7, 0), "plain", ".resource"},
      {"127 bytes", archive_test::BuildKeyFile(long_text, 0, 200), long_text, ".zelt"},
      {"wrong check byte", archive_test::BuildKeyFile("abc", 1, 9, false), "", ".keep"},
      {"selector 8", archive_test::BuildKeyFile("abc", 8, 9), "", ".keep"},
      {"length 0", zero_length, "", ".keep"},
      {"length 128", too_long, "", ".keep"},
      {"cut short", short_file, "", ".keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same file. The ".keep" marker shows whether the extension was
    // written: a refused file must leave it as it was.
    Write("Game.zelt", c.file);
    std::string extension = ".keep";
    EXPECT_EQ(BuildArchiveKeyText(-1, &extension), c.text);
    EXPECT_EQ(extension, c.extension);
  }
}

TEST_F(ArchiveKeyTextTest, NamesInOrderThenExtensionsModesAndFolders) {
  Write("List.data", archive_test::BuildKeyFile("list-data", 1, 3));
  Write("Game.zelt", archive_test::BuildKeyFile("game-zelt", 0, 3));
  std::string extension;
  EXPECT_EQ(BuildArchiveKeyText(-1, &extension), "game-zelt");
  // Game.zelt would go on winning, so it is removed before the next order is tried.
  fs::remove(root_ + "Game.zelt");
  Write("Game.data", archive_test::BuildKeyFile("game-data", 1, 3));
  Write("List.zelt", archive_test::BuildKeyFile("list-zelt", 0, 3));
  // Game.data wins over List.zelt: one name is tried with its extensions before the next name has
  // its turn.
  EXPECT_EQ(BuildArchiveKeyText(-1, &extension), "game-data");

  // Mode 5 yields no text even though valid key files lie in the folder.
  EXPECT_EQ(BuildArchiveKeyText(5, &extension), "");
  // Mode 0 looks inside the data folder only.
  EXPECT_EQ(BuildArchiveKeyText(0, &extension, "MyData/"), "");
  Write("MyData/BasicData2.res", archive_test::BuildKeyFile("in-data", 6, 3));
  // Cleared so that the ".res" expected below can only come from this call.
  extension.clear();
  EXPECT_EQ(BuildArchiveKeyText(0, &extension, "MyData/"), "in-data");
  EXPECT_EQ(extension, ".res");
}

TEST_F(ArchiveKeyTextTest, KindKeyTextsComeFromTheEnvironment) {
  ::setenv("ZELT_ARCHIVE_KEY_10", std::string(80, 'a').c_str(), 1);
  ::setenv("ZELT_ARCHIVE_KEY_11", "second kind", 1);
  // Of the 80 bytes in the variable, the first 63 are kept.
  EXPECT_EQ(ArchiveKindKeyText(10), std::string(63, 'a'));
  EXPECT_EQ(ArchiveKindKeyText(11), "second kind");
  EXPECT_EQ(ArchiveKindKeyText(0), "");
  ::unsetenv("ZELT_ARCHIVE_KEY_10");
  ::unsetenv("ZELT_ARCHIVE_KEY_11");
  // The variable is looked up at each call, so unsetting it takes effect at once.
  EXPECT_EQ(ArchiveKindKeyText(10), "");
}

TEST_F(ArchiveKeyTextTest, DataKindFromTheArchiveHeader) {
  // Builds a one-file archive whose header carries the given kind code and version.
  auto archive = [](uint16_t kind, uint16_t version) {
    archive_test::ArchiveOptions options;
    options.data_kind = kind;
    options.version = version;
    return archive_test::BuildArchive({{"f", {1}}}, options);
  };
  Write("first.zelt", archive(kArchiveKindCodeFirst, 8));
  Write("second.zelt", archive(kArchiveKindCodeSecond, 8));
  Write("unknown.zelt", archive(5, 8));
  Write("old.zelt", archive(0, 6));
  Write("text.zelt", {'h', 'e', 'l', 'l', 'o'});
  // Writing x beneath it makes Folder.zelt a folder, which must be reported like a missing file.
  Write("Folder.zelt/x", {1});
  // The two known kind codes give 10 and 11, and version 6 gives 9. Failures are kept apart: -3
  // for an unknown kind code, -2 for a file that is no archive, -1 when there is no file to read.
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"first.zelt", 10}, {"second.zelt", 11},  {"unknown.zelt", -3}, {"old.zelt", 9},
               {"text.zelt", -2},  {"missing.zelt", -1}, {"Folder.zelt", -1}};
  for (const Case& c : cases) EXPECT_EQ(ProbeArchiveDataKind(root_ + c.name), c.kind) << c.name;
}

}  // namespace
}  // namespace data
