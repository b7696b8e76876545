#pragma once
// The image store's side of movies: a file that is no still image may be a movie (what
// it holds is told by its content, whatever its name), which becomes an image handle
// whose pixels the movie updates.

#include <memory>

#include "platform/file_source.h"

namespace platform::internal {

// An image handle showing the movie's first frame, or -1 when the file holds no video
// that can be decoded. The movie keeps the file open and reads it as it plays.
int LoadMovieImage(std::unique_ptr<FileStream> file);

}  // namespace platform::internal
