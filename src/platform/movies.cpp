// Movies on image handles: which images hold a movie, the play position on the platform
// clock, the frame shown in the image's pixels and the sound track's voice.
#include "platform/movies.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/clock.h"
#include "platform/internal/event_hub.h"
#include "platform/internal/graphics_internal.h"
#include "platform/internal/mixer.h"
#include "platform/internal/movie_images.h"
#include "platform/internal/movie_decoder.h"
#include "platform/sound.h"

namespace platform {

namespace {

constexpr int kMaxVolume = 10000;
// Longer movies are damaged: a stream header may claim any frame time, and a length past
// what the clock and the millisecond positions hold would never play.
constexpr int64_t kMaxMovieLengthUs = int64_t{24} * 60 * 60 * 1000 * 1000;

// The movie's length, or -1 past kMaxMovieLengthUs; never overflows.
int64_t MovieLengthUs(const internal::MovieDecoder& movie) {
  const int64_t frame_us = movie.frame_microseconds();
  const int64_t frames = movie.frame_count();
  if (frames > 0 && frame_us > kMaxMovieLengthUs / frames) return -1;
  return frame_us * frames;
}

class PlayingMovie {
 public:
  PlayingMovie(std::unique_ptr<internal::MovieDecoder> movie, std::weak_ptr<internal::Surface> surface)
      : movie_(std::move(movie)), surface_(std::move(surface)), length_us_(MovieLengthUs(*movie_)) {
    const std::vector<uint8_t> sound_file = movie_->TakeSoundFile();
    if (!sound_file.empty()) {
      sound_ = LoadSoundFromMemory(sound_file.data(), sound_file.size());
      if (sound_ != -1) frequency_ = GetSoundFrequency(sound_);
    }
  }
  ~PlayingMovie() {
    if (sound_ != -1) DeleteSound(sound_);
  }
  PlayingMovie(const PlayingMovie&) = delete;
  PlayingMovie& operator=(const PlayingMovie&) = delete;

  // Whether `surface` is still the image this movie draws into.
  bool DrawsInto(const std::shared_ptr<internal::Surface>& surface) const { return surface_.lock() == surface; }

  int64_t LengthUs() const { return length_us_; }
  const internal::MovieDecoder& movie() const { return *movie_; }

  // Brings the position to the clock: a movie that reaches its end stops there.
  void Sync() {
    const int64_t now = GetNowHiPerformanceCount();
    if (playing_) {
      position_us_ += static_cast<int64_t>(std::floor(static_cast<double>(now - clock_us_) * rate_));
      if (position_us_ >= LengthUs()) {
        position_us_ = LengthUs();
        playing_ = false;
      }
    }
    clock_us_ = now;
    ShowFrame();
  }

  void Play() {
    Sync();
    if (playing_ || position_us_ >= LengthUs()) return;
    playing_ = true;
    if (sound_ != -1) {
      SetSoundPositionMs(sound_, position_us_ / 1000);
      PlaySound(sound_, SoundPlayType::kOnce, false);
    }
  }
  void Pause() {
    Sync();
    playing_ = false;
    if (sound_ != -1) StopSound(sound_);
  }
  void Seek(int64_t milliseconds) {
    Sync();
    position_us_ = std::clamp<int64_t>(milliseconds * 1000, 0, LengthUs());
    if (sound_ != -1) SetSoundPositionMs(sound_, position_us_ / 1000);
    ShowFrame();
  }
  int64_t PositionMs() {
    Sync();
    return position_us_ / 1000;
  }
  bool Playing() {
    Sync();
    return playing_;
  }
  void SetVolume(int volume) {
    if (sound_ == -1) return;
    // The voice's gain is volume / 10,000 on either volume curve.
    const double gain = std::clamp(volume, 0, kMaxVolume) / static_cast<double>(kMaxVolume);
    const bool squared = sound_internal::TheMixer().curve == SoundVolumeCurve::kNew;
    SetSoundVolume(sound_, static_cast<int>(std::lround(255 * (squared ? std::sqrt(gain) : gain))));
  }
  void SetRate(double rate) {
    Sync();
    rate_ = std::isnan(rate) ? 0 : std::clamp(rate, 0.0, 1000.0);
    if (sound_ != -1 && frequency_ > 0) SetSoundFrequency(sound_, std::max(1, static_cast<int>(frequency_ * rate_)));
  }

 private:
  void ShowFrame() {
    std::shared_ptr<internal::Surface> surface = surface_.lock();
    // A movie image made anew at another size no longer takes frames.
    if (!surface || surface->width != movie_->width() || surface->height != movie_->height()) return;
    if (length_us_ == 0) return;  // damaged from its first frame on
    // At the end the last frame stays: the one before the length, which damage may cut.
    const int64_t shown_us = std::min(position_us_, std::max<int64_t>(0, length_us_ - 1));
    const int frame = static_cast<int>(std::min<int64_t>(shown_us / movie_->frame_microseconds(), INT32_MAX));
    if (!movie_->ShowFrame(frame, surface->pixels.data())) EndBefore(frame);
  }

  // Damaged data: the movie ends after the last frame that decoded, which the image keeps,
  // and before the frame that failed.
  void EndBefore(int frame) {
    const int shown = movie_->shown_frame();
    const int end = shown >= 0 && shown < frame ? shown + 1 : frame;
    length_us_ = std::min(length_us_, end * movie_->frame_microseconds());
    position_us_ = std::min(position_us_, length_us_);
    playing_ = false;
    if (sound_ != -1) StopSound(sound_);
  }

  std::unique_ptr<internal::MovieDecoder> movie_;
  std::weak_ptr<internal::Surface> surface_;
  int64_t length_us_;
  int sound_ = -1;
  int frequency_ = 0;
  bool playing_ = false;
  double rate_ = 1.0;
  int64_t position_us_ = 0;
  int64_t clock_us_ = 0;
};

std::map<int, std::unique_ptr<PlayingMovie>>& Movies() {
  static auto* movies = new std::map<int, std::unique_ptr<PlayingMovie>>;
  return *movies;
}

// Movies whose image was deleted go, with their sound.
void ForgetDeleted() {
  std::erase_if(Movies(), [](const auto& entry) {
    internal::Image* image = internal::FindImage(entry.first);
    return image == nullptr || !entry.second->DrawsInto(image->shared_surface());
  });
}

void SyncAll() {
  ForgetDeleted();
  for (auto& [handle, movie] : Movies()) movie->Sync();
}

enum class Found { kBad, kStill, kMovie };

Found Find(int handle, PlayingMovie** movie) {
  internal::Image* image = internal::FindImage(handle);
  if (image == nullptr) return Found::kBad;
  const auto it = Movies().find(handle);
  if (it == Movies().end() || !it->second->DrawsInto(image->shared_surface())) return Found::kStill;
  *movie = it->second.get();
  return Found::kMovie;
}

// Runs `action` on a movie; a still image answers 0, a bad handle -1.
template <class Action>
int OnMovie(int handle, Action action) {
  PlayingMovie* movie = nullptr;
  switch (Find(handle, &movie)) {
    case Found::kBad: return -1;
    case Found::kStill: return 0;
    case Found::kMovie: return action(*movie);
  }
  return -1;
}

}  // namespace

namespace internal {

int LoadMovieImage(std::unique_ptr<FileStream> file) {
  std::unique_ptr<MovieDecoder> movie = MovieDecoder::Open(std::move(file));
  if (!movie || MovieLengthUs(*movie) < 0) return -1;
  auto surface = std::make_shared<Surface>();
  surface->width = movie->width();
  surface->height = movie->height();
  surface->pixels.assign(static_cast<size_t>(surface->width) * surface->height, 0xFF000000u);
  if (!movie->ShowFrame(0, surface->pixels.data())) return -1;
  const int handle = AddImage(surface);
  if (handle == -1) return -1;
  static const bool hooked = [] {
    AddMessageHook(SyncAll);
    return true;
  }();
  (void)hooked;
  ForgetDeleted();
  auto playing = std::make_unique<PlayingMovie>(std::move(movie), surface);
  playing->Sync();
  Movies()[handle] = std::move(playing);
  return handle;
}

}  // namespace internal

int PlayMovie(int handle, int /*play_type*/, bool /*system_play*/) {
  return OnMovie(handle, [](PlayingMovie& m) { return m.Play(), 0; });
}

int PauseMovie(int handle) {
  return OnMovie(handle, [](PlayingMovie& m) { return m.Pause(), 0; });
}

int SeekMovie(int handle, int milliseconds) {
  return OnMovie(handle, [&](PlayingMovie& m) { return m.Seek(milliseconds), 0; });
}

int TellMovie(int handle) {
  return OnMovie(handle, [](PlayingMovie& m) { return static_cast<int>(m.PositionMs()); });
}

int GetMovieState(int handle) {
  return OnMovie(handle, [](PlayingMovie& m) { return m.Playing() ? 1 : 0; });
}

int SetMovieVolume(int volume, int handle) {
  return OnMovie(handle, [&](PlayingMovie& m) { return m.SetVolume(volume), 0; });
}

int SetMoviePlaySpeed(int handle, double rate) {
  return OnMovie(handle, [&](PlayingMovie& m) { return m.SetRate(rate), 0; });
}

int GetMovieTotalFrames(int handle) {
  return OnMovie(handle, [](PlayingMovie& m) { return m.movie().frame_count(); });
}

int GetMovieFrameTime(int handle) {
  return OnMovie(handle, [](PlayingMovie& m) {
    return static_cast<int>(std::min<int64_t>(m.movie().frame_microseconds(), INT32_MAX));
  });
}

}  // namespace platform
