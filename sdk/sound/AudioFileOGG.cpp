/*
 * Decodes Ogg Vorbis files to 16-bit PCM with vorbisfile, which reaches the file through four
 * callbacks that receive this object as their source. Open loads the file, starts the decoder and
 * derives the format. From then on a set m_File means that the decoder is live, so the other
 * methods test it before they touch m_Decoder.
 */
#include "sdk/sound/AudioFileOGG.h"

#include <algorithm>

namespace VostGameSDK4th::Base::Sound {
namespace {

constexpr int kTypeOgg = 2;
constexpr int kLittleEndian = 0;
constexpr int kWord16 = 2;
constexpr int kSigned = 1;

}  // namespace

CAudioFileOGG::CAudioFileOGG() : m_Decoder{}, m_Format{} {}

CAudioFileOGG::~CAudioFileOGG() { Close(); }

size_t CAudioFileOGG::_ReadCallback(void* pointer, size_t size, size_t count, void* source) {
  auto* self = static_cast<CAudioFileOGG*>(source);
  if (!self || !self->m_File) return 0;
  return self->m_File->Read(pointer, unsigned(size), unsigned(count));
}

int CAudioFileOGG::_SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* self = static_cast<CAudioFileOGG*>(source);
  if (!self || !self->m_File) return -1;
  return self->m_File->Seek(int(int32_t(uint32_t(offset))), whence) ? 0 : -1;
}

int CAudioFileOGG::_CloseCallback(void* source) {
  auto* self = static_cast<CAudioFileOGG*>(source);
  // Called by ov_clear from within Close. Only the file is closed here and the object is kept,
  // because Close still uses m_File afterwards.
  if (self && self->m_File) self->m_File->Close();
  return 0;
}

long CAudioFileOGG::_TellCallback(void* source) {
  auto* self = static_cast<CAudioFileOGG*>(source);
  if (!self || !self->m_File) return -1;
  return self->m_File->Tell();
}

bool CAudioFileOGG::Open(const std::string& fileName) {
  Close();
  m_File = std::make_unique<File::CFile>();
  if (m_File->Load(fileName) != 1) {
    m_File.reset();
    return false;
  }
  const ov_callbacks callbacks{_ReadCallback, _SeekCallback, _CloseCallback, _TellCallback};
  if (ov_open_callbacks(this, &m_Decoder, nullptr, 0, callbacks) != 0) {
    // No decoder was opened, so the file is dropped directly. Close would run ov_clear.
    m_File.reset();
    return false;
  }
  // A stream that cannot seek is refused, because the total length, SetPosition and looping reads
  // depend on seeking.
  const vorbis_info* info = ov_seekable(&m_Decoder) ? ov_info(&m_Decoder, -1) : nullptr;
  if (!info || info->channels < 1) {
    Close();
    return false;
  }
  const WORD channels = WORD(info->channels);
  const DWORD rate = DWORD(info->rate);
  // Stereo at 44100 Hz gives blocks of 4 bytes and 176400 bytes a second.
  m_Format = WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, DWORD(channels) * 2 * rate, WORD(channels * 2), 16, 0};
  SetPosition(0.0);
  return true;
}

void CAudioFileOGG::Close() {
  if (m_File) {
    // Must come before m_File is reset, since it calls back into _CloseCallback.
    ov_clear(&m_Decoder);
    m_File->Close();
    m_File.reset();
  }
  m_Format = WAVEFORMATEX{};
}

double CAudioFileOGG::GetLength() {
  if (!m_File) return 0.0;
  // ov_time_total gives a negative code on failure, which becomes a length of 0.
  return std::max(ov_time_total(&m_Decoder, -1), 0.0);
}

const WAVEFORMATEX* CAudioFileOGG::GetFormat() { return &m_Format; }

double CAudioFileOGG::GetPosition() { return m_File ? ov_time_tell(&m_Decoder) : 0.0; }

bool CAudioFileOGG::SetPosition(double seconds) { return m_File && ov_time_seek(&m_Decoder, seconds) == 0; }

// A hole in the data is skipped; any other decoding error ends the data like its end does.
// A looping read gives up when a whole pass from the start brings nothing.
DWORD CAudioFileOGG::Read(void* buffer, DWORD bytes, bool loop, int* endReached) {
  if (endReached) *endReached = 0;
  if (!buffer || bytes == 0 || !m_File) return 0;
  char* out = static_cast<char*>(buffer);
  DWORD done = 0;
  // A value `done` cannot have inside the loop, so the first rewind is always allowed. If `done`
  // is 300 at one rewind and still 300 at the next, the pass between them was empty and the read
  // stops.
  DWORD doneAtRewind = DWORD(-1);
  while (done < bytes) {
    // ov_read may deliver less than asked, so the loop goes on until the buffer is full. Its
    // length is an int, hence the cap.
    long got = ov_read(&m_Decoder, out + done, int(std::min<DWORD>(bytes - done, INT32_MAX)), kLittleEndian,
                       kWord16, kSigned, nullptr);
    if (got == OV_HOLE) continue;
    if (got > 0) {
      done += DWORD(got);
      continue;
    }
    if (!loop) {
      // Set only when the data runs out before the buffer is full. A read that ends exactly on the
      // last byte reports the end on the next call.
      if (endReached) *endReached = 1;
      return done;
    }
    if (done == doneAtRewind || !SetPosition(0.0)) return done;
    doneAtRewind = done;
  }
  return done;
}

DWORD CAudioFileOGG::GetFileSize() { return m_File ? DWORD(std::max(m_File->GetSize(), 0)) : 0; }

bool CAudioFileOGG::IsOpen() { return m_File != nullptr; }

int CAudioFileOGG::GetType() { return kTypeOgg; }

}  // namespace VostGameSDK4th::Base::Sound
