// Shared file, path and text utilities.
#include "base/file_utilities.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/current_temp_folder.h"
#include "data/japanese_messages.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "support/data_file_writer.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps "\r\n" visible to the comparisons. A file that cannot be opened reads as an
// empty string, so a missing file fails any comparison with non-empty text.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tests name files in folders they never create themselves, so they rely on the writer to make
// the parent folders.
void Touch(const std::string& path, const std::string& text) {
  testsupport::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

TEST(FileUtilities, CreateDirectoryPathStaysUnderTheStartFolder) {
  CurrentTempFolder folder;
  const std::string current = platform::GetCurrentFolder();
  // Both separators split the path, and the last part is returned instead of being created. The
  // ".." between b and c is dropped rather than followed, which gives a/b/c and not a/c.
  EXPECT_EQ(CreateDirectoryPath("a\\b/../c/file.txt", folder.path()), "file.txt");
  EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
  // Folders are made below the given start folder without leaving the process in another current
  // folder.
  EXPECT_EQ(platform::GetCurrentFolder(), current);

  // Every ".." is dropped, so nothing is made above the start folder.
  EXPECT_EQ(CreateDirectoryPath("../../escape/x.txt", folder.path()), "x.txt");
  EXPECT_TRUE(fs::is_directory(folder / "escape"));
  // Two steps up from the start folder is where "escape" would land if the ".." parts were obeyed.
  EXPECT_FALSE(fs::exists(fs::path(folder.path()).parent_path().parent_path() / "escape"));

  // A name without a folder part comes back unchanged.
  EXPECT_EQ(CreateDirectoryPath("plain.txt", folder.path()), "plain.txt");
}

TEST(FileUtilities, ErrorLogUsesCrLfForEveryLineBreak) {
  CurrentTempFolder folder;
  EXPECT_TRUE(AppendErrorLog("first\nsecond"));
  // The second call appends after the first. Its "\r\n" must not grow to "\r\r\n", and each entry
  // gets a closing line break of its own.
  EXPECT_TRUE(AppendErrorLog("third\r\nfourth"));
  EXPECT_EQ(ReadText(folder / kErrorLogFileName), "first\r\nsecond\r\nthird\r\nfourth\r\n");
}

TEST(FileUtilities, ErrorLogThatCannotBeOpenedReportsFalse) {
  CurrentTempFolder folder;
  // A folder under the log's name makes opening it as a file fail. The folder inside keeps it from
  // being empty, so a plain remove could not clear it away either.
  fs::create_directory(folder / kErrorLogFileName);
  fs::create_directory(folder / (std::string(kErrorLogFileName) + "/inside"));
  EXPECT_FALSE(AppendErrorLog("text"));
}

TEST(FileUtilities, Encodings) {
  // The last three bytes, 'b', 0xFF and 0x00, become "Yv8A": a high byte must not be
  // sign-extended, and a zero byte must not end the input.
  const uint8_t bytes[] = {'f', 'o', 'o', 'b', 0xFF, 0x00};
  EXPECT_EQ(EncodeBase64(bytes, 0), "");
  EXPECT_EQ(EncodeBase64(bytes, 1), "Zg==");
  EXPECT_EQ(EncodeBase64(bytes, 3), "Zm9v");
  EXPECT_EQ(EncodeBase64(bytes, 6), "Zm9vYv8A");
  // A blank becomes '+' and '&' stays as it is, while '/' is escaped. The é is escaped byte by
  // byte in its UTF-8 form, C3 A9.
  EXPECT_EQ(EncodeUrl("a b&c/é"), "a+b&c%2F%C3%A9");
  EXPECT_EQ(EncodeUrl("AZaz09&*-.=_~%"), "AZaz09&*-.=_%7E%25");
}

TEST(FileUtilities, FormatIntKeepsTenResults) {
  // The smallest value has no positive counterpart in 32 bits, so negating it before printing
  // would overflow.
  EXPECT_STREQ(FormatInt(INT32_MIN), "-2147483648");
  EXPECT_STREQ(FormatInt(INT32_MAX), "2147483647");
  const char* first = FormatInt(0);
  // Nine more calls fill the other slots and leave the first result alone. The next call, with 10,
  // reuses its slot, so the old pointer then reads "10". Callers must copy a result they want to
  // keep longer.
  for (int i = 1; i < 10; ++i) FormatInt(i);
  EXPECT_STREQ(first, "0");
  FormatInt(10);
  EXPECT_STREQ(first, "10");
}

TEST(FileUtilities, ReplaceAll) {
  struct Case {
    const char *text, *old_text, *new_text, *result;
  };
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa"},  // inserted text is not searched again
      {"abcabc", "bc", "", "aa"},   {"abc", "x", "y", "abc"},
      {"abc", "", "", "abc"},  // an empty pattern replaces nothing
      {"abc", "", "zz", "abc"},     {"", "a", "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.old_text, c.new_text), c.result) << c.text;
}

TEST(FileUtilities, ExeFolderAndClipboard) {
  platform::testing::SetExecutableFolder("/games/竜の旅");
  // The folder is returned with a closing slash, so a file name can be appended directly.
  EXPECT_EQ(GetExeFolderUtf8(), "/games/竜の旅/");
  EXPECT_EQ(GetExeFolder(), u"/games/竜の旅/");
  // The folder set above is process-wide, so it is reset before other tests run.
  platform::testing::SetExecutableFolder("");

  // Empty text is refused and reported as false.
  EXPECT_FALSE(SetClipboardText(""));
  EXPECT_TRUE(SetClipboardText("コピー"));
  EXPECT_EQ(platform::GetClipboardText(), "コピー");
}

TEST(FileUtilities, WriteTextFile) {
  JapaneseMessages japanese;
  CurrentTempFolder folder;
  EXPECT_TRUE(WriteTextFile("one\ntwo", folder / "log.txt"));
  // A bare line feed is widened to "\r\n", but no final line break is added, unlike in the error
  // log.
  EXPECT_EQ(ReadText(folder / "log.txt"), "one\r\ntwo");

  // Discards boxes left by earlier steps, so the count of one below belongs to this failure alone.
  platform::testing::TakeMessageBoxes();
  // The parent folders do not exist, and WriteTextFile does not make them.
  const std::string missing = folder / "no/such/folder.txt";
  EXPECT_FALSE(WriteTextFile("x", missing));
  auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "書き込みエラー");
  EXPECT_EQ(boxes[0].text, missing + "に書き込めませんでした。\r\nアクセス権限などをご確認下さい。");
}

TEST(FileUtilities, MoveDirectoryTreeMovesAllButDotNames) {
  CurrentTempFolder folder;
  const std::string source = folder / "_NetDownloadData", target = folder / "Data";
  // Game.dat exists on both sides to show that the source's copy wins. Other.txt exists only in
  // the target and must survive, so the move merges into the target rather than replacing it.
  Touch(source + "/BasicData/Game.dat", "new settings");
  Touch(source + "/Map/deep/map.mps", "map");
  Touch(source + "/.hidden", "stays");
  // A folder whose name starts with a dot stays behind with everything in it.
  Touch(source + "/.svn/entries", "stays too");
  Touch(target + "/BasicData/Game.dat", "old settings");
  Touch(target + "/Other.txt", "untouched");

  // Leaving dot names behind does not count as a failure.
  EXPECT_TRUE(MoveDirectoryTree(source, target));
  EXPECT_EQ(ReadText(target + "/BasicData/Game.dat"), "new settings");
  EXPECT_EQ(ReadText(target + "/Map/deep/map.mps"), "map");
  EXPECT_EQ(ReadText(target + "/Other.txt"), "untouched");
  // Folders that were emptied by the move are removed from the source too.
  EXPECT_FALSE(fs::exists(source + "/BasicData"));
  EXPECT_FALSE(fs::exists(source + "/Map"));
  EXPECT_EQ(ReadText(source + "/.hidden"), "stays");
  EXPECT_TRUE(fs::exists(source + "/.svn/entries"));
  EXPECT_FALSE(fs::exists(target + "/.hidden"));
}

TEST(FileUtilities, MoveDirectoryTreeRefusals) {
  CurrentTempFolder folder;
  Touch(folder / "src/a.txt", "a");
  EXPECT_FALSE(MoveDirectoryTree("", folder / "dst"));
  EXPECT_FALSE(MoveDirectoryTree(folder / "src", ""));
  EXPECT_FALSE(MoveDirectoryTree(folder / "none", folder / "dst"));
  // The two paths differ only in case and a closing slash and are treated as the same folder, even
  // on a disk that tells the cases apart.
  EXPECT_FALSE(MoveDirectoryTree(folder / "src", folder / "SRC/"));
  EXPECT_TRUE(fs::exists(folder / "src/a.txt"));
  // Moving a folder into itself is refused instead of growing for ever.
  EXPECT_FALSE(MoveDirectoryTree(folder / "src", folder / "src/inner"));
  EXPECT_TRUE(fs::exists(folder / "src/a.txt"));
  EXPECT_FALSE(fs::exists(folder / "src/inner"));
}

TEST(FileUtilities, MoveDirectoryTreeDoesNotFollowLinkedFolders) {
  CurrentTempFolder folder;
  test_support::TempFolder outside;
  Touch(outside / "precious.txt", "keep");
  Touch(folder / "src/a.txt", "a");
  fs::create_directory_symlink(outside.path(), folder / "src/link");
  // The result is left unchecked, because only the fate of the file behind the link matters here.
  MoveDirectoryTree(folder / "src", folder / "dst");
  EXPECT_EQ(ReadText(outside / "precious.txt"), "keep");
}

// Nor on the target's side, where the game folder may hold links out: a file replaces a
// link in its place, and a folder is not moved into one (the move stops there, what is
// left staying for the next start), while what lies beside them still moves.
TEST(FileUtilities, MoveDirectoryTreeMovesNothingThroughALinkInTheTarget) {
  CurrentTempFolder folder;
  test_support::TempFolder outside;
  Touch(outside / "precious.txt", "keep");
  fs::create_directories(outside / "folder");
  const std::string source = folder / "_NetDownloadData", target = folder / "Data";
  Touch(source + "/BasicData/Game.dat", "new settings");
  Touch(source + "/precious.txt", "downloaded");
  Touch(source + "/sub/payload.dat", "payload");
  // The target must exist before links can be placed in it.
  fs::create_directories(target);
  fs::create_symlink(outside / "precious.txt", target + "/precious.txt");
  fs::create_directory_symlink(outside / "folder", target + "/sub");

  // The folder "sub" cannot be moved because its place in the target is a link, and that alone
  // makes the whole result false.
  EXPECT_FALSE(MoveDirectoryTree(source, target));
  EXPECT_EQ(ReadText(outside / "precious.txt"), "keep");
  EXPECT_TRUE(fs::is_empty(outside / "folder"));
  EXPECT_EQ(ReadText(target + "/BasicData/Game.dat"), "new settings");
  // The link itself was replaced by a regular file. Writing through it would have left the link in
  // place and changed the file outside.
  EXPECT_FALSE(fs::is_symlink(target + "/precious.txt"));
  EXPECT_EQ(ReadText(target + "/precious.txt"), "downloaded");
  EXPECT_EQ(ReadText(source + "/sub/payload.dat"), "payload");
}

TEST(FileUtilities, IsSafeGamePath) {
  CurrentTempFolder folder;
  struct Case {
    const char* path;
    bool safe;
  };
  // Dots are judged per path part: "..x" and "a.b" pass, while a part made of dots alone, such as
  // "." or "...", is refused. Either separator ends a part, so "a/.\b" fails as well.
  const Case cases[] = {
      {"Save/Data01.sav", true},
      {"Save\\Data01.sav", true},
      {"..x", true},
      {"a.b/c.txt", true},
      {"", true},
      {"C:/x", false},
      {"./x", false},
      {"a/../b", false},
      {"x%y", false},
      {"//srv/x", false},
      {"\\\\srv\\x", false},
      {"a/.\\b", false},
      {"...", false},
      {"Save/..", false},
      // A leading separator is the root of the disk here, and ".." the folder above.
      {"/etc/passwd", false},
      {"\\etc\\passwd", false},
      {"..", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeGamePath(c.path, false), c.safe) << c.path;
    // The second argument makes no difference to these paths.
    EXPECT_EQ(IsSafeGamePath(c.path, true), c.safe) << c.path << " (strict)";
  }
  // A link inside the game folder that leads out of it.
  fs::create_directory_symlink("/tmp", folder / "out");
  EXPECT_FALSE(IsSafeGamePath("out/file.txt", false));
  fs::create_directory(folder / "Save");
  // Parts that do not exist yet are no reason to refuse, so a path can be checked before its file
  // is created.
  EXPECT_TRUE(IsSafeGamePath("Save/new/file.txt", false));
}

TEST(FileUtilities, IsMovieFileName) {
  // The extension is compared without regard to case, and a name that is nothing but the extension
  // still counts.
  for (const char* name : {"intro.MP4", "a.Ogv", "op.avi", "x.mpg", ".mp4"})
    EXPECT_TRUE(IsMovieFileName(name)) << name;
  // The dot is required and the extension must match to its end, so neither "movie_mp4" nor
  // "movie.mp4v" is accepted.
  for (const char* name : {"mp4", "movie.mp4v", "movie.png", "movie_mp4", ""})
    EXPECT_FALSE(IsMovieFileName(name)) << name;
}
