/*
 * Holds a layer as stored columns or as a bare size with one value, and answers alike for both.
 * Cell and RowsIn branch on built_ and allocate nothing, while Columns() turns the compact form
 * into real columns, even for a const layer, since those members are mutable.
 */
#include "map/game_tile_layer.h"

#include <algorithm>

Game_TileLayer::Game_TileLayer(size_t columns, const Column& column) : columns_(columns, column) {}

Game_TileLayer Game_TileLayer::Uniform(size_t columns, size_t rows, int32_t value) {
  Game_TileLayer layer;
  layer.built_ = false;
  layer.uniform_columns_ = columns;
  layer.uniform_rows_ = rows;
  layer.uniform_value_ = value;
  return layer;
}

void Game_TileLayer::assign(size_t columns, const Column& column) {
  // The uniform size and value may stay behind; nothing reads them while built_ is true.
  built_ = true;
  columns_.assign(columns, column);
}

std::optional<int32_t> Game_TileLayer::Cell(int64_t x, int64_t y) const {
  // The column is checked first because RowsIn indexes columns_ unchecked.
  if (x < 0 || static_cast<uint64_t>(x) >= size()) return std::nullopt;
  if (y < 0 || static_cast<uint64_t>(y) >= RowsIn(static_cast<size_t>(x))) return std::nullopt;
  if (!built_) return uniform_value_;
  return columns_[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

size_t Game_TileLayer::Rows() const {
  if (!built_) return uniform_columns_ == 0 ? 0 : uniform_rows_;
  size_t rows = 0;
  for (const Column& column : columns_) rows = std::max(rows, column.size());
  return rows;
}

int32_t* Game_TileLayer::WritableCell(int64_t x, int64_t y) {
  // Dividing avoids an overflowing product: with 5000 columns, an unbuilt layer may have at most
  // 3355 rows.
  if (!Cell(x, y)) return nullptr;
  // A cell was found, so the layer has columns to divide by.
  if (!built_ && uniform_rows_ > static_cast<uint64_t>(kMaxBuiltLayerCells) / uniform_columns_)
    return nullptr;
  return &Columns()[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

bool Game_TileLayer::operator==(const Game_TileLayer& other) const {
  if (built_ && other.built_) return columns_ == other.columns_;
  if (size() != other.size()) return false;
  if (!built_ && !other.built_) {
    const bool no_cells = size() == 0 || uniform_rows_ == 0;
    return uniform_rows_ == other.uniform_rows_ && (no_cells || uniform_value_ == other.uniform_value_);
  }
  // One side is built and the other is not, so cells are compared through Cell, which leaves the
  // compact side unbuilt.
  for (size_t x = 0; x < size(); ++x) {
    const size_t rows = RowsIn(x);
    if (rows != other.RowsIn(x)) return false;
    for (size_t y = 0; y < rows; ++y) {
      const auto at = [&](const Game_TileLayer& l) { return l.Cell(static_cast<int64_t>(x), static_cast<int64_t>(y)); };
      if (at(*this) != at(other)) return false;
    }
  }
  return true;
}

std::vector<Game_TileLayer::Column>& Game_TileLayer::Columns() const {
  if (!built_) {
    columns_.assign(uniform_columns_, Column(uniform_rows_, uniform_value_));
    // Set last, so an allocation that throws leaves the layer uniform.
    built_ = true;
  }
  return columns_;
}

size_t Game_TileLayer::RowsIn(size_t x) const { return built_ ? columns_[x].size() : uniform_rows_; }
