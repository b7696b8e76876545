/*
 * Serves one archive entry as a seekable stream of plain bytes. Opening finds the entry, prepares
 * its key and decodes a non-empty compressed entry as a whole; reads then copy from that buffer,
 * from the archive's image or from the stream's own file handle, deciphering where needed. Seeking
 * only moves the position, and the next read brings the file handle to it. The stream keeps a bare
 * pointer to its archive, so it has to be closed before the archive goes away.
 */
#include "data/archive_entry_stream.h"

#include <cstring>
#include <new>

namespace data {
namespace {

uint64_t StoredOffset(const ArchiveEntryStream& s) {
  return s.archive->header.data_start + s.entry.data_address;
}

bool ReadStoredFromFile(ArchiveEntryStream* s, uint64_t stored_size, ArchiveBuffer* out) {
  out->Allocate(stored_size);
  if (fseeko(s->file, static_cast<off_t>(StoredOffset(*s)), SEEK_SET) != 0) return false;
  if (std::fread(out->bytes.get(), 1, stored_size, s->file) != stored_size) return false;
  s->file_position = StoredOffset(*s) + stored_size;
  return true;
}

// Fetches the stored bytes, deciphers them when the image has not, and decodes.
bool DecodeWhole(ArchiveEntryStream* s) {
  ArchiveContext* a = s->archive;
  const uint64_t stored_size = ArchiveStoredLayoutOf(s->entry, a->header.huffman_span)->stored;
  ArchiveBuffer copy;
  const uint8_t* stored;
  // Plain bytes are decoded straight from the image. Enciphered ones are copied first, because the
  // key is applied in place and the image is shared with other streams.
  if (a->memory_mode && (a->entries_deciphered || s->no_key)) {
    stored = a->image + StoredOffset(*s);
  } else {
    if (a->memory_mode) {
      copy.Allocate(stored_size);
      std::memcpy(copy.bytes.get(), a->image + StoredOffset(*s), stored_size);
    } else if (!ReadStoredFromFile(s, stored_size, &copy)) {
      return false;
    }
    if (!s->no_key) Archive_KeyXor(copy.bytes.get(), copy.size, s->entry.size, s->key);
    stored = copy.bytes.get();
  }
  s->has_decoded = Archive_DecodeStored(*a, s->entry, stored, stored_size, &s->decoded);
  return s->has_decoded;
}

}  // namespace

ArchiveEntryStream::~ArchiveEntryStream() { ArchiveStream_Close(this); }

int ArchiveStream_Open(ArchiveEntryStream* s, ArchiveContext* a, std::string_view path, bool asynchronous) {
  ArchiveStream_Close(s);
  if (!a->open) return -1;
  auto found = Archive_FindEntry(a, path);
  if (!found) return -1;
  s->archive = a;
  s->entry = found->file;
  s->asynchronous = asynchronous;
  s->no_key = a->no_key;
  if (!a->memory_mode) {
    s->file = std::fopen(a->resolved_path.c_str(), "rb");
    if (!s->file) {
      // Failures from here on go through Close, which leaves the stream as if it had not been
      // opened.
      ArchiveStream_Close(s);
      return -1;
    }
  }
  if (!s->no_key) s->key = Archive_CreateKey(Archive_EntryKeyText(*a, found->directory, s->entry));
  // An empty entry needs no decoding: a read stops at the size check before it looks for a buffer.
  if (s->entry.IsCompressed() && s->entry.size > 0) {
    bool ok = false;
    try {
      ok = DecodeWhole(s);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    if (!ok) {
      ArchiveStream_Close(s);
      return -1;
    }
  }
  return 0;
}

uint64_t ArchiveStream_Read(ArchiveEntryStream* s, void* buffer, uint64_t length) {
  if (!s->archive || s->end) return 0;
  const uint64_t size = s->entry.size;
  // The end flag is set only by a read that starts at the end. With 100 bytes and the position at
  // 90, a read of 20 delivers 10 and leaves the flag clear; the next read sets it.
  if (s->position >= size) {
    s->end = true;
    return 0;
  }
  if (length > size - s->position) length = size - s->position;
  auto* out = static_cast<uint8_t*>(buffer);
  ArchiveContext* a = s->archive;
  if (s->has_decoded) {
    std::memcpy(out, s->decoded.bytes.get() + s->position, length);
  } else if (a->memory_mode) {
    std::memcpy(out, a->image + StoredOffset(*s) + s->position, length);
    if (!a->entries_deciphered && !s->no_key) {
      // The key's offset is the entry size plus the position, so a read can start anywhere: byte
      // 40 of a 100-byte entry uses 140.
      Archive_KeyXor(out, length, size + s->position, s->key);
    }
  } else {
    const uint64_t at = StoredOffset(*s) + s->position;
    if (s->file_position != at && fseeko(s->file, static_cast<off_t>(at), SEEK_SET) != 0) {
      s->file_position = ~uint64_t{0};
      return 0;
    }
    const uint64_t got = std::fread(out, 1, length, s->file);
    s->file_position = at + got;
    if (got != length) {
      // How far the handle moved is unknown now. This value matches no real offset, so the next
      // read seeks first; the position stays where it was.
      s->file_position = ~uint64_t{0};
      return 0;
    }
    if (!s->no_key) Archive_KeyXor(out, length, size + s->position, s->key);
  }
  s->end = false;
  s->position += length;
  return length;
}

int ArchiveStream_Seek(ArchiveEntryStream* s, int64_t offset, int origin) {
  const int64_t size = static_cast<int64_t>(s->entry.size);
  int64_t base = origin == 1 ? static_cast<int64_t>(s->position) : origin == 2 ? size : 0;
  int64_t target;
  // A sum beyond 64 bits is settled by the offset's sign: the start for a negative one, the end
  // otherwise.
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : size;
  s->position = static_cast<uint64_t>(target < 0 ? 0 : target > size ? size : target);
  s->end = false;
  return 0;
}

int ArchiveStream_IdleCheck(ArchiveEntryStream*) { return 1; }

// Works on a stream that was not opened and may be repeated. The archive's use count is left to
// the caller.
void ArchiveStream_Close(ArchiveEntryStream* s) {
  if (s->file) std::fclose(s->file);
  s->file = nullptr;
  s->file_position = 0;
  s->archive = nullptr;
  s->entry = ArchiveFileEntry{};
  s->decoded.Release();
  s->has_decoded = false;
  s->no_key = false;
  s->key = {};
  s->end = false;
  s->position = 0;
  s->asynchronous = false;
}

}  // namespace data
