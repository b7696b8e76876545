#pragma once
// Images, drawable screens and drawing.
//
// Every image is a 32-bit ARGB buffer with premultiplied alpha, named by an integer
// handle (-1 is failure). Drawing is done on the CPU into the back screen (the
// presentation's back buffer) or into a screen made here, so every frame is exact and
// the same on every machine. Functions that return int give 0 on success and -1 on
// failure unless said otherwise; a bad handle draws nothing.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The back screen as a draw target. Handles are never negative, and -1 stays a bad
// handle, so a failed screen never silently turns into the back screen.
inline constexpr int kBackScreen = -2;

// Blend modes by the numbers the game passes.
inline constexpr int kBlendNone = 0;
inline constexpr int kBlendAlpha = 1;
inline constexpr int kBlendAdd = 2;
inline constexpr int kBlendSubtract = 3;
inline constexpr int kBlendMultiply = 4;
inline constexpr int kBlendInvertedSource = 10;
inline constexpr int kBlendMultiplyAlpha = 11;

// Draw modes (sampling of scaled and turned images).
inline constexpr int kDrawNearest = 0;
inline constexpr int kDrawBilinear = 1;

// ---- Image stores ----------------------------------------------------------------

// Loads an image file (PNG, JPEG, TIFF, BMP) through the installed file source.
int LoadImage(std::string_view path);
// Makes an image from a file image in memory.
int CreateImageFromMemory(const void* data, size_t size);
// Replaces the pixels of an existing handle from a file image in memory; the handle
// value stays and images derived from it stay valid. 0 or -1 (the old pixels stay).
int RecreateImageFromMemory(const void* data, size_t size, int handle);
// The same from a path.
int ReloadImage(std::string_view path, int handle);
// An empty opaque image (black) that a capture can fill and that can be drawn.
int MakeImage(int width, int height);
// A drawable screen; with alpha it starts transparent, without it starts black.
int MakeScreen(int width, int height, bool with_alpha);
// A deep copy with pixels of its own.
int CopyImage(int handle);
// A rectangle of another image that shares its pixels: later drawing or filtering on
// the parent shows in the derived image. The part of the rectangle that lies outside
// the parent is left out; -1 when nothing lies inside.
int DeriveImage(int x, int y, int width, int height, int parent);
int GetImageSize(int handle, int* width, int* height);
bool ImageHasAlpha(int handle);
// Live image handles (derived images count).
int ImageCount();
int DeleteImage(int handle);
void DeleteAllImages();

// ---- Draw context (stays until changed) -----------------------------------------

// kBackScreen or a screen handle; -1 for a handle that is not a screen.
int SetDrawTarget(int screen);
int GetDrawTarget();
// Unknown modes act as kBlendAlpha; the parameter is clamped to 0..255.
void SetBlendMode(int mode, int param);
// Each channel clamped to 0..255; multiplies the drawn colours.
void SetDrawBrightness(int red, int green, int blue);
// 0 nearest, 1 and 2 bilinear, any other number nearest.
void SetDrawMode(int mode);
void SetUseMask(bool on);

struct DrawContextState {
  int target = kBackScreen;
  int blend_mode = kBlendNone;
  int blend_param = 255;
  int bright_red = 255, bright_green = 255, bright_blue = 255;
  int draw_mode = kDrawNearest;
  bool use_mask = false;
};
DrawContextState GetDrawContext();

// ---- Drawing images (transparent: honour the image's alpha) -----------------------

int DrawImage(int x, int y, int handle, bool transparent);
// Draws the source rectangle (sx, sy, w, h) with its top-left at (x, y); only what lies
// inside the image is drawn, where it would have landed.
int DrawImagePart(int x, int y, int sx, int sy, int width, int height, int handle,
                  bool transparent);
// Stretched onto (x1, y1)-(x2, y2), right and bottom exclusive; reversed corners mirror.
int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent);
int DrawImageStretchedF(float x1, float y1, float x2, float y2, int handle, bool transparent);
// Turned by `angle` radians (clockwise on screen) about the image centre, which lands
// on (x, y), and scaled by `rate`.
int DrawImageRotated(float x, float y, double rate, double angle, int handle,
                     bool transparent);
// The image point (cx, cy) lands on (x, y); scaled by rate_x and rate_y, then turned.
int DrawImageRotatedAbout(float x, float y, float cx, float cy, double rate_x, double rate_y,
                          double angle, int handle, bool transparent);
// The image's corners land on the four points, in the order top-left, top-right,
// bottom-right, bottom-left; drawn as two triangles that share the top-right to
// bottom-left diagonal.
int DrawImageCorners(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                     float y4, int handle, bool transparent);
// Fills (x1, y1)-(x2, y2) with the image repeated, scaled by `scale`: one copy's
// top-left lies at (x1 + offset_x * scale, y1 + offset_y * scale), so an offset centres
// the pattern; the pattern is turned by `angle` radians about the rectangle's centre.
int DrawImageTiled(int x1, int y1, int x2, int y2, double offset_x, double offset_y,
                   double scale, double angle, int handle, bool transparent);

// ---- Primitives (colours from ColorOf) --------------------------------------------

// Opaque colour of an RGB triple, each part clamped to 0..255.
uint32_t ColorOf(int red, int green, int blue);
// (x1, y1)-(x2, y2), right and bottom exclusive, in either order; outlined: one pixel.
int DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool filled);
// From (x1, y1) to (x2, y2) without the end point; thicker lines are a band about it.
int DrawLine(int x1, int y1, int x2, int y2, uint32_t color, int thickness = 1);
// Centre and radii; an outline is `thickness` pixels wide, inward.
int DrawEllipse(int cx, int cy, int rx, int ry, uint32_t color, bool filled, int thickness = 1);
int DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t color, bool filled);
// Clears the whole target: black for the back screen and screens without alpha,
// transparent for screens with alpha.
int ClearDrawTarget();

// ---- Screens and output -----------------------------------------------------------

// Copies (x1, y1)-(x2, y2) of the current target into the image, at its top-left.
int CaptureToImage(int x1, int y1, int x2, int y2, int handle);
// Finishes pending drawing and presents the back screen.
int ScreenFlip();
// Saves (x1, y1)-(x2, y2) of the current target.
int SaveScreenPng(int x1, int y1, int x2, int y2, std::string_view path);
int SaveScreenJpeg(int x1, int y1, int x2, int y2, std::string_view path);

}  // namespace platform
