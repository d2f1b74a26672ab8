// State shared by a VM and its threads: strings, registry, constants, default delegates, callbacks.
#pragma once
#include "platform/squirrel/String.h"
#include "platform/squirrel/Table.h"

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

  SQStringTable _strings;
  SQRefCounted* _chain = nullptr;
  ObjectPtr _registry;
  ObjectPtr _consts;
  ObjectPtr _metamethodNames[MT_LAST];
  ObjectPtr _constructorName;
  ObjectPtr _tableDelegate, _arrayDelegate, _stringDelegate, _numberDelegate, _closureDelegate,
      _generatorDelegate, _threadDelegate, _classDelegate, _instanceDelegate, _weakrefDelegate;
  SQPRINTFUNCTION _printfunc = nullptr;
  SQCOMPILERERROR _compilererrorhandler = nullptr;
  bool _debuginfo = true;
  bool _notifyallexceptions = false;
};

const SQChar* TypeName(SQObjectType t);
