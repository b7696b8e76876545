#pragma once
// Database CSV files: export of a range of items of one type and import back into a
// type, counting rows first and storing them in a second pass.

#include <cstdint>
#include <string>
#include <string_view>

class Game_Database;

// Appends the CSV text of type t, items d0 .. d0 + n - 1: a byte-order mark, a header
// row of field names, one row per item, every value followed by a comma, CR LF ends.
void BuildDatabaseCsvText(std::string* output, const Game_Database& db, int32_t t, int32_t d0, int32_t n);

// Parses the rows after the header row into items d0, d0 + 1, ... of type t (without
// growing it), at most m rows when m is above 0; with `store` false it only counts.
// The result is the number of rows read.
int ParseDatabaseCsv(std::string_view text, Game_Database& db, int32_t t, int32_t d0, int32_t m, bool store);
