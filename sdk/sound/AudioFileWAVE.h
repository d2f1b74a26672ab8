// RIFF WAVE reader: PCM data as stored.
#pragma once

#include "sdk/sound/AudioFile.h"
#include "sdk/base/file/File.h"

namespace VostGameSDK4th::Base::Sound {

class CAudioFileWAVE : public IAudioFile {
 public:
  CAudioFileWAVE();
  bool Open(const std::string& fileName) override;
  void Close() override;
  double GetLength() override;
  const WAVEFORMATEX* GetFormat() override;
  double GetPosition() override;
  bool SetPosition(double seconds) override;
  DWORD Read(void* buffer, DWORD bytes, bool loop, int* endReached) override;
  DWORD GetFileSize() override;
  bool IsOpen() override;
  int GetType() override;
  ~CAudioFileWAVE() override;

 private:
  // Positions the file at the first sample byte; false (reader closed) when there is none.
  bool _FindData();
  // Fills out[done, bytes) by repeating the whole pass of the data just read into
  // out[passStart, done), and leaves the file where that repetition stops; gives `bytes`.
  DWORD _RepeatPass(BYTE* out, DWORD passStart, DWORD done, DWORD bytes);
  DWORD _MillisecondsOf(DWORD bytes) const;
  DWORD _BytesOf(DWORD milliseconds) const;

  File::CFile m_File;
  WAVEFORMATEX m_Format;
  DWORD m_DataSize = 0;
  DWORD m_DataStart = 0;
};

}  // namespace VostGameSDK4th::Base::Sound
