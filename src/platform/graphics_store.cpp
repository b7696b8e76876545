// The image store: loading, making, deriving and deleting images.
#include <algorithm>
#include <new>

#include "platform/file_source.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/internal/graphics_internal.h"
#include "platform/internal/image_codecs.h"
#include "platform/internal/movie_images.h"

namespace platform {
namespace internal {

// Rectangles are half-open: the right and bottom edges lie just outside. {0, 0, 4, 4} with {2, 1,
// 5, 5} gives {2, 1, 2, 3}. Rectangles that only touch, or lie apart, give zero width and height,
// never negative sizes, so one Empty() test is enough for callers.
Rect Intersect(const Rect& a, const Rect& b) {
  int x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  int x2 = std::min(a.x + a.w, b.x + b.w), y2 = std::min(a.y + a.h, b.y + b.h);
  if (x2 <= x1 || y2 <= y1) return Rect{x1, y1, 0, 0};
  return Rect{x1, y1, x2 - x1, y2 - y1};
}

Image::Image(std::shared_ptr<Surface> surface, bool is_view, Rect rect)
    : surface_(std::move(surface)), is_view_(is_view), rect_(rect) {}

// Only the pixman wrappers are released here; the surface lives on while another image still
// shares it.
Image::~Image() { DropCached(); }

void Image::DropCached() {
  for (pixman_image_t*& p : cached_) {
    if (p) pixman_image_unref(p);
    p = nullptr;
  }
}

// A view's rectangle is clipped on each call, not once when made, because Recreate can put a
// smaller picture into the shared surface. The result may then be empty.
Rect Image::Area() const {
  Rect whole{0, 0, surface_->width, surface_->height};
  return is_view_ ? Intersect(rect_, whole) : whole;
}

// The wrappers go first, since they point into the old surface's pixels and the assignment may
// free that surface. The image then covers the whole new surface, even if it was a view.
void Image::ReplaceSurface(std::shared_ptr<Surface> surface) {
  DropCached();
  surface_ = std::move(surface);
  is_view_ = false;
  rect_ = Rect{0, 0, surface_->width, surface_->height};
}

// Wraps the image's part of the surface for pixman without copying pixels. Up to two wrappers are
// kept, one that reads alpha and one that ignores it. They stay owned by the image, so a caller
// that needs one past the next DropCached must take its own reference.
pixman_image_t* Image::Pixman(bool opaque) {
  Rect area = Area();
  if (area.Empty()) return nullptr;
  // A blank surface starts with no pixel memory, so this has to come before the address is taken
  // below.
  surface_->MakePixels();
  // A wrapper holds a raw address and a fixed size; new pixels or a changed area make both
  // wrappers stale.
  if (cached_version_ != surface_->version || area.x != cached_area_.x ||
      area.y != cached_area_.y || area.w != cached_area_.w || area.h != cached_area_.h) {
    DropCached();
    cached_version_ = surface_->version;
    cached_area_ = area;
  }
  pixman_image_t*& p = cached_[opaque ? 1 : 0];
  if (!p) {
    // On a surface 100 pixels wide, an area at (10, 2) starts 2 * 100 + 10 = 210 pixels in. The
    // stride stays that of the full surface row, 400 bytes, however narrow the area is.
    uint32_t* bits = surface_->pixels.data() + static_cast<size_t>(area.y) * surface_->width + area.x;
    p = pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, area.w, area.h, bits,
                                 surface_->width * 4);
  }
  return p;
}

HandleTable<Image>& ImageStore() {
  // Never destroyed: game records that outlive main (globals, save snapshots) may
  // still release their images while static objects are being torn down.
  static HandleTable<Image>* store = new HandleTable<Image>;
  return *store;
}

Image* FindImage(int handle) { return ImageStore().Get(handle); }

int AddImage(std::shared_ptr<Surface> surface) {
  // Measured before the next line moves the surface pointer away.
  Rect whole{0, 0, surface->width, surface->height};
  return ImageStore().Add(std::make_unique<Image>(std::move(surface), false, whole));
}

namespace {

std::shared_ptr<Surface> SurfaceFrom(DecodedImage&& decoded) {
  auto s = std::make_shared<Surface>();
  s->width = decoded.width;
  s->height = decoded.height;
  s->pixels = std::move(decoded.pixels);
  s->has_alpha = decoded.has_alpha;
  return s;
}

// Takes no pixel memory: it only records the fill value, transparent with alpha and opaque black
// without. Returns null for a size that is not allowed.
std::shared_ptr<Surface> BlankSurface(int width, int height, bool has_alpha, bool drawable) {
  if (!ImageSizeAllowed(width, height)) return nullptr;
  auto s = std::make_shared<Surface>();
  s->width = width;
  s->height = height;
  s->has_alpha = has_alpha;
  s->drawable = drawable;
  s->blank = true;
  s->blank_value = has_alpha ? 0u : 0xFF000000u;
  return s;
}

// Puts decoded pixels into an existing handle. A whole image keeps its surface object,
// so every image derived from it sees the new pixels.
void Recreate(Image& image, DecodedImage&& decoded) {
  // A view gets a surface of its own, so its parent and the other images on the old surface keep
  // their pixels.
  if (image.is_view()) {
    image.ReplaceSurface(SurfaceFrom(std::move(decoded)));
    return;
  }
  Surface& s = *image.shared_surface();
  s.blank = false;
  s.width = decoded.width;
  s.height = decoded.height;
  s.pixels = std::move(decoded.pixels);
  s.has_alpha = decoded.has_alpha;
  // Tells each image sharing this surface, through the check in Pixman, that its wrappers point at
  // replaced pixels.
  ++s.version;
}

bool ReadPath(std::string_view path, std::vector<uint8_t>* bytes) {
  return !path.empty() && CurrentFileSource().ReadWhole(path, bytes);
}

// The whole of a stream, from its start. A stream longer than any whole-file read may
// be is refused before its buffer is taken: its size may be a sparse file's claim.
bool ReadStream(FileStream& file, std::vector<uint8_t>* bytes) {
  const int64_t size = file.Size();
  if (size < 0 || static_cast<uint64_t>(size) > kMaxWholeFileBytes || !file.Seek(0)) return false;
  try {
    bytes->resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t done = 0;
  while (done < bytes->size()) {
    const int64_t got = file.Read(bytes->data() + done, bytes->size() - done);
    // A stream that ends early or fails midway is not refused here: the buffer is cut to what
    // arrived and left for the decoder to judge.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  bytes->resize(done);
  return true;
}

}  // namespace
}  // namespace internal

using internal::FindImage;

int CreateImageFromMemory(const void* data, size_t size) {
  internal::DecodedImage decoded;
  if (!internal::DecodeImage(static_cast<const uint8_t*>(data), size, &decoded)) return -1;
  return internal::AddImage(internal::SurfaceFrom(std::move(decoded)));
}

int LoadImage(std::string_view path) {
  if (path.empty()) return -1;
  std::unique_ptr<FileStream> file = CurrentFileSource().OpenStream(path);
  if (!file) return -1;
  // A still image is read whole; anything else may be a movie, read as it plays.
  uint8_t head[internal::kImageSignatureBytes];
  const int64_t got = file->Read(head, sizeof head);
  // A failed read may give a negative count, which would turn into a huge size if cast directly;
  // it counts as zero bytes instead.
  if (!internal::HasImageSignature(head, static_cast<size_t>(std::max<int64_t>(got, 0)))) {
    // Ownership of the stream passes on here, with its position already past the bytes read into
    // head.
    return internal::LoadMovieImage(std::move(file));
  }
  std::vector<uint8_t> bytes;
  if (!internal::ReadStream(*file, &bytes)) return -1;
  return CreateImageFromMemory(bytes.data(), bytes.size());
}

int RecreateImageFromMemory(const void* data, size_t size, int handle) {
  internal::Image* image = FindImage(handle);
  internal::DecodedImage decoded;
  // Decoding goes into a separate object, so a bad handle or undecodable data leaves the existing
  // image untouched.
  if (!image || !internal::DecodeImage(static_cast<const uint8_t*>(data), size, &decoded))
    return -1;
  internal::Recreate(*image, std::move(decoded));
  return 0;
}

int ReloadImage(std::string_view path, int handle) {
  // Checked before reading, so a bad handle costs no file access.
  if (!FindImage(handle)) return -1;
  std::vector<uint8_t> bytes;
  if (!internal::ReadPath(path, &bytes)) return -1;
  return RecreateImageFromMemory(bytes.data(), bytes.size(), handle);
}

int MakeImage(int width, int height) {
  auto s = internal::BlankSurface(width, height, false, false);
  return s ? internal::AddImage(std::move(s)) : -1;
}

int MakeScreen(int width, int height, bool with_alpha) {
  auto s = internal::BlankSurface(width, height, with_alpha, true);
  return s ? internal::AddImage(std::move(s)) : -1;
}

// Copies only the visible area, so the copy of a view is a whole image with its own surface, no
// longer tied to the parent.
int CopyImage(int handle) {
  internal::Image* image = FindImage(handle);
  if (!image) return -1;
  internal::Rect area = image->Area();
  if (area.Empty()) return -1;
  const internal::Surface& from = image->surface();
  auto s = internal::BlankSurface(area.w, area.h, from.has_alpha, from.drawable);
  // Row by row into reserved memory: the copy is never filled first.
  s->blank = false;
  s->pixels.reserve(static_cast<size_t>(area.w) * area.h);
  for (int y = 0; y < area.h; ++y) {
    const uint32_t* src = from.pixels.data() + static_cast<size_t>(area.y + y) * from.width + area.x;
    s->pixels.insert(s->pixels.end(), src, src + area.w);
  }
  return internal::AddImage(std::move(s));
}

// The new image shares the parent's surface and copies no pixels. A view of a view refers straight
// to that surface, so deleting the parent's handle does not harm it.
int DeriveImage(int x, int y, int width, int height, int parent) {
  internal::Image* image = FindImage(parent);
  if (!image || width <= 0 || height <= 0) return -1;
  internal::Rect area = image->Area();
  // In the parent's coordinates, then in the surface's; 64-bit so huge values cannot wrap.
  int64_t x1 = std::max<int64_t>(0, x), y1 = std::max<int64_t>(0, y);
  // With a parent 50 wide whose area starts at x = 10, asking for x = 40 and width 20 gives x1 =
  // 40 and x2 = 50, so the view starts at surface column 50 and is 10 wide.
  int64_t x2 = std::min<int64_t>(area.w, int64_t{x} + width);
  int64_t y2 = std::min<int64_t>(area.h, int64_t{y} + height);
  if (x2 <= x1 || y2 <= y1) return -1;
  internal::Rect rect{area.x + static_cast<int>(x1), area.y + static_cast<int>(y1),
                      static_cast<int>(x2 - x1), static_cast<int>(y2 - y1)};
  return internal::ImageStore().Add(
      std::make_unique<internal::Image>(image->shared_surface(), true, rect));
}

int GetImageSize(int handle, int* width, int* height) {
  internal::Image* image = FindImage(handle);
  if (!image) return -1;
  internal::Rect area = image->Area();
  if (width) *width = area.w;
  if (height) *height = area.h;
  return 0;
}

bool ImageHasAlpha(int handle) {
  internal::Image* image = FindImage(handle);
  return image && image->shared_surface()->has_alpha;
}

int ImageCount() { return static_cast<int>(internal::ImageStore().Count()); }

// Images derived from this one keep working, as they hold the surface themselves. If the deleted
// image was the draw target, drawing goes back to the back screen so the context keeps no handle
// to a removed image.
int DeleteImage(int handle) {
  if (!internal::ImageStore().Remove(handle)) return -1;
  if (internal::Context().target == handle) internal::Context().target = kBackScreen;
  return 0;
}

void DeleteAllImages() {
  internal::ImageStore().Clear();
  internal::Context().target = kBackScreen;
}

}  // namespace platform
