// State shared by a VM and its threads: strings, registry, constants, default delegates, callbacks.
#pragma once
#include "platform/squirrel/String.h"
#include "platform/squirrel/Table.h"

namespace vost::squirrel {

enum SQMetaMethod {
  MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_UNM, MT_MODULO, MT_SET, MT_GET, MT_TYPEOF, MT_NEXTI, MT_CMP,
  MT_CALL, MT_CLONED, MT_NEWSLOT, MT_DELSLOT, MT_TOSTRING, MT_NEWMEMBER, MT_INHERITED, MT_LAST
};

struct SQSharedState {
  SQSharedState();
  ~SQSharedState();
  // Breaks every reference cycle and frees all objects still alive.
  void CloseAll();

  ObjectPtr String(const SQChar* s, SQInteger len = -1);
  SQTable* NewTable(SQInteger sizeHint = 0) { return new SQTable(this, sizeHint); }

  SQStringTable m_strings;
  SQRefCounted* m_chain = nullptr;
  ObjectPtr m_registry;
  ObjectPtr m_consts;
  ObjectPtr m_metamethodNames[MT_LAST];
  ObjectPtr m_constructorName;
  ObjectPtr m_tableDelegate, m_arrayDelegate, m_stringDelegate, m_numberDelegate, m_closureDelegate,
      m_generatorDelegate, m_threadDelegate, m_classDelegate, m_instanceDelegate, m_weakrefDelegate;
  SQPRINTFUNCTION m_printfunc = nullptr;
  SQCOMPILERERROR m_compilererrorhandler = nullptr;
  bool m_debuginfo = false;
  // Sizes a script may ask for (see SetMemoryLimit). Beyond them a request fails with "not enough
  // memory" instead of reaching the allocator, whose failure would end the host.
  SQInteger m_maxContainerSize = 1 << 26;  // elements of an array or slots of a table
  SQInteger m_maxStringLength = 1 << 28;  // bytes
  // Backward jumps and tail calls left before "step limit reached" (see SetStepLimit).
  int64_t m_stepsLeft = INT64_MAX;  // compile line events for the debug hook
  bool m_notifyallexceptions = false;
};

const SQChar* TypeName(SQObjectType t);

constexpr const char* kOutOfMemory = "not enough memory";

}  // namespace vost::squirrel
