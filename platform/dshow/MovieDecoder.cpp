#include "platform/dshow/MovieDecoder.h"

#include "platform/dshow/DShow.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

namespace vost::dshow {

struct MovieDecoder::Codec {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int stream = -1;
  bool drained = false;
  ~Codec() {
    sws_freeContext(scaler);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    av_packet_free(&packet);
    av_frame_free(&frame);
  }
};

MovieDecoder::MovieDecoder() : m_Codec(std::make_unique<Codec>()) {}
MovieDecoder::~MovieDecoder() = default;

HRESULT MovieDecoder::Open(const std::string& path, std::unique_ptr<MovieDecoder>* decoder) {
  // Damaged movies are reported through the result; the libraries' warnings stay quiet.
  static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
  (void)quiet;
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return HRESULT(0x80070002u);  // file not found
  if (info.st_size == 0) return VFW_E_FILE_TOO_SHORT;
  std::unique_ptr<MovieDecoder> movie(new MovieDecoder());
  Codec& c = *movie->m_Codec;
  if (avformat_open_input(&c.format, path.c_str(), nullptr, nullptr) < 0) return VFW_E_UNKNOWN_FILE_TYPE;
  if (avformat_find_stream_info(c.format, nullptr) < 0) return VFW_E_INVALID_FILE_FORMAT;
  const AVCodec* codec = nullptr;
  c.stream = av_find_best_stream(c.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (c.stream < 0 || !codec) return VFW_E_UNSUPPORTED_STREAM;
  AVStream* stream = c.format->streams[c.stream];
  c.codec = avcodec_alloc_context3(codec);
  if (!c.codec || avcodec_parameters_to_context(c.codec, stream->codecpar) < 0 || avcodec_open2(c.codec, codec, nullptr) < 0)
    return VFW_E_UNSUPPORTED_STREAM;
  movie->m_Width = c.codec->width;
  movie->m_Height = c.codec->height;
  if (movie->m_Width <= 0 || movie->m_Height <= 0) return VFW_E_UNSUPPORTED_STREAM;
  const AVRational rate = av_guess_frame_rate(c.format, stream, nullptr);
  if (rate.num > 0 && rate.den > 0) movie->m_FrameInterval = av_q2d(av_inv_q(rate));
  if (stream->duration > 0)
    movie->m_Duration = double(stream->duration) * av_q2d(stream->time_base);
  else if (c.format->duration > 0)
    movie->m_Duration = double(c.format->duration) / AV_TIME_BASE;
  *decoder = std::move(movie);
  return S_OK;
}

void MovieDecoder::Seek(double seconds) {
  Codec& c = *m_Codec;
  const AVStream* stream = c.format->streams[c.stream];
  const int64_t target = int64_t(seconds / av_q2d(stream->time_base));
  av_seek_frame(c.format, c.stream, target, AVSEEK_FLAG_BACKWARD);
  avcodec_flush_buffers(c.codec);
  c.drained = false;
}

bool MovieDecoder::NextFrame(std::vector<BYTE>& rows, double* seconds) {
  Codec& c = *m_Codec;
  for (;;) {
    const int received = avcodec_receive_frame(c.codec, c.frame);
    if (received == 0) break;
    if (received != AVERROR(EAGAIN)) return false;  // drained, or the decoder gave up
    if (c.drained) return false;
    const int read = av_read_frame(c.format, c.packet);
    if (read < 0) {
      c.drained = true;
      avcodec_send_packet(c.codec, nullptr);
      continue;
    }
    if (c.packet->stream_index == c.stream) avcodec_send_packet(c.codec, c.packet);  // damaged packets are skipped
    av_packet_unref(c.packet);
  }
  const AVStream* stream = c.format->streams[c.stream];
  const int64_t pts = c.frame->best_effort_timestamp;
  const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  *seconds = pts == AV_NOPTS_VALUE ? 0.0 : double(pts - start) * av_q2d(stream->time_base);
  // Later frames of another size are scaled to the first.
  c.scaler = sws_getCachedContext(c.scaler, c.frame->width, c.frame->height, AVPixelFormat(c.frame->format), m_Width,
                                  m_Height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!c.scaler) {
    av_frame_unref(c.frame);
    return false;
  }
  const int pitch = (m_Width * 3 + 3) & ~3;
  rows.assign(size_t(pitch) * m_Height, 0);
  // Bottom-up: the picture's top row is the buffer's last.
  uint8_t* target[4] = {rows.data() + size_t(pitch) * (m_Height - 1), nullptr, nullptr, nullptr};
  const int targetPitch[4] = {-pitch, 0, 0, 0};
  sws_scale(c.scaler, c.frame->data, c.frame->linesize, 0, c.frame->height, target, targetPitch);
  av_frame_unref(c.frame);
  return true;
}

}  // namespace vost::dshow
