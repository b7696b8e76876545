#pragma once
// Image filters, applied in place to an image, a screen or the back screen (kBackScreen).
// Images hold premultiplied alpha; the colour filters work on the straight colour and
// keep every pixel's alpha, the blur blends premultiplied pixels so that transparent
// neighbours do not darken an edge. Each returns 0, or -1 for a bad handle.

namespace platform {

inline constexpr int kHsbRelative = 0;  // hue shifted by degrees (-180..180)
inline constexpr int kHsbAbsolute = 1;  // hue set to degrees (0..360)

// Saturation and brightness -255..255: negative values take colour (saturation) or
// light (brightness) away in proportion, positive values move toward full saturation or
// white. Another mode leaves the hue alone.
int FilterHsb(int image, int mode, int hue, int saturation, int brightness);

// Sample width 8, 16 or 32 bounds the kernel (half of it on each side); strength 100 is
// a standard deviation of one pixel. Strength 0 or less changes nothing.
int FilterGaussianBlur(int image, int sample_width, int strength);

int FilterInvert(int image);

// Input levels min..max (0..255) map onto output levels out_min..out_max through the
// gamma curve (100 = 1.0; above 100 lightens the middle tones).
int FilterLevel(int image, int min, int max, int gamma, int out_min, int out_max);

}  // namespace platform
