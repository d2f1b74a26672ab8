// State shared by a VM and its threads: strings, registry, constants, default delegates, callbacks.
#pragma once
#include "platform/squirrel/ScriptHost.h"
#include "platform/squirrel/String.h"
#include "platform/squirrel/Table.h"
#include <string>
#include <unordered_map>
#include <vector>

namespace vost::squirrel {

enum SQMetaMethod {
  kMtAdd, kMtSub, kMtMul, kMtDiv, kMtUnm, kMtModulo, kMtSet, kMtGet, kMtTypeof, kMtNexti, kMtCmp,
  kMtCall, kMtCloned, kMtNewslot, kMtDelslot, kMtTostring, kMtNewmember, kMtInherited, kMtLast
};

struct SQSharedState {
  SQSharedState();
  ~SQSharedState();
  // Breaks every reference cycle and frees all objects still alive.
  void CloseAll();

  ObjectPtr String(const SQChar* s, SQInteger len = -1);
  template <class T>
  Budgeted<T> Allocator() const { return Budgeted<T>(m_Memory); }
  SQTable* NewTable(SQInteger sizeHint = 0) { return new SQTable(this, sizeHint); }
  // The metamethod a name stands for, or -1.
  int MetaMethodIndex(const SQObject& name) const;
  // Turns a line of code compiled under `source` into the file and line it was written on, when
  // SetSourceParts told where that source came from; else leaves both alone.
  void FindWrittenPlace(const SQChar*& source, SQInteger& line) const;

  SQMemoryBudget* m_Memory = new SQMemoryBudget();
  SQStringTable m_Strings;
  SQRefCounted* m_Chain = nullptr;
  bool m_Collecting = false;  // a collection walks the chain (see SQCollector)
  ObjectPtr m_Registry;
  ObjectPtr m_Consts;
  ObjectPtr m_MetamethodNames[kMtLast];
  ObjectPtr m_ConstructorName;
  // Kept so that raising "not enough memory" finds the text made and needs no memory itself.
  ObjectPtr m_OutOfMemoryText;
  ObjectPtr m_TableDelegate, m_ArrayDelegate, m_StringDelegate, m_NumberDelegate, m_ClosureDelegate,
      m_GeneratorDelegate, m_ThreadDelegate, m_ClassDelegate, m_InstanceDelegate, m_WeakrefDelegate;
  SQPRINTFUNCTION m_Printfunc = nullptr;
  SQCOMPILERERROR m_Compilererrorhandler = nullptr;
  bool m_Debuginfo = false;
  bool m_Fuse = true;  // functions compiled from now on get fused runs (see SetFusion)
  // Sizes a script may ask for (see SetMemoryLimit). Beyond them a request fails with "not enough
  // memory" instead of reaching the allocator, whose failure would end the host.
  SQInteger m_MaxContainerSize = 1 << 26;  // elements of an array or slots of a table
  SQInteger m_MaxStringLength = 1 << 28;  // bytes
  // Backward jumps and tail calls left before "step limit reached" (see SetStepLimit).
  int64_t m_StepsLeft = INT64_MAX;  // compile line events for the debug hook
  // Asked when those run out (see SetStepLimitHook); null stops the script at once.
  const SQChar* (*m_StepLimitHook)(SQVM* v, void* data) = nullptr;
  void* m_StepLimitData = nullptr;
  bool m_Notifyallexceptions = false;
  std::unordered_map<std::string, std::vector<SourcePart>> m_SourceParts;  // by source name
};

constexpr const char* kOutOfMemory = "not enough memory";

}  // namespace vost::squirrel
