/*
 * Decodes a movie's audio stream and resamples it to 16-bit stereo at kRate. Read takes from
 * m_Pending and calls Decode when that is used up; Decode refills it from one decoded frame or,
 * once the stream ends, from what the resampler still holds. Seek empties m_Pending and starts a
 * new resampler, so that nothing from the old place is left over.
 */
#include "platform/dshow/MovieSound.h"

#include "platform/dshow/StreamDecoder.h"

#include <algorithm>
#include <cstring>

namespace vost::dshow {

struct MovieSound::Codec {
  StreamDecoder audio;
  SwrContext* resampler = nullptr;
  bool flushed = false;  // the resampler gave back what it held at the end
  ~Codec() {
    if (resampler) audio.Libraries()->swrFree(&resampler);
  }
  const MovieLibraries& Av() const { return *audio.Libraries(); }

  bool OpenResampler() {
    // swrFree also nulls the pointer, so swrAllocSetOpts2 makes a new context instead of changing
    // the old one.
    Av().swrFree(&resampler);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVCodecContext* codec = audio.Codec();
    return Av().swrAllocSetOpts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, int(kRate), &codec->ch_layout,
                                 codec->sample_fmt, codec->sample_rate, 0, nullptr) == 0 &&
           Av().swrInit(resampler) == 0;
  }
};

MovieSound::MovieSound() : m_Codec(std::make_unique<Codec>()) {}
MovieSound::~MovieSound() = default;

std::unique_ptr<MovieSound> MovieSound::Open(const std::string& path) {
  std::unique_ptr<MovieSound> sound(new MovieSound());
  Codec& c = *sound->m_Codec;
  if (FAILED(c.audio.Open(path, AVMEDIA_TYPE_AUDIO)) || c.audio.Codec()->sample_rate <= 0 || !c.OpenResampler())
    return nullptr;
  return sound;
}

void MovieSound::Seek(double seconds) {
  Codec& c = *m_Codec;
  c.audio.Seek(seconds);
  c.OpenResampler();  // drops the samples it held
  c.flushed = false;
  m_Pending.clear();
  m_PendingAt = 0;
  m_SeekTarget = seconds;
}

bool MovieSound::Decode() {
  Codec& c = *m_Codec;
  m_Pending.clear();
  m_PendingAt = 0;
  if (!c.resampler) return false;
  const bool decoded = c.audio.Next();
  // The first call past the end goes on with no input, to drain the resampler; the next one stops
  // here.
  if (!decoded && c.flushed) return false;
  AVFrame* frame = c.audio.Frame();
  const int inFrames = decoded ? frame->nb_samples : 0;
  // An upper bound that counts what the resampler holds back; m_Pending is cut to the true number
  // after converting.
  const int room = c.Av().swrGetOutSamples(c.resampler, inFrames);
  if (room <= 0) {
    c.flushed = !decoded;
    if (decoded) c.audio.Unref();
    return decoded;
  }
  m_Pending.resize(size_t(room) * kChannels);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(m_Pending.data())};
  const int made = c.Av().swrConvert(c.resampler, out, room,
                                     decoded ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inFrames);
  m_Pending.resize(size_t(std::max(made, 0)) * kChannels);
  if (!decoded) {
    c.flushed = true;
    return !m_Pending.empty();
  }
  // After a seek decoding starts at a key frame at or before the target: drop what comes first.
  if (m_SeekTarget >= 0.0) {
    // A target of 2.0 s with a frame at 1.95 s drops 2205 frames, 4410 samples. The cap keeps
    // m_PendingAt from passing the end, which Read's equality test needs.
    const double early = m_SeekTarget - c.audio.FrameSeconds();
    m_SeekTarget = -1.0;
    if (early > 0.0) m_PendingAt = std::min(m_Pending.size(), size_t(early * kRate + 0.5) * kChannels);
  }
  c.audio.Unref();
  return true;
}

DWORD MovieSound::Read(short* out, DWORD frames) {
  DWORD done = 0;
  while (done < frames) {
    // Decode may succeed without samples; `take` is then 0 and the loop decodes again.
    if (m_PendingAt == m_Pending.size() && !Decode()) break;
    const DWORD take = std::min(frames - done, DWORD((m_Pending.size() - m_PendingAt) / kChannels));
    if (out) std::memcpy(out + size_t(done) * kChannels, m_Pending.data() + m_PendingAt, size_t(take) * kChannels * sizeof(short));
    m_PendingAt += size_t(take) * kChannels;
    done += take;
  }
  return done;
}

// Decoding runs as in a real Read, so the position ends up in the same place.
void MovieSound::Skip(DWORD frames) { Read(nullptr, frames); }

}  // namespace vost::dshow
