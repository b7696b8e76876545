#pragma once
// DownloadWaitCell: the flag a script waits on while its download runs, and
// DownloadWaitLink, the download's hold on that flag.
//
// The waiting interpreter can be destroyed (a map change, a load) or moved (its list
// grows) while the download runs, so the download never keeps a bare address: a
// linked cell that is destroyed unlinks itself, a moved cell takes the link along,
// and a copied cell (a save snapshot) takes the value only. The download writes only
// through a live link. Main thread only.

#include <cstdint>

class DownloadWaitLink;

class DownloadWaitCell {
 public:
  DownloadWaitCell();
  DownloadWaitCell(int32_t value);  // NOLINT: used as the plain number it replaces
  DownloadWaitCell(const DownloadWaitCell& other);
  DownloadWaitCell(DownloadWaitCell&& other) noexcept;
  // The value only: the cell keeps whatever link it has.
  DownloadWaitCell& operator=(const DownloadWaitCell& other);
  // Drops this cell's link and takes the other's.
  DownloadWaitCell& operator=(DownloadWaitCell&& other) noexcept;
  DownloadWaitCell& operator=(int32_t value);
  ~DownloadWaitCell();

  operator int32_t() const { return value_; }
  bool linked() const { return link_ != nullptr; }

  // Zeroes every cell that no download holds: a loaded game or a new title may bring
  // the flag of a download that no longer runs, which would hold its script for ever.
  static void ClearUnlinked();

 private:
  friend class DownloadWaitLink;
  void Register();
  void Unregister();
  void Unlink();

  int32_t value_ = 0;
  DownloadWaitLink* link_ = nullptr;
  // Every cell alive, so that ClearUnlinked reaches them all.
  DownloadWaitCell* prev_ = nullptr;
  DownloadWaitCell* next_ = nullptr;
};

class DownloadWaitLink {
 public:
  DownloadWaitLink() = default;
  DownloadWaitLink(const DownloadWaitLink&) = delete;
  DownloadWaitLink& operator=(const DownloadWaitLink&) = delete;
  ~DownloadWaitLink() { Release(); }

  // Links `cell` (none: nothing) after dropping any earlier cell.
  void Attach(DownloadWaitCell* cell);
  // Writes through the link when the cell still lives.
  void Write(int32_t value);
  // Forgets the cell.
  void Release();
  bool attached() const { return cell_ != nullptr; }

 private:
  friend class DownloadWaitCell;
  DownloadWaitCell* cell_ = nullptr;
};
