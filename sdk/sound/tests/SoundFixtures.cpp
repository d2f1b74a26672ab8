/*
 * Builds the sound files that the tests open. WriteWave assembles a RIFF file in memory with the
 * little-endian Put helpers and passes it to WriteBytes; its layout can insert bytes before the
 * data or misstate the data size. WriteOgg runs a generated tone through the Vorbis encoder and
 * writes Ogg pages as they fill.
 */
#include "sdk/sound/tests/SoundFixtures.h"
#include "testsupport/ScratchFolder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include <unistd.h>

namespace SoundFixtures {
namespace {

void Put32(std::vector<unsigned char>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back((unsigned char)(v >> (8 * i)));
}
void Put16(std::vector<unsigned char>& out, WORD v) {
  out.push_back((unsigned char)v);
  out.push_back((unsigned char)(v >> 8));
}
// Copies exactly four characters without a terminator, so a shorter name needs its padding, as in
// "fmt ".
void PutTag(std::vector<unsigned char>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back((unsigned char)tag[i]);
}

}  // namespace

TempFolder::TempFolder() : m_Folder(vost::test::MakeScratchFolder("sound-tests")) {}

TempFolder::~TempFolder() { std::filesystem::remove_all(m_Folder); }

WAVEFORMATEX Pcm16(DWORD rate, WORD channels) {
  // For 44100 Hz stereo this gives 4 bytes per frame and 176400 bytes per second.
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * channels * 2, WORD(channels * 2), 16, 0};
}

std::vector<short> Pattern(size_t frames, WORD channels, int seed) {
  std::vector<short> samples(frames * channels);
  // Counts samples, not frames, so the channels differ: with seed 0, frame 0 is -15000 and -14993.
  // Values stay within 15000 either way and repeat after 30001 samples. The first zero for seed 0
  // is sample 27858, so short patterns contain no silence.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = short(int((i * 7 + seed * 131) % 30001) - 15000);
  return samples;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteWave(const std::string& path, const WAVEFORMATEX& f, const void* data, DWORD bytes, WaveLayout layout) {
  std::vector<unsigned char> out;
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36.
  Put32(out, 36 + layout.padBeforeData + bytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, f.wFormatTag);
  Put16(out, f.nChannels);
  Put32(out, f.nSamplesPerSec);
  Put32(out, f.nAvgBytesPerSec);
  Put16(out, f.nBlockAlign);
  Put16(out, f.wBitsPerSample);
  // The padding includes the chunk's own 8-byte header, so 12 bytes become a LIST chunk with 4
  // bytes of content.
  if (layout.padBeforeData >= 8) {
    PutTag(out, "LIST");
    Put32(out, layout.padBeforeData - 8);
    out.resize(out.size() + layout.padBeforeData - 8, 'x');
  } else {
    out.resize(out.size() + layout.padBeforeData, 'x');
  }
  PutTag(out, "data");
  // Only this field is changed by declaredExtra: 100 bytes with an extra of -20 are declared as
  // 80, yet all 100 are written.
  Put32(out, DWORD(long(bytes) + layout.declaredExtra));
  const unsigned char* p = static_cast<const unsigned char*>(data);
  out.insert(out.end(), p, p + bytes);
  WriteBytes(path, out);
}

void WriteOgg(const std::string& path, WORD channels, DWORD rate, double seconds) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, long(rate), 0.3f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1234);
  std::ofstream out(path, std::ios::binary);
  auto writePage = [&](const ogg_page& page) {
    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  ogg_packet header, commentPacket, codePacket;
  // A Vorbis stream must begin with these three packets, and flushing them makes the audio start
  // on a fresh page.
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codePacket);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) writePage(page);

  const long total = long(seconds * rate);
  const long chunk = 4096;
  // Starting frames at 1 lets the loop in, and the pass that finds nothing left ends the stream.
  // For 10000 frames the passes take 4096, 4096 and 1808, then -2288 leads to the closing branch.
  for (long done = 0, frames = 1; frames > 0; done += chunk) {
    frames = std::min(chunk, total - done);
    if (frames > 0) {
      float** planes = vorbis_analysis_buffer(&dsp, int(frames));
      for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
          planes[c][i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * (c + 1) * double(done + i) / rate));
      vorbis_analysis_wrote(&dsp, int(frames));
    } else {
      // Writing zero frames tells the encoder that the input is over, so it releases its last
      // blocks.
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) writePage(page);
      }
    }
  }
  while (ogg_stream_flush(&stream, &page)) writePage(page);
  // The block and encoder state refer to info, so info is cleared last.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
}

}  // namespace SoundFixtures
