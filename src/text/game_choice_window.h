#pragma once
// Game_ChoiceWindow: the choice window of the map scene.
//
// Only what the runtime shell calls is here so far: closing it. Cursor, input and
// drawing come with the choice windows themselves.

class Game_ChoiceWindow {
 public:
  // Clears the screen state's choice hand-over fields; a message shown with the
  // choice closes after it.
  void Close();
  void Update() {}
  void Draw() {}
  void LoadSkin() {}
  void FreeImages() {}
};
