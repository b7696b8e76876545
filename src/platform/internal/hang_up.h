#pragma once
// A hang-up (SIGHUP: the terminal the game was started from closed, or a session that
// ended) asks the game to close as the window's close button does, the way SDL already
// lets SIGINT and SIGTERM do. Left to itself it would end the process on the spot, and
// the values that wait for the frame's flush would be lost.

namespace platform::internal {

// From the kit's start to its end. A process started to ignore hang-ups (nohup) goes on
// ignoring them; where the handler cannot be set, a hang-up ends the process as before.
void CatchHangUp();
void ReleaseHangUp();
// Whether a hang-up came since the last call.
bool TakeHangUp();

}  // namespace platform::internal
