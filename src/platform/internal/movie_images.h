#pragma once
// The image store's side of movies: a file image that is a movie becomes an image handle
// whose pixels the movie updates.

#include <cstdint>
#include <vector>

namespace platform::internal {

// True when the file image is an Ogg stream, which only movies are.
bool IsMovieData(const std::vector<uint8_t>& bytes);
// An image handle showing the movie's first frame, or -1 when it cannot be decoded.
int LoadMovieImage(const std::vector<uint8_t>& bytes);

}  // namespace platform::internal
