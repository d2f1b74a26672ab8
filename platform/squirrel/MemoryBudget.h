// What the scripts of one VM hold in memory, against a limit the host sets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vost::squirrel {

// Bytes held by what scripts made: objects, strings and the storage of arrays and tables. Past the
// limit, a request made while a script runs fails with std::bad_alloc, which the interpreter turns
// into "not enough memory"; the host's own requests are counted but never refused. Lives on the
// heap until the state is gone and the last block it counted is freed (container storage may
// outlive the state in values the embedder still holds).
struct SQMemoryBudget {
  size_t m_Used = 0;
  size_t m_Limit = SIZE_MAX;
  size_t m_Blocks = 0;  // container blocks still allocated
  bool m_StateGone = false;

  void Charge(size_t bytes);
  void Refund(size_t bytes) { m_Used -= bytes; }
  void FreeBlock(size_t bytes) {
    Refund(bytes);
    if (--m_Blocks == 0 && m_StateGone) delete this;
  }
  void AbandonState() {
    m_StateGone = true;
    if (m_Blocks == 0) delete this;
  }
};

// The allocator of container storage counted against a state's budget.
template <class T>
struct Budgeted {
  using value_type = T;
  SQMemoryBudget* m_Budget;
  explicit Budgeted(SQMemoryBudget* budget) : m_Budget(budget) {}
  template <class U>
  Budgeted(const Budgeted<U>& o) : m_Budget(o.m_Budget) {}  // NOLINT: allocators convert
  T* allocate(size_t n) {
    m_Budget->Charge(n * sizeof(T));
    ++m_Budget->m_Blocks;
    try {
      return std::allocator<T>().allocate(n);
    } catch (...) {
      m_Budget->FreeBlock(n * sizeof(T));
      throw;
    }
  }
  void deallocate(T* p, size_t n) {
    std::allocator<T>().deallocate(p, n);
    m_Budget->FreeBlock(n * sizeof(T));
  }
  template <class U>
  bool operator==(const Budgeted<U>& o) const { return m_Budget == o.m_Budget; }
  template <class U>
  bool operator!=(const Budgeted<U>& o) const { return m_Budget != o.m_Budget; }
};

template <class T>
using BudgetedVector = std::vector<T, Budgeted<T>>;

}  // namespace vost::squirrel
