/*
 * Wraps the long positional calls of Game_Picture in structs whose fields can be named one by one.
 * A test fills in the fields it needs, and the helpers pass them on in the order the methods
 * expect.
 */
#pragma once
// Arguments of the show and move commands with plain defaults, so a test names only
// what it is about.

#include <array>
#include <cstdint>
#include <string>

#include "pictures/game_picture.h"

namespace picture_test {

// 100 % on every channel: the image's own colour.
inline constexpr int32_t kNeutralColour = 100 * 65536 + 100 * 256 + 100;
inline constexpr int32_t kKeep = Game_Picture::kKeep;

struct ShowArgs {
  std::string source;
  int32_t dx = 1, dy = 1, x = 0, y = 0, pattern = 1, opacity = 255, flags = 0, duration = 0;
  int32_t zoomX = 100, zoomY = 100, angle = 0, anchor = 0, colour = kNeutralColour, delay = 0;
  bool relative = false;
  int32_t kind = 0;
};

inline void Show(Game_Picture& p, const ShowArgs& a) {
  p.Show(a.dx, a.dy, a.x, a.y, a.pattern, a.opacity, a.flags, a.duration, a.zoomX, a.zoomY, a.angle, a.anchor,
         a.colour, a.delay, a.relative, a.kind, a.source);
}

// The corners take the place of a.x and a.y, and the kind is fixed at 5, so setting x, y or kind
// in the arguments has no effect here.
inline void ShowFourCorner(Game_Picture& p, const ShowArgs& a, const std::array<int32_t, 8>& corners) {
  p.ShowFourCorner(a.dx, a.dy, corners, a.pattern, a.opacity, a.flags, a.duration, a.zoomX, a.zoomY, a.angle,
                   a.anchor, a.colour, a.delay, a.relative, 5, a.source);
}

// Pattern, opacity, zoom, angle and colour default to keep values, but x and y do not: a test that
// leaves them out passes position 0, 0.
struct MoveArgs {
  int32_t x = 0, y = 0, pattern = kKeep, opacity = kKeep, blend = 15, duration = 0;
  int32_t zoomX = kKeep, zoomY = kKeep, angle = kKeep, colour = Game_Picture::kKeepColour, delay = 0;
  bool relative = false;
};

inline void Move(Game_Picture& p, const MoveArgs& a) {
  p.Move(a.x, a.y, a.pattern, a.opacity, a.blend, a.duration, a.zoomX, a.zoomY, a.angle, a.colour, a.delay,
         a.relative);
}

}  // namespace picture_test
