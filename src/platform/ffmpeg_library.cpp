// Binding FFmpeg's libraries by their major versions, as the headers we build against.
#include "platform/internal/ffmpeg_library.h"

#include "platform/internal/shared_library.h"

namespace platform::internal {

namespace {

// Opens four libraries beside the given avutil, fills the function pointers of f and succeeds only
// when all are found. FFmpeg may change struct layouts between major versions, so a library of
// another major would not fit code built against these headers.
bool Bind(const SharedLibrary& util, FfmpegLibrary& f) {
  const SharedLibrary format(FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR));
  const SharedLibrary codec(FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR));
  const SharedLibrary scale(FFMPEG_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR));
  const SharedLibrary resample(FFMPEG_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR));
// The name serves twice: BIND(util, av_malloc) becomes util.Bind(f.av_malloc, "av_malloc"), so a
// field must be spelt exactly as its symbol.
#define BIND(library, name) library.Bind(f.name, #name)
  // The chain stops at the first failure and leaves the later pointers unbound, so f is usable
  // only when this is true.
  const bool bound =
      BIND(util, av_log_set_level) && BIND(util, av_malloc) && BIND(util, av_freep) &&
      BIND(util, av_dict_set) && BIND(util, av_dict_free) && BIND(util, av_frame_alloc) &&
      BIND(util, av_frame_free) && BIND(util, av_frame_unref) && BIND(util, av_channel_layout_default) &&
      BIND(util, av_channel_layout_uninit) && BIND(format, avformat_alloc_context) &&
      BIND(format, avformat_open_input) && BIND(format, avformat_find_stream_info) &&
      BIND(format, avformat_close_input) && BIND(format, av_find_best_stream) &&
      BIND(format, av_read_frame) && BIND(format, av_seek_frame) && BIND(format, avio_alloc_context) &&
      BIND(format, avio_context_free) && BIND(codec, avcodec_alloc_context3) &&
      BIND(codec, avcodec_free_context) && BIND(codec, avcodec_parameters_to_context) &&
      BIND(codec, avcodec_open2) && BIND(codec, avcodec_send_packet) && BIND(codec, avcodec_receive_frame) &&
      BIND(codec, avcodec_flush_buffers) && BIND(codec, av_packet_alloc) && BIND(codec, av_packet_free) &&
      BIND(codec, av_packet_unref) && BIND(scale, sws_getCachedContext) && BIND(scale, sws_scale) &&
      BIND(scale, sws_freeContext) && BIND(resample, swr_alloc_set_opts2) && BIND(resample, swr_init) &&
      BIND(resample, swr_convert) && BIND(resample, swr_free);
#undef BIND
  // This calls through a pointer bound just above, hence the test; the level holds for the whole
  // process.
  if (bound) f.av_log_set_level(AV_LOG_QUIET);
  return bound;
}

}  // namespace

const FfmpegLibrary* Ffmpeg() {
  return BindOnce<FfmpegLibrary>(FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), Bind);
}

}  // namespace platform::internal
