// Ogg Vorbis reader: decoded to 16-bit signed little-endian PCM.
#pragma once

#include "sdk/sound/AudioFile.h"
#include "sdk/base/file/File.h"

#include <vorbis/vorbisfile.h>

#include <memory>

namespace VostGameSDK4th::Base::Sound {

class CAudioFileOGG : public IAudioFile {
 public:
  CAudioFileOGG();
  bool Open(const std::string& fileName) override;
  void Close() override;
  double GetLength() override;
  // Gives a pointer to m_Format, never null. Before Open and after Close the format is all zero.
  const WAVEFORMATEX* GetFormat() override;
  double GetPosition() override;
  bool SetPosition(double seconds) override;
  DWORD Read(void* buffer, DWORD bytes, bool loop, int* endReached) override;
  DWORD GetFileSize() override;
  bool IsOpen() override;
  int GetType() override;
  ~CAudioFileOGG() override;

 private:
  // Static because vorbisfile takes plain function pointers. `source` carries the reader.
  static size_t _ReadCallback(void* pointer, size_t size, size_t count, void* source);
  static int _SeekCallback(void* source, ogg_int64_t offset, int whence);
  static int _CloseCallback(void* source);
  static long _TellCallback(void* source);

  std::unique_ptr<File::CFile> m_File;
  // Initialised only while m_File is set. It keeps the address of this reader as its source, so an
  // open reader must stay where it is in memory.
  OggVorbis_File m_Decoder;
  WAVEFORMATEX m_Format;
};

}  // namespace VostGameSDK4th::Base::Sound
