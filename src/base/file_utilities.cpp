#include "base/file_utilities.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/system.h"
#include "platform/text_conversion.h"

namespace {

// Deeper trees than this are a loop (a folder moved into itself, or a link cycle).
constexpr int kMaxMoveDepth = 64;

std::string Joined(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out += '/';
  out += name;
  return out;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char p, char q) { return LowerAscii(p) == LowerAscii(q); });
}

bool SamePathIgnoringCase(std::string_view a, std::string_view b) {
  return EqualIgnoringCase(platform::ResolvePath(a), platform::ResolvePath(b));
}

// A folder moved into its own subfolder would chase itself.
bool LiesInside(std::string_view folder, std::string_view path) {
  std::string f = platform::ResolvePath(folder) + "/", p = platform::ResolvePath(path);
  return p.size() > f.size() && EqualIgnoringCase(std::string_view(p).substr(0, f.size()), f);
}

bool IsSymbolicLink(std::string_view path) {
  std::error_code ec;
  return std::filesystem::is_symlink(platform::ResolvePath(path), ec);
}

// A file goes by a rename where it can, else by a copy that replaces the target whole.
bool MoveFile(const std::string& from, const std::string& to) {
  if (platform::RenameReplace(from, to)) return true;
  return platform::CopyFile(from, to) && platform::DeleteFile(from);
}

bool MoveTree(std::string_view source, std::string_view target, int depth) {
  if (depth > kMaxMoveDepth) return false;
  platform::CreateFolder(target);
  platform::FindData entry;
  int search = platform::FindFirst(Joined(source, "*"), &entry);
  if (search < 0) return true;
  bool ok = true;
  do {
    if (entry.name.empty() || entry.name[0] == '.') continue;
    std::string from = Joined(source, entry.name), to = Joined(target, entry.name);
    // Links stay where they are: what they point to may lie anywhere on the machine.
    if (IsSymbolicLink(from)) continue;
    if (entry.is_folder) {
      // Nor are they followed on the target's side: the files would land wherever a
      // folder link the game came with points.
      ok = !IsSymbolicLink(to) && MoveTree(from, to, depth + 1);
      if (ok) platform::RemoveFolder(from);
    } else {
      ok = MoveFile(from, to);
    }
  } while (ok && platform::FindNext(search, &entry));
  platform::FindClose(search);
  return ok;
}

// True when the path (every link on it followed as far as it exists) goes on through a
// link to nothing. Such a link opens nothing, but a write through it makes the file it
// names, wherever that is.
bool EndsInLinkToNothing(const std::filesystem::path& canonical) {
  std::error_code ec;
  std::filesystem::path prefix;
  for (const std::filesystem::path& element : canonical) {
    prefix /= element;
    const std::filesystem::file_status status = std::filesystem::symlink_status(prefix, ec);
    if (std::filesystem::is_symlink(status)) return true;
    if (!std::filesystem::exists(status)) return false;
  }
  return false;
}

// True when `path` lies in `root` or below it once links are followed.
bool LiesWithin(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path r = std::filesystem::weakly_canonical(root, ec);
  if (ec) return false;
  std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  if (ec || EndsInLinkToNothing(p)) return false;
  auto ri = r.begin(), pi = p.begin();
  for (; ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;  // the trailing separator of the root
    if (pi == p.end() || *ri != *pi) return false;
  }
  return true;
}

}  // namespace

std::string CreateDirectoryPath(std::string_view path, std::string_view start_folder) {
  std::string relative = ReplaceAll(ReplaceAll(std::string(path), "\\", "/"), "..", "");
  std::string folder = ReplaceAll(std::string(start_folder), "//", "/");
  size_t element_start = 0;
  for (size_t slash = relative.find('/'); slash != std::string::npos;
       slash = relative.find('/', element_start)) {
    folder.append(relative, element_start, slash - element_start);
    folder += '/';
    platform::CreateFolder(folder);
    element_start = slash + 1;
  }
  return relative.substr(element_start);
}

bool AppendErrorLog(std::string_view text) { return AppendErrorLogLines({text}); }

bool AppendErrorLogLines(std::initializer_list<std::string_view> texts) {
  // The file layer writes each LF as CR LF; a CR LF already in a text must not
  // become CR CR LF.
  std::string lines;
  for (std::string_view text : texts) lines += ReplaceAll(std::string(text), "\r\n", "\n") + "\n";
  if (platform::AppendTextFile(kErrorLogFileName, lines)) return true;
  platform::DeleteFile(kErrorLogFileName);
  platform::AppendTextFile(kErrorLogFileName, lines);
  return false;
}

std::string EncodeBase64(const uint8_t* bytes, size_t count) {
  if (!bytes || count == 0) return {};
  return platform::Base64Encode(bytes, count);
}

std::string EncodeUrl(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '&' ||
                c == '*' || c == '-' || c == '.' || c == '=' || c == '_';
    if (kept) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

const char* FormatInt(int32_t value) {
  thread_local char ring[10][256];
  thread_local int slot = 0;
  slot = (slot + 1) % 10;
  std::snprintf(ring[slot], sizeof ring[slot], "%d", static_cast<int>(value));
  return ring[slot];
}

std::string ReplaceAll(std::string text, std::string_view old_text, std::string_view new_text) {
  if (old_text.empty()) return text;
  size_t at = text.find(old_text);
  while (at != std::string::npos) {
    text.replace(at, old_text.size(), new_text);
    at = text.find(old_text, at + new_text.size());
  }
  return text;
}

std::u16string GetExeFolder() { return platform::Utf8ToUtf16(GetExeFolderUtf8()); }

std::string GetExeFolderUtf8() { return platform::ExecutableFolder(); }

bool SetClipboardText(std::string_view text) {
  if (text.empty()) return false;
  return platform::SetClipboardText(text);
}

bool WriteTextFile(std::string_view text, std::string_view path) {
  if (platform::WriteTextFile(path, text)) return true;
  platform::ShowMessageBox(
      Localize("書き込みエラー"),
      FormatText(Localize("%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"), path));
  return false;
}

bool MoveDirectoryTree(std::string_view source, std::string_view target) {
  if (source.empty() || target.empty()) return false;
  if (!platform::IsFolder(source) || SamePathIgnoringCase(source, target)) return false;
  if (LiesInside(source, target)) return false;
  return MoveTree(source, target, 0);
}

bool IsSafeGamePath(std::string_view path, bool strict) {
  return IsSafeGamePathWithin(path, strict, platform::GetCurrentFolder());
}

bool IsSafeGamePathWithin(std::string_view path, bool strict, std::string_view root,
                          platform::FolderListings* listings) {
  auto contains = [&](std::string_view part) { return path.find(part) != std::string_view::npos; };
  if (path.starts_with("//") || path.starts_with("\\\\")) return false;
  if (path.size() > 1 && path.find("..", 1) != std::string_view::npos) return false;
  if (contains(":") || contains("%")) return false;
  // The system's file calls end a name at a NUL: "Data.zelt\0.txt" would be checked as
  // one name and written as another.
  if (contains(std::string_view("\0", 1))) return false;
  if (contains("./") || contains(".\\")) return false;
  if (strict && (contains("../") || contains("..\\"))) return false;
  // On this system a leading separator names the root of the whole disk, and ".."
  // alone names the folder above the game.
  if (path.starts_with("/") || path.starts_with("\\") || path == "..") return false;
  // Most names meet no link below the root and so lie inside it: told by one look at
  // each element, where following every link from the disk's root costs a frame's
  // menu a millisecond.
  switch (platform::WalkWithin(root, path, listings)) {
    case platform::WalkBelowRoot::kRefused:
      return false;
    case platform::WalkBelowRoot::kNoLink:
      return true;
    case platform::WalkBelowRoot::kLinkOrUnknown:
      break;
  }
  std::string resolved;
  if (!platform::ResolveWithin(root, path, &resolved)) return false;
  return LiesWithin(root, resolved);
}

bool StaysWithinFolder(std::string_view root, std::string_view path) {
  return LiesWithin(platform::ResolvePath(root), platform::ResolvePath(path));
}

bool IsMovieFileName(std::string_view name) {
  if (name.size() <= 3 || name[name.size() - 4] != '.') return false;
  std::string ext(name.substr(name.size() - 3));
  for (char& c : ext) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return ext == "avi" || ext == "mp4" || ext == "mpg" || ext == "ogv";
}
