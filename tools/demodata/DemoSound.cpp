/*
 * Turns notes into interleaved stereo samples in memory and packs such samples as a WAV or an Ogg
 * Vorbis file. SynthesizeNotes adds the notes up in doubles and rounds to 16 bits only at the end;
 * its result has the layout both packers take. The Ogg way uses one encoder object per call, whose
 * buffer fills as samples become blocks, blocks become packets and packets become pages.
 */
#include "tools/demodata/DemoSound.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace DemoData {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Low byte first on every machine, as WAV wants it; the casts drop the higher bits.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// 10 ms up, then down to nothing at the note's end.
double Envelope(double t, double length) {
  // The attack takes at most a quarter of a short note: 0.02 s gives 5 ms. The length must be
  // above zero, which SynthesizeNotes checks first.
  const double attack = std::min(0.01, length / 4);
  if (t < attack) return t / attack;
  return std::pow(1.0 - (t - attack) / (length - attack), 1.5);
}

// The libvorbis encoder's state for one stream, released in the right order.
class CVorbisEncoder {
 public:
  CVorbisEncoder() {
    vorbis_info_init(&m_Info);
    m_Ready = vorbis_encode_init_vbr(&m_Info, 2, kDemoSoundRate, 0.4f) == 0;
    vorbis_comment_init(&m_Comment);
    if (!m_Ready) return;
    // Each analysis state is built on the one before, so the destructor clears them in reverse and
    // skips those a failed setup never made.
    vorbis_analysis_init(&m_Dsp, &m_Info);
    vorbis_block_init(&m_Dsp, &m_Block);
    ogg_stream_init(&m_Stream, 0x564F5354);
  }
  ~CVorbisEncoder() {
    if (m_Ready) {
      ogg_stream_clear(&m_Stream);
      vorbis_block_clear(&m_Block);
      vorbis_dsp_clear(&m_Dsp);
    }
    vorbis_comment_clear(&m_Comment);
    vorbis_info_clear(&m_Info);
  }
  CVorbisEncoder(const CVorbisEncoder&) = delete;
  CVorbisEncoder& operator=(const CVorbisEncoder&) = delete;

  std::vector<uint8_t> Encode(const std::vector<short>& stereo) {
    if (!m_Ready) return {};
    ogg_packet header, comment, codebook;
    vorbis_analysis_headerout(&m_Dsp, &m_Comment, &header, &comment, &codebook);
    ogg_stream_packetin(&m_Stream, &header);
    ogg_stream_packetin(&m_Stream, &comment);
    ogg_stream_packetin(&m_Stream, &codebook);
    // Vorbis wants the first audio packet on a fresh page, so the headers are forced out here,
    // full page or not.
    Flush();
    const size_t frames = stereo.size() / 2;
    for (size_t done = 0; done < frames;) {
      const int chunk = int(std::min<size_t>(4096, frames - done));
      float** planes = vorbis_analysis_buffer(&m_Dsp, chunk);
      for (int i = 0; i < chunk; ++i)
        for (int c = 0; c < 2; ++c) planes[c][i] = float(stereo[(done + size_t(i)) * 2 + size_t(c)]) / 32768.0f;
      vorbis_analysis_wrote(&m_Dsp, chunk);
      done += size_t(chunk);
      Drain();
    }
    // Zero samples mark the end of the stream; without this the encoder would keep back its last
    // blocks.
    vorbis_analysis_wrote(&m_Dsp, 0);
    Drain();
    Flush();
    return std::move(m_Out);
  }

 private:
  void WritePage(const ogg_page& page) {
    m_Out.insert(m_Out.end(), page.header, page.header + page.header_len);
    m_Out.insert(m_Out.end(), page.body, page.body + page.body_len);
  }
  void Flush() {
    ogg_page page;
    while (ogg_stream_flush(&m_Stream, &page)) WritePage(page);
  }
  // Passes on the blocks that are ready. Pages leave here only once libogg finds them full enough;
  // the rest waits for Flush.
  void Drain() {
    while (vorbis_analysis_blockout(&m_Dsp, &m_Block) == 1) {
      vorbis_analysis(&m_Block, nullptr);
      vorbis_bitrate_addblock(&m_Block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&m_Dsp, &packet)) {
        ogg_stream_packetin(&m_Stream, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&m_Stream, &page)) WritePage(page);
      }
    }
  }

  bool m_Ready = false;
  vorbis_info m_Info;
  vorbis_comment m_Comment;
  vorbis_dsp_state m_Dsp;
  vorbis_block m_Block;
  ogg_stream_state m_Stream;
  std::vector<uint8_t> m_Out;
};

}  // namespace

std::vector<short> SynthesizeNotes(const std::vector<DemoNote>& notes, double seconds) {
  const size_t frames = size_t(std::max(0.0, seconds) * kDemoSoundRate);
  std::vector<double> mix(frames * 2, 0.0);
  for (const DemoNote& note : notes) {
    if (note.length <= 0) continue;
    const size_t first = size_t(std::max(0.0, note.start) * kDemoSoundRate);
    const size_t last = std::min(frames, size_t((note.start + note.length) * kDemoSoundRate));
    // The squares of the two gains add up to 1, so the power holds across the pan: centre gives
    // about 0.707 each, -1 gives 1 and 0.
    const double left = std::sqrt((1.0 - note.pan) / 2), right = std::sqrt((1.0 + note.pan) / 2);
    double phase = 0;
    for (size_t i = first; i < last; ++i) {
      const double t = double(i - first) / kDemoSoundRate;
      // The phase is summed step by step, so the vibrato bends the pitch without jumps in the
      // wave.
      phase += kTwoPi * note.frequency * (1.0 + note.vibrato * std::sin(kTwoPi * 5.5 * t)) / kDemoSoundRate;
      double tone = 0;
      for (int k = 1; k <= std::max(1, note.overtones); ++k) tone += std::sin(phase * k) / k;
      const double v = note.level * Envelope(t, note.length) * tone;
      mix[i * 2] += v * left;
      mix[i * 2 + 1] += v * right;
    }
  }
  std::vector<short> out(mix.size());
  std::transform(mix.begin(), mix.end(), out.begin(),
                 [](double v) { return short(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0)); });
  return out;
}

std::vector<uint8_t> WavBytes(const std::vector<short>& stereo) {
  const uint32_t dataBytes = uint32_t(stereo.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8 bytes of tag and size: 44 - 8 = 36.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 2);
  Put32(out, kDemoSoundRate);
  Put32(out, kDemoSoundRate * 4);
  Put16(out, 4);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (short s : stereo) Put16(out, uint16_t(s));
  return out;
}

std::vector<uint8_t> OggBytes(const std::vector<short>& stereo) { return CVorbisEncoder().Encode(stereo); }

}  // namespace DemoData
