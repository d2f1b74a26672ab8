#include "sdk/sound/AudioFile.h"
#include "sdk/sound/tests/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

using namespace VostGameSDK4th::Base::Sound;
using namespace SoundFixtures;

namespace {

// The read calls this process has made so far (of any file), as Linux counts them.
uint64_t ReadCallsSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  uint64_t value = 0;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return 0;
}

class AudioFileTest : public ::testing::Test {
 protected:
  TempFolder m_Folder;

  std::string Wave(const std::string& name, const std::vector<short>& samples, WORD channels = 2,
                   DWORD rate = 44100, WaveLayout layout = {}) {
    std::string path = m_Folder.Path(name);
    WriteWave(path, Pcm16(rate, channels), samples.data(), DWORD(samples.size() * 2), layout);
    return path;
  }
};

TEST_F(AudioFileTest, ExtensionChoosesTheReader) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {{"a.ogg", 2}, {"b.OGG", 2}, {"c.Ogg", 2}, {"d.ogg.wav", 1}, {"e.wave", 1}, {"f", 1},
               {"g.oga", 1}, {"h.ogg2", 1}, {"dir.ogg/i", 1}};
  std::filesystem::create_directories(m_Folder.Path("dir.ogg"));
  for (const Case& c : cases) {
    if (c.type == 2)
      WriteOgg(m_Folder.Path(c.name), 1, 8000, 0.2);
    else
      Wave(c.name, Pattern(100, 2));
    CAudioFile file;
    ASSERT_TRUE(file.Open(m_Folder.Path(c.name))) << c.name;
    EXPECT_EQ(file.GetType(), c.type) << c.name;
  }
  // A WAVE file under an Ogg name is read as Ogg, and refused.
  Wave("wave.ogg", Pattern(100, 2));
  CAudioFile file;
  EXPECT_FALSE(file.Open(m_Folder.Path("wave.ogg")));
  EXPECT_EQ(file.GetType(), 0);
  EXPECT_EQ(file.GetFormat(), nullptr);
}

TEST_F(AudioFileTest, CanonicalWaveGivesFormatLengthAndSamples) {
  std::vector<short> samples = Pattern(44100 * 5 / 2, 2);
  CAudioFile file;
  ASSERT_TRUE(file.Open(Wave("tone.wav", samples)));
  EXPECT_DOUBLE_EQ(file.GetLength(), 2.5);
  const WAVEFORMATEX* f = file.GetFormat();
  EXPECT_EQ(f->nSamplesPerSec, 44100u);
  EXPECT_EQ(f->nBlockAlign, 4);
  EXPECT_EQ(f->cbSize, 18);
  EXPECT_EQ(file.GetFileSize(), 44 + samples.size() * 2);
  std::vector<short> read(samples.size());
  int end = -1;
  EXPECT_EQ(file.Read(read.data(), DWORD(read.size() * 2), false, &end), read.size() * 2);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(read, samples);
}

TEST_F(AudioFileTest, WaveFilesWithoutFindableDataAreRefused) {
  std::vector<short> some = Pattern(10, 2);
  Wave("aligned-chunk.wav", some, 2, 44100, {8, 0});   // "data" at 52 = 36 + 4k: found
  Wave("odd-chunk.wav", some, 2, 44100, {10, 0});      // "data" at 54: never found
  Wave("empty-data.wav", {}, 2, 44100);                // no byte after the size field
  {
    std::vector<unsigned char> forty(40, 0);
    std::memcpy(forty.data(), "RIFF", 4);
    std::memcpy(forty.data() + 36, "data", 4);
    WriteBytes(m_Folder.Path("forty.wav"), forty);
  }
  {
    std::vector<unsigned char> riff(60, 0);
    std::memcpy(riff.data(), "RIFX", 4);
    WriteBytes(m_Folder.Path("not-riff.wav"), riff);
  }
  struct Case {
    const char* name;
    bool opens;
  } cases[] = {{"aligned-chunk.wav", true}, {"odd-chunk.wav", false}, {"empty-data.wav", false},
               {"forty.wav", false},        {"not-riff.wav", false},  {"missing.wav", false}};
  for (const Case& c : cases) {
    CAudioFile file;
    EXPECT_EQ(file.Open(m_Folder.Path(c.name)), c.opens) << c.name;
    EXPECT_EQ(file.IsOpen(), c.opens) << c.name;
  }
}

TEST_F(AudioFileTest, WaveReadAtTheEndStopsOrWraps) {
  std::vector<short> samples = Pattern(2500, 2);  // 10000 bytes
  CAudioFile file;
  ASSERT_TRUE(file.Open(Wave("short.wav", samples)));
  std::vector<short> read(5000);
  ASSERT_EQ(file.Read(read.data(), 7000, false, nullptr), 7000u);
  int end = 0;
  EXPECT_EQ(file.Read(read.data(), 10000, false, &end), 3000u);
  EXPECT_EQ(end, 1);
  EXPECT_TRUE(std::equal(read.begin(), read.begin() + 1500, samples.begin() + 3500));
  EXPECT_EQ(file.GetPosition(), 0.0);  // back at the data start
  ASSERT_EQ(file.Read(read.data(), 4, false, &end), 4u);
  EXPECT_EQ(read[0], samples[0]);

  ASSERT_TRUE(file.SetPosition(0.0));
  ASSERT_EQ(file.Read(read.data(), 7000, false, nullptr), 7000u);
  EXPECT_EQ(file.Read(read.data(), 10000, true, &end), 10000u);
  EXPECT_EQ(end, 0);
  EXPECT_TRUE(std::equal(read.begin(), read.begin() + 1500, samples.begin() + 3500));
  EXPECT_TRUE(std::equal(read.begin() + 1500, read.end(), samples.begin()));
}

// A looping read of data far shorter than the read (a sound of a few samples) reads the data
// from the file once and repeats it, rather than going back to the file for every few bytes;
// each read goes on where the last one stopped, at the end of the data or within it.
TEST_F(AudioFileTest, LoopingOverAFewSamplesReadsTheFileOnceARead) {
  const std::vector<short> samples = {1000, -2000, 3000};  // mono: 6 bytes of data
  CAudioFile file;
  ASSERT_TRUE(file.Open(Wave("few.wav", samples, 1)));
  ASSERT_TRUE(file.SetPosition(0.0));
  size_t next = 0;  // the sample the next read starts with
  for (const DWORD bytes : {DWORD(4098), DWORD(2), DWORD(4000), DWORD(10), DWORD(1 << 20)}) {
    std::vector<short> read(bytes / 2);
    int end = -1;
    const uint64_t before = ReadCallsSoFar();
    ASSERT_EQ(file.Read(read.data(), bytes, true, &end), bytes);
    const uint64_t reads = ReadCallsSoFar() - before;
    EXPECT_LE(reads, 12u) << bytes << " bytes";  // a pass and the count's own reads, not one per pass
    EXPECT_EQ(end, 0);
    for (size_t i = 0; i < read.size(); ++i)
      ASSERT_EQ(read[i], samples[(next + i) % samples.size()]) << bytes << " bytes, sample " << i;
    next = (next + read.size()) % samples.size();
  }
}

TEST_F(AudioFileTest, TruncatedWaveReadsOnlyWhatIsThere) {
  std::vector<short> samples = Pattern(1000, 2);  // 4000 bytes, header claims 8000 more
  CAudioFile file;
  ASSERT_TRUE(file.Open(Wave("truncated.wav", samples, 2, 44100, {0, 8000})));
  EXPECT_DOUBLE_EQ(file.GetLength(), 0.022);  // 4000 bytes are 22 ms
  std::vector<short> read(6000, 0x5555);
  int end = 0;
  EXPECT_EQ(file.Read(read.data(), 12000, false, &end), 4000u);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(read[2000], 0x5555);  // nothing beyond the real data was written
}

TEST_F(AudioFileTest, WavePositionsAreSecondsFromTheDataStart) {
  std::vector<short> samples = Pattern(44100 * 2, 1);
  CAudioFile file;
  ASSERT_TRUE(file.Open(Wave("mono.wav", samples, 1)));
  ASSERT_TRUE(file.SetPosition(1.5));
  EXPECT_DOUBLE_EQ(file.GetPosition(), 1.5);
  short s = 0;
  file.Read(&s, 2, false, nullptr);
  EXPECT_EQ(s, samples[66150]);
  ASSERT_TRUE(file.SetPosition(-3.0));
  EXPECT_EQ(file.GetPosition(), 0.0);
  ASSERT_TRUE(file.SetPosition(99.0));  // past the end: the next read is the end
  int end = 0;
  EXPECT_EQ(file.Read(&s, 2, false, &end), 0u);
  EXPECT_EQ(end, 1);
}

TEST_F(AudioFileTest, OggDecodesTo16BitPcm) {
  WriteOgg(m_Folder.Path("mono.ogg"), 1, 22050, 1.0);
  CAudioFile file;
  ASSERT_TRUE(file.Open(m_Folder.Path("mono.ogg")));
  const WAVEFORMATEX* f = file.GetFormat();
  EXPECT_EQ(f->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f->nChannels, 1);
  EXPECT_EQ(f->nBlockAlign, 2);
  EXPECT_EQ(f->nAvgBytesPerSec, 44100u);
  EXPECT_EQ(f->wBitsPerSample, 16);
  EXPECT_NEAR(file.GetLength(), 1.0, 1e-9);
  EXPECT_GT(file.GetFileSize(), 0u);

  std::vector<short> pcm(30000);
  int end = 0;
  EXPECT_EQ(file.Read(pcm.data(), 60000, false, &end), 44100u);
  EXPECT_EQ(end, 1);
  // A 440 Hz tone at half scale: peaks near 16384, not silence.
  short peak = *std::max_element(pcm.begin(), pcm.begin() + 22050);
  EXPECT_GT(peak, 14000);
  EXPECT_LT(peak, 19000);

  EXPECT_EQ(file.Read(pcm.data(), 60000, true, &end), 60000u);
  EXPECT_EQ(end, 0);
  ASSERT_TRUE(file.SetPosition(0.5));
  EXPECT_NEAR(file.GetPosition(), 0.5, 0.001);
}

TEST_F(AudioFileTest, ClosedReadersAnswerNothing) {
  CAudioFile file;
  short s;
  int end = 7;
  EXPECT_EQ(file.GetType(), 0);
  EXPECT_EQ(file.GetLength(), 0.0);
  EXPECT_EQ(file.Read(&s, 2, true, &end), 0u);
  EXPECT_EQ(end, 0);
  EXPECT_FALSE(file.SetPosition(1.0));
  ASSERT_TRUE(file.Open(Wave("x.wav", Pattern(10, 2))));
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Read(&s, 2, false, nullptr), 0u);
}

}  // namespace
