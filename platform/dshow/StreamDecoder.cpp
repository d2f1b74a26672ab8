/*
 * Decodes one stream of a movie file frame by frame, through library functions looked up at run
 * time. Open must succeed before Seek, Next or FrameSeconds, which use the format and codec
 * contexts it creates. Next feeds packets to the decoder until a frame lands in m_Frame, and Seek
 * restarts that loop elsewhere in the file.
 */
#include "platform/dshow/StreamDecoder.h"

#include "platform/dshow/DShow.h"

namespace vost::dshow {

StreamDecoder::StreamDecoder() : m_Av(LoadMovieLibraries()) {
  if (!m_Av) return;
  m_Packet = m_Av->avPacketAlloc();
  m_Frame = m_Av->avFrameAlloc();
}

StreamDecoder::~StreamDecoder() {
  if (!m_Av) return;
  // Open can stop halfway, and these calls accept members that are still null.
  m_Av->avcodecFreeContext(&m_Codec);
  m_Av->avformatCloseInput(&m_Format);
  m_Av->avPacketFree(&m_Packet);
  m_Av->avFrameFree(&m_Frame);
}

HRESULT StreamDecoder::Open(const std::string& path, AVMediaType type) {
  if (!m_Av || !m_Packet || !m_Frame) return VFW_E_CANNOT_RENDER;
  if (m_Av->avformatOpenInput(&m_Format, path.c_str(), nullptr, nullptr) < 0) return VFW_E_UNKNOWN_FILE_TYPE;
  if (m_Av->avformatFindStreamInfo(m_Format, nullptr) < 0) return VFW_E_INVALID_FILE_FORMAT;
  const AVCodec* codec = nullptr;
  m_Stream = m_Av->avFindBestStream(m_Format, type, -1, -1, &codec, 0);
  if (m_Stream < 0 || !codec) return VFW_E_UNSUPPORTED_STREAM;
  m_Codec = m_Av->avcodecAllocContext3(codec);
  if (!m_Codec || m_Av->avcodecParametersToContext(m_Codec, Stream()->codecpar) < 0 ||
      m_Av->avcodecOpen2(m_Codec, codec, nullptr) < 0)
    return VFW_E_UNSUPPORTED_STREAM;
  return S_OK;
}

void StreamDecoder::Seek(double seconds) {
  const int64_t target = int64_t(seconds / av_q2d(Stream()->time_base));
  m_Av->avSeekFrame(m_Format, m_Stream, target, AVSEEK_FLAG_BACKWARD);
  // Without the flush, frames buffered before the jump would still come out, and a decoder already
  // drained would take no more packets.
  m_Av->avcodecFlushBuffers(m_Codec);
  m_Drained = false;
}

bool StreamDecoder::Next() {
  for (;;) {
    const int received = m_Av->avcodecReceiveFrame(m_Codec, m_Frame);
    if (received == 0) return true;
    if (received != AVERROR(EAGAIN)) return false;  // drained, or the decoder gave up
    if (m_Drained) return false;
    if (m_Av->avReadFrame(m_Format, m_Packet) < 0) {
      m_Drained = true;
      // A null packet starts draining: the frames the decoder still holds come out before Next
      // returns false.
      m_Av->avcodecSendPacket(m_Codec, nullptr);
      continue;
    }
    if (m_Packet->stream_index == m_Stream) m_Av->avcodecSendPacket(m_Codec, m_Packet);
    m_Av->avPacketUnref(m_Packet);
  }
}

double StreamDecoder::FrameSeconds() const {
  const int64_t pts = m_Frame->best_effort_timestamp;
  // With a start of 500 and a time base of 1/1000, timestamp 1500 is 1.0 second.
  const int64_t start = Stream()->start_time == AV_NOPTS_VALUE ? 0 : Stream()->start_time;
  return pts == AV_NOPTS_VALUE ? 0.0 : double(pts - start) * av_q2d(Stream()->time_base);
}

}  // namespace vost::dshow
