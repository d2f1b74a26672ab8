// Makes every C++ allocation of the calling thread fail while switched on, to show that a piece of
// the engine needs no memory. The test program replaces the global allocation functions for it.
#pragma once

void SetAllocationsFail(bool fail);

// Allocations fail for the life of the object.
struct FailingAllocations {
  FailingAllocations() { SetAllocationsFail(true); }
  ~FailingAllocations() { SetAllocationsFail(false); }
  FailingAllocations(const FailingAllocations&) = delete;
  FailingAllocations& operator=(const FailingAllocations&) = delete;
};
