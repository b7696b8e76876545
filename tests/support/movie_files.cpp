#include "support/movie_files.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cstring>

#include "support/sound_files.h"

namespace test_support {

namespace {

constexpr int kTheoraSerial = 5678;
constexpr int kSoundRate = 22050;

void Append(const ogg_page& page, std::string* out) {
  out->append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out->append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

std::vector<std::string> PagesOf(const std::vector<uint8_t>& file) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
  std::memcpy(buffer, file.data(), file.size());
  ogg_sync_wrote(&sync, static_cast<long>(file.size()));
  std::vector<std::string> pages;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    std::string bytes;
    Append(page, &bytes);
    pages.push_back(std::move(bytes));
  }
  ogg_sync_clear(&sync);
  return pages;
}

uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

// One frame of a solid colour in BT.601 studio range, 4:2:0.
void FillFrame(uint32_t rgb, int frame_w, int frame_h, std::vector<uint8_t> planes[3], th_ycbcr_buffer buffer) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const uint8_t y = Clamp8(16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256);
  const uint8_t cb = Clamp8(128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256);
  const uint8_t cr = Clamp8(128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256);
  const int w[3] = {frame_w, frame_w / 2, frame_w / 2}, h[3] = {frame_h, frame_h / 2, frame_h / 2};
  const uint8_t value[3] = {y, cb, cr};
  for (int i = 0; i < 3; ++i) {
    planes[i].assign(static_cast<size_t>(w[i]) * h[i], value[i]);
    buffer[i].width = w[i];
    buffer[i].height = h[i];
    buffer[i].stride = w[i];
    buffer[i].data = planes[i].data();
  }
}

}  // namespace

std::string MakeTheoraMovie(const MovieSpec& spec) {
  th_info info;
  th_info_init(&info);
  info.frame_width = static_cast<ogg_uint32_t>((spec.width + 15) & ~15);
  info.frame_height = static_cast<ogg_uint32_t>((spec.height + 15) & ~15);
  info.pic_width = static_cast<ogg_uint32_t>(spec.width);
  info.pic_height = static_cast<ogg_uint32_t>(spec.height);
  info.pic_x = info.pic_y = 0;
  info.fps_numerator = static_cast<ogg_uint32_t>(spec.fps);
  info.fps_denominator = 1;
  info.aspect_numerator = info.aspect_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  info.quality = 63;
  info.target_bitrate = 0;
  th_enc_ctx* encoder = th_encode_alloc(&info);
  int interval = spec.keyframe_interval;
  th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof(interval));

  ogg_stream_state stream;
  ogg_stream_init(&stream, kTheoraSerial);
  th_comment comment;
  th_comment_init(&comment);
  std::vector<std::string> header_pages;
  ogg_packet op;
  ogg_page page;
  while (th_encode_flushheader(encoder, &comment, &op) > 0) {
    ogg_stream_packetin(&stream, &op);
    while (ogg_stream_flush(&stream, &page) != 0) {
      std::string bytes;
      Append(page, &bytes);
      header_pages.push_back(std::move(bytes));
    }
  }
  std::string frames;
  std::vector<uint8_t> planes[3];
  th_ycbcr_buffer buffer;
  for (size_t i = 0; i < spec.frames.size(); ++i) {
    FillFrame(spec.frames[i], static_cast<int>(info.frame_width), static_cast<int>(info.frame_height), planes, buffer);
    th_encode_ycbcr_in(encoder, buffer);
    while (th_encode_packetout(encoder, i + 1 == spec.frames.size() ? 1 : 0, &op) > 0) {
      ogg_stream_packetin(&stream, &op);
      while (ogg_stream_flush(&stream, &page) != 0) Append(page, &frames);
    }
  }
  ogg_stream_clear(&stream);
  th_comment_clear(&comment);
  th_encode_free(encoder);
  th_info_clear(&info);

  std::vector<std::string> sound_pages;
  if (spec.sound_seconds > 0) {
    const int samples = static_cast<int>(spec.sound_seconds * kSoundRate);
    sound_pages = PagesOf(MakeOggVorbis(kSoundRate, 1, SineWave(kSoundRate, 1, samples, 440, 0.5f)));
  }
  // Every stream's first page comes before any other page.
  std::string file = header_pages.empty() ? std::string() : header_pages[0];
  if (!sound_pages.empty()) file += sound_pages[0];
  for (size_t i = 1; i < header_pages.size(); ++i) file += header_pages[i];
  file += frames;
  for (size_t i = 1; i < sound_pages.size(); ++i) file += sound_pages[i];
  return file;
}

}  // namespace test_support
