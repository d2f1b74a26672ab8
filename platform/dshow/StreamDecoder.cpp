#include "platform/dshow/StreamDecoder.h"

#include "platform/dshow/DShow.h"

namespace vost::dshow {

StreamDecoder::StreamDecoder() : m_Packet(av_packet_alloc()), m_Frame(av_frame_alloc()) {
  // Damaged movies are reported through results; the libraries' warnings stay quiet.
  static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
  (void)quiet;
}

StreamDecoder::~StreamDecoder() {
  avcodec_free_context(&m_Codec);
  avformat_close_input(&m_Format);
  av_packet_free(&m_Packet);
  av_frame_free(&m_Frame);
}

HRESULT StreamDecoder::Open(const std::string& path, AVMediaType type) {
  if (avformat_open_input(&m_Format, path.c_str(), nullptr, nullptr) < 0) return VFW_E_UNKNOWN_FILE_TYPE;
  if (avformat_find_stream_info(m_Format, nullptr) < 0) return VFW_E_INVALID_FILE_FORMAT;
  const AVCodec* codec = nullptr;
  m_Stream = av_find_best_stream(m_Format, type, -1, -1, &codec, 0);
  if (m_Stream < 0 || !codec) return VFW_E_UNSUPPORTED_STREAM;
  m_Codec = avcodec_alloc_context3(codec);
  if (!m_Codec || avcodec_parameters_to_context(m_Codec, Stream()->codecpar) < 0 ||
      avcodec_open2(m_Codec, codec, nullptr) < 0)
    return VFW_E_UNSUPPORTED_STREAM;
  return S_OK;
}

void StreamDecoder::Seek(double seconds) {
  const int64_t target = int64_t(seconds / av_q2d(Stream()->time_base));
  av_seek_frame(m_Format, m_Stream, target, AVSEEK_FLAG_BACKWARD);
  avcodec_flush_buffers(m_Codec);
  m_Drained = false;
}

bool StreamDecoder::Next() {
  for (;;) {
    const int received = avcodec_receive_frame(m_Codec, m_Frame);
    if (received == 0) return true;
    if (received != AVERROR(EAGAIN)) return false;  // drained, or the decoder gave up
    if (m_Drained) return false;
    if (av_read_frame(m_Format, m_Packet) < 0) {
      m_Drained = true;
      avcodec_send_packet(m_Codec, nullptr);
      continue;
    }
    if (m_Packet->stream_index == m_Stream) avcodec_send_packet(m_Codec, m_Packet);
    av_packet_unref(m_Packet);
  }
}

double StreamDecoder::FrameSeconds() const {
  const int64_t pts = m_Frame->best_effort_timestamp;
  const int64_t start = Stream()->start_time == AV_NOPTS_VALUE ? 0 : Stream()->start_time;
  return pts == AV_NOPTS_VALUE ? 0.0 : double(pts - start) * av_q2d(Stream()->time_base);
}

}  // namespace vost::dshow
