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

  // Holds the key until the game has acted on it, as a player lets go once something
  // happens: until `look` changes, which tells what the game reads and the window's
  // geometry (nothing while they cannot be read), never what changes by the way, such
  // as the window manager's states (metacity's FOCUSED comes and goes as it takes the
  // keyboard): a key let go then may not have reached the game. Fails with "not acted
  // on" where nothing moved.
  ::testing::AssertionResult HoldKeyUntilChanged(
      unsigned long keysym, const std::function<std::optional<std::string>()>& look) const;
  // Waits until the game has written the file of its folder `times` times more: it has
  // run frames since.
  void WaitForWrites(const std::string& name, int times) const;

  std::unique_ptr<XServer> x_;
  std::unique_ptr<test_support::TempFolder> folder_;
  std::unique_ptr<GameProcess> game_;
  std::optional<Window> game_window_;
};

}  // namespace real_window
