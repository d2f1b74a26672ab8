// The one read/write interface behind which loose files and archive entries look alike.
#pragma once

#include "sdk/base/file/LargeBlockReserve.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace VostGameSDK4th::Base::File {

// An allocator whose growing leaves the new elements uninitialised: a buffer about to be written
// whole (a file read, a block decoded) is not zero-filled first. Large buffers come from and go
// back to the files' reserve of blocks, whose pages stay in place between reads.
template <class T>
struct OverwrittenAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = OverwrittenAllocator<U>;
  };
  OverwrittenAllocator() noexcept = default;
  template <class U>
  OverwrittenAllocator(const OverwrittenAllocator<U>&) noexcept {}
  T* allocate(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    if (count * sizeof(T) < CLargeBlockReserve::kSmallestBlock) return std::allocator<T>::allocate(count);
    return static_cast<T*>(CLargeBlockReserve::Files().Take(count * sizeof(T)));
  }
  void deallocate(T* p, size_t count) noexcept {
    if (count * sizeof(T) < CLargeBlockReserve::kSmallestBlock) return std::allocator<T>::deallocate(p, count);
    CLargeBlockReserve::Files().Give(p);
  }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// The bytes of a whole file. Whole-file reads leave room for one byte more, so that a reader may
// keep a terminator after the bytes without moving them.
using ByteBuffer = std::vector<uint8_t, OverwrittenAllocator<uint8_t>>;

class IFile {
 public:
  virtual bool Create(const std::string& path, bool truncate) = 0;
  // 1 opened; 0 not found; -1 found but unusable.
  virtual int Load(const std::string& path) = 0;
  virtual void Close() = 0;
  // Number of whole items read or written.
  virtual unsigned Read(void* buffer, unsigned itemSize, unsigned itemCount) = 0;
  virtual unsigned Write(const void* buffer, unsigned itemSize, unsigned itemCount) = 0;
  virtual int GetSize() = 0;
  // origin: 0 beginning, 1 current position, 2 end.
  virtual bool Seek(int offset, int origin) = 0;
  virtual int Tell() = 0;
  virtual void Rewind() = 0;
  virtual bool IsOpen() = 0;
  // The whole file from its start into bytes, all or false; the file may be left closed (an
  // archive entry hands over the bytes it decoded rather than copying them).
  virtual bool TakeWhole(ByteBuffer& bytes) {
    const int size = GetSize();
    if (size < 0) return false;
    bytes.clear();
    bytes.reserve(static_cast<size_t>(size) + 1);
    bytes.resize(static_cast<size_t>(size));
    Rewind();
    return size == 0 || Read(bytes.data(), static_cast<unsigned>(size), 1) == 1;
  }
  virtual ~IFile() = default;
};

}  // namespace VostGameSDK4th::Base::File
