// The part shared by the facade and the chooser: every operation goes to the file object they
// own, and without one reads as 0, false or nothing.
#pragma once

#include <memory>

#include "sdk/base/file/IFile.h"

namespace VostGameSDK4th::Base::File {

class CForwardingFile : public IFile {
 public:
  void Close() override { m_pTarget.reset(); }
  unsigned Read(void* buffer, unsigned itemSize, unsigned itemCount) override {
    return m_pTarget ? m_pTarget->Read(buffer, itemSize, itemCount) : 0;
  }
  unsigned Write(const void* buffer, unsigned itemSize, unsigned itemCount) override {
    return m_pTarget ? m_pTarget->Write(buffer, itemSize, itemCount) : 0;
  }
  int GetSize() override { return m_pTarget ? m_pTarget->GetSize() : 0; }
  bool Seek(int offset, int origin) override { return m_pTarget && m_pTarget->Seek(offset, origin); }
  int Tell() override { return m_pTarget ? m_pTarget->Tell() : 0; }
  void Rewind() override {
    if (m_pTarget) m_pTarget->Rewind();
  }
  bool IsOpen() override { return m_pTarget && m_pTarget->IsOpen(); }
  bool TakeWhole(ByteBuffer& bytes) override { return m_pTarget && m_pTarget->TakeWhole(bytes); }

 protected:
  std::unique_ptr<IFile> m_pTarget;
};

}  // namespace VostGameSDK4th::Base::File
