/*
 * Opens archives from a file, from a file loaded whole, or from a caller's memory, then finds,
 * deciphers, decodes and lists their entries. The three ways of opening share the same steps: take
 * the fixed header, decipher and expand the header block, and walk its tables once. Later lookups
 * read those tables without range checks, so they rely on that walk having passed. The context's
 * current directory is where relative paths start; lookups and listings move it for a while and
 * then put it back. Memory images have their entries XORed in place, and a second identical pass
 * undoes the first.
 */
#include "data/archive_reader.h"

#include <cstring>
#include <ctime>
#include <new>
#include <unordered_set>

#include "data/archive_huffman.h"
#include "data/archive_lz.h"
#include "data/archive_names.h"
#include "platform/files.h"

namespace data {
namespace {

// The most an LZ code can expand: a 4-byte match code yields 8195 bytes.
constexpr uint64_t kLzMaxExpansion = 2049;
// A Huffman code takes at least one bit per byte.
constexpr uint64_t kHuffmanMaxExpansion = 8;

// A product above kArchiveNone comes back as kArchiveNone. The division finds this out before
// multiplying, and the test for zero keeps that division defined.
uint64_t SaturatingMul(uint64_t a, uint64_t b) {
  if (a != 0 && b > kArchiveNone / a) return kArchiveNone;
  return a * b;
}

// True when [offset, offset + length) lies within `size`.
bool Within(uint64_t offset, uint64_t length, uint64_t size) {
  // Comparing with size - offset avoids a sum that could wrap, and the first test keeps the
  // subtraction from going below zero. With a size of 100, offset 90 accepts a length of 10 but
  // not 11, and offset 100 accepts only 0.
  return offset <= size && length <= size - offset;
}

// A short read counts as failure, so on success the whole buffer is filled.
bool ReadFileAt(std::FILE* f, uint64_t offset, uint8_t* buffer, uint64_t length) {
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(buffer, 1, length, f) == length;
}

std::FILE* OpenPlainFile(std::string_view path, uint64_t* size) {
  // Resolved once: every file the game opens first looks for an archive in each of
  // its folders, and each absent one costs a scan of the folder above it.
  const std::string resolved = platform::ResolvePath(path);
  std::FILE* f = std::fopen(resolved.c_str(), "rb");
  if (!f) return nullptr;
  // On POSIX systems fopen can succeed on a folder opened for reading, so the handle alone does
  // not prove that this is a file.
  if (platform::IsFolder(resolved)) {
    std::fclose(f);
    return nullptr;
  }
  // Measuring the size leaves the position at the end of the file; ReadFileAt seeks before each
  // read, so no rewind is needed.
  if (fseeko(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return nullptr;
  }
  *size = static_cast<uint64_t>(ftello(f));
  return f;
}

// ---- Header block ----

// The most the decoded header block may be, for a file of `file_size` bytes. Its
// tables give every entry offsets, sizes and times of its own, which no coder packs
// tighter than this; a larger size is damage, refused before anything is allocated.
constexpr uint64_t kHeaderBlockMaxExpansion = 64;

// The LZ coder's stream for `decoded` bytes: its header, then at most two code bytes
// per byte (a literal equal to the escape byte is written twice).
uint64_t LzStreamMax(uint64_t decoded) {
  return SaturatingMul(decoded, 2) + kArchiveLzHeaderSize;
}

// Every size is checked against what the stored bytes and the header promise before
// the buffer of that size is taken, so a damaged header costs no more than its file.
bool DecodeHeaderBlock(ArchiveContext* ctx, ArchiveBytes stored) {
  const uint64_t size = ctx->header.header_block_size;
  // The cipher covers the stored form, so it has to come off before either coder reads a byte. The
  // header block is keyed from position 0, unlike entries, which start at their own decoded size.
  if (!ctx->no_key) Archive_KeyXor(stored.data(), stored.size(), 0, ctx->key);
  if (ctx->header.flags & kArchiveFlagPlainHeader) {
    stored.resize(size);
    ctx->header_block = std::move(stored);
    return true;
  }
  // A file of 1000 bytes may claim a decoded block of at most 64000 bytes.
  if (size > SaturatingMul(ctx->file_size, kHeaderBlockMaxExpansion)) return false;
  // This first call has no output buffer and serves to learn the size. The second call must return
  // the same number, or the block is refused.
  const int64_t huffman_size = Archive_HuffmanDecode(stored.data(), stored.size(), nullptr, 0);
  if (huffman_size < 0 ||
      static_cast<uint64_t>(huffman_size) > SaturatingMul(stored.size(), kHuffmanMaxExpansion) ||
      static_cast<uint64_t>(huffman_size) > LzStreamMax(size)) {
    return false;
  }
  ArchiveBuffer lz;
  lz.Allocate(static_cast<uint64_t>(huffman_size));
  if (Archive_HuffmanDecode(stored.data(), stored.size(), lz.bytes.get(), lz.size) != huffman_size) {
    return false;
  }
  // The size in the LZ header must equal the one in the archive header before the block is resized
  // to it.
  if (Archive_LzDecode(lz.bytes.get(), lz.size, nullptr, 0) != static_cast<int64_t>(size)) return false;
  ctx->header_block.resize(size);
  return Archive_LzDecode(lz.bytes.get(), lz.size, ctx->header_block.data(), size) ==
         static_cast<int64_t>(size);
}

// ---- Table checks ----

bool NameEntryValid(const ArchiveContext& ctx, uint64_t offset) {
  // A name entry is two 16-bit fields, the unit count and the parity, followed by the search form
  // and the written name at 4 bytes per unit each. That is why a unit costs 8 bytes here: 3 units
  // take 4 + 24 = 28 bytes.
  const auto& hb = ctx.header_block;
  if (!Within(offset, 4, hb.size())) return false;
  const uint64_t units = ReadLe16(hb.data() + offset);
  return Within(offset + 4, units * 8, hb.size());
}

bool FileEntryValid(const ArchiveContext& ctx, uint64_t offset) {
  // The first test keeps the sum of table start and offset from passing kArchiveNone. Range is
  // checked here, but not whether the offset falls on an entry boundary.
  return offset <= kArchiveNone - ctx.file_table &&
         Within(ctx.file_table + offset, kArchiveFileEntrySize, ctx.header_block.size());
}

bool DirectoryEntryValid(const ArchiveContext& ctx, uint64_t offset) {
  return offset <= kArchiveNone - ctx.directory_table &&
         Within(ctx.directory_table + offset, kArchiveDirectoryEntrySize, ctx.header_block.size());
}

// A file's stored bytes must lie in the archive, and its decoded sizes must be ones
// its stored bytes can produce, so that no damaged entry makes a huge allocation.
bool FileDataValid(const ArchiveContext& ctx, const ArchiveFileEntry& e) {
  // An empty file has no stored bytes, whatever its coded sizes say.
  if (e.size == 0) return true;
  auto layout = ArchiveStoredLayoutOf(e, ctx.header.huffman_span);
  if (!layout) return false;
  // The sum is tested before it is formed, so a huge address cannot wrap round to a position that
  // looks valid.
  if (ctx.header.data_start > kArchiveNone - e.data_address) return false;
  if (!Within(ctx.header.data_start + e.data_address, layout->stored, ctx.file_size)) {
    return false;
  }
  if (e.IsHuffmanCoded() && layout->huffman_input > SaturatingMul(e.huffman_size, kHuffmanMaxExpansion)) {
    return false;
  }
  // Ten coded bytes may claim at most 20490 decoded ones. The factor is 8195 / 4 = 2048.75 rounded
  // up.
  if (e.IsLzCoded() && e.size > SaturatingMul(e.lz_size, kLzMaxExpansion)) return false;
  return true;
}

// Walks the whole tree once: every reference in range, every directory reached once
// and naming its real parent, so later walks can neither leave the block nor loop.
bool ValidateTables(const ArchiveContext& ctx) {
  const uint64_t hb = ctx.header_block.size();
  // With both table starts inside the block, the additions and subtractions on them further down
  // cannot wrap.
  if (ctx.file_table > hb || ctx.directory_table > hb) return false;
  // The budget is shared by the whole tree: each directory's count is taken from it, so
  // directories cannot together claim many more entries than the block could hold. It also keeps
  // each count small enough for the multiplication by the entry size.
  const uint64_t entry_budget = hb / kArchiveFileEntrySize + 1;
  uint64_t entries_seen = 0;
  // The root, at offset 0, counts as visited from the start, so an entry that leads back to it is
  // refused.
  std::unordered_set<uint64_t> visited{0};
  struct Pending {
    uint64_t directory;
    uint64_t parent;
  };
  // The root must name kArchiveNone as its parent. Climbing loops and ".." use that value to
  // recognise the top.
  std::vector<Pending> stack{{0, kArchiveNone}};
  while (!stack.empty()) {
    Pending p = stack.back();
    stack.pop_back();
    if (!DirectoryEntryValid(ctx, p.directory)) return false;
    const ArchiveDirectoryEntry d = ArchiveDirectoryEntryAt(ctx, p.directory);
    // Requiring the parent to be the directory we came from means that climbing by parent links
    // retraces this walk and ends at the root.
    if (d.parent != p.parent) return false;
    // The directory's own entry is checked first, because its name offset can be read only once
    // the entry is known to lie in the block.
    if (!FileEntryValid(ctx, d.own_entry) ||
        !NameEntryValid(ctx, ArchiveFileEntryAt(ctx, d.own_entry).name)) {
      return false;
    }
    if (d.count > entry_budget - entries_seen) return false;
    entries_seen += d.count;
    if (d.count > 0 && (d.first_entry > hb ||
                        !Within(ctx.file_table + d.first_entry, d.count * kArchiveFileEntrySize, hb))) {
      return false;
    }
    for (uint64_t i = 0; i < d.count; ++i) {
      const ArchiveFileEntry e = ArchiveFileEntryAt(ctx, d.first_entry + i * kArchiveFileEntrySize);
      if (!NameEntryValid(ctx, e.name)) return false;
      if (e.IsDirectory()) {
        // For a directory entry, data_address is an offset into the directory table. A second
        // arrival at the same offset means a loop or a shared subtree.
        if (!visited.insert(e.data_address).second) return false;
        stack.push_back({e.data_address, p.directory});
      } else if (!FileDataValid(ctx, e)) {
        return false;
      }
    }
  }
  return true;
}

// A null key string selects the padding text, while a given one, even if empty, is used as it is,
// cut to 63 bytes. The text is kept beside the derived key because the key text of each entry
// begins with it.
void SetKey(ArchiveContext* ctx, const std::string* key_string) {
  ctx->key_string =
      key_string ? key_string->substr(0, kArchiveKeyStringMax) : std::string(kArchiveKeyPadding);
  ctx->key = Archive_CreateKey(ctx->key_string);
}

// Fills the context fields that decoding and validation depend on, so it must run before both. On
// failure the header has already been replaced, and the opening functions reset the context.
bool TakeHeader(ArchiveContext* ctx, const uint8_t* bytes) {
  ctx->header = ParseArchiveHeader(bytes);
  if (!IsReadableArchiveHeader(ctx->header)) return false;
  ctx->no_key = (ctx->header.flags & kArchiveFlagNoKey) != 0;
  ctx->code_page = ArchiveNameCodePage(ctx->header.name_code_page);
  ctx->file_table = ctx->header.file_table_offset;
  ctx->directory_table = ctx->header.directory_table_offset;
  return true;
}

// The stored header block's extent within a file or image of `total` bytes.
bool StoredHeaderExtent(const ArchiveContext& ctx, uint64_t total, uint64_t* length) {
  const ArchiveHeader& h = ctx.header;
  // This test comes first so that the subtraction below cannot wrap. A coded block runs to the end
  // of the data: with a total of 1000 and a start at 900, its stored length is 100.
  if (h.header_block_start > total) return false;
  *length = (h.flags & kArchiveFlagPlainHeader) ? h.header_block_size : total - h.header_block_start;
  return Within(h.header_block_start, *length, total);
}

// The open flag is set only after the tables pass. Archive_Close reverses a key pass only on an
// open context, so a failed opening never walks unchecked tables.
bool FinishOpen(ArchiveContext* ctx) {
  if (!ValidateTables(*ctx)) return false;
  ctx->current_directory = 0;
  ctx->open = true;
  return true;
}

// Shared by both memory openings. The caller must already have set the image, its size, the key
// and the caller_image flag, as each of them is read here.
int OpenFromImage(ArchiveContext* ctx) {
  uint64_t length;
  if (ctx->file_size < kArchiveHeaderSize || !TakeHeader(ctx, ctx->image) ||
      !StoredHeaderExtent(*ctx, ctx->file_size, &length)) {
    return -1;
  }
  // A caller's image names its entries in code page 932, whatever its header says.
  if (ctx->caller_image) ctx->code_page = kArchiveDefaultCodePage;
  const uint8_t* stored = ctx->image + ctx->header.header_block_start;
  try {
    // The stored block is copied before it is deciphered, so the header block inside the image
    // stays as it was. Only entry data is changed in place, by the later key pass.
    if (!DecodeHeaderBlock(ctx, ArchiveBytes(stored, stored + length))) return -1;
    if (!FinishOpen(ctx)) return -1;
  } catch (const std::bad_alloc&) {
    return -1;  // a damaged header can ask for more than there is
  }
  return 0;
}

// ---- Names ----

const uint8_t* NameEntry(const ArchiveContext& ctx, uint64_t offset) {
  return ctx.header_block.data() + offset;
}

// A name's search form or written name up to its first zero character.
std::string_view NameText(const ArchiveContext& ctx, uint64_t offset, bool written) {
  const uint8_t* n = NameEntry(ctx, offset);
  // The result is a view into the header block, so it is valid only until the archive is closed.
  // Skipping units * 4 bytes passes over the search form to the written name.
  const size_t units = ReadLe16(n);
  const char* text = reinterpret_cast<const char*>(n + 4 + (written ? units * 4 : 0));
  const size_t width = ArchiveUnitWidth(ctx.code_page);
  size_t length = 0;
  while (length + width <= units * 4) {
    bool zero = true;
    // A whole unit must be zero to end the name: in page 1200 "A" is 41 00, and its single zero
    // byte does not stop the scan.
    for (size_t k = 0; k < width; ++k) zero = zero && text[length + k] == 0;
    if (zero) break;
    length += width;
  }
  return {text, length};
}

bool NameMatches(const ArchiveContext& ctx, uint64_t offset, const ArchiveSearchName& s) {
  const uint8_t* n = NameEntry(ctx, offset);
  // Count and parity settle most mismatches cheaply. Equal counts also mean that the form has the
  // length of the stored one, so the comparison stays inside the name entry.
  return ReadLe16(n) == s.units && ReadLe16(n + 2) == s.parity &&
         std::memcmp(n + 4, s.form.data(), s.form.size()) == 0;
}

std::optional<uint64_t> FindInDirectory(const ArchiveContext& ctx, uint64_t directory,
                                        const ArchiveSearchName& s, bool want_directory) {
  const ArchiveDirectoryEntry d = ArchiveDirectoryEntryAt(ctx, directory);
  const uint8_t* entry = ctx.header_block.data() + ctx.file_table + d.first_entry;
  for (uint64_t i = 0; i < d.count; ++i, entry += kArchiveFileEntrySize) {
    // Only the name and the attributes are needed to decide.
    const bool is_directory = (ReadLe64(entry + 8) & kArchiveDirectoryAttribute) != 0;
    if (is_directory == want_directory && NameMatches(ctx, ReadLe64(entry), s)) {
      // The offset is relative to the file table, as ArchiveFileEntryAt expects. The first match
      // in table order wins.
      return d.first_entry + i * kArchiveFileEntrySize;
    }
  }
  return std::nullopt;
}

size_t CharAt(const ArchiveContext& ctx, std::string_view text, size_t i) {
  return ArchiveCharLength(ctx.code_page, reinterpret_cast<const uint8_t*>(text.data()) + i, text.size() - i);
}

bool IsSeparatorAt(const ArchiveContext& ctx, std::string_view text, size_t i, size_t n) {
  return ArchiveCharIsSeparator(ctx.code_page, reinterpret_cast<const uint8_t*>(text.data()) + i, n);
}

bool HasSeparator(const ArchiveContext& ctx, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = CharAt(ctx, text, i);
    if (IsSeparatorAt(ctx, text, i, n)) return true;
    i += n;
  }
  return false;
}

// True when `at` is the end of the path or a separator that ends it.
bool EndsPath(const ArchiveContext& ctx, std::string_view path, size_t at) {
  // Take "a/b/" with "b" not found, ending at 3: the separator there is the last character, so the
  // path ends. In "a/b/c" the same position is followed by more, and the result is false.
  if (at >= path.size()) return true;
  const size_t n = CharAt(ctx, path, at);
  return IsSeparatorAt(ctx, path, at, n) && at + n == path.size();
}

bool TextIs(const ArchiveContext& ctx, std::string_view text, std::string_view ascii) {
  // The ASCII text is converted first because "." is the two bytes 2E 00 in page 1200, for
  // example.
  return text == ArchiveNameFromUtf8(ctx.code_page, ascii);
}

// Walks `path` element by element. On failure *failed_end is where the element that
// was not found ends.
int WalkDirectories(ArchiveContext* ctx, std::string_view path, ArchiveSearchName* last, size_t* failed_end) {
  // This moves the current directory as it goes and leaves it at the last directory reached, even
  // on failure. Putting it back is up to the caller.
  size_t pos = 0;
  size_t n = CharAt(*ctx, path, 0);
  if (n && IsSeparatorAt(*ctx, path, 0, n)) {
    ctx->current_directory = 0;
    pos = n;
  }
  while (pos < path.size()) {
    size_t length;
    auto name = Archive_MakeSearchName(*ctx, path.substr(pos), &length);
    if (!name) {
      *failed_end = path.size();
      return -1;
    }
    // The name is stored before the lookup, so after a failure it holds the element that was not
    // found. Archive_FindEntry uses this to get the file name.
    if (last) *last = *name;
    if (Archive_FindSubdirectory(ctx, *name) != 0) {
      *failed_end = pos + length;
      return -1;
    }
    pos += length;
    // Exactly one separator is skipped. A doubled one therefore leaves an empty element, which is
    // looked up like any other name.
    if (pos < path.size()) pos += CharAt(*ctx, path, pos);
  }
  return 0;
}

ArchiveLocalTime ToLocalTime(uint64_t filetime) {
  constexpr uint64_t kTicksPerSecond = 10'000'000;
  constexpr int64_t kEpochDifference = 11'644'473'600;  // 1601-01-01 to 1970-01-01
  ArchiveLocalTime t;
  // The input counts 100-nanosecond ticks from 1601. 116444736000000000 ticks are 11644473600
  // seconds, which becomes 0, the start of 1970 in UTC, before the shift to local time.
  const time_t seconds =
      static_cast<time_t>(static_cast<int64_t>(filetime / kTicksPerSecond) - kEpochDifference);
  struct tm local {};
  if (!localtime_r(&seconds, &local)) return t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // The seconds drop the fraction, so it is taken from the ticks again: 1234567 ticks past a full
  // second give 123 milliseconds.
  t.milliseconds = static_cast<int>((filetime / 10'000) % 1000);
  return t;
}

template <class F>
void ForEachFile(const ArchiveContext& ctx, F&& f) {
  // An explicit stack replaces recursion, so deep trees do not use up the call stack. No visited
  // set is kept, since ValidateTables has already ruled out loops.
  std::vector<uint64_t> stack{0};
  while (!stack.empty()) {
    const uint64_t dir = stack.back();
    stack.pop_back();
    const ArchiveDirectoryEntry d = ArchiveDirectoryEntryAt(ctx, dir);
    for (uint64_t i = 0; i < d.count; ++i) {
      const ArchiveFileEntry e = ArchiveFileEntryAt(ctx, d.first_entry + i * kArchiveFileEntrySize);
      if (e.IsDirectory()) {
        stack.push_back(e.data_address);
      } else {
        f(dir, e);
      }
    }
  }
}

}  // namespace

// The offset is relative to the table and is not checked here. It must come from validated tables
// or be validated by the caller first.
ArchiveFileEntry ArchiveFileEntryAt(const ArchiveContext& ctx, uint64_t offset) {
  return ParseArchiveFileEntry(ctx.header_block.data() + ctx.file_table + offset);
}

ArchiveDirectoryEntry ArchiveDirectoryEntryAt(const ArchiveContext& ctx, uint64_t offset) {
  return ParseArchiveDirectoryEntry(ctx.header_block.data() + ctx.directory_table + offset);
}

// Closing may still write to a caller's image that was used in place, so that memory must outlive
// the context or an earlier close.
ArchiveContext::~ArchiveContext() { Archive_Close(this); }

void ArchiveContext::Release() { Archive_Terminate(this); }

// ---- Opening and closing ----

int Archive_OpenFromFile(ArchiveContext* ctx, std::string_view path, const std::string* key_string) {
  // A context that is already open is left untouched; it has to be closed first.
  if (ctx->open) return -1;
  ctx->file = OpenPlainFile(path, &ctx->file_size);
  if (!ctx->file) return -1;
  ctx->path = std::string(path.substr(0, kArchivePathMax));
  ctx->resolved_path = platform::ResolvePath(path);
  // The key must be in place before the header block is decoded below.
  SetKey(ctx, key_string);
  uint8_t header[kArchiveHeaderSize];
  uint64_t length;
  bool ok = ctx->file_size >= kArchiveHeaderSize && ReadFileAt(ctx->file, 0, header, kArchiveHeaderSize) &&
            TakeHeader(ctx, header) && StoredHeaderExtent(*ctx, ctx->file_size, &length);
  if (ok) {
    try {
      ArchiveBytes stored(length);
      // The order matters: read, then decipher and expand, then validate. The file stays open
      // afterwards, and its entries are not deciphered at this point.
      ok = ReadFileAt(ctx->file, ctx->header.header_block_start, stored.data(), length) &&
           DecodeHeaderBlock(ctx, std::move(stored)) && FinishOpen(ctx);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (!ok) {
    Archive_Terminate(ctx);
    return -1;
  }
  return 0;
}

int Archive_OpenFileIntoMemory(ArchiveContext* ctx, std::string_view path, const std::string* key_string,
                               bool /*asynchronous*/) {
  if (ctx->open) return -1;
  uint64_t size = 0;
  std::FILE* f = OpenPlainFile(path, &size);
  if (!f) return -1;
  bool ok = true;
  try {
    ctx->own_image.resize(size);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  ok = ok && ReadFileAt(f, 0, ctx->own_image.data(), size);
  std::fclose(f);
  ctx->path = std::string(path.substr(0, kArchivePathMax));
  // The image points into own_image, so that buffer must not be resized while the archive is open.
  ctx->image = ctx->own_image.data();
  ctx->file_size = size;
  ctx->memory_mode = true;
  SetKey(ctx, key_string);
  if (!ok || OpenFromImage(ctx) != 0) {
    Archive_Terminate(ctx);
    return -1;
  }
  // The pass needs validated tables for its walk and its names, so it can run only after the
  // opening has succeeded. The image is our own here, and closing does not reverse it.
  if (!ctx->no_key) {
    Archive_KeyPassAll(ctx);
    ctx->entries_deciphered = true;
  }
  return 0;
}

int Archive_OpenFromMemory(ArchiveContext* ctx, uint8_t* image, uint64_t size, bool copy, bool no_key_pass,
                           const std::string* key_string, std::string_view path) {
  if (ctx->open || !image) return -1;
  if (copy) {
    try {
      ctx->own_image.assign(image, image + size);
    } catch (const std::bad_alloc&) {
      return -1;
    }
    // With a copy, the key pass works on our own bytes and the caller's stay unchanged; the
    // caller's pointer is only remembered.
    ctx->image = ctx->own_image.data();
    ctx->copied = true;
    ctx->callers_source = image;
  } else {
    ctx->image = image;
  }
  // Set before OpenFromImage, which chooses the name code page by this flag.
  ctx->caller_image = true;
  ctx->memory_mode = true;
  ctx->no_key_pass = no_key_pass;
  ctx->file_size = size;
  ctx->path = std::string(path.substr(0, kArchivePathMax));
  SetKey(ctx, key_string);
  if (OpenFromImage(ctx) != 0) {
    Archive_Terminate(ctx);
    return -1;
  }
  // When the caller declines the pass, entries_deciphered stays false, and closing then does not
  // XOR bytes that were never deciphered.
  if (!ctx->no_key && !no_key_pass) {
    Archive_KeyPassAll(ctx);
    ctx->entries_deciphered = true;
  }
  return 0;
}

// The opening functions finish their work before they return, so the answer is constant.
int Archive_CheckIdle(ArchiveContext*) { return 1; }

void Archive_Close(ArchiveContext* ctx) {
  // A caller's image used in place gets its bytes back as they were.
  if (ctx->open && ctx->caller_image && !ctx->copied && ctx->entries_deciphered) {
    // XOR with the same key and position is its own inverse. This has to happen before the header
    // block and the image pointer go, because the pass reads both.
    Archive_KeyPassAll(ctx);
  }
  ctx->entries_deciphered = false;
  if (ctx->file) std::fclose(ctx->file);
  ctx->file = nullptr;
  ctx->header_block.clear();
  // Clearing alone keeps the capacity; the shrink request asks for the memory itself to be given
  // back.
  ctx->header_block.shrink_to_fit();
  ctx->own_image.clear();
  ctx->own_image.shrink_to_fit();
  ctx->image = nullptr;
  ctx->open = false;
}

void Archive_Terminate(ArchiveContext* ctx) {
  // Closing comes first because the reversing pass still needs the key string, the data start and
  // the flags that are wiped below. After a plain close those fields remain.
  Archive_Close(ctx);
  ctx->header = ArchiveHeader{};
  ctx->code_page = kArchiveDefaultCodePage;
  ctx->file_size = 0;
  ctx->file_table = ctx->directory_table = ctx->current_directory = 0;
  ctx->path.clear();
  ctx->resolved_path.clear();
  ctx->no_key = false;
  ctx->key = {};
  ctx->key_string.clear();
  ctx->memory_mode = ctx->caller_image = ctx->copied = ctx->no_key_pass = false;
  ctx->callers_source = nullptr;
}

uint8_t* Archive_GetMemoryImage(ArchiveContext* ctx) {
  return ctx->open && ctx->memory_mode ? ctx->image : nullptr;
}

bool Archive_GetEntryInfo(ArchiveContext* ctx, std::string_view utf8_path, uint64_t* offset, uint64_t* size) {
  if (!ctx->open) return false;
  // The path is converted to the archive's own code page, in which stored names are compared. The
  // offset reported counts from the start of the archive, and the size is the decoded one; both
  // outputs stay untouched when nothing is found.
  auto found = Archive_FindEntry(ctx, ArchiveNameFromUtf8(ctx->code_page, utf8_path));
  if (!found) return false;
  *offset = ctx->header.data_start + found->file.data_address;
  *size = found->file.size;
  return true;
}

// ---- Paths ----

std::optional<ArchiveSearchName> Archive_MakeSearchName(const ArchiveContext& ctx, std::string_view text,
                                                        size_t* length) {
  size_t end = 0;
  while (end < text.size()) {
    size_t n = CharAt(ctx, text, end);
    if (IsSeparatorAt(ctx, text, end, n)) break;
    end += n;
  }
  *length = end;
  // Padding goes to the next multiple of 4 and adds at least one zero byte: 3 bytes become 4, and
  // 4 become 8. The length has already been reported, even if the name turns out too long.
  const size_t padded = (end / 4 + 1) * 4;
  if (padded > kArchiveSearchFormMax) return std::nullopt;
  ArchiveSearchName s;
  s.form = ArchiveFoldName(ctx.code_page, text.substr(0, end));
  s.form.resize(padded, '\0');
  uint32_t sum = 0;
  // The parity is the byte sum cut to 16 bits, so "AB" gives 65 + 66 = 131. "BA" gives the same,
  // which is why matching still compares the bytes.
  for (unsigned char c : s.form) sum += c;
  s.parity = static_cast<uint16_t>(sum);
  s.units = static_cast<uint16_t>(padded / 4);
  return s;
}

void Archive_SplitPath(const ArchiveContext& ctx, std::string_view path, std::string_view* directory,
                       std::string_view* name) {
  size_t split = std::string_view::npos, split_length = 0;
  for (size_t i = 0; i < path.size();) {
    size_t n = CharAt(ctx, path, i);
    if (IsSeparatorAt(ctx, path, i, n) ||
        ArchiveCharValue(ctx.code_page, reinterpret_cast<const uint8_t*>(path.data()) + i, n) == ':') {
      split = i;
      split_length = n;
    }
    i += n;
  }
  if (split == std::string_view::npos) {
    *directory = {};
    *name = path;
  } else {
    *directory = path.substr(0, split);
    *name = path.substr(split + split_length);
  }
}

int Archive_FindSubdirectory(ArchiveContext* ctx, const ArchiveSearchName& name) {
  auto found = FindInDirectory(*ctx, ctx->current_directory, name, true);
  if (!found) return -1;
  ctx->current_directory = ArchiveFileEntryAt(*ctx, *found).data_address;
  return 0;
}

int Archive_ChangeDirectory(ArchiveContext* ctx, std::string_view path, bool restore_on_failure,
                            ArchiveSearchName* last_name) {
  const uint64_t saved = ctx->current_directory;
  // These special forms count only when they are the entire path. Inside a longer path, ".." is
  // looked up as an ordinary name.
  if (TextIs(*ctx, path, ".")) return 0;
  if (TextIs(*ctx, path, "/") || TextIs(*ctx, path, "\\")) {
    ctx->current_directory = 0;
    return 0;
  }
  if (TextIs(*ctx, path, "..")) {
    const ArchiveDirectoryEntry d = ArchiveDirectoryEntryAt(*ctx, ctx->current_directory);
    if (d.parent == kArchiveNone) return -1;
    ctx->current_directory = d.parent;
    return 0;
  }
  size_t failed_end;
  if (WalkDirectories(ctx, path, last_name, &failed_end) == 0) return 0;
  // Without this the context stays in the deepest directory that the walk reached.
  if (restore_on_failure) ctx->current_directory = saved;
  return -1;
}

std::optional<ArchiveEntryRef> Archive_FindEntry(ArchiveContext* ctx, std::string_view path) {
  const uint64_t saved = ctx->current_directory;
  std::optional<ArchiveEntryRef> result;
  ArchiveSearchName last;
  bool have_name = false;
  if (!HasSeparator(*ctx, path)) {
    size_t length;
    auto name = Archive_MakeSearchName(*ctx, path, &length);
    if (name) {
      last = *name;
      have_name = true;
    }
  } else {
    // For "a/b.txt" the walk enters "a" and fails on "b.txt", which is not a directory. That
    // leaves the current directory and the last name just as the file search needs them. A walk
    // that succeeds means that the path names a directory, so no file is returned.
    size_t failed_end = 0;
    // Only the final element may be the one that is not a directory: a file named in
    // the middle of a path holds nothing. A separator that ends the path ends the walk.
    have_name = WalkDirectories(ctx, path, &last, &failed_end) != 0 && EndsPath(*ctx, path, failed_end);
  }
  if (have_name) {
    if (auto offset = FindInDirectory(*ctx, ctx->current_directory, last, false)) {
      result = ArchiveEntryRef{*offset, ctx->current_directory, ArchiveFileEntryAt(*ctx, *offset)};
    }
  }
  // Reached whether or not an entry was found, so a lookup does not move the caller's current
  // directory.
  ctx->current_directory = saved;
  return result;
}

// ---- Keys ----

std::string Archive_EntryKeyText(const ArchiveContext& ctx, uint64_t directory,
                                 const ArchiveFileEntry& file) {
  // The order is key string, file name, then directory names from the innermost outwards, without
  // the root. A file C in A/B under the key string K gives "KCBA". A different order would yield a
  // different key.
  std::string text = ctx.key_string;
  text += NameText(ctx, file.name, false);
  ArchiveDirectoryEntry d = ArchiveDirectoryEntryAt(ctx, directory);
  while (d.parent != kArchiveNone && text.size() < kArchiveEntryKeyTextMax) {
    text += NameText(ctx, ArchiveFileEntryAt(ctx, d.own_entry).name, false);
    d = ArchiveDirectoryEntryAt(ctx, d.parent);
  }
  if (text.size() > kArchiveEntryKeyTextMax) text.resize(kArchiveEntryKeyTextMax);
  return text;
}

void Archive_KeyPassAll(ArchiveContext* ctx) {
  if (!ctx->image) return;
  ForEachFile(*ctx, [ctx](uint64_t dir, const ArchiveFileEntry& e) {
    if (e.size == 0) return;
    // The layout is used without a test because validation refused non-empty files that have none.
    // Empty files skipped that check, so they must be skipped above as well.
    const uint64_t stored = ArchiveStoredLayoutOf(e, ctx->header.huffman_span)->stored;
    const ArchiveKey key = Archive_CreateKey(Archive_EntryKeyText(*ctx, dir, e));
    // The key position starts at the decoded size of the entry, not at its address, though the
    // length covers the stored bytes.
    Archive_KeyXor(ctx->image + ctx->header.data_start + e.data_address, stored, e.size, key);
  });
}

// ---- Decoding ----

bool Archive_DecodeStored(const ArchiveContext& ctx, const ArchiveFileEntry& e, const uint8_t* stored,
                          uint64_t stored_size, ArchiveBuffer* out) {
  auto layout = ArchiveStoredLayoutOf(e, ctx.header.huffman_span);
  // The stored bytes must be complete and already deciphered, as no key is applied here.
  if (!layout || layout->stored != stored_size) return false;
  ArchiveBuffer source;
  const uint8_t* src = stored;
  if (e.IsHuffmanCoded()) {
    source.Allocate(layout->source);
    const uint64_t coded = e.huffman_size;
    if (Archive_HuffmanDecode(stored, coded, source.bytes.get(), layout->huffman_input) !=
        static_cast<int64_t>(layout->huffman_input)) {
      return false;
    }
    if (layout->middle) {
      // Head and tail were coded together; the middle lies plain after them.
      uint8_t* s = source.bytes.get();
      // With 200 decoded bytes and a middle of 50, half is 100: bytes 100 to 199 move to 150 to
      // 249, and the plain 50 fill 100 to 149. The move must come first, or the middle would
      // overwrite the tail, and it needs memmove because the ranges can overlap.
      const uint64_t half = layout->huffman_input / 2;
      std::memmove(s + half + layout->middle, s + half, half);
      std::memcpy(s + half, stored + coded, layout->middle);
    }
    src = source.bytes.get();
  }
  if (!e.IsLzCoded()) {
    if (e.size != layout->source) return false;
    // A Huffman-decoded buffer is handed over without a copy. Without that stage the bytes still
    // belong to the caller, so they are copied.
    if (source.bytes) {
      *out = std::move(source);
    } else {
      out->Allocate(e.size);
      std::memcpy(out->bytes.get(), src, e.size);
    }
    return true;
  }
  // The LZ header must promise the entry's size before that much is allocated.
  if (Archive_LzDecode(src, layout->source, nullptr, 0) != static_cast<int64_t>(e.size)) return false;
  out->Allocate(e.size);
  return Archive_LzDecode(src, layout->source, out->bytes.get(), out->size) == static_cast<int64_t>(e.size);
}

// ---- Listing ----

bool ArchiveFs_WildcardMatch(uint32_t code_page, std::string_view name, std::string_view pattern) {
  // Comparison is exact, so the caller has to fold both name and pattern. Steps are whole
  // characters, so "?" takes a double-byte character at once.
  auto length = [code_page](std::string_view t, size_t i) {
    return ArchiveCharLength(code_page, reinterpret_cast<const uint8_t*>(t.data()) + i, t.size() - i);
  };
  auto value = [code_page](std::string_view t, size_t i, size_t n) {
    return ArchiveCharValue(code_page, reinterpret_cast<const uint8_t*>(t.data()) + i, n);
  };
  size_t i = 0, j = 0;
  for (;;) {
    if (i >= name.size()) {
      // With the name used up, only stars may remain: "AB" matches "AB**" but not "AB?".
      while (j < pattern.size()) {
        size_t n = length(pattern, j);
        if (value(pattern, j, n) != '*') return false;
        j += n;
      }
      return true;
    }
    if (j >= pattern.size()) return false;
    size_t pn = length(pattern, j);
    uint32_t pc = value(pattern, j, pn);
    // For "ABAC" against "*AC" the star stops at the first "A"; the next pair is "B" and "C", so
    // the result is false.
    if (pc == '*') {
      while (j < pattern.size() && value(pattern, j, length(pattern, j)) == '*') j += length(pattern, j);
      if (j >= pattern.size()) return true;
      pn = length(pattern, j);
      pc = value(pattern, j, pn);
      // No going back: "*" settles on the first occurrence.
      while (i < name.size() && value(name, i, length(name, i)) != pc) i += length(name, i);
      if (i >= name.size()) return false;
    }
    size_t nn = length(name, i);
    if (pc != '?' && value(name, i, nn) != pc) return false;
    i += nn;
    j += pn;
  }
}

std::unique_ptr<ArchiveFindState> Archive_FindFirst(ArchiveContext* ctx, std::string_view pattern_path,
                                                    ArchiveFindResult* result) {
  if (!ctx->open) return nullptr;
  std::string_view directory, pattern;
  Archive_SplitPath(*ctx, pattern_path, &directory, &pattern);
  if (pattern.size() > kArchivePatternMax) return nullptr;
  auto state = std::make_unique<ArchiveFindState>();
  state->archive = ctx;
  // Folded because it is matched against the search forms of the names, not the written ones.
  state->pattern = ArchiveFoldName(ctx->code_page, pattern);
  state->directory = ctx->current_directory;
  if (!directory.empty()) {
    const uint64_t saved = ctx->current_directory;
    const std::string folded = ArchiveFoldName(ctx->code_page, directory);
    // The change restores the directory itself on failure; after success it is put back below,
    // once the search has noted where it landed.
    if (Archive_ChangeDirectory(ctx, folded, true, nullptr) != 0) return nullptr;
    state->directory = ctx->current_directory;
    ctx->current_directory = saved;
  }
  // A search without a single match gives null, not an empty state. The state keeps a plain
  // pointer to the context, which must stay open while the search goes on.
  if (Archive_FindNext(state.get(), result) != 0) return nullptr;
  return state;
}

int Archive_FindNext(ArchiveFindState* state, ArchiveFindResult* result) {
  const ArchiveContext& ctx = *state->archive;
  const ArchiveDirectoryEntry d = ArchiveDirectoryEntryAt(ctx, state->directory);
  const uint64_t extra = d.parent == kArchiveNone ? 1 : 2;  // "." and, below the root, ".."
  while (state->next < d.count + extra) {
    // The position advances before any test, so the next call resumes after this item. In a
    // subdirectory with 3 entries, indices 0 to 2 are entries, 3 is "." and 4 is "..".
    const uint64_t index = state->next++;
    if (index < d.count) {
      const ArchiveFileEntry e = ArchiveFileEntryAt(ctx, d.first_entry + index * kArchiveFileEntrySize);
      if (!ArchiveFs_WildcardMatch(ctx.code_page, NameText(ctx, e.name, false), state->pattern)) {
        continue;
      }
      // Matching used the search form, but the caller receives the name as written, with its
      // original case.
      result->name = ArchiveNameToUtf8(ctx.code_page, NameText(ctx, e.name, true));
      result->is_directory = e.IsDirectory();
      result->size = e.size;
      result->creation_time = ToLocalTime(e.creation_time);
      result->write_time = ToLocalTime(e.write_time);
      return 0;
    }
    const char* dots = index == d.count ? "." : "..";
    // The dot names go through the same pattern, so a pattern such as "*.TXT" leaves them out.
    if (!ArchiveFs_WildcardMatch(ctx.code_page, ArchiveNameFromUtf8(ctx.code_page, dots), state->pattern)) {
      continue;
    }
    *result = ArchiveFindResult{};
    result->name = dots;
    result->is_directory = true;
    return 0;
  }
  return -1;
}

}  // namespace data
