// Sound file readers: PCM bytes, format, length and position of a WAVE or Ogg Vorbis file.
#pragma once

#include "platform/dsound/DSound.h"
#include "sdk/base/memory/Allocator.h"

#include <memory>
#include <string>

namespace VostGameSDK4th::Base::Sound {

class IAudioFile {
 public:
  virtual bool Open(const std::string& fileName) = 0;
  virtual void Close() = 0;
  virtual double GetLength() = 0;
  virtual const WAVEFORMATEX* GetFormat() = 0;
  virtual double GetPosition() = 0;
  virtual bool SetPosition(double seconds) = 0;
  // Writes at most `bytes` PCM bytes; a looping read wraps to the start and fills them all.
  // `endReached` (optional) becomes 1 when the data ended and `loop` was false.
  virtual DWORD Read(void* buffer, DWORD bytes, bool loop, int* endReached) = 0;
  virtual DWORD GetFileSize() = 0;
  virtual bool IsOpen() = 0;
  virtual int GetType() = 0;
  virtual ~IAudioFile() = default;

  // Readers live in the framework's allocator; a new reader is null when it has no room.
  static void* operator new(size_t size) noexcept { return MemoryAllocate(size); }
  static void operator delete(void* block) { MemoryFree(block); }
};

// Chooses the reader by the file name's extension: "ogg" in any case is Ogg Vorbis,
// everything else WAVE.
class CAudioFile : public IAudioFile {
 public:
  CAudioFile() = default;
  CAudioFile(const CAudioFile&) = delete;
  CAudioFile& operator=(const CAudioFile&) = delete;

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
  ~CAudioFile() override;

 private:
  std::unique_ptr<IAudioFile> impl;
};

}  // namespace VostGameSDK4th::Base::Sound
