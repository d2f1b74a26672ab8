/*
 * Passes calls on to a reader that Open picks by extension and that lives until Close or the next
 * Open. Without a reader the calls answer with zero, null or false.
 */
#include "sdk/sound/AudioFile.h"

#include "sdk/base/util/PathUtil.h"
#include "sdk/sound/AudioFileOGG.h"
#include "sdk/sound/AudioFileWAVE.h"

namespace VostGameSDK4th::Base::Sound {
CAudioFile::~CAudioFile() { Close(); }

// The previous file is closed first, so a failed Open leaves nothing open.
bool CAudioFile::Open(const std::string& fileName) {
  Close();
  std::string name, extension;
  SplitExtension(fileName, name, extension);
  if (ToLowerPath(extension) == "ogg")
    impl.reset(new CAudioFileOGG);  // null when the framework's allocator has no room
  else
    impl.reset(new CAudioFileWAVE);
  if (impl && impl->Open(fileName)) return true;
  Close();
  return false;
}

void CAudioFile::Close() { impl.reset(); }

double CAudioFile::GetLength() { return impl ? impl->GetLength() : 0.0; }
// The format lies inside the reader, so the pointer is valid only until Close or the next Open.
const WAVEFORMATEX* CAudioFile::GetFormat() { return impl ? impl->GetFormat() : nullptr; }
double CAudioFile::GetPosition() { return impl ? impl->GetPosition() : 0.0; }
bool CAudioFile::SetPosition(double seconds) { return impl && impl->SetPosition(seconds); }
DWORD CAudioFile::Read(void* buffer, DWORD bytes, bool loop, int* endReached) {
  if (!impl) {
    // A closed file does not count as an ended one, so a caller that waits for the end must check
    // IsOpen too.
    if (endReached) *endReached = 0;
    return 0;
  }
  return impl->Read(buffer, bytes, loop, endReached);
}
DWORD CAudioFile::GetFileSize() { return impl ? impl->GetFileSize() : 0; }
bool CAudioFile::IsOpen() { return impl && impl->IsOpen(); }
int CAudioFile::GetType() { return impl ? impl->GetType() : 0; }

}  // namespace VostGameSDK4th::Base::Sound
