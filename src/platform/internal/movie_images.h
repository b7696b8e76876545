#pragma once
// The image store's side of movies: a file image that is a movie becomes an image handle
// whose pixels the movie updates.

#include <cstdint>
#include <vector>

namespace platform::internal {

// True when the file image is none of the still image formats, so may be a movie: what
// it holds is told by its content, whatever its name.
bool IsMovieData(const std::vector<uint8_t>& bytes);
// An image handle showing the movie's first frame, or -1 when it holds no video that
// can be decoded.
int LoadMovieImage(std::vector<uint8_t> bytes);

}  // namespace platform::internal
