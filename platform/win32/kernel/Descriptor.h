// Inside the kernel layer: an open file descriptor closed with its owner.
#pragma once

#include <unistd.h>

namespace vost::kernel {

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : m_Fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Reset(-1); }
  void Reset(int fd) {
    if (m_Fd >= 0) close(m_Fd);
    m_Fd = fd;
  }
  int Get() const { return m_Fd; }
  // Hands the descriptor over to the caller.
  int Release() {
    const int fd = m_Fd;
    m_Fd = -1;
    return fd;
  }

 private:
  int m_Fd;
};

}  // namespace vost::kernel
