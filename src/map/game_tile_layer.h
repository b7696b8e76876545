#pragma once
// Game_TileLayer: one tile layer of a map, cells addressed [x][y] (column-major, as the
// file stores them). Columns may differ in length; a cell past a column's end is not
// held.
//
// A layer that no file stored is kept as its size and the one value of all its cells
// until something asks for a column, so that a large empty map costs nothing, in the
// map and in each save snapshot. Cell reads never build the columns; column access
// (even a const one) builds them first, since it hands out the stored column.
// WritableCell, the game's own way to change a cell, builds only layers of up to
// kMaxBuiltLayerCells cells.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The most cells a write builds a layer of: 4096 x 4096, the largest map a file that
// stores no cells may name. A save that stored no cells may name a larger one, which
// holds nothing of its own until the map file's layers replace it.
inline constexpr int64_t kMaxBuiltLayerCells = int64_t{1} << 24;

class Game_TileLayer {
 public:
  using Column = std::vector<int32_t>;
  using iterator = std::vector<Column>::iterator;
  using const_iterator = std::vector<Column>::const_iterator;

  Game_TileLayer() = default;
  // `columns` copies of `column`, built at once.
  Game_TileLayer(size_t columns, const Column& column);
  // `columns` x `rows` cells of `value`, built when first asked for a column.
  static Game_TileLayer Uniform(size_t columns, size_t rows, int32_t value);

  void assign(size_t columns, const Column& column);
  size_t size() const { return built_ ? columns_.size() : uniform_columns_; }
  bool empty() const { return size() == 0; }
  // The rows the layer holds cells in: its longest column's length, 0 without columns.
  size_t Rows() const;
  // The cell, or none where the layer holds no cell.
  std::optional<int32_t> Cell(int64_t x, int64_t y) const;
  bool Built() const { return built_; }
  // The cell for writing, built first; none where the layer holds no cell, or while it
  // is unbuilt and larger than kMaxBuiltLayerCells.
  int32_t* WritableCell(int64_t x, int64_t y);

  Column& operator[](size_t x) { return Columns()[x]; }
  const Column& operator[](size_t x) const { return Columns()[x]; }
  Column& at(size_t x) { return Columns().at(x); }
  const Column& at(size_t x) const { return Columns().at(x); }
  iterator begin() { return Columns().begin(); }
  iterator end() { return Columns().end(); }
  const_iterator begin() const { return Columns().begin(); }
  const_iterator end() const { return Columns().end(); }

  // Equal cells in equal shapes, however each is kept.
  bool operator==(const Game_TileLayer& other) const;
  bool operator!=(const Game_TileLayer& other) const { return !(*this == other); }

 private:
  std::vector<Column>& Columns() const;
  size_t RowsIn(size_t x) const;

  mutable std::vector<Column> columns_;
  mutable bool built_ = true;
  // While not built: the size and the value of every cell.
  size_t uniform_columns_ = 0;
  size_t uniform_rows_ = 0;
  int32_t uniform_value_ = 0;
};
