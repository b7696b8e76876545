// The last bilinear draw's samples before brightness. A picture brighter than normal is
// drawn twice through the same transform, once in its colour and once added on top; the
// second draw tints the first one's samples instead of sampling again. The samples depend
// only on the image's pixels, the sizes, the transform, the repeat and the opacity, so
// those are what must match; the pixels are compared with a copy, as any drawing,
// loading, filter or movie frame may have changed them in between.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/internal/graphics_internal.h"

namespace platform::internal {
namespace {

struct Key {
  int from_w = 0, from_h = 0, w = 0, h = 0;
  pixman_fixed_t matrix[2][3] = {};
  pixman_repeat_t repeat = PIXMAN_REPEAT_NONE;
  bool opaque = false;

  bool operator==(const Key& o) const {
    return from_w == o.from_w && from_h == o.from_h && w == o.w && h == o.h &&
           std::memcmp(matrix, o.matrix, sizeof matrix) == 0 && repeat == o.repeat && opaque == o.opaque;
  }
};

class SampleMemo {
 public:
  pixman_image_t* Samples(const Rect& area, const pixman_transform_t& transform, Image& image, bool opaque,
                          pixman_repeat_t repeat) {
    const Rect from = image.Area();
    Key key{from.w, from.h, area.w, area.h, {}, repeat, opaque};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) key.matrix[r][c] = transform.matrix[r][c];
    const Surface& surface = image.surface();
    const uint32_t* pixels = surface.pixels.data() + static_cast<size_t>(from.y) * surface.width + from.x;
    if (valid_ && key == key_ && SamePixels(pixels, surface.width)) return image_;
    Reserve(area.w, area.h);
    SampleBilinear(area, transform, image, opaque, repeat, kFull, pixman_image_get_data(image_), width_);
    // Copying the image costs far less than sampling only while it has no more pixels
    // than the draw; larger ones are sampled again.
    valid_ = int64_t{from.w} * from.h <= int64_t{area.w} * area.h;
    if (valid_) {
      key_ = key;
      Keep(pixels, surface.width);
    }
    return image_;
  }

 private:
  static constexpr int kFull[3] = {255, 255, 255};

  bool SamePixels(const uint32_t* pixels, int stride) const {
    const size_t w = static_cast<size_t>(key_.from_w);
    for (int y = 0; y < key_.from_h; ++y) {
      if (std::memcmp(pixels + static_cast<size_t>(y) * stride, &copy_[y * w], w * sizeof(uint32_t)) != 0)
        return false;
    }
    return true;
  }

  void Keep(const uint32_t* pixels, int stride) {
    const size_t w = static_cast<size_t>(key_.from_w);
    copy_.resize(w * static_cast<size_t>(key_.from_h));
    for (int y = 0; y < key_.from_h; ++y)
      std::copy_n(pixels + static_cast<size_t>(y) * stride, w, &copy_[y * w]);
  }

  // The samples' image grows to the largest draw; its pixels are its own.
  void Reserve(int w, int h) {
    if (image_ && w <= width_ && h <= height_) return;
    if (image_) pixman_image_unref(image_);
    width_ = std::max(w, width_);
    height_ = std::max(h, height_);
    samples_.assign(static_cast<size_t>(width_) * height_, 0);
    image_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width_, height_, samples_.data(), width_ * 4);
  }

  Key key_;
  bool valid_ = false;
  std::vector<uint32_t> copy_;  // the image's pixels when it was sampled
  std::vector<uint32_t> samples_;
  pixman_image_t* image_ = nullptr;
  int width_ = 0, height_ = 0;
};

}  // namespace

pixman_image_t* UntintedSamples(const Rect& area, const pixman_transform_t& transform, Image& image,
                                bool opaque, pixman_repeat_t repeat) {
  static SampleMemo memo;
  return memo.Samples(area, transform, image, opaque, repeat);
}

}  // namespace platform::internal
