#pragma once
// Steps that the show, move and string commands share.

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/game_picture.h"

namespace picture_steps {

// The scroll shift that a show adds to its points under the follow-map flag (0x100),
// and the picture's follow-map state it leaves. A picture that already follows the map
// and is shown relative is not shifted twice; one that stops following and is shown
// relative goes back to screen coordinates.
struct Shift {
  double x = 0, y = 0;
};
Shift FollowMapShift(Game_Picture& picture, int32_t flags, bool relative);

// The countdown a command gives the running motion before it reads the state shown.
void CountDown(Game_Picture& picture);
// The Starts become the values shown now (positions truncated); with the motion over,
// the targets. `carry_opacity` lets a plain move carry the opacity on too; a show fades
// it again from its old start. Four-corner pictures catch up their corners.
void CatchUp(Game_Picture& picture, bool carry_opacity);
// The corner starts as the running motion has reached them, without a countdown.
void CornersReached(Game_Picture& picture);
// Mean of four corner values, truncated toward zero.
double CornerMean(const std::array<double, 4>& corners);
// Corner targets: the starts moved by (x, y), or moved so that their centre lands there.
void TranslateCorners(Game_Picture& picture, double x, double y, bool relative);

// Pattern, opacity, blend, angle and colour targets unless they hold the keep value.
// `both_zooms` takes the zooms only when neither is kept (a move), else each alone.
void SetTargets(Game_Picture& picture, int32_t pattern, int32_t opacity, int32_t blend, int32_t zoom_x,
                int32_t zoom_y, int32_t angle, int32_t colour, bool both_zooms);
// True after the report of a pattern beyond an image picture's cells.
bool PatternTooLarge(const Game_Picture& picture);
// Queues a command; in test play with the debug window open its watch line goes along.
void Queue(Game_Picture& picture, std::vector<int32_t> values, const std::string& text, int32_t operation);
// A cut-out picture's cell is no larger than its cut, start included.
void ShrinkToCutOut(Game_Picture& picture);
// The picture gives a name up: the image may be released at the frame's end.
void GiveUpName(const Game_Picture& picture, const std::string& name);

// The show command's limits on an image source's divisions: counts below 1 become 1,
// and a grid of 10,000 cells or more, or one that would take the kit's image handles
// to 32,000, is reported and refused (the picture is marked erased). True when the
// source may be loaded.
bool CheckDivisions(Game_Picture& picture, int32_t& columns, int32_t& rows);

}  // namespace picture_steps
