#pragma once
// A test that runs the program on an X server of its own, under a window manager or
// on the bare server, and finds the game window the player sees.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game_process.h"
#include "support/temp_folder.h"
#include "x_server.h"

namespace real_window {

// The debug window's title; the game window is the program's other window.
inline constexpr const char* kDebugWindowTitle = "デバッグウィンドウ";

class GameOnXServer : public ::testing::Test {
 protected:
  // Starts a `width` x `height` server, the window manager named (none for nullptr)
  // and the program in a fresh game folder once `write_game` has written the game
  // there; skips the test where no server can start. A game started before ends first.
  void StartGame(int width, int height, const char* window_manager,
                 const std::function<bool(const std::string& folder)>& write_game,
                 const std::vector<std::string>& tokens = {});
  // Ends the program and its server, checking that it ended by itself.
  void EndGame();
  void TearDown() override { EndGame(); }

  std::string Log() const;

  // Holds the key until what the player looks at changes (`look`: the window and the
  // game's values, nothing while they cannot be read), as a player lets go once
  // something happens: held on, it would be pressed anew whenever the window gets the
  // keyboard back. False when nothing changed.
  bool HoldKeyUntilChanged(unsigned long keysym, const std::function<std::optional<std::string>()>& look) const;

  std::unique_ptr<XServer> x_;
  std::unique_ptr<test_support::TempFolder> folder_;
  std::unique_ptr<GameProcess> game_;
  std::optional<Window> game_window_;
};

}  // namespace real_window
