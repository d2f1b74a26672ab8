#include "sdk/sound/AudioFileWAVE.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VostGameSDK4th::Base::Sound {
namespace {

constexpr int kFormatOffset = 20;
constexpr int kSearchStart = 36;
constexpr int kTypeWave = 1;

WORD Word(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }
DWORD Dword(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }

}  // namespace

CAudioFileWAVE::CAudioFileWAVE() : m_Format{} {}

CAudioFileWAVE::~CAudioFileWAVE() { Close(); }

bool CAudioFileWAVE::Open(const std::string& fileName) {
  Close();
  BYTE head[16];
  bool ok = m_File.Load(fileName) == 1 && m_File.Read(head, 1, 4) == 4 && std::memcmp(head, "RIFF", 4) == 0 &&
            m_File.Seek(kFormatOffset, 0) && m_File.Read(head, 1, 16) == 16;
  if (!ok) {
    Close();
    return false;
  }
  m_Format.wFormatTag = Word(head);
  m_Format.nChannels = Word(head + 2);
  m_Format.nSamplesPerSec = Dword(head + 4);
  m_Format.nAvgBytesPerSec = Dword(head + 8);
  m_Format.nBlockAlign = Word(head + 12);
  m_Format.wBitsPerSample = Word(head + 14);
  m_Format.cbSize = 18;
  return _FindData();
}

// The "data" tag is looked for only at 36 + 4k; chunk sizes are not followed. A chunk
// must hold at least one byte after its size field. The size is cut to what the file holds.
bool CAudioFileWAVE::_FindData() {
  const int size = m_File.GetSize();
  if (size > kSearchStart && m_File.Seek(kSearchStart, 0)) {
    DWORD remaining = DWORD(size - kSearchStart);
    BYTE group[4];
    while (remaining > 4 && m_File.Read(group, 1, 4) == 4) {
      remaining -= 4;
      if (remaining > 4 && std::memcmp(group, "data", 4) == 0) {
        if (m_File.Read(group, 1, 4) != 4) break;
        m_DataStart = DWORD(m_File.Tell());
        m_DataSize = std::min(Dword(group), remaining - 4);
        return true;
      }
    }
  }
  Close();
  return false;
}

void CAudioFileWAVE::Close() {
  m_DataSize = 0;
  m_DataStart = 0;
  m_Format = WAVEFORMATEX{};
  m_File.Close();
}

DWORD CAudioFileWAVE::_MillisecondsOf(DWORD bytes) const {
  return m_Format.nAvgBytesPerSec == 0 ? 0 : DWORD(uint64_t(bytes) * 1000 / m_Format.nAvgBytesPerSec);
}

DWORD CAudioFileWAVE::_BytesOf(DWORD milliseconds) const {
  return DWORD(uint64_t(m_Format.nAvgBytesPerSec) * milliseconds / 1000);
}

double CAudioFileWAVE::GetLength() { return _MillisecondsOf(m_DataSize) / 1000.0; }

const WAVEFORMATEX* CAudioFileWAVE::GetFormat() { return &m_Format; }

double CAudioFileWAVE::GetPosition() {
  if (!m_File.IsOpen()) return 0.0;
  DWORD at = DWORD(m_File.Tell());
  return _MillisecondsOf(at > m_DataStart ? at - m_DataStart : 0) / 1000.0;
}

// Negative times start at the data; times past the end leave the file at the end of the data.
bool CAudioFileWAVE::SetPosition(double seconds) {
  if (!m_File.IsOpen() || !_FindData()) return false;
  double milliseconds = std::clamp(std::trunc(seconds * 1000.0), 0.0, double(UINT32_MAX));
  DWORD offset = std::min(_BytesOf(DWORD(milliseconds)), m_DataSize);
  return m_File.Seek(int(offset), 1);
}

// Returns only what was really read; the end of the file counts as the end of the data.
DWORD CAudioFileWAVE::Read(void* buffer, DWORD bytes, bool loop, int* endReached) {
  if (endReached) *endReached = 0;
  const DWORD end = m_DataStart + m_DataSize;
  if (!buffer || bytes == 0 || end == 0) return 0;
  BYTE* out = static_cast<BYTE*>(buffer);
  DWORD done = 0;
  for (;;) {
    const DWORD at = DWORD(std::max(m_File.Tell(), 0));
    const DWORD wanted = bytes - done;
    const DWORD available = at < end ? end - at : 0;
    const DWORD asked = std::min(wanted, available);
    const DWORD got = asked ? m_File.Read(out + done, 1, asked) : 0;
    done += got;
    if (got == wanted) return done;
    // The data ended (or the file did): back to its start.
    const bool nothingThisPass = got == 0 && at <= m_DataStart;
    const bool wholePass = at == m_DataStart && got == m_DataSize;
    if (!m_File.Seek(int(m_DataStart), 0)) return done;
    if (!loop) {
      if (endReached) *endReached = 1;
      return done;
    }
    if (nothingThisPass) return done;  // no data to loop over
    if (wholePass) return _RepeatPass(out, done - got, done, bytes);
  }
}

// Data shorter than a read repeats in memory: a sound of a few samples on loop costs the file
// one pass, not a read and a seek for every few bytes.
DWORD CAudioFileWAVE::_RepeatPass(BYTE* out, DWORD passStart, DWORD done, DWORD bytes) {
  const DWORD pass = done - passStart;
  // out[passStart, done) holds whole passes, so any prefix of it carries the pattern on.
  while (done < bytes) {
    const DWORD copied = std::min(done - passStart, bytes - done);
    std::memcpy(out + done, out + passStart, copied);
    done += copied;
  }
  // Where the last pass stopped; at its end, as a read that ends with the data leaves it.
  const DWORD into = (done - passStart) % pass;
  m_File.Seek(int(m_DataStart + (into == 0 ? pass : into)), 0);
  return done;
}

DWORD CAudioFileWAVE::GetFileSize() { return DWORD(std::max(m_File.GetSize(), 0)); }

bool CAudioFileWAVE::IsOpen() { return m_File.IsOpen(); }

int CAudioFileWAVE::GetType() { return kTypeWave; }

}  // namespace VostGameSDK4th::Base::Sound
