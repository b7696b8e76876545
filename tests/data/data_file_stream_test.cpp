// The data-file stream: scrambling, the header of each kind of data file, bounded
// reads, the checksum and what happens to a damaged file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "base/error_report.h"
#include "base/file_utilities.h"
#include "base/text_encoding.h"
#include "current_temp_folder.h"
#include "data/game_data_file_stream.h"
#include "japanese_messages.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "support/data_file_writer.h"

using testsupport::BuildDataFile;
using testsupport::DataFileBody;
using testsupport::DataFileOptions;

namespace {

// Since 37 is odd, the pattern (11, 48, 85, ...) repeats no value within 256 bytes, so in the
// buffers of up to 200 bytes used here a moved or altered byte always shows.
std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 37 + 11);
  return v;
}

// Makes the damaged-file routine return instead of ending the test program.
class ExitRecorder {
 public:
  // The handler keeps a pointer to this object, so it must stay where it was built. Declare one
  // before any call that can reach the damaged-file routine.
  ExitRecorder() {
    SetDataFileExitHandler([this](int code) { codes.push_back(code); });
  }
  // The handler is removed before `codes` is destroyed, so no later exit can write into a dead
  // vector. The death test at the end also needs no recorder to be installed.
  ~ExitRecorder() { SetDataFileExitHandler(nullptr); }
  std::vector<int> codes;
};

// Binary mode keeps the \r\n pairs of the error log visible to the comparisons. A missing file
// gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// ---- ScrambleDataBuffer -------------------------------------------------------------

TEST(ScrambleDataBuffer, MatchesTheRuntimeGeneratorSequence) {
  // Worked out by hand from the runtime's generator: pass 1 touches every byte, pass 2
  // every second, pass 3 every fifth; a zero seed beside non-zero ones still runs.
  struct Case {
    std::array<uint8_t, 3> seeds;
    std::vector<uint8_t> expected;
  };
  // The buffer starts as zeros, so each expected row is the bare XOR stream. Byte 1 is reached by
  // pass 1 alone: in the second row it becomes 1 although pass 1's seed is 0, which shows that the
  // pass ran.
  const Case cases[] = {
      {{1, 2, 3}, {0, 4, 6, 6, 1, 2, 6, 7, 1, 5, 7, 6, 6, 4, 4, 2}},
      {{0, 5, 0}, {0, 1, 2, 0, 0, 3, 7, 7, 4, 7, 3, 6, 5, 0, 1, 3}},
      {{0x41, 0, 0}, {0, 4, 1, 6, 0, 0, 3, 1, 2, 5, 0, 7, 5, 6, 2, 7}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(16, 0);
    EXPECT_TRUE(ScrambleDataBuffer(bytes, 0, 16, 3, c.seeds.data(), kScrambleNone, nullptr, "x"));
    EXPECT_EQ(bytes, c.expected) << int(c.seeds[0]) << "," << int(c.seeds[1]) << "," << int(c.seeds[2]);
  }
}

TEST(ScrambleDataBuffer, FirstByteOfTheRangeNeverChanges) {
  // Every seed's first draw is below 4096, so its XOR value is 0.
  for (int seed = 0; seed < 256; ++seed) {
    // Three equal seeds make three equal first draws, and v ^ v ^ v is v, so a non-zero value
    // could not cancel itself out and go unnoticed.
    const uint8_t seeds[3] = {static_cast<uint8_t>(seed), static_cast<uint8_t>(seed),
                              static_cast<uint8_t>(seed)};
    // In a one-byte buffer all the passes land on the byte under test, because each starts at the
    // first byte of the range.
    std::vector<uint8_t> bytes = {0xA5};
    ScrambleDataBuffer(bytes, 0, 1, 3, seeds, kScrambleNone, nullptr, "x");
    EXPECT_EQ(bytes[0], 0xA5) << seed;
  }
}

TEST(ScrambleDataBuffer, StoreThenVerifyRestoresTheBytes) {
  const std::array<uint8_t, 3> seed_sets[] = {{1, 2, 3}, {255, 0, 7}, {0, 0, 9}, {13, 200, 77}};
  // The end is exclusive: {10, 11} is a single byte in the middle and {7, 7} is an empty range,
  // which must still store and verify.
  const std::pair<int, int> ranges[] = {{0, 1}, {0, 64}, {10, 11}, {3, 200}, {7, 7}};
  for (const auto& seeds : seed_sets) {
    for (auto [start, end] : ranges) {
      const std::vector<uint8_t> original = Counting(200);
      std::vector<uint8_t> bytes = original;
      uint8_t checksum = 0;
      // Storing fills in `checksum`, and the verifying call below checks against it. Both need the
      // same range and seeds, since the second XOR undoes the first only if the draws line up.
      ScrambleDataBuffer(bytes, start, end, 3, seeds.data(), kScrambleStore, &checksum, "x");
      // Bytes outside the range are never touched.
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + start, original.begin()));
      EXPECT_TRUE(std::equal(bytes.begin() + end, bytes.end(), original.begin() + end));
      EXPECT_TRUE(ScrambleDataBuffer(bytes, start, end, 3, seeds.data(), kScrambleVerify, &checksum, "x"));
      EXPECT_EQ(bytes, original) << "range " << start << ".." << end;
    }
  }
}

TEST(ScrambleDataBuffer, AllZeroSeedsTouchNothing) {
  const uint8_t zeros[3] = {0, 0, 0};
  std::vector<uint8_t> bytes = Counting(32);
  // An arbitrary value, not computed from the bytes. It must survive the store pass, and the
  // verify pass must still return true without comparing it.
  uint8_t checksum = 0x5A;
  for (int mode : {kScrambleStore, kScrambleNone, kScrambleVerify}) {
    EXPECT_TRUE(ScrambleDataBuffer(bytes, 0, 32, 3, zeros, mode, &checksum, "x"));
  }
  EXPECT_EQ(bytes, Counting(32));
  EXPECT_EQ(checksum, 0x5A);
}

TEST(ScrambleDataBuffer, RangeOutsideTheBufferIsCut) {
  const uint8_t seeds[3] = {9, 9, 9};
  std::vector<uint8_t> bytes = Counting(8);
  uint8_t checksum = 0;
  EXPECT_TRUE(ScrambleDataBuffer(bytes, -5, 1000, 3, seeds, kScrambleStore, &checksum, "x"));
  // A start of 20 with an end of 4 leaves nothing to process. If this call touched a byte, the
  // verifying call after it could not give the original bytes back.
  EXPECT_TRUE(ScrambleDataBuffer(bytes, 20, 4, 3, seeds, kScrambleNone, nullptr, "x"));
  EXPECT_TRUE(ScrambleDataBuffer(bytes, -5, 1000, 3, seeds, kScrambleVerify, &checksum, "x"));
  EXPECT_EQ(bytes, Counting(8));
}

// ---- Header rows ----------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  const DataFileHeaderLayout* layout;
};

TEST(DataFileStream, EveryHeaderRowReadsBackPlainAndScrambledInBothEncodings) {
  const LayoutCase layouts[] = {{"Game.dat", &kGameDatHeader},
                                {"CommonEvent.dat", &kCommonEventFileHeader},
                                {"database", &kDatabaseFileHeader},
                                {"TileSetData.dat", &kTileSetFileHeader},
                                {"map", &kMapFileHeader}};
  // This global picks the code page for strings in files without the UTF-8 flag, so it has to
  // agree with the row CodePageBytes encodes with by default.
  CodePageIndex = 1;
  for (const LayoutCase& l : layouts) {
    for (bool scrambled : {false, true}) {
      for (bool utf8 : {true, false}) {
        SCOPED_TRACE(std::string(l.name) + (scrambled ? " scrambled" : " plain") + (utf8 ? " utf8" : " cp"));
        DataFileBody body;
        body.Byte(0xC9).Int16(-2).Int32(-123456789);
        body.String(utf8 ? "勇者" : testsupport::CodePageBytes("勇者")).String("");
        DataFileOptions options;
        options.seeds = {17, 99, 230};
        options.scrambled = scrambled;
        options.utf8 = utf8;
        std::vector<uint8_t> file = BuildDataFile(*l.layout, body.bytes(), options);
        if (scrambled) {
          // Reading the values back would also succeed if the writer had not scrambled at all, so
          // the stored bytes are compared first. The first body byte is left out because
          // scrambling keeps the first byte of its range.
          EXPECT_NE(std::vector<uint8_t>(file.begin() + l.layout->body_start + 1, file.end()),
                    std::vector<uint8_t>(body.bytes().begin() + 1, body.bytes().end()));
        }

        // The order matters: the header read leaves the position at the body and sets the flag by
        // which ReadString decodes, and VerifyChecksum comes last because it covers what has been
        // read by then.
        DataFileStream.LoadBytes(file);
        DataFileStream.ReadCommonHeader(*l.layout, "f");
        EXPECT_EQ(DataFileStream.Position(), l.layout->body_start);
        EXPECT_EQ(DataFileStream.Utf8Flag(), utf8 ? 1 : 0);
        EXPECT_EQ(DataFileStream.ReadByte(), 0xC9);
        EXPECT_EQ(DataFileStream.ReadInt16(), -2);
        EXPECT_EQ(DataFileStream.ReadInt32(), -123456789);
        // The stream hands out UTF-8 whichever encoding the file uses, so one expected text serves
        // both.
        EXPECT_EQ(DataFileStream.ReadString(), "勇者");
        EXPECT_EQ(DataFileStream.ReadString(), "");
        EXPECT_FALSE(DataFileStream.Overrun());
        EXPECT_TRUE(DataFileStream.VerifyChecksum(*l.layout, "f"));
        DataFileStream.Release();
      }
    }
  }
}

TEST(DataFileStream, CodePageStringsFollowTheGamesCodePageRow) {
  DataFileBody body;
  body.String(testsupport::CodePageBytes("한국어", 2));
  std::vector<uint8_t> file = BuildDataFile(kDatabaseFileHeader, body.bytes(), {.utf8 = false});
  // Must match the row 2 given to CodePageBytes above; it is put back to 1 at the end because the
  // setting outlives the test.
  CodePageIndex = 2;
  DataFileStream.LoadBytes(file);
  DataFileStream.ReadCommonHeader(kDatabaseFileHeader, "f");
  EXPECT_EQ(DataFileStream.ReadString(), "한국어");
  CodePageIndex = 1;
}

// ---- Reads past the end ----------------------------------------------------------------

TEST(DataFileStream, ReadStringEdgeCases) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string text;
    int32_t position;
    bool overrun;
  };
  auto with = [](std::initializer_list<uint8_t> b) { return std::vector<uint8_t>(b); };
  // The length is four little-endian bytes and counts the terminating NUL. In "NUL inside" it is
  // 5, so the position moves to 4 + 5 = 9 although the text stops at "ab". A bad length gives an
  // empty text, sets the overrun flag and moves the position to the end of the buffer: 6 for the
  // six-byte cases, 2 for the two-byte one.
  const Case cases[] = {
      {"empty text", with({1, 0, 0, 0, 0, 0xAA}), "", 5, false},
      {"NUL inside", with({5, 0, 0, 0, 'a', 'b', 0, 'c', 0, 0xAA}), "ab", 9, false},
      {"no NUL at all", with({3, 0, 0, 0, 'x', 'y', 'z'}), "xyz", 7, false},
      {"length zero", with({0, 0, 0, 0, 'a', 0}), "", 6, true},
      {"negative length", with({0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}), "", 6, true},
      {"length past the end", with({9, 0, 0, 0, 'a', 0}), "", 6, true},
      {"huge length", with({0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}), "", 6, true},
      {"length cut short", with({2, 0}), "", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFileStream.LoadBytes(c.bytes);
    // No header is read here, so the flag that ReadString decodes by is set by hand.
    DataFileStream.SetUtf8Flag(1);
    EXPECT_EQ(DataFileStream.ReadString(), c.text);
    EXPECT_EQ(DataFileStream.Position(), c.position);
    EXPECT_EQ(DataFileStream.Overrun(), c.overrun);
  }
}

TEST(DataFileStream, OverrunIsStickyAndReadsGiveZero) {
  DataFileStream.LoadBytes({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(DataFileStream.ReadInt32(), 0x04030201);
  // A short read yields 0 and not a value pieced together from the remaining 5 and 6.
  EXPECT_EQ(DataFileStream.ReadInt32(), 0);  // only two bytes left
  EXPECT_TRUE(DataFileStream.Overrun());
  EXPECT_EQ(DataFileStream.ReadByte(), 0);  // stays failed though bytes were left
  EXPECT_EQ(DataFileStream.ReadInt16(), 0);
  EXPECT_EQ(DataFileStream.ReadString(), "");
  // A new file clears the flag.
  DataFileStream.LoadBytes({7});
  EXPECT_FALSE(DataFileStream.Overrun());
  EXPECT_EQ(DataFileStream.ReadByte(), 7);
}

TEST(DataFileStream, CountsAreCheckedAgainstTheBytesLeft) {
  DataFileStream.LoadBytes(std::vector<uint8_t>(12));
  // Uses up 4 of the 12 bytes, so the checks below are made against the 8 that are left.
  DataFileStream.ReadInt32();
  EXPECT_TRUE(DataFileStream.CanHold(8));
  EXPECT_FALSE(DataFileStream.CanHold(9));
  // The second argument is the size of one item: 2 * 4 = 8 just fits, 3 * 4 = 12 does not.
  EXPECT_TRUE(DataFileStream.CanHold(2, 4));
  EXPECT_FALSE(DataFileStream.CanHold(3, 4));
  EXPECT_FALSE(DataFileStream.CanHold(-1));
  // In 32-bit arithmetic this product would wrap round to 1 and seem to fit, so the check must not
  // multiply in that width.
  EXPECT_FALSE(DataFileStream.CanHold(0x7FFFFFFF, 0x7FFFFFFF));
}

TEST(DataFileStream, TruncatedFilesNeverReadOutsideTheBuffer) {
  // Every cut of a real file: the header and reads must fail softly (ASan watches).
  DataFileBody body;
  // The reads in the loop follow this layout field by field, so the whole file would be used up
  // exactly and a cut of even one byte makes some read run short. A field added here needs its
  // read there.
  body.Byte(0xC0).Int32(3).String("abc").String("defgh").Int16(9);
  const std::vector<uint8_t> whole =
      BuildDataFile(kMapFileHeader, body.bytes(), {.seeds = {4, 5, 6}, .scrambled = true});
  // Stops one byte before the full size, since the uncut file would not overrun. The smallest cuts
  // end inside the header itself.
  for (size_t size = 0; size < whole.size(); ++size) {
    std::vector<uint8_t> cut = whole;
    testsupport::Truncate(cut, size);
    DataFileStream.LoadBytes(cut);
    DataFileStream.ReadCommonHeader(kMapFileHeader, "m");
    DataFileStream.ReadByte();
    DataFileStream.ReadInt32();
    DataFileStream.ReadString();
    DataFileStream.ReadString();
    DataFileStream.ReadInt16();
    EXPECT_TRUE(DataFileStream.Overrun()) << size;
  }
}

TEST(DataFileStream, MissingFileDoesNotLoad) {
  CurrentTempFolder folder;
  EXPECT_FALSE(DataFileStream.LoadFile(folder / "BasicData/none.dat"));
}

// ---- Checksum and damaged files --------------------------------------------------------

TEST(DataFileStream, ChecksumCoversOnlyWhatTheLoaderRead) {
  DataFileBody body;
  body.Int32(42).Int32(7);
  // The checksum covers the first field only, as a loader that stops there reads it.
  std::vector<uint8_t> file =
      BuildDataFile(kDatabaseFileHeader, body.bytes(), {.seeds = {1, 2, 3}, .checksum_length = 4});
  // Damages the second Int32, which the test leaves unread. Reading it before VerifyChecksum would
  // bring the damage into the checked range. The seeds must not all be zero, or nothing would be
  // verified at all.
  file.back() ^= 0x40;  // beyond what is checked
  DataFileStream.LoadBytes(file);
  DataFileStream.ReadCommonHeader(kDatabaseFileHeader, "f");
  EXPECT_EQ(DataFileStream.ReadInt32(), 42);
  EXPECT_TRUE(DataFileStream.VerifyChecksum(kDatabaseFileHeader, "f"));
}

TEST(DataFileStream, WhichFilesAreVerified) {
  struct Case {
    const char* name;
    const DataFileHeaderLayout* layout;
    std::array<uint8_t, 3> seeds;
    bool scrambled;
    bool verified;
  };
  // One non-zero seed is enough to have a file verified, scrambled or not. Game.dat is exempt
  // whatever its seeds are.
  const Case cases[] = {
      {"plain file with a seed is still verified", &kDatabaseFileHeader, {0, 0, 8}, false, true},
      {"scrambled file", &kTileSetFileHeader, {3, 1, 4}, true, true},
      {"all-zero seeds are never verified", &kMapFileHeader, {0, 0, 0}, false, false},
      {"Game.dat is never verified", &kGameDatHeader, {5, 6, 7}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentTempFolder folder;
    // Must exist before VerifyChecksum is called, as a detected mismatch would otherwise end the
    // whole test program.
    ExitRecorder exits;
    DataFileBody body;
    body.Int32(1000).String("text");
    std::vector<uint8_t> file =
        BuildDataFile(*c.layout, body.bytes(), {.seeds = c.seeds, .scrambled = c.scrambled});
    // The damaged byte lies inside the leading Int32 and not in the string's length. XOR
    // scrambling keeps the damage to that byte, so both reads still stop where they would in an
    // intact file.
    testsupport::FlipBit(file, c.layout->body_start + 1, 3);
    const std::string path = folder / "data.dat";
    ASSERT_TRUE(testsupport::WriteFileBytes(path, file));
    ASSERT_TRUE(DataFileStream.LoadFile(path));
    DataFileStream.ReadCommonHeader(*c.layout, path);
    DataFileStream.ReadInt32();
    DataFileStream.ReadString();
    // True means only that no damage was found, so files exempt from the check return it too,
    // despite the flipped bit.
    EXPECT_EQ(DataFileStream.VerifyChecksum(*c.layout, path), !c.verified);
    EXPECT_EQ(exits.codes.size(), c.verified ? 1u : 0u);
    EXPECT_EQ(platform::FileExists(path), !c.verified);
    // Both queues are emptied so that the next case or test does not find this one's reports and
    // message boxes.
    TakeReportedErrorsForTest();
    platform::testing::TakeMessageBoxes();
  }
}

TEST(DataFileStream, DamagedFileIsRenamedReportedAndEndsTheGame) {
  JapaneseMessages japanese;
  CurrentTempFolder folder;
  ExitRecorder exits;
  const std::string path = folder / "CommonEvent.dat";
  // Earlier damaged copies are kept: the new name is the first free one.
  ASSERT_TRUE(testsupport::WriteFileBytes(path + ".broken", {'o', 'l', 'd'}));
  ASSERT_TRUE(testsupport::WriteFileBytes(path + ".brokenx", {'o', 'l', 'd', '2'}));
  DataFileBody body;
  body.Byte(0x90).Int32(5);
  std::vector<uint8_t> file = BuildDataFile(kCommonEventFileHeader, body.bytes(), {.seeds = {7, 7, 7}});
  // The stored checksum is altered and the body left intact. Adding 1 always changes a byte, even
  // 255, which wraps to 0.
  file[kCommonEventFileHeader.checksum_offset] += 1;
  ASSERT_TRUE(testsupport::WriteFileBytes(path, file));
  // Drops whatever earlier tests left behind, since exactly one report and one message box are
  // expected below.
  TakeReportedErrorsForTest();
  platform::testing::TakeMessageBoxes();

  ASSERT_TRUE(DataFileStream.LoadFile(path));
  DataFileStream.ReadCommonHeader(kCommonEventFileHeader, path);
  DataFileStream.ReadByte();
  DataFileStream.ReadInt32();
  EXPECT_FALSE(DataFileStream.VerifyChecksum(kCommonEventFileHeader, path));

  EXPECT_EQ(exits.codes, std::vector<int>{1});
  EXPECT_FALSE(platform::FileExists(path));
  EXPECT_EQ(ReadText(path + ".broken"), "old");
  EXPECT_EQ(ReadText(path + ".brokenx"), "old2");
  // An "x" is added until the name is free: ".broken" and ".brokenx" are taken, so the damaged
  // file becomes ".brokenxx".
  EXPECT_EQ(ReadText(path + ".brokenxx").size(), file.size());

  const std::string message =
      "ファイル " + path + " が改竄されたか、破損している可能性があります。\nファイル名を変更しました。";
  auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, message);
  EXPECT_EQ(reports[0].second, "");
  // Reports are silent while data files load, so the player is told directly too.
  auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, message);
  // The log lies in `folder` because CurrentTempFolder made that the current folder. Line ends are
  // written as \r\n there, while the report and the message box keep the plain \n.
  EXPECT_EQ(ReadText(folder / kErrorLogFileName),
            "ファイル " + path +
                " が改竄されたか、破損している可能性があります。\r\nファイル名を変更しました。\r\n\r\n\r\n" +
                kErrorLogSeparator + "\r\n");
}

TEST(DataFileStream, DamagedFileThatCannotBeRenamedStillEndsTheGame) {
  // An archive entry has no loose file to rename; nothing may loop.
  CurrentTempFolder folder;
  ExitRecorder exits;
  // The path was never created, so the rename has to fail. The routine must still report once and
  // exit once.
  HandleDamagedDataFile(folder / "Data/BasicData/DataBase.dat");
  EXPECT_EQ(exits.codes, std::vector<int>{1});
  // Nothing is emptied before the call, so a count of one also relies on earlier tests having
  // taken their reports.
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  platform::testing::TakeMessageBoxes();
}

TEST(DataFileStreamDeathTest, DamagedFileExitsWithCodeOne) {
  CurrentTempFolder folder;
  const std::string path = folder / "map.mps";
  ASSERT_TRUE(testsupport::WriteFileBytes(path, {1, 2, 3}));
  // No ExitRecorder here, so the real exit is taken, in the child process that EXPECT_EXIT starts.
  // Reports made there are lost to this process, but the rename is on disk and can be checked
  // afterwards.
  EXPECT_EXIT(HandleDamagedDataFile(path), ::testing::ExitedWithCode(1), "");
  EXPECT_TRUE(platform::FileExists(path + ".broken"));
}
