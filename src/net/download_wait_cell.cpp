/*
 * Keeps a script's wait flag and a download's hold on it pointing at each other, so that either
 * may go first. Both pointers of a pair are set and cleared together. The constructors enter a
 * cell in a global list and the destructor takes it out, which is how ClearUnlinked finds them.
 */
#include "net/download_wait_cell.h"

namespace {
DownloadWaitCell* g_first_cell = nullptr;
}  // namespace

DownloadWaitCell::DownloadWaitCell() { Register(); }

DownloadWaitCell::DownloadWaitCell(int32_t value) : value_(value) { Register(); }

DownloadWaitCell::DownloadWaitCell(const DownloadWaitCell& other) : value_(other.value_) { Register(); }

DownloadWaitCell::DownloadWaitCell(DownloadWaitCell&& other) noexcept : value_(other.value_) {
  // The new cell gets its own place in the list; the other stays registered until it is destroyed.
  Register();
  if (other.link_) {
    link_ = other.link_;
    link_->cell_ = this;
    other.link_ = nullptr;
  }
}

DownloadWaitCell& DownloadWaitCell::operator=(const DownloadWaitCell& other) {
  value_ = other.value_;
  return *this;
}

DownloadWaitCell& DownloadWaitCell::operator=(DownloadWaitCell&& other) noexcept {
  // A self-move would otherwise drop the cell's own link.
  if (this == &other) return *this;
  Unlink();
  value_ = other.value_;
  if (other.link_) {
    link_ = other.link_;
    link_->cell_ = this;
    other.link_ = nullptr;
  }
  return *this;
}

DownloadWaitCell& DownloadWaitCell::operator=(int32_t value) {
  value_ = value;
  return *this;
}

DownloadWaitCell::~DownloadWaitCell() {
  Unlink();
  Unregister();
}

void DownloadWaitCell::ClearUnlinked() {
  for (DownloadWaitCell* c = g_first_cell; c; c = c->next_) {
    if (!c->link_) c->value_ = 0;
  }
}

void DownloadWaitCell::Register() {
  next_ = g_first_cell;
  if (g_first_cell) g_first_cell->prev_ = this;
  g_first_cell = this;
}

void DownloadWaitCell::Unregister() {
  if (prev_) prev_->next_ = next_;
  else g_first_cell = next_;
  if (next_) next_->prev_ = prev_;
  prev_ = next_ = nullptr;
}

void DownloadWaitCell::Unlink() {
  if (!link_) return;
  link_->cell_ = nullptr;
  link_ = nullptr;
}

void DownloadWaitLink::Attach(DownloadWaitCell* cell) {
  Release();
  if (!cell) return;
  // Takes the cell from any other download, whose writes then do nothing.
  cell->Unlink();
  cell_ = cell;
  cell->link_ = this;
}

void DownloadWaitLink::Write(int32_t value) {
  if (cell_) cell_->value_ = value;
}

void DownloadWaitLink::Release() {
  if (!cell_) return;
  cell_->link_ = nullptr;
  cell_ = nullptr;
}
