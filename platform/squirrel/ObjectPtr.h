// Reference-counted base of every heap value and the owning value handle used inside the engine.
#pragma once
#include "platform/squirrel/squirrel.h"
#include <cassert>
#include <cstdint>
#include <cstring>

namespace vost::squirrel {

struct SQSharedState;
struct SQWeakRef;
struct SQReferenceVisitor;

// Where an object stands in a collection (see SQCollector); idle outside one.
enum class SQGcState : uint8_t { kIdle, kCandidate, kReached, kUnreached };

struct SQRefCounted {
  SQUnsignedInteger m_Refs = 0;
  int32_t m_GcRefs = 0;  // during a collection: references from outside the state's objects
  SQSharedState* m_ChainOwner = nullptr;  // every object but strings is listed so closing can break cycles
  SQRefCounted* m_Prev = nullptr;
  SQRefCounted* m_Next = nullptr;
  SQWeakRef* m_Weakref = nullptr;
  bool m_IsLeaf = false;  // holds no references (strings): freed at once, never deferred
  SQGcState m_GcState = SQGcState::kIdle;
  uint32_t m_Charged = 0;  // bytes counted against the chain owner's memory budget
  // Counts `bytes` against the owner's budget (see SQMemoryBudget), then joins its chain.
  SQRefCounted(SQSharedState* chainOwner, size_t bytes);
  SQRefCounted(const SQRefCounted&) = delete;
  SQRefCounted& operator=(const SQRefCounted&) = delete;
  virtual ~SQRefCounted();
  // Drops every reference this object holds to others (used when the VM closes).
  virtual void Finalize() {}
  // Shows the collector each counted reference this object holds, each once: one shown but not
  // counted would let the collector free what is still in use.
  virtual void VisitReferences(SQReferenceVisitor&) {}
  // Counted in what collectgarbage() returns (compiled functions and weak references are not).
  virtual bool ReportedByCollection() const { return true; }
  // Leaves the owner's chain and gives back its charge; the object no longer belongs to the state.
  void Detach();
};

// Frees an object whose last reference went away. Objects released while another is being freed
// are queued, so long chains of containers never recurse deeply on the C stack.
void DestroyObject(SQRefCounted* r);

// What a collection does with each reference an object holds.
struct SQReferenceVisitor {
  virtual void Reference(SQRefCounted* r) = 0;
  void Value(const SQObject& o) {
    if (ISREFCOUNTED(o._type)) Reference(o._unVal.pRefCounted);
  }
  template <class Range>
  void Values(const Range& values) {
    for (const SQObject& o : values) Value(o);
  }

 protected:
  ~SQReferenceVisitor() = default;
};

[[gnu::always_inline]] inline void AddRef(SQRefCounted* r) { ++r->m_Refs; }
[[gnu::always_inline]] inline void ReleaseRef(SQRefCounted* r) {
  if (--r->m_Refs == 0) {
    if (r->m_IsLeaf) delete r;
    else DestroyObject(r);
  }
}

struct SQString;
struct SQTable;
struct SQArray;
struct SQClosure;
struct SQNativeClosure;
struct SQGenerator;
struct SQUserData;
struct SQFunctionProto;
struct SQClass;
struct SQInstance;

template <class T> struct SQTypeOf;
#define SQ_TYPE_OF(T, tag) \
  template <> struct SQTypeOf<T> { static constexpr SQObjectType value = tag; }
SQ_TYPE_OF(SQString, OT_STRING);
SQ_TYPE_OF(SQTable, OT_TABLE);
SQ_TYPE_OF(SQArray, OT_ARRAY);
SQ_TYPE_OF(SQClosure, OT_CLOSURE);
SQ_TYPE_OF(SQNativeClosure, OT_NATIVECLOSURE);
SQ_TYPE_OF(SQGenerator, OT_GENERATOR);
SQ_TYPE_OF(SQUserData, OT_USERDATA);
SQ_TYPE_OF(SQFunctionProto, OT_FUNCPROTO);
SQ_TYPE_OF(SQClass, OT_CLASS);
SQ_TYPE_OF(SQInstance, OT_INSTANCE);
SQ_TYPE_OF(SQWeakRef, OT_WEAKREF);
SQ_TYPE_OF(SQVM, OT_THREAD);
#undef SQ_TYPE_OF

// The handle's small operations are on every step of the interpreter loop, whose size would
// otherwise leave some out of line: always inline.
struct ObjectPtr : SQObject {
  ObjectPtr() { SetRaw(OT_NULL, nullptr); }
  ObjectPtr(const ObjectPtr& o) : SQObject(o) { Hold(o); }
  ObjectPtr(const SQObject& o) : SQObject(o) { Hold(o); }
  ObjectPtr(ObjectPtr&& o) noexcept : SQObject(o) { o.SetRaw(OT_NULL, nullptr); }
  template <class T, class = decltype(SQTypeOf<T>::value)>
  ObjectPtr(T* p) {  // NOLINT: values convert implicitly, as in the language
    SetRaw(SQTypeOf<T>::value, p);
    Hold(*this);
  }
  static ObjectPtr Integer(SQInteger n) {
    ObjectPtr o;
    o._type = OT_INTEGER;
    o._unVal.nInteger = n;
    return o;
  }
  static ObjectPtr Float(SQFloat f) {
    ObjectPtr o;
    o._type = OT_FLOAT;
    o._unVal.fFloat = f;
    return o;
  }
  static ObjectPtr Bool(bool b) {
    ObjectPtr o;
    o._type = OT_BOOL;
    o._unVal.nInteger = b ? 1 : 0;
    return o;
  }
  static ObjectPtr UserPointer(SQUserPointer p) {
    ObjectPtr o;
    o._type = OT_USERPOINTER;
    o._unVal.pUserPointer = p;
    return o;
  }
  ~ObjectPtr() { Drop(); }
  [[gnu::always_inline]] ObjectPtr& operator=(const ObjectPtr& o) { return Assign(o); }
  [[gnu::always_inline]] ObjectPtr& operator=(const SQObject& o) { return Assign(o); }
  [[gnu::always_inline]] ObjectPtr& operator=(ObjectPtr&& o) noexcept {  // on every stack move
    if (IsScalar(o._type)) {
      SQObjectType t = o._type;
      SQInteger n = o._unVal.nInteger;
      o.SetRaw(OT_NULL, nullptr);
      SetScalar(t, n);
    } else if (this != &o) {
      SQObject old = *this;
      static_cast<SQObject&>(*this) = o;
      o.SetRaw(OT_NULL, nullptr);
      if (ISREFCOUNTED(old._type)) ReleaseRef(old._unVal.pRefCounted);
    }
    return *this;
  }
  // Numbers and bools are stored field by field and copied through their fields: reading a whole
  // value back right after one of its fields was written stalls the processor.
  [[gnu::always_inline]] static bool IsScalar(SQObjectType t) { return (t & SQOBJECT_NUMERIC) || t == OT_BOOL; }
  [[gnu::always_inline]] void SetInteger(SQInteger n) { SetScalar(OT_INTEGER, n); }
  [[gnu::always_inline]] void SetBool(bool b) { SetScalar(OT_BOOL, b ? 1 : 0); }
  [[gnu::always_inline]] void SetFloat(SQFloat f) {
    uint32_t bits;
    static_assert(sizeof bits == sizeof f, "a float fills the integer field");
    std::memcpy(&bits, &f, sizeof bits);
    SetScalar(OT_FLOAT, static_cast<SQInteger>(bits));
  }
  // Stores into a slot that holds null (the stack above its top): there is nothing to release.
  [[gnu::always_inline]] void Fill(const SQObject& o) {
    assert(_type == OT_NULL && "filled a slot that holds a value");
    if (IsScalar(o._type)) {
      FillScalar(o._type, o._unVal.nInteger);
    } else {
      const SQObject v = o;
      static_cast<SQObject&>(*this) = v;
      Hold(v);
    }
  }
  [[gnu::always_inline]] void FillInteger(SQInteger n) {
    assert(_type == OT_NULL && "filled a slot that holds a value");
    FillScalar(OT_INTEGER, n);
  }
  [[gnu::always_inline]] void Null() {
    SQObjectType t = _type;
    SQRefCounted* r = _unVal.pRefCounted;
    SetRaw(OT_NULL, nullptr);
    if (ISREFCOUNTED(t)) ReleaseRef(r);
  }

 private:
  [[gnu::always_inline]] void SetScalar(SQObjectType t, SQInteger n) {
    if (ISREFCOUNTED(_type)) Null();
    FillScalar(t, n);
  }
  [[gnu::always_inline]] void FillScalar(SQObjectType t, SQInteger n) {
    _type = t;
    uint64_t bits = static_cast<SQUnsignedInteger>(n);  // the whole field: no stale upper half
    static_assert(sizeof bits == sizeof _unVal, "one store writes the value");
    std::memcpy(&_unVal, &bits, sizeof bits);
  }
  [[gnu::always_inline]] void SetRaw(SQObjectType t, void* p) {
    _type = t;
    _unVal.pRefCounted = static_cast<SQRefCounted*>(p);
  }
  // Counts a reference to `v`, the source of a copy: the count is found through the source's
  // pointer, not read back from the copy just written (which would wait for that store).
  [[gnu::always_inline]] static void Hold(const SQObject& v) {
    if (ISREFCOUNTED(v._type)) AddRef(v._unVal.pRefCounted);
  }
  [[gnu::always_inline]] void Drop() {
    if (ISREFCOUNTED(_type)) ReleaseRef(_unVal.pRefCounted);
  }
  [[gnu::always_inline]] ObjectPtr& Assign(const SQObject& o) {  // on every stack copy
    if (IsScalar(o._type)) {
      SetScalar(o._type, o._unVal.nInteger);
      return *this;
    }
    const SQObject v = o, old = *this;
    static_cast<SQObject&>(*this) = v;
    Hold(v);
    if (ISREFCOUNTED(old._type)) ReleaseRef(old._unVal.pRefCounted);
    return *this;
  }
};

inline SQObjectType GetType(const SQObject& o) { return o._type; }
inline SQInteger AsInteger(const SQObject& o) { return o._unVal.nInteger; }
inline SQFloat AsFloat(const SQObject& o) { return o._unVal.fFloat; }
template <class T> inline T* As(const SQObject& o) { return static_cast<T*>(o._unVal.pRefCounted); }

inline bool IsFalse(const SQObject& o) {
  switch (o._type) {
    case OT_NULL: return true;
    case OT_INTEGER:
    case OT_BOOL: return o._unVal.nInteger == 0;
    case OT_FLOAT: return o._unVal.fFloat == 0.0f;
    default: return false;
  }
}
// Identity of two values as table keys and for ==/!= between equal types: floats by their bits,
// as 2.2 compares them (-0.0 differs from 0.0, a NaN equals itself).
inline bool RawEqual(const SQObject& a, const SQObject& b) {
  if (a._type != b._type) return false;
  if (a._type == OT_INTEGER || a._type == OT_BOOL || a._type == OT_FLOAT) return a._unVal.nInteger == b._unVal.nInteger;
  return a._unVal.pRefCounted == b._unVal.pRefCounted;
}
// How two integers order: by the sign of their difference in 32 bits, as 2.2 orders them (values
// more than 2^31 apart order the other way round).
inline SQInteger IntegerOrder(SQInteger a, SQInteger b) {
  return static_cast<SQInteger>(static_cast<SQUnsignedInteger>(a) - static_cast<SQUnsignedInteger>(b));
}

}  // namespace vost::squirrel
