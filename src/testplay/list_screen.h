#pragma once
// What the test-play lists share: their font, the dimmed screen under them and one turn
// of their own input loop. The game does not advance while a list is shown.

// The blend value of the dark box under a list.
inline constexpr int kListDimAlpha = 190;
// The wait of one loop turn.
inline constexpr int kListPollMs = 16;

// Full brightness and the lists' default font (face, size, type, thickness).
void UseListFont();
// Darkens the whole screen with a black box.
void DimWholeScreen();
// Message processing and one input step. False, with SceneState -1, when the program
// must end.
bool ListLoopTurn();
