/*
 * Turns a movie file's video stream into RGB24 pictures, each with its time. Open checks the file,
 * opens the stream and settles size, frame interval and duration before it hands the decoder over.
 * NextFrame then pulls one frame at a time through the scaler into the caller's buffer, and Seek
 * moves the place it reads from. The size found at opening holds for the whole movie.
 */
#include "platform/dshow/MovieDecoder.h"

#include "platform/dshow/DShow.h"
#include "platform/dshow/StreamDecoder.h"

#include <sys/stat.h>

#include <algorithm>

namespace vost::dshow {

struct MovieDecoder::Codec {
  StreamDecoder video;
  SwsContext* scaler = nullptr;
  // Runs before `video` is destroyed, so its libraries can still be asked for.
  ~Codec() {
    if (scaler) video.Libraries()->swsFreeContext(scaler);
  }
};

namespace {

// The length of a stream whose file does not tell it (a cut movie, a raw stream, a damaged
// header), read from its packets: where the last one ends, or the packets' count at the frame
// rate when they carry no times.
double MeasuredDuration(const MovieLibraries& av, const std::string& path, int streamIndex, double frameInterval) {
  // A context of its own, so that reading to the end leaves the decoder's place in the file alone.
  AVFormatContext* format = nullptr;
  if (av.avformatOpenInput(&format, path.c_str(), nullptr, nullptr) < 0) return 0.0;
  AVPacket* packet = av.avPacketAlloc();
  double end = 0.0;
  int64_t packets = 0;
  if (packet && streamIndex < int(format->nb_streams)) {
    const AVStream* stream = format->streams[streamIndex];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const double unit = av_q2d(stream->time_base);
    while (av.avReadFrame(format, packet) >= 0) {
      if (packet->stream_index == streamIndex) {
        ++packets;
        const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        // Packets come in decoding order, so the last one read need not end last: the maximum
        // counts. With a unit of 1/1000 and start 0, time 9960 and duration 40 end at 10 s.
        if (time != AV_NOPTS_VALUE)
          end = std::max(end, double(time - start) * unit + (packet->duration > 0 ? double(packet->duration) * unit
                                                                                    : frameInterval));
      }
      av.avPacketUnref(packet);
    }
  }
  av.avPacketFree(&packet);
  av.avformatCloseInput(&format);
  return end > 0.0 ? end : double(packets) * frameInterval;
}

}  // namespace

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
  const MovieLibraries& av = *video.Libraries();
  const AVRational rate = av.avGuessFrameRate(video.Format(), stream, nullptr);
  // A rate of 25/1 gives 0.04 s; an unknown one leaves the default.
  if (rate.num > 0 && rate.den > 0) movie->m_FrameInterval = av_q2d(av_inv_q(rate));
  // The stream's length counts in its own time base, the container's in AV_TIME_BASE units;
  // measuring comes last, as it reads the whole file.
  if (stream->duration > 0)
    movie->m_Duration = double(stream->duration) * av_q2d(stream->time_base);
  else if (video.Format()->duration > 0)
    movie->m_Duration = double(video.Format()->duration) / AV_TIME_BASE;
  else
    movie->m_Duration = MeasuredDuration(av, path, stream->index, movie->m_FrameInterval);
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
  const MovieLibraries& av = *c.video.Libraries();
  // Gives back the same scaler while the frame's size and format stay; otherwise it frees the old
  // one, so the result must replace c.scaler.
  c.scaler = av.swsGetCachedContext(c.scaler, frame->width, frame->height, AVPixelFormat(frame->format), m_Width,
                                  m_Height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!c.scaler) {
    c.video.Unref();
    return false;
  }
  const int pitch = (m_Width * 3 + 3) & ~3;
  rows.assign(size_t(pitch) * m_Height, 0);
  // Bottom-up: the picture's top row is the buffer's last.
  uint8_t* target[4] = {rows.data() + size_t(pitch) * (m_Height - 1), nullptr, nullptr, nullptr};
  // The negative pitch walks up the buffer: with 3 rows of 16 bytes, writing starts at byte 32,
  // then 16, then 0.
  const int targetPitch[4] = {-pitch, 0, 0, 0};
  av.swsScale(c.scaler, frame->data, frame->linesize, 0, frame->height, target, targetPitch);
  c.video.Unref();
  return true;
}

}  // namespace vost::dshow
