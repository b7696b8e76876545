// Archives written by the test-side writer, read back through contexts and streams.

#include "data/archive_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "data/archive_entry_stream.h"
#include "data/archive_names.h"
#include "platform/files.h"
#include "support/archive_writer.h"

namespace data {
namespace {

using archive_test::ArchiveLayout;
using archive_test::ArchiveOptions;
using archive_test::Coding;
using archive_test::FileSpec;
using Bytes = std::vector<uint8_t>;

// Writes archives to a temporary folder and reads them back through a context and entry streams. A
// context is opened first, from a file, from a file loaded into memory or from the caller's bytes;
// entries are then found in it by name, and a stream delivers their decoded bytes. ReadEntry
// covers that whole path and turns a failure into an empty optional. The writer reports where it
// put things in an ArchiveLayout, which serves both to check offsets and to damage chosen fields
// of a good archive.
Bytes Random(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 g(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(g() % alphabet);
  return b;
}

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

class ArchiveReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("archive_reader_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Replaces a file of the same name, so a test that writes twice with the default name reads the
  // later bytes.
  std::string Write(const Bytes& bytes, const std::string& name = "a.zelt") {
    std::string path = (folder_ / name).string();
    EXPECT_TRUE(platform::WriteBinaryFile(path, bytes.data(), bytes.size()));
    return path;
  }

  // The decoded bytes of an entry, or nothing when it cannot be opened.
  static std::optional<Bytes> ReadEntry(ArchiveContext* ctx, std::string_view utf8_path) {
    ArchiveEntryStream s;
    // Names in an archive are kept in its own code page, so the UTF-8 path is converted to the
    // page of this context before the lookup.
    if (ArchiveStream_Open(&s, ctx, ArchiveNameFromUtf8(ctx->code_page, utf8_path), false) != 0) {
      return std::nullopt;
    }
    // The entry size is the decoded length. A shorter read means that the entry could not be
    // decoded in full.
    Bytes out(s.entry.size);
    if (ArchiveStream_Read(&s, out.data(), out.size()) != out.size()) return std::nullopt;
    return out;
  }

  std::filesystem::path folder_;
};

// One set of files that covers the four codings, nested folders, a file in the root and an entry
// with no bytes. A path that ends in a slash is a folder without files.
std::vector<FileSpec> MixedFiles(std::string_view dir_name, std::string_view file_name) {
  std::string dir(dir_name), file(file_name);
  Bytes text;
  // The 15 characters repeat 200 times to fill 3000 bytes, which gives the LZ codings matches to
  // find.
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<uint8_t>("data data text "[i % 15]));
  return {
      {"BasicData/Game.dat", Random(700, 1), Coding::kStored},
      {"BasicData/" + file, text, Coding::kLz},
      {dir + "/sub/deep.bin", text, Coding::kHuffman},
      {dir + "/both.bin", text, Coding::kLzHuffman},
      {dir + "/empty.txt", {}, Coding::kLz},
      {"top.txt", Text("top"), Coding::kStored},
      {"EmptyFolder/", {}, Coding::kStored},
  };
}

TEST_F(ArchiveReaderTest, EveryCodingKeyAndCodePageRoundTrips) {
  // "unset" and "empty" differ: the first passes no key string at all, the second a string of
  // length zero. With "no key" the archive is written unkeyed, and a key given on opening must do
  // no harm.
  struct KeyCase {
    const char* what;
    std::optional<std::string> key;
    bool no_key;
  } keys[] = {{"unset", std::nullopt, false},
              {"set", std::string("synthetic key text"), false},
              {"empty", std::string(), false},
              {"no key", std::string("ignored"), true}};
  // Covers a double-byte page, UTF-8 and UTF-16 (1200), each with names beyond ASCII.
  struct PageCase {
    uint32_t code_page;
    const char* dir;
    const char* file;
  } pages[] = {{932, "ソフト", "表示.dat"}, {65001, "Grafik", "Größe.dat"}, {1200, "画像", "Ünï.dat"}};
  for (const PageCase& page : pages) {
    for (const KeyCase& k : keys) {
      SCOPED_TRACE(std::string(k.what) + " " + std::to_string(page.code_page));
      const auto files = MixedFiles(page.dir, page.file);
      ArchiveOptions options;
      options.code_page = page.code_page;
      options.key_string = k.key;
      options.no_key = k.no_key;
      const std::string path = Write(archive_test::BuildArchive(files, options));
      for (bool into_memory : {false, true}) {
        // A new context for each way of opening, because one that is already open refuses a second
        // archive.
        ArchiveContext ctx;
        // A null pointer means no key string, while a pointer to an empty string means an empty
        // one.
        const std::string* key = k.key ? &*k.key : nullptr;
        ASSERT_EQ(into_memory ? Archive_OpenFileIntoMemory(&ctx, path, key, false)
                              : Archive_OpenFromFile(&ctx, path, key),
                  0);
        for (const FileSpec& f : files) {
          // A folder has no bytes to read back.
          if (f.path.back() == '/') continue;
          EXPECT_EQ(ReadEntry(&ctx, f.path), f.data) << f.path;
        }
      }
    }
  }
}

TEST_F(ArchiveReaderTest, HeadAndTailSplitWithSpanOne) {
  const Bytes big = Random(3000, 5, 16), small = Random(100, 6, 16), noisy = Random(5000, 7);
  ArchiveOptions options;
  options.huffman_span = 1;
  options.key_string = "k";
  const std::vector<FileSpec> files = {{"big", big, Coding::kHuffman},
                                       {"small", small, Coding::kHuffman},
                                       {"noisy", noisy, Coding::kLzHuffman}};
  ArchiveLayout layout;
  const std::string path = Write(archive_test::BuildArchive(files, options, &layout));
  ArchiveContext ctx;
  ASSERT_EQ(Archive_OpenFromFile(&ctx, path, &*options.key_string), 0);
  auto big_entry = Archive_FindEntry(&ctx, "big");
  ASSERT_TRUE(big_entry);
  auto split = ArchiveStoredLayoutOf(big_entry->file, 1);
  // Of big's 3000 bytes, a span of 1 sends 2048 through Huffman coding, 1024 from each end. The
  // remaining 3000 - 2048 = 952 in the middle stay out of it.
  EXPECT_EQ(split->huffman_input, 2048u);
  EXPECT_EQ(split->middle, 952u);
  // What lies in the archive is the coded head and tail plus the 952 middle bytes as they are. The
  // writer's own count has to agree.
  EXPECT_EQ(split->stored, big_entry->file.huffman_size + 952);
  EXPECT_EQ(layout.stored_size["big"], split->stored);
  // 100 bytes are fewer than the 2048 that would be coded, so no middle is left.
  EXPECT_EQ(ArchiveStoredLayoutOf(Archive_FindEntry(&ctx, "small")->file, 1)->middle, 0u);
  uint64_t offset = 0, size = 0;
  // Lookup ignores case. The offset is compared with the place where the writer put the data, and
  // the size is the decoded one.
  ASSERT_TRUE(Archive_GetEntryInfo(&ctx, "BIG", &offset, &size));
  EXPECT_EQ(offset, layout.data_offset["big"]);
  EXPECT_EQ(size, 3000u);
  EXPECT_FALSE(Archive_GetEntryInfo(&ctx, "none", &offset, &size));
  for (const FileSpec& f : files) EXPECT_EQ(ReadEntry(&ctx, f.path), f.data) << f.path;
}

TEST_F(ArchiveReaderTest, PathsFoldLettersAndKeepDoubleByteCharacters) {
  // "ソ" and "表" end in 0x5C in code page 932: part of the character, not a separator.
  const std::vector<FileSpec> files = {{"ソフト/表.txt", Text("hyou"), Coding::kStored},
                                       {"BGM/title.ogg", Text("ogg"), Coding::kLz},
                                       {"BGM/Readme.TXT", Text("readme"), Coding::kStored}};
  ArchiveOptions options;
  options.key_string = "key";
  const std::string path = Write(archive_test::BuildArchive(files, options));
  ArchiveContext ctx;
  ASSERT_EQ(Archive_OpenFromFile(&ctx, path, &*options.key_string), 0);
  EXPECT_EQ(ReadEntry(&ctx, "ソフト/表.txt"), Text("hyou"));
  // A separator in front of the path is accepted, and backslashes separate folders as slashes do.
  EXPECT_EQ(ReadEntry(&ctx, "\\ソフト\\表.txt"), Text("hyou"));
  EXPECT_EQ(ReadEntry(&ctx, "bgm\\TITLE.ogg"), Text("ogg"));
  EXPECT_EQ(ReadEntry(&ctx, "Bgm/readme.txt"), Text("readme"));
  EXPECT_FALSE(ReadEntry(&ctx, "BGM"));                       // a directory is no file
  EXPECT_FALSE(ReadEntry(&ctx, "BGM/title.ogg/x"));           // a file is no directory
  EXPECT_EQ(ReadEntry(&ctx, "BGM/title.ogg/"), Text("ogg"));  // a separator may end the path
  EXPECT_FALSE(ReadEntry(&ctx, "title.ogg"));                 // not in the root
  // An empty name between two separators is not skipped.
  EXPECT_FALSE(ReadEntry(&ctx, "BGM//title.ogg"));

  // The entry key text: key string, file name, then the directories upward.
  auto found = Archive_FindEntry(&ctx, "BGM/title.ogg");
  ASSERT_TRUE(found);
  // The names go in upper-cased and with nothing between them: "key", "TITLE.OGG", "BGM". A change
  // of folding or order would change the key of the entry.
  EXPECT_EQ(Archive_EntryKeyText(ctx, found->directory, found->file), "keyTITLE.OGGBGM");

  // Changing directory: "..", the root and a failed walk with and without restore.
  EXPECT_EQ(Archive_ChangeDirectory(&ctx, "..", false, nullptr), -1);
  // The context remembers its current directory, and later paths start there. title.ogg, not found
  // from the root above, is now found.
  EXPECT_EQ(Archive_ChangeDirectory(&ctx, "BGM", false, nullptr), 0);
  EXPECT_EQ(ReadEntry(&ctx, "title.ogg"), Text("ogg"));
  // With true, the failed walk returns to BGM, which the next read depends on.
  EXPECT_EQ(Archive_ChangeDirectory(&ctx, "nothing/here", true, nullptr), -1);
  EXPECT_EQ(ReadEntry(&ctx, "title.ogg"), Text("ogg"));
  EXPECT_EQ(Archive_ChangeDirectory(&ctx, "..", false, nullptr), 0);
  // The current directory is kept as an offset into the directory table, and the root is at 0.
  EXPECT_EQ(ctx.current_directory, 0u);
}

TEST(ArchiveSearchNameTest, FormsArePaddedUpperCasedAndSummed) {
  ArchiveContext ctx;  // 932, as an unopened context reads names
  // A form is the upper-cased name with at least one zero byte after it, padded to a multiple of
  // 4. "abc" therefore takes 4 bytes, but "abcd" takes 8. The name ends at the first separator,
  // and length counts the bytes before it, without the padding.
  struct Case {
    std::string text;
    std::string form;
    size_t length;
  } cases[] = {{"abcd/rest", std::string("ABCD\0\0\0\0", 8), 4},
               {"abc", std::string("ABC\0", 4), 3},
               {"x\\y", std::string("X\0\0\0", 4), 1},
               {"\x83\x5Cz", std::string("\x83\x5CZ\0", 4), 3},  // trail byte 0x5C is no separator
               {"", std::string(4, '\0'), 0}};
  for (const Case& c : cases) {
    size_t length = 0;
    auto name = Archive_MakeSearchName(ctx, c.text, &length);
    ASSERT_TRUE(name) << c.text;
    EXPECT_EQ(name->form, c.form) << c.text;
    EXPECT_EQ(name->units, c.form.size() / 4);
    EXPECT_EQ(length, c.length);
    // The parity is the sum of all bytes of the form, kept to 16 bits: for "ABC" it is 65 + 66 +
    // 67 = 198. The zero padding adds nothing.
    uint32_t sum = 0;
    for (unsigned char ch : c.form) sum += ch;
    EXPECT_EQ(name->parity, sum & 0xFFFF);
  }
  size_t length = 0;
  // 1024 letters plus the closing zero exceed the limit, while 1023 letters and one zero fill it
  // exactly.
  EXPECT_FALSE(Archive_MakeSearchName(ctx, std::string(1024, 'a'), &length));  // a form past 1024 bytes
  EXPECT_TRUE(Archive_MakeSearchName(ctx, std::string(1023, 'a'), &length));
}

TEST_F(ArchiveReaderTest, UnknownCodePageReadsAs932) {
  ArchiveOptions options;
  // Puts 0 where the header names its code page. The context must settle on 932, or the name below
  // would not be found.
  options.stored_code_page = 0;
  const std::string path = Write(archive_test::BuildArchive({{"表.txt", Text("x")}}, options));
  ArchiveContext ctx;
  ASSERT_EQ(Archive_OpenFromFile(&ctx, path, nullptr), 0);
  EXPECT_EQ(ctx.code_page, 932u);
  EXPECT_EQ(ReadEntry(&ctx, "表.txt"), Text("x"));
}

TEST_F(ArchiveReaderTest, StreamsReadSeekAndFlagTheEnd) {
  const std::vector<FileSpec> files = {{"plain", Text("0123456789"), Coding::kStored},
                                       {"packed", Text("0123456789"), Coding::kLzHuffman},
                                       {"zero", {}, Coding::kStored}};
  ArchiveOptions options;
  options.key_string = "stream key";
  const std::string path = Write(archive_test::BuildArchive(files, options));
  for (bool into_memory : {false, true}) {
    ArchiveContext ctx;
    ASSERT_EQ(into_memory ? Archive_OpenFileIntoMemory(&ctx, path, &*options.key_string, false)
                          : Archive_OpenFromFile(&ctx, path, &*options.key_string),
              0);
    // Stored and packed entries have to behave alike, whether the archive is read from a file or
    // from memory.
    for (const char* name : {"plain", "packed"}) {
      SCOPED_TRACE(std::string(name) + (into_memory ? " memory" : " file"));
      ArchiveEntryStream s;
      ASSERT_EQ(ArchiveStream_Open(&s, &ctx, name, false), 0);
      char buffer[4];
      EXPECT_EQ(ArchiveStream_Read(&s, buffer, 4), 4u);
      EXPECT_EQ(ArchiveStream_Read(&s, buffer, 4), 4u);
      // Ten bytes in reads of four come as 4, 4 and 2.
      EXPECT_EQ(ArchiveStream_Read(&s, buffer, 4), 2u);
      EXPECT_EQ(std::string(buffer, 2), "89");
      EXPECT_FALSE(s.end);  // the read that delivers the last bytes does not set it
      EXPECT_EQ(ArchiveStream_Read(&s, buffer, 4), 0u);
      EXPECT_TRUE(s.end);
      // Positions are held within the entry: 5 before the start becomes 0, and 5 past the end
      // becomes 10. Seeking also clears the end flag.
      ArchiveStream_Seek(&s, -5, 0);
      EXPECT_EQ(s.position, 0u);
      EXPECT_FALSE(s.end);
      ArchiveStream_Seek(&s, 5, 2);
      EXPECT_EQ(s.position, 10u);
      // Origin 1 counts from the current position: 10 - 7 = 3, so the next three bytes are "345".
      ArchiveStream_Seek(&s, -7, 1);
      EXPECT_EQ(ArchiveStream_Read(&s, buffer, 3), 3u);
      EXPECT_EQ(std::string(buffer, 3), "345");
    }
    ArchiveEntryStream zero;
    ASSERT_EQ(ArchiveStream_Open(&zero, &ctx, "zero", false), 0);
    char c;
    // With no last byte to deliver, the first read already sets the end flag.
    EXPECT_EQ(ArchiveStream_Read(&zero, &c, 1), 0u);
    EXPECT_TRUE(zero.end);
  }
}

TEST_F(ArchiveReaderTest, ListingReportsEntriesThenDots) {
  const int64_t when = 1'700'000'000;
  std::vector<FileSpec> files = {
      {"Pic/A.PNG", Text("a")}, {"Pic/a.b.png", Text("ab")}, {"Pic/Sub/", {}}, {"root.txt", Text("r")}};
  // Only the first entry gets a time; it is the one looked up at the end of the test.
  files[0].creation_time = files[0].write_time = archive_test::FileTimeFromUnix(when);
  const std::string path = Write(archive_test::BuildArchive(files));
  ArchiveContext ctx;
  ASSERT_EQ(Archive_OpenFromFile(&ctx, path, nullptr), 0);
  // Lists the matches in the order reported and marks folders with a slash. FindFirst already
  // fills in the first result, hence the do loop.
  auto list = [&ctx](std::string_view pattern) {
    std::vector<std::string> names;
    ArchiveFindResult r;
    auto state = Archive_FindFirst(&ctx, pattern, &r);
    if (!state) return names;
    do names.push_back(r.name + (r.is_directory ? "/" : ""));
    while (Archive_FindNext(state.get(), &r) == 0);
    return names;
  };
  // The pattern is matched without regard to case, but names come back in the letters they were
  // stored with.
  EXPECT_EQ(list("pic/*"), (std::vector<std::string>{"A.PNG", "a.b.png", "Sub/", "./", "../"}));
  // The root has no parent, so "./" is listed without "../".
  EXPECT_EQ(list("*"), (std::vector<std::string>{"Pic/", "root.txt", "./"}));
  // a.b.png is left out: the star stops at the first dot, and "b.png" does not equal "png".
  EXPECT_EQ(list("Pic/*.png"), (std::vector<std::string>{"A.PNG"}));
  EXPECT_TRUE(list("Nothing/*").empty());
  EXPECT_TRUE(list("Pic/*.ogg").empty());

  ArchiveFindResult r;
  ASSERT_TRUE(Archive_FindFirst(&ctx, "Pic/A.png", &r));
  EXPECT_EQ(r.size, 1u);
  // The entry stores a file time, while the result holds local calendar fields. The expected
  // values go through localtime_r so that the test passes in any time zone.
  struct tm local {};
  const time_t t = when;
  localtime_r(&t, &local);
  // tm_year counts from 1900, but the result holds the full year.
  EXPECT_EQ(r.write_time.year, local.tm_year + 1900);
  EXPECT_EQ(r.write_time.minute, local.tm_min);
}

TEST(ArchiveWildcardTest, StarSettlesOnTheFirstMatch) {
  // A star takes characters up to the first place where the next pattern character fits and never
  // tries a later one. For "A.B.PNG" and "*.PNG" it stops at the first dot, and "B.PNG" then fails
  // against "PNG". In "*C*" the last star takes the remaining "D". A question mark takes exactly
  // one character, so "A?" does not cover "ABC".
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {{"A.PNG", "*.PNG", true}, {"A.B.PNG", "*.PNG", false},
               {"..", "*", true},        {"ABC", "A?C", true},
               {"ABC", "A?", false},     {"AB", "AB*", true},
               {"", "*", true},          {"A", "", false},
               {"ABCD", "*C*", true},    {"MAP001.DAT", "MAP???.DAT", true}};
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveFs_WildcardMatch(932, c.name, c.pattern), c.match) << c.name << " " << c.pattern;
  }
}

TEST_F(ArchiveReaderTest, CallerImagesInPlaceAndCopied) {
  const std::vector<FileSpec> files = {{"x/plain", Random(300, 1)},
                                       {"x/packed", Random(3000, 2, 8), Coding::kLzHuffman}};
  ArchiveOptions options;
  options.key_string = "mem";
  const Bytes original = archive_test::BuildArchive(files, options);
  const std::string key = "mem";
  // Covers an image used in place, with and without the no_key_pass flag, and one that the context
  // copies.
  struct Mode {
    bool copy;
    bool no_key_pass;
  } modes[] = {{false, false}, {false, true}, {true, false}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(std::to_string(m.copy) + std::to_string(m.no_key_pass));
    // Each mode starts from fresh bytes, because a context opened without a copy works on the
    // caller's buffer.
    Bytes image = original;
    {
      ArchiveContext ctx;
      ASSERT_EQ(
          Archive_OpenFromMemory(&ctx, image.data(), image.size(), m.copy, m.no_key_pass, &key, "mem.zelt"),
          0);
      EXPECT_EQ(ctx.code_page, 932u);
      for (const FileSpec& f : files) EXPECT_EQ(ReadEntry(&ctx, f.path), f.data);
      EXPECT_EQ(
          Archive_OpenFromMemory(&ctx, image.data(), image.size(), m.copy, m.no_key_pass, &key, "mem.zelt"),
          -1);  // already open
      // The context must be closed before the image is compared with the original; until then the
      // buffer is still in use.
      Archive_Close(&ctx);
    }
    EXPECT_EQ(image, original);  // the caller gets its bytes back unchanged
  }
}

TEST_F(ArchiveReaderTest, MemoryImagesAreReadInCodePage932WhateverTheHeaderSays) {
  ArchiveOptions options;
  options.code_page = 932;
  // The names are written in 932 while the header claims 1200. Trusting the header here would make
  // the lookup of 名前 fail.
  options.stored_code_page = 1200;
  Bytes image = archive_test::BuildArchive({{"名前/Ab.txt", Text("cp932")}}, options);
  ArchiveContext ctx;
  ASSERT_EQ(Archive_OpenFromMemory(&ctx, image.data(), image.size(), true, false, nullptr, ""), 0);
  EXPECT_EQ(ctx.code_page, 932u);
  EXPECT_EQ(ReadEntry(&ctx, "名前/ab.txt"), Text("cp932"));
}

// ---- Damage ----

struct Damage {
  const char* what;
  // Changes a fresh copy of the good archive. The layout describes the undamaged bytes, so offsets
  // are taken from it and not from the copy.
  void (*apply)(Bytes*, const ArchiveLayout&);
};

// Each entry breaks one thing and leaves the rest as it was, so that a refusal can be put down to
// that one check.
const Damage kDamages[] = {
    {"version 7", [](Bytes* b, const ArchiveLayout&) { (*b)[archive_test::kHeaderVersionAt] = 7; }},
    {"magic", [](Bytes* b, const ArchiveLayout&) { (*b)[0] = 'X'; }},
    {"cut to the header", [](Bytes* b, const ArchiveLayout&) { b->resize(64); }},
    {"cut short of the header", [](Bytes* b, const ArchiveLayout&) { b->resize(40); }},
    {"header block larger than the file",
     [](Bytes* b, const ArchiveLayout&) {
       // A size far beyond the few bytes of the file; it has to be checked before anything of that
       // size is read.
       archive_test::PokeLe(b, archive_test::kHeaderBlockSizeAt, 0x7FFFFFFF, 4);
     }},
    {"header block start past the end",
     [](Bytes* b, const ArchiveLayout&) {
       archive_test::PokeLe(b, archive_test::kHeaderBlockStartAt, b->size() + 10, 8);
     }},
    {"file table outside the block",
     [](Bytes* b, const ArchiveLayout&) {
       // The offset lies just below the top of 64 bits, so adding even a small size wraps round to
       // a low number. A check that only compares the sum would let it pass.
       archive_test::PokeLe(b, archive_test::kHeaderFileTableAt, ~uint64_t{0} - 5, 8);
     }},
    {"directory table outside the block",
     [](Bytes* b, const ArchiveLayout& l) {
       // An offset equal to the block size is the first one outside, where not even one directory
       // record fits.
       archive_test::PokeLe(b, archive_test::kHeaderDirectoryTableAt, l.header_block_size, 8);
     }},
    {"data address beyond the file",
     [](Bytes* b, const ArchiveLayout& l) {
       // Picks the entry of d/f through the layout, then gives it an address to which no size can
       // be added without wrapping.
       const uint64_t e = archive_test::HeaderBlockAt(l, l.file_table + l.entry_offset.at("d/f"));
       archive_test::PokeLe(b, e + archive_test::kEntryDataAddressAt, ~uint64_t{0} - 3, 8);
     }},
    {"size beyond the file",
     [](Bytes* b, const ArchiveLayout& l) {
       const uint64_t e = archive_test::HeaderBlockAt(l, l.file_table + l.entry_offset.at("d/f"));
       // 1 << 40 is a tebibyte, while d/f has 100 stored bytes behind it.
       archive_test::PokeLe(b, e + archive_test::kEntrySizeAt, 1ull << 40, 8);
     }},
    {"decoded size no LZ form can give",
     [](Bytes* b, const ArchiveLayout& l) {
       const uint64_t e = archive_test::HeaderBlockAt(l, l.file_table + l.entry_offset.at("d/lz"));
       // d/lz is compressed, so its size may rightly exceed the bytes in the file. The bound has
       // to come from how far the coded form can expand.
       archive_test::PokeLe(b, e + archive_test::kEntrySizeAt, 1ull << 40, 8);
     }},
    {"name outside the block",
     [](Bytes* b, const ArchiveLayout& l) {
       const uint64_t e = archive_test::HeaderBlockAt(l, l.file_table + l.entry_offset.at("d/f"));
       // Two bytes before the end of the block there is no room for a name record.
       archive_test::PokeLe(b, e + archive_test::kEntryNameAt, l.header_block_size - 2, 8);
     }},
    {"huge entry count",
     [](Bytes* b, const ArchiveLayout& l) {
       const uint64_t d = archive_test::HeaderBlockAt(l, l.directory_table + l.directory_offset.at("d"));
       // An entry has several 8-byte fields, so 1 << 60 of them overflow 64 bits when count and
       // entry size are multiplied.
       archive_test::PokeLe(b, d + archive_test::kDirectoryCountAt, 1ull << 60, 8);
     }},
    {"directory looping to the root",
     [](Bytes* b, const ArchiveLayout& l) {
       const uint64_t e = archive_test::HeaderBlockAt(l, l.file_table + l.entry_offset.at("d/e"));
       // For a folder, the data address is the offset of its directory record. 0 is the root, so
       // d/e would contain d again and a walk would never end.
       archive_test::PokeLe(b, e + archive_test::kEntryDataAddressAt, 0, 8);
     }},
    {"directory naming a wrong parent",
     [](Bytes* b, const ArchiveLayout& l) {
       const uint64_t d = archive_test::HeaderBlockAt(l, l.directory_table + l.directory_offset.at("d/e"));
       // Makes d/e its own parent in place of d. Entry keys are built by going upward through the
       // parents, so a wrong link must not be accepted.
       archive_test::PokeLe(b, d + archive_test::kDirectoryParentAt, l.directory_offset.at("d/e"), 8);
     }},
};

TEST_F(ArchiveReaderTest, DamagedArchivesAreRefused) {
  ArchiveOptions options;
  options.plain_header = true;  // so the tables can be damaged in place
  options.no_key = true;
  // The damage table looks these paths up by name with at(), which throws for an unknown one.
  // Renaming a file here means changing the table too.
  const std::vector<FileSpec> files = {
      {"d/f", Random(100, 1)}, {"d/lz", Random(100, 2, 4), Coding::kLz}, {"d/e/g", Text("g")}};
  ArchiveLayout layout;
  const Bytes good = archive_test::BuildArchive(files, options, &layout);
  {
    // The undamaged archive has to open first; otherwise a refusal below could come from the
    // options and not from the damage.
    ArchiveContext ctx;
    ASSERT_EQ(Archive_OpenFromFile(&ctx, Write(good, "good.zelt"), nullptr), 0);
  }
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.what);
    Bytes bad = good;
    d.apply(&bad, layout);
    const std::string path = Write(bad, "bad.zelt");
    // The three ways of opening must each refuse the same damage, and each gets its own context so
    // that none depends on how another one failed.
    ArchiveContext from_file, into_memory, from_memory;
    EXPECT_EQ(Archive_OpenFromFile(&from_file, path, nullptr), -1);
    EXPECT_FALSE(from_file.open);
    EXPECT_EQ(Archive_OpenFileIntoMemory(&into_memory, path, nullptr, false), -1);
    EXPECT_EQ(Archive_OpenFromMemory(&from_memory, bad.data(), bad.size(), false, false, nullptr, ""), -1);
  }
}

TEST_F(ArchiveReaderTest, DamagedEntriesAndWrongKeysFailCleanly) {
  ArchiveOptions options;
  options.key_string = "right";
  ArchiveLayout layout;
  const Bytes data = Random(4000, 3, 6);
  Bytes bytes = archive_test::BuildArchive({{"p", data, Coding::kLzHuffman}, {"q", data, Coding::kLz}},
                                           options, &layout);
  const std::string wrong = "wrong";
  ArchiveContext ctx;
  // A wrong key is noticed on opening. The failure leaves the context closed, so the same one can
  // be opened below.
  EXPECT_EQ(Archive_OpenFromFile(&ctx, Write(bytes), &wrong), -1);
  // Garbled coded bytes: the archive opens, the entry does not.
  for (uint64_t i = 0; i < layout.stored_size["p"]; ++i) bytes[layout.data_offset["p"] + i] ^= 0x5A;
  // Leaves the first 9 bytes of q's data alone and garbles the next 40.
  for (uint64_t i = 0; i < 40; ++i) bytes[layout.data_offset["q"] + 9 + i] ^= 0x33;
  ASSERT_EQ(Archive_OpenFromFile(&ctx, Write(bytes), &*options.key_string), 0);
  EXPECT_FALSE(ReadEntry(&ctx, "p"));
  auto q = ReadEntry(&ctx, "q");
  // Garbled LZ data may still decode to the right length, so q is allowed to open, but not to give
  // the original bytes. For p nothing but a failure is accepted.
  EXPECT_TRUE(!q || *q != data);
}

}  // namespace
}  // namespace data
