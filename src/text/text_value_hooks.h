#pragma once
// The game's values that text codes insert and that the text drawing reads. The
// variables and the pictures sit above the text, so the interpreter side installs
// these before main (global_objects.cpp).

#include <cstdint>
#include <string>

struct TextValueHooks {
  int32_t (*getInt)(int32_t id) = nullptr;
  std::string (*getString)(int32_t id) = nullptr;
  void (*setInt)(int32_t id, int32_t value) = nullptr;
  // The map whose self variables the next getInt reads.
  void (*setMapContext)(int32_t map) = nullptr;
  int32_t (*getSystemVariable)(int32_t n) = nullptr;
  // The text a picture was made from.
  std::string (*pictureText)(int32_t number) = nullptr;
};

extern TextValueHooks TextValues;
