// Movie operations on image handles. No image holds a movie yet, so every valid handle
// is a still image.
#include "platform/movies.h"

#include "platform/internal/graphics_internal.h"

namespace platform {

namespace {

int StillImageAnswer(int handle) { return internal::FindImage(handle) ? 0 : -1; }

}  // namespace

int PlayMovie(int handle, int /*play_type*/, bool /*system_play*/) { return StillImageAnswer(handle); }

int SeekMovie(int handle, int /*milliseconds*/) { return StillImageAnswer(handle); }

int SetMovieVolume(int /*volume*/, int handle) { return StillImageAnswer(handle); }

}  // namespace platform
