#include "platform/squirrel/Collector.h"
#include <cassert>

namespace vost::squirrel {

void SQCollector::List::Append(SQRefCounted* r) {
  r->m_Prev = tail;
  r->m_Next = nullptr;
  (tail ? tail->m_Next : head) = r;
  tail = r;
}

void SQCollector::List::Remove(SQRefCounted* r) {
  (r->m_Prev ? r->m_Prev->m_Next : head) = r->m_Next;
  (r->m_Next ? r->m_Next->m_Prev : tail) = r->m_Prev;
}

namespace {
// Takes each reference between the state's objects off the count of the object referred to: what
// is left was made from outside.
struct InsideReferences final : SQReferenceVisitor {
  SQSharedState* ss;
  explicit InsideReferences(SQSharedState* s) : ss(s) {}
  void Reference(SQRefCounted* r) override {
    if (r->m_ChainOwner == ss) --r->m_GcRefs;
  }
};

// Moves what a reached object refers to from the unreached list to the end of the reached one,
// whose walk then comes to it.
struct Reach final : SQReferenceVisitor {
  SQSharedState* ss;
  SQCollector::List& reached;
  SQCollector::List& unreached;
  Reach(SQSharedState* s, SQCollector::List& r, SQCollector::List& u) : ss(s), reached(r), unreached(u) {}
  void Reference(SQRefCounted* r) override {
    if (r->m_ChainOwner != ss || r->m_GcState != SQGcState::kUnreached) return;
    unreached.Remove(r);
    r->m_GcState = SQGcState::kReached;
    reached.Append(r);
  }
};
}  // namespace

SQInteger SQCollector::Collect() {
  // A release hook run by a collection may call back into scripts: the walk in progress owns the chain.
  if (m_Ss->m_Collecting) return 0;
  m_Ss->m_Collecting = true;
  CountOutsideReferences();
  List reached, unreached;
  SplitChain(reached, unreached);
  SpreadFromReached(reached, unreached);
  // The chain again, the unreached first: nothing but their own releases moves them from now on.
  for (SQRefCounted* r = reached.head; r; r = r->m_Next) r->m_GcState = SQGcState::kIdle;
  if (unreached.tail) {
    unreached.tail->m_Next = reached.head;
    if (reached.head) reached.head->m_Prev = unreached.tail;
  }
  m_Ss->m_Chain = unreached.head ? unreached.head : reached.head;
  SQInteger freed = ReleaseUnreached(unreached.head);
  m_Ss->m_Collecting = false;
  return freed;
}

void SQCollector::CountOutsideReferences() {
  for (SQRefCounted* r = m_Ss->m_Chain; r; r = r->m_Next) {
    r->m_GcRefs = static_cast<int32_t>(r->m_Refs);
    r->m_GcState = SQGcState::kCandidate;
  }
  InsideReferences inside(m_Ss);
  for (SQRefCounted* r = m_Ss->m_Chain; r; r = r->m_Next) r->VisitReferences(inside);
}

// In chain order, so the unreached keep theirs (newest first) for the release walk.
void SQCollector::SplitChain(List& reached, List& unreached) {
  for (SQRefCounted* r = m_Ss->m_Chain; r;) {
    SQRefCounted* next = r->m_Next;
    assert(r->m_GcRefs >= 0 && "an object showed a reference it does not count");
    bool outside = r->m_GcRefs > 0;
    r->m_GcState = outside ? SQGcState::kReached : SQGcState::kUnreached;
    (outside ? reached : unreached).Append(r);
    r = next;
  }
}

void SQCollector::SpreadFromReached(List& reached, List& unreached) {
  Reach reach(m_Ss, reached, unreached);
  for (SQRefCounted* r = reached.head; r; r = r->m_Next) r->VisitReferences(reach);
}

// Each unreached object is held while it drops its references (freeing those only it held, which
// leave the chain), then released; the next is held before, so nothing a release runs (a hook) can
// free the walk's next step.
SQInteger SQCollector::ReleaseUnreached(SQRefCounted* first) {
  SQInteger released = 0;
  if (first) AddRef(first);
  for (SQRefCounted* r = first; r;) {
    r->Finalize();
    SQRefCounted* next = r->m_Next;
    if (next && next->m_GcState == SQGcState::kUnreached) AddRef(next);
    else next = nullptr;
    r->m_GcState = SQGcState::kIdle;
    if (r->ReportedByCollection()) ++released;
    ReleaseRef(r);
    r = next;
  }
  return released;
}

}  // namespace vost::squirrel
