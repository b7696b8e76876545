#pragma once
// PNG bytes of the window images, drawn from simple shapes so that a test can tell
// the parts, frames and strips apart by colour: the message window's waiting cursor
// (frames stacked vertically), the choice window's 3 x 3 skin and its choice cursor
// (3 x 3 parts per frame, frames stacked vertically), and a face for messages.

#include <cstdint>
#include <string>

namespace test_support {

// Opaque colour of frame f of a strip or cursor: each frame its own.
uint32_t WindowFrameColour(int frame);

// `frames` strips of width x strip_height, each a filled triangle pointing down in its
// frame colour on a transparent ground.
std::string CursorStripPng(int width, int strip_height, int frames);

// A skin of 3 x 3 parts of part_width x part_height: a blue centre with a light rim
// (corners and edges), opaque.
std::string SkinPng(int part_width, int part_height);

// `frames` frames of 3 x 3 parts each: a rim in the frame colour around a translucent
// white centre.
std::string ChoiceCursorPng(int part_width, int part_height, int frames);

// A round face of size x size pixels: a skin-coloured disc with two eyes and a mouth.
std::string FacePng(int size);

}  // namespace test_support
