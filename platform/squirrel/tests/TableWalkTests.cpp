// A walk visits every slot its table held when it began and did not lose, however many slots the
// table has made: their counts are never renumbered under it. Tables here start their count where a
// narrower one would have been renumbered or would wrap, instead of making 10^9 slots first.
#include "platform/squirrel/Table.h"
#include "platform/squirrel/squirrel.h"
#include "platform/squirrel/tests/ScriptRunner.h"
#include <gtest/gtest.h>
#include <climits>
#include <string>

namespace {

using vost::squirrel::As;
using vost::squirrel::SQCount;
using vost::squirrel::SQTable;

// Seven slots made and removed before the walk, then a, b and c. Each visit makes and removes
// slots enough to compact and grow the table, and, in a script's walk, adds one it must not visit.
constexpr const char kWalks[] = R"(
function fill(t) {
  for (local i = 0; i < 7; i++) t["gone" + i] <- i
  for (local i = 0; i < 7; i++) delete t["gone" + i]
  t.a <- 1; t.b <- 2; t.c <- 3
}
function churn(t, visits) {
  for (local i = 0; i < 40; i++) { t["tmp" + i] <- i; if (i % 3) delete t["tmp" + i] }
  for (local i = 0; i < 40; i++) if (("tmp" + i) in t) delete t["tmp" + i]
  if (visits != null) t["new" + visits] <- visits
}
function walk(t) {
  local seen = ""
  foreach (k, v in t) { seen += k; churn(t, seen.len()) }
  return seen
}
function walkInAGenerator(t) {
  local seen = ""
  local keys = function(t) { foreach (k, v in t) yield k }
  foreach (k in keys(t)) { seen += k; churn(t, seen.len()) }
  return seen
}
)";

// Where the count stands when the walk begins: a few slots short of a limit, which the slots made
// during the walk pass.
struct Start {
  const char* name;
  SQCount slotsMade;
};
constexpr SQCount kShort = 3;
constexpr Start kStarts[] = {
    {"New", 10},
    {"AtAThirtyBitCount", (SQCount{1} << 30) - kShort},
    {"WhereAnIntWraps", SQCount{INT_MAX} - kShort},
    {"WhereAnUnsignedIntWraps", SQCount{UINT_MAX} - kShort},
    {"FarOn", SQCount{1} << 50},
};

class LongLivedTable : public ::testing::TestWithParam<Start> {
 protected:
  void SetUp() override {
    m_Vm = OpenCapturingVm();
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(m_Vm, kWalks, sizeof kWalks - 1, "walks.nut", SQTrue)));
    sq_pushroottable(m_Vm);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(m_Vm, 1, SQFalse, SQTrue))) << CapturedOutput();
    sq_pop(m_Vm, 1);
  }
  void TearDown() override { sq_close(m_Vm); }

  // Pushes a filled table whose count stands at the case's (fill makes ten slots).
  void PushFilledTable() {
    sq_newtable(m_Vm);
    HSQOBJECT t;
    sq_getstackobj(m_Vm, -1, &t);
    As<SQTable>(t)->StartCountAt(GetParam().slotsMade - 10);
    CallWithTable("fill", -1);
    sq_pop(m_Vm, 1);
  }
  // Calls the script's function `name` with the table at `at`; pushes what it returns.
  void CallWithTable(const char* name, SQInteger at) {
    HSQOBJECT t;
    sq_getstackobj(m_Vm, at, &t);
    sq_pushroottable(m_Vm);
    sq_pushstring(m_Vm, name, -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_Vm, -2)));
    sq_pushroottable(m_Vm);
    sq_pushobject(m_Vm, t);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(m_Vm, 2, SQTrue, SQTrue))) << CapturedOutput();
    sq_remove(m_Vm, -2);  // the function
    sq_remove(m_Vm, -2);  // the root table
  }
  std::string ScriptWalk(const char* name) {
    PushFilledTable();
    CallWithTable(name, -1);
    const SQChar* seen = "";
    sq_getstring(m_Vm, -1, &seen);
    std::string result = seen;
    sq_pop(m_Vm, 2);
    return result;
  }

  HSQUIRRELVM m_Vm = nullptr;
};

TEST_P(LongLivedTable, AScriptsWalkVisitsEverySlotItBeganWith) {
  EXPECT_EQ(ScriptWalk("walk"), "abc");
}

TEST_P(LongLivedTable, AWalkInASuspendedGeneratorVisitsEverySlotItBeganWith) {
  EXPECT_EQ(ScriptWalk("walkInAGenerator"), "abc");
}

// A host's walk meets the slots added as it steps; here none stay, so it meets exactly the three.
TEST_P(LongLivedTable, AHostsWalkVisitsEverySlotLeft) {
  PushFilledTable();
  std::string seen;
  sq_pushnull(m_Vm);
  while (SQ_SUCCEEDED(sq_next(m_Vm, -2))) {
    const SQChar* key = "";
    sq_getstring(m_Vm, -2, &key);
    seen += key;
    sq_pop(m_Vm, 2);
    sq_pushroottable(m_Vm);
    sq_pushstring(m_Vm, "churn", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(m_Vm, -2)));
    sq_pushroottable(m_Vm);
    sq_push(m_Vm, -5);  // the table, under the position, the root table and the function
    sq_pushnull(m_Vm);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(m_Vm, 3, SQFalse, SQTrue))) << CapturedOutput();
    sq_pop(m_Vm, 2);
    ASSERT_LT(seen.size(), 10u) << "the walk does not end";
  }
  EXPECT_EQ(seen, "abc");
}

INSTANTIATE_TEST_SUITE_P(Counts, LongLivedTable, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

}  // namespace
