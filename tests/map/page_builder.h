#pragma once
// Event pages and definitions built in memory: conditions, start type, look, route,
// commands, range and option bytes, without any map file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "map/game_map_data.h"

namespace map_test {

// Condition byte: in use, with comparison `comparison` in the high four bits.
inline uint8_t InUse(int comparison) { return static_cast<uint8_t>(comparison << 4 | 1); }

class PageBuilder {
 public:
  PageBuilder() { page_.Commands.clear(); }
  // Condition k (0..3): `variable` compared with `value`.
  PageBuilder& Condition(int k, uint8_t byte, int32_t variable, int32_t value) {
    page_.ConditionBytes[static_cast<size_t>(k)] = byte;
    page_.ConditionVariables[static_cast<size_t>(k)] = variable;
    page_.ConditionValues[static_cast<size_t>(k)] = value;
    return *this;
  }
  // Holds while self variable `slot` of the event (running-event form) equals `value`.
  PageBuilder& WhenSelf(int32_t slot, int32_t value) { return Condition(0, InUse(2), 1'100'000 + slot, value); }
  PageBuilder& Start(uint8_t type) {
    page_.StartType = type;
    return *this;
  }
  PageBuilder& Look(std::string file, uint8_t direction = 2, uint8_t pattern = 1) {
    page_.GraphicFile = std::move(file);
    page_.Direction = direction;
    page_.Pattern = pattern;
    return *this;
  }
  PageBuilder& TileLook(int32_t tile) {
    page_.TileGraphic = tile;
    return *this;
  }
  // Move type, move frequency and the option bits of the route's settings.
  PageBuilder& Moves(uint8_t type, uint8_t frequency, uint8_t options = 0) {
    page_.Route.Settings[Game_MoveRoute::kSettingMoveType] = type;
    page_.Route.Settings[Game_MoveRoute::kSettingMoveFrequency] = frequency;
    page_.Route.Settings[Game_MoveRoute::kSettingOptionBits] = options;
    return *this;
  }
  PageBuilder& Options(uint8_t options) {
    page_.Route.Settings[Game_MoveRoute::kSettingOptionBits] = options;
    return *this;
  }
  // Route commands of one code each, and the route's flag byte (1 repeats).
  PageBuilder& Route(std::vector<uint8_t> codes, uint8_t flags = 1) {
    page_.Route.Commands.clear();
    for (uint8_t code : codes) page_.Route.Commands.push_back(Game_MoveCommand{code, {}, {}});
    page_.Route.Settings[Game_MoveRoute::kSettingRouteFlags] = flags;
    return *this;
  }
  PageBuilder& Commands(std::vector<Game_EventCommand> commands) {
    page_.CommandCount = static_cast<int32_t>(commands.size());
    page_.Commands = std::move(commands);
    return *this;
  }
  PageBuilder& Reach(uint8_t r1, uint8_t r2) {
    page_.RangeBytes = {0, r1, r2};
    return *this;
  }
  PageBuilder& RangeBytes(std::vector<uint8_t> bytes) {
    page_.RangeBytes = std::move(bytes);
    return *this;
  }
  Game_EventPage Build() const { return page_; }
  operator Game_EventPage() const { return page_; }

 private:
  Game_EventPage page_;
};

// A definition at tile (x, y) with the given pages.
inline Game_MapEventData EventDefinition(int32_t id, int32_t x, int32_t y, std::vector<Game_EventPage> pages) {
  Game_MapEventData definition;
  definition.Id = id;
  definition.X = x;
  definition.Y = y;
  definition.PageCount = static_cast<int32_t>(pages.size());
  definition.Pages = std::move(pages);
  return definition;
}

}  // namespace map_test
