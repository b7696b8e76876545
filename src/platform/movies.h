#pragma once
// Movies played on image handles. A movie file (MP4 or MOV, AVI, MPEG program stream or
// Ogg, told by its content) loads through LoadImage as an image whose pixels are the
// current frame; images derived from it show the same frame.
//
// Frames are decoded on the main thread from the platform clock: by every call below and
// once per message processing, so under the frame clock a run shows the same frames every
// time. The sound track plays as a mixer voice at volume / 10,000 of full gain.
//
// An image that holds no movie answers as a still image does: play, pause, seek, volume
// and speed change nothing and every query gives 0. A bad handle gives -1.

namespace platform {

// Play types: 1 plays in the background with the game going on.
inline constexpr int kMoviePlayNormal = 1;

// Plays from the current position. 0 (also for a still image), -1 for a bad handle.
int PlayMovie(int handle, int play_type, bool system_play);
// Stops where it is. 0 or -1.
int PauseMovie(int handle);
// Position in milliseconds, kept within the movie. 0 or -1.
int SeekMovie(int handle, int milliseconds);
// The position in milliseconds.
int TellMovie(int handle);
// 1 playing, 0 stopped (a movie stops at its end).
int GetMovieState(int handle);
// Volume 0..10,000 (values beyond are clamped). 0 or -1.
int SetMovieVolume(int volume, int handle);
// Speed as a rate (1.0 normal; below 0 counts as 0). 0 or -1.
int SetMoviePlaySpeed(int handle, double rate);
// Number of frames.
int GetMovieTotalFrames(int handle);
// Length of one frame in microseconds.
int GetMovieFrameTime(int handle);

}  // namespace platform
