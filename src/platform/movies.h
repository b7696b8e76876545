#pragma once
// Movies played on image handles. An image that holds no movie answers as a still
// image does: play gives 0, seek and volume change nothing. A bad handle gives -1.
// Decoding movie files comes with movie playback; until then loading one fails as an
// image that cannot be decoded.

namespace platform {

// Play types: 1 plays in the background with the game going on.
inline constexpr int kMoviePlayNormal = 1;

// 0 when the movie plays (or the image is still), -1 for a bad handle.
int PlayMovie(int handle, int play_type, bool system_play);
// Position in milliseconds.
int SeekMovie(int handle, int milliseconds);
// Volume 0..10,000 (values beyond are clamped).
int SetMovieVolume(int volume, int handle);

}  // namespace platform
