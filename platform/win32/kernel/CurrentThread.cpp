/*
 * Thread ids come from one atomic counter starting at 1; 0 in a thread's own slot means none was
 * adopted or drawn yet.
 */
#include "platform/win32/kernel/Kernel.h"
#include "platform/win32/kernel/Threads.h"

#include <atomic>

namespace vost::kernel {
namespace {
std::atomic<DWORD> g_NextId{1};
thread_local DWORD t_id = 0;
}  // namespace

DWORD NewThreadId() { return g_NextId.fetch_add(1, std::memory_order_relaxed); }

void AdoptThreadId(DWORD id) { t_id = id; }

}  // namespace vost::kernel

DWORD GetCurrentThreadId() {
  using namespace vost::kernel;
  if (t_id == 0) t_id = NewThreadId();
  return t_id;
}
