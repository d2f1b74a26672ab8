#include "platform/dshow/MovieDecoder.h"

#include "platform/dshow/DShow.h"
#include "platform/dshow/StreamDecoder.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

namespace vost::dshow {

struct MovieDecoder::Codec {
  StreamDecoder video;
  SwsContext* scaler = nullptr;
  ~Codec() { sws_freeContext(scaler); }
};

MovieDecoder::MovieDecoder() : m_Codec(std::make_unique<Codec>()) {}
MovieDecoder::~MovieDecoder() = default;

HRESULT MovieDecoder::Open(const std::string& path, std::unique_ptr<MovieDecoder>* decoder) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return HRESULT(0x80070002u);  // file not found
  if (info.st_size == 0) return VFW_E_FILE_TOO_SHORT;
  std::unique_ptr<MovieDecoder> movie(new MovieDecoder());
  StreamDecoder& video = movie->m_Codec->video;
  const HRESULT opened = video.Open(path, AVMEDIA_TYPE_VIDEO);
  if (FAILED(opened)) return opened;
  movie->m_Width = video.Codec()->width;
  movie->m_Height = video.Codec()->height;
  if (movie->m_Width <= 0 || movie->m_Height <= 0) return VFW_E_UNSUPPORTED_STREAM;
  AVStream* stream = video.Stream();
  const AVRational rate = av_guess_frame_rate(video.Format(), stream, nullptr);
  if (rate.num > 0 && rate.den > 0) movie->m_FrameInterval = av_q2d(av_inv_q(rate));
  if (stream->duration > 0)
    movie->m_Duration = double(stream->duration) * av_q2d(stream->time_base);
  else if (video.Format()->duration > 0)
    movie->m_Duration = double(video.Format()->duration) / AV_TIME_BASE;
  *decoder = std::move(movie);
  return S_OK;
}

void MovieDecoder::Seek(double seconds) { m_Codec->video.Seek(seconds); }

bool MovieDecoder::NextFrame(std::vector<BYTE>& rows, double* seconds) {
  Codec& c = *m_Codec;
  if (!c.video.Next()) return false;
  AVFrame* frame = c.video.Frame();
  *seconds = c.video.FrameSeconds();
  // Later frames of another size are scaled to the first.
  c.scaler = sws_getCachedContext(c.scaler, frame->width, frame->height, AVPixelFormat(frame->format), m_Width,
                                  m_Height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!c.scaler) {
    c.video.Unref();
    return false;
  }
  const int pitch = (m_Width * 3 + 3) & ~3;
  rows.assign(size_t(pitch) * m_Height, 0);
  // Bottom-up: the picture's top row is the buffer's last.
  uint8_t* target[4] = {rows.data() + size_t(pitch) * (m_Height - 1), nullptr, nullptr, nullptr};
  const int targetPitch[4] = {-pitch, 0, 0, 0};
  sws_scale(c.scaler, frame->data, frame->linesize, 0, frame->height, target, targetPitch);
  c.video.Unref();
  return true;
}

}  // namespace vost::dshow
