/*
 * Turns a kit key code into the text shown for that key. A lookup first builds the digits 1 to 9
 * by arithmetic, then searches a constant table, and ends with a placeholder when neither knows
 * the code. Table entries marked as localized pass through the message catalogue on each call, so
 * their text follows the language in use at that moment. Nothing is stored between calls.
 */
#include "state/key_names.h"

#include "catalogue/localize.h"

namespace {

// Also the answer for -1, which the key configuration passes for a binding outside its range.
constexpr const char* kUnnamed = "???";

// The code is the bare key code without the 100 that bindings add: Z is 44 here and 144 as a
// binding. For a localized entry the name is the lookup key, so editing it changes which catalogue
// text is found.
struct KeyName {
  int code;
  const char* name;
  bool localized;  // a catalogue key, looked up for the current language
};

// Sorted by code; the digits 1..9 (codes 2..10) are built in GetKeyName.
constexpr KeyName kKeyNames[] = {
    {1, "ESC", false},      {11, "0", false},          {12, "-", false},      {14, "BS", false},
    {15, "TAB", false},     {16, "Q", false},          {17, "W", false},      {18, "E", false},
    {19, "R", false},       {20, "T", false},          {21, "Y", false},      {22, "U", false},
    {23, "I", false},       {24, "O", false},          {25, "P", false},      {26, "[", false},
    {27, "]", false},       {28, "Enter", false},      {29, "左Ctrl", true},  {30, "A", false},
    {31, "S", false},       {32, "D", false},          {33, "F", false},      {34, "G", false},
    {35, "H", false},       {36, "J", false},          {37, "K", false},      {38, "L", false},
    {39, ";", true},        {42, "左Shift", true},     {43, "\\", false},     {44, "Z", false},
    {45, "X", false},       {46, "C", false},          {47, "V", false},      {48, "B", false},
    {49, "N", false},       {50, "M", false},          {51, ",", true},       {52, ".", false},
    {53, "/", false},       {54, "右Shift", true},     {55, "Num *", false},  {56, "左Alt", true},
    {57, "SPACE", false},   {58, "Caps", false},       {59, "F1", false},     {60, "F2", false},
    {61, "F3", false},      {62, "F4", false},         {63, "F5", false},     {64, "F6", false},
    {65, "F7", false},      {66, "F8", false},         {67, "F9", false},     {68, "F10", false},
    {69, "NumLock", false}, {70, "Scroll", false},     {71, "Num 7", false},  {72, "Num 8", false},
    {73, "Num 9", false},   {74, "Num -", false},      {75, "Num 4", false},  {76, "Num 5", false},
    {77, "Num 6", false},   {78, "Num +", false},      {79, "Num 1", false},  {80, "Num 2", false},
    {81, "Num 3", false},   {82, "Num 0", false},      {83, "Num .", false},  {87, "F11", false},
    {88, "F12", false},     {125, "\\", false},        {144, "^", false},     {145, "@", false},
    {146, ":", true},       {156, "Num Enter", false}, {157, "右Ctrl", true}, {181, "Num /", false},
    {184, "右Alt", true},   {197, "Pause", false},     {199, "HOME", false},  {200, "↑", true},
    {201, "PageUp", false}, {203, "←", true},          {205, "→", true},      {207, "END", false},
    {208, "↓", true},       {209, "PageDown", false},  {211, "DEL", false},
};

}  // namespace

std::string GetKeyName(int code) {
  // Code 2 gives '1' and code 10 gives '9'. The 0 key has code 11, which breaks the arithmetic, so
  // it stands in the table.
  if (code >= 2 && code <= 10) return std::string(1, static_cast<char>('0' + code - 1));
  // A plain scan that relies on unique codes, not on their order. Names may repeat, as the
  // backslash does for 43 and 125, so a name cannot be turned back into one code.
  for (const KeyName& k : kKeyNames) {
    if (k.code == code) return k.localized ? Localize(k.name) : k.name;
  }
  return kUnnamed;
}
