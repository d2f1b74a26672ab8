// Frees the reference cycles nothing can reach any more (collectgarbage()).
#pragma once
#include "platform/squirrel/SharedState.h"

namespace vost::squirrel {

// A collection over every object of one state. An object is kept when some of its references come
// from outside the state's objects (the host's handles, natives' values, the shared state's own
// tables) or when a kept object refers to it: whoever holds a value, however, keeps it, and only what
// is held by unreachable objects alone is freed. Nothing is allocated and nothing recurses, so
// collecting works however little memory is left and however deep the structures are.
class SQCollector {
 public:
  explicit SQCollector(SQSharedState* ss) : m_Ss(ss) {}
  // Finalizes and releases the unreachable objects, newest first; returns how many the walk
  // itself released (objects freed on the way by another's release are not counted), as 2.2 counts.
  SQInteger Collect();

  // The objects of one kind of the walk, linked through their chain links.
  struct List {
    SQRefCounted* head = nullptr;
    SQRefCounted* tail = nullptr;
    void Append(SQRefCounted* r);
    void Remove(SQRefCounted* r);
  };

 private:
  void CountOutsideReferences();
  void SplitChain(List& reached, List& unreached);
  void SpreadFromReached(List& reached, List& unreached);
  SQInteger ReleaseUnreached(SQRefCounted* first);

  SQSharedState* m_Ss;
};

}  // namespace vost::squirrel
