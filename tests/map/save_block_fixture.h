#pragma once
// Save blocks of characters, the map and the hero: the stream set up for reading as
// the save file reader does, writing through the two passes of the save file writer,
// and test-side images of live characters for the block writers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character_fixture.h"
#include "data/game_save_stream.h"
#include "support/map_save_blocks.h"

namespace map_test {

inline map_save_blocks::StoredRoute StoredFrom(const Game_MoveRoute& route) {
  map_save_blocks::StoredRoute r;
  const auto& s = route.Settings;
  r.settings = {s[1], s[2], s[3], s[0], s[4], s[5]};
  for (const Game_MoveCommand& c : route.Commands) r.commands.push_back({c.Code, c.Args, c.String});
  return r;
}

// What a character's record should hold, taken field by field from the live record.
inline map_save_blocks::StoredCharacter StoredFrom(const Game_Character& c) {
  map_save_blocks::StoredCharacter s;
  s.id = c.Id;
  s.x = c.X;
  s.y = c.Y;
  s.height = c.Height;
  s.erased = c.Erased;
  s.tile_graphic = c.TileGraphic;
  s.graphic = c.GraphicFile;
  s.opacity = c.Opacity;
  s.blend_mode = c.BlendMode;
  s.direction = c.Direction;
  s.pattern = c.Pattern;
  s.forced_route = c.ForcedRoute;
  s.pass_through = c.PassThrough;
  s.route = StoredFrom(c.Route);
  s.saved_route = StoredFrom(c.SavedRoute);
  s.move_type = c.MoveType;
  s.move_speed = c.MoveSpeed;
  s.move_frequency = c.MoveFrequency;
  s.animation_speed = c.AnimationSpeed;
  s.route_position = c.RoutePosition;
  s.saved_route_position = c.SavedRoutePosition;
  s.direction_fixed = c.DirectionFixed;
  s.top_pass = c.TopPass;
  s.turned_toward_hero = c.TurnedTowardHero;
  s.reserved = c.ReservedList;
  s.animates_walking = c.AnimatesWhileWalking;
  s.animates_standing = c.AnimatesWhileStanding;
  s.blink_colour = c.BlinkColour;
  s.blink_period = c.BlinkPeriod;
  s.blink_phase = c.BlinkPhase;
  s.blink_mode = c.BlinkMode;
  s.step_width = c.StepWidth;
  s.opacity_target = c.OpacityChangeTarget;
  s.opacity_duration = c.OpacityChangeDuration;
  s.opacity_frames_left = c.OpacityChangeFramesLeft;
  s.overlays = c.OverlayGraphics;
  s.effect = c.EffectNumber;
  s.drawing_filter = c.DrawingFilter;
  s.shift_x = c.PixelShiftX;
  s.shift_y = c.PixelShiftY;
  s.walk_in_place = c.WalkInPlace;
  return s;
}

// A character whose every stored field differs from a fresh one's and from those of
// another seed.
inline Game_Character Populated(int seed) {
  Game_Character c;
  c.Id = seed * 10 + 1;
  c.X = seed * 3;
  c.Y = seed * 5 + 1;
  c.Height = seed + 7;
  c.Erased = seed % 2 == 1;
  c.TileGraphic = seed + 40;
  c.SetGraphic("chara" + std::to_string(seed) + "T.png");
  c.Opacity = static_cast<int16_t>(100 + seed);
  c.BlendMode = static_cast<int16_t>(seed);
  c.Direction = seed % 2 ? 4 : 6;
  c.Pattern = static_cast<int16_t>(seed + 2);
  c.ForcedRoute = seed % 2 == 1;
  c.PassThrough = seed % 2 == 0;
  c.Route.Settings = {uint8_t(seed), 1, 2, 4, 5, uint8_t(seed + 1)};
  c.Route.Commands = {{1, {seed, -seed}, ""}, {40, {}, "se" + std::to_string(seed)}};
  c.SavedRoute.Settings = {1, uint8_t(seed), 6, 5, 0, 1};
  c.SavedRoute.Commands = {{2, {7}, ""}};
  c.MoveType = static_cast<int16_t>(seed);
  c.MoveSpeed = static_cast<int16_t>(seed + 1);
  c.MoveFrequency = static_cast<int16_t>(seed + 2);
  c.AnimationSpeed = static_cast<int16_t>(seed + 3);
  c.RoutePosition = static_cast<int16_t>(seed + 4);
  c.SavedRoutePosition = static_cast<int16_t>(seed + 5);
  c.DirectionFixed = seed % 2 == 1;
  c.TopPass = seed % 2 == 0;
  c.TurnedTowardHero = seed % 2 == 1;
  c.ReservedList = {seed, seed + 100, -seed};
  c.AnimatesWhileWalking = seed % 2 == 0;
  c.AnimatesWhileStanding = seed % 2 == 1;
  c.BlinkColour = 0x10203 * seed;
  c.BlinkPeriod = seed + 20;
  c.BlinkPhase = seed + 21;
  c.BlinkMode = seed % 2;
  c.StepWidth = seed + 1;
  c.OpacityChangeTarget = seed + 30;
  c.OpacityChangeDuration = seed + 31;
  c.OpacityChangeFramesLeft = seed + 32;
  c.SetExtraGraphic("over" + std::to_string(seed), 2);
  c.SetExtraGraphic("top" + std::to_string(seed), 4);
  c.EffectNumber = seed + 50;
  c.DrawingFilter = static_cast<uint8_t>(seed);
  c.PixelShiftX = seed + 1;
  c.PixelShiftY = -seed;
  c.WalkInPlace = seed % 2;
  return c;
}

class SaveBlockTest : public CharacterTest {
 protected:
  void TearDown() override {
    SaveStream = Game_SaveStream();
    CharacterTest::TearDown();
  }

  // Points the save stream at `bytes`, a block of format `version`.
  void StartReading(std::vector<uint8_t> bytes, int version, bool utf8 = true) {
    data_ = std::move(bytes);
    SaveStream = Game_SaveStream();
    SaveStream.buffer = data_.data();
    SaveStream.size = static_cast<int32_t>(data_.size());
    SaveStream.format_version = static_cast<int16_t>(version);
    SaveStream.text_is_utf8 = utf8 ? 1 : 0;
  }
  // Sizes with a dry run, then writes, as the save file writer does.
  template <class Write>
  static std::vector<uint8_t> Written(Write write) {
    std::vector<uint8_t> bytes;
    bool wrote = true;
    EXPECT_TRUE(WriteSaveStreamTwoPass([&] { wrote = write() && wrote; }, &bytes));
    EXPECT_TRUE(wrote);
    return bytes;
  }

  std::vector<uint8_t> data_;
};

}  // namespace map_test
