#pragma once
// Shared between the platform's own areas (input, sound, debug window): the SDL
// event stream and the lines of the ZELT_INPUT script. Never included by game code.

#include <SDL.h>

#include <functional>
#include <string>
#include <string_view>

namespace platform::internal {

// Every SDL event that ProcessMessages takes from the queue is handed to each
// listener, in the order they were added.
using EventListener = std::function<void(const SDL_Event&)>;
void AddEventListener(EventListener listener);

// A ZELT_INPUT line "<frame> <verb> <rest>" is handed to the handler of its verb when
// message processing reaches that frame. The core handles "close" itself.
using ScriptVerbHandler = std::function<void(std::string_view rest)>;
void RegisterScriptVerb(const std::string& verb, ScriptVerbHandler handler);

// Called at the start of every ProcessMessages, before the queue is read: several times
// a game frame, which processes messages throughout its pacing wait.
void AddMessageHook(std::function<void()> hook);

// The SDL window, or nullptr when headless or not started.
SDL_Window* MainWindow();
// Maps a window position (pixels) to game-screen pixels, undoing scale and letterbox.
void WindowToScreen(int wx, int wy, int* sx, int* sy);
// True when the SDL video subsystem is running (a window exists).
bool VideoRunning();

}  // namespace platform::internal
