#include "pictures/game_picture.h"

#include <algorithm>
#include <cmath>
#include <utility>

Game_Picture::Game_Picture() = default;

void Game_Picture::Reset() {
  // The text context, the lists and the strings stay; only the queued arguments go.
  Game_TextContext text = std::move(textContext);
  std::vector<int32_t> cells = std::move(divisionHandles);
  std::string loaded = std::move(loadedName);
  std::string source = std::move(sourceName);
  std::vector<std::vector<std::string>> texts = std::move(delayedTexts);
  std::vector<std::vector<int32_t>> filter_list = std::move(filters);
  std::vector<int32_t> saved_cells = std::move(savedDivisionHandles);
  *this = Game_Picture();
  textContext = std::move(text);
  divisionHandles = std::move(cells);
  loadedName = std::move(loaded);
  sourceName = std::move(source);
  delayedTexts = std::move(texts);
  filters = std::move(filter_list);
  savedDivisionHandles = std::move(saved_cells);
}

int32_t MovieStartVolume(int32_t master_percent) {
  // Formed in floating point and clamped: a master volume above 100 makes the cube
  // negative, and a far one would not fit an int.
  const double cube = std::trunc(std::pow(100.0 - master_percent, 3.0));
  const double volume = 10000.0 - std::trunc(cube / 100.0);
  return static_cast<int32_t>(std::clamp(volume, 0.0, 10000.0));
}
