#pragma once
// Game_MessageWindow: the message window of the map scene.
//
// Only what the runtime shell calls is here so far: closing it. Text layout, reveal
// and drawing come with the message windows themselves.

class Game_MessageWindow {
 public:
  // Clears the window's text and the screen state's message hand-over fields; releases
  // the interpreter that waits for the message.
  void Close();
  void Update() {}
  void Draw() {}
  void LoadCursorImage() {}
};
