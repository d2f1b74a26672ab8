/*
 * Runs small Squirrel scripts and compares everything each one prints with a fixed text, which
 * pins down arithmetic, control flow, classes, metamethods, generators, threads and the wording of
 * error messages. Each row of the table becomes a test of its own: googletest hands the row to the
 * one test body, which passes the script to RunScript and compares the string that comes back.
 * RunScript starts from a fresh VM and an emptied capture, so rows share no globals and may run in
 * any order. Covering another behaviour takes only a new row.
 */
#include "platform/squirrel/tests/ScriptRunner.h"
#include <gtest/gtest.h>

namespace {
// One row: a test's name, its source and its exact output. Rows are filled by position, so
// reordering the fields would silently swap their meanings, all three having the same type. A row
// with only two strings would still compile and leave the last pointer null, which the comparison
// with a std::string must not be given. The pointers refer to string literals, so copies of a row
// stay valid for the whole run.
struct Case {
  // Becomes the end of the test's full name, so googletest accepts only letters, digits and
  // underscores here, and each name must be unique in the table. A space, a dash or a duplicate
  // stops the whole test program at startup instead of failing one row.
  const char* name;
  const char* script;
  // The complete output, matched byte for byte. Squirrel's print adds no newline, so none is
  // expected, but a script's own separators count: for_loop ends in a space because each pass
  // appends one. Rows that catch an error print its message, so rewording a runtime error breaks
  // them. In the two rows ending in a dead weak reference, (nil) is the way glibc writes a null
  // pointer.
  const char* expected;
};

// Many rows use values that tell similar rules apart. In free_variables the closure copies x when
// it is created, so f(1) is 10 + 1 = 11 although x is 20 by then. In const_enum, Green = 5 does
// not move the counter, so Blue is 1, not 6. In switch, the value 1 falls through and prints both
// "one" and "two". In nexti the keys go null, 0, 1, 2, null and _get squares them, giving 014. In
// return_inside_try_in_loop, the later throw shows that leaving a try early also drops its
// handler.
const Case kCases[] = {
    {"print", "print(\"hello\")", "hello"},
    {"integer_arith", "print(7/2 + \" \" + 7%3 + \" \" + (-7/2) + \" \" + (2*3-1))", "3 1 -3 5"},
    {"float_arith", "print(7/2.0 + \" \" + 1.5*2 + \" \" + (1 + 0.25))", "3.5 3 1.25"},
    {"bitwise", "print((5 & 3) + \" \" + (5 | 3) + \" \" + (5 ^ 3) + \" \" + (~5) + \" \" + (1 << 4) + \" \" + (-16 >> 2) + \" \" + (-16 >>> 28))", "1 7 6 -6 16 -4 15"},
    {"int_overflow_wraps", "local a = 2147483647; a++; print(a)", "-2147483648"},
    {"comparison", "print((1 < 2) + \" \" + (2 <= 1) + \" \" + (\"abc\" < \"abd\") + \" \" + (1 == 1.0) + \" \" + (null == null) + \" \" + (\"1\" == 1))", "true false true true true false"},
    {"logic", "print((null || \"x\") + \" \" + (0 && 1) + \" \" + (!0) + \" \" + (1 ? \"y\" : \"n\"))", "x 0 true y"},
    {"strings_escapes", "print(\"a\\tb\\x41\\\\\\\"\" + @\"c\"\"d\\n\")", "a\tbA\\\"c\"d\\n"},
    {"locals_and_compound", "local a = 10; a += 5; a -= 3; a *= 2; a /= 4; a %= 4; print(a)", "2"},
    {"increments", "local i = 5; local j = i++; local k = ++i; print(i + \" \" + j + \" \" + k + \" \" + i-- + \" \" + --i)", "7 5 7 7 5"},
    {"globals", "x <- 3; x = x + 1; ::y <- 10; print(x + \" \" + ::y + \" \" + getroottable().x)", "4 10 4"},
    {"if_else", "local a = 3; if (a > 5) print(\"big\"); else if (a > 2) print(\"mid\"); else print(\"small\")", "mid"},
    {"while_break_continue", "local i = 0, s = 0; while (true) { i++; if (i % 2) continue; if (i > 10) break; s += i; } print(s)", "30"},
    {"do_while", "local i = 0; do { i += 3 } while (i < 10); print(i)", "12"},
    {"for_loop", "local s = \"\"; for (local i = 0, j = 10; i < 3; i++, j--) s += i + \":\" + j + \" \"; print(s)", "0:10 1:9 2:8 "},
    {"switch", "foreach (v in [1, 2, 3, \"x\"]) { switch (v) { case 1: print(\"one \"); case 2: print(\"two \"); break; case \"x\": print(\"ex \"); break; default: print(\"other \") } }", "one two two other ex "},
    {"functions", "function add(a, b) { return a + b } print(add(2, 3))", "5"},
    {"recursion", "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } print(fib(20))", "6765"},
    {"varargs", "function f(a, ...) { local s = a; for (local i = 0; i < vargc; i++) s += vargv[i]; return s } print(f(1) + \" \" + f(1, 2, 3))", "1 6"},
    {"free_variables", "local x = 10\nlocal f = function(y) : (x) { return x + y }\nx = 20\nprint(f(1))", "11"},
    {"function_expression_in_table", "local t = { a = 1, function get() { return a } }\nprint(t.get())", "1"},
    {"arrays", "local a = [1, 2, 3]; a.append(4); a.push(5); print(a.len() + \" \" + a[4] + \" \" + a.top() + \" \" + a.pop() + \" \" + a.len())", "5 5 5 5 4"},
    {"array_methods", "local a = [5, 3, 9, 1]; a.sort(); local s = \"\"; foreach (v in a) s += v; a.reverse(); s += \" \" + a[0]; a.insert(1, 7); a.remove(0); s += \" \" + a[0] + \" \" + a.slice(1, 3).len(); print(s)", "1359 9 7 2"},
    {"array_sort_custom", "local a = [1, 5, 3]; a.sort(function(x, y) { return y - x }); print(a[0])", "5"},
    {"tables", "local t = { a = 1, b = \"two\", [\"c\"] = 3 }\nt.d <- 4\nt.a = 5\nprint(t.a + t.b + t.c + t.d + \" \" + t.len() + \" \" + (\"a\" in t) + \" \" + (\"z\" in t))", "5two34 4 true false"},
    {"table_delete", "local t = { a = 1, b = 2 }\nlocal v = delete t.a\nprint(v + \" \" + t.len() + \" \" + (\"a\" in t))", "1 1 false"},
    {"foreach_table", "local t = { a = 1 }\nforeach (k, v in t) print(k + \"=\" + v)", "a=1"},
    {"foreach_array_keys", "foreach (i, v in [\"x\", \"y\"]) print(i + v)", "0x1y"},
    {"foreach_string", "foreach (c in \"AB\") print(c + \" \")", "65 66 "},
    {"classes", "class Foo { x = 1; constructor(a) { x = a } function get() { return x } } local f = Foo(7); print(f.get() + \" \" + f.x + \" \" + (f instanceof Foo))", "7 7 true"},
    {"inheritance", "class A { function name() { return \"A\" } function hello() { return \"hello \" + name() } } class B extends A { function name() { return \"B+\" + A.name() } } print(B().hello())", "hello B+A"},
    {"base_constructor", "class A { v = 0; constructor(x) { v = x } } class B extends A { w = 0; constructor(x) { A.constructor(x * 2); w = x } } local b = B(3); print(b.v + \" \" + b.w)", "6 3"},
    {"static_members", "class C { static count = 5; function get() { return count } } print(C.count + \" \" + C().get())", "5 5"},
    {"class_attributes", "class C </ tag = \"cls\" /> { </ kind = \"field\" /> x = 1 } print(C.getattributes(null).tag + \" \" + C.getattributes(\"x\").kind)", "cls field"},
    {"instance_fields_independent", "class P { a = null; constructor() { a = [] } } local p = P(), q = P(); p.a.append(1); print(p.a.len() + \" \" + q.a.len())", "1 0"},
    {"class_typeof", "class C {} print(typeof C + \" \" + typeof C() + \" \" + typeof 1 + \" \" + typeof 1.0 + \" \" + typeof \"s\" + \" \" + typeof {} + \" \" + typeof [] + \" \" + typeof print + \" \" + typeof null)", "class instance integer float string table array function null"},
    {"metamethods_arith", "class V { x = 0; constructor(a) { x = a } function _add(o) { return V(x + o.x) } function _tostring() { return \"V\" + x } } print((V(1) + V(2)).tostring())", "V3"},
    {"metamethod_get_set", "local d = { _get = function(k) { return \"got \" + k }, _set = function(k, v) { ::print(\"set \" + k + \"=\" + v + \" \") } }\nlocal t = delegate d : {}\nt.foo = 1\nprint(t.bar)", "set foo=1 got bar"},
    {"metamethod_cmp", "class N { n = 0; constructor(v) { n = v } function _cmp(o) { return n - o.n } } print((N(1) < N(2)) + \" \" + (N(3) > N(2)))", "true true"},
    {"metamethod_call", "local t = delegate { _call = function(self, a) { return a * 2 } } : {}\nprint(t(21))", "42"},
    {"metamethod_typeof", "class C { function _typeof() { return \"custom\" } } print(typeof C())", "custom"},
    {"cloned", "class C { v = 1; function _cloned(orig) { v = orig.v + 1 } } local a = C(); local b = clone a; print(b.v)", "2"},
    {"clone_table", "local a = { x = 1 }\nlocal b = clone a\nb.x = 2\nprint(a.x + \" \" + b.x)", "1 2"},
    {"generators", "function gen(n) { for (local i = 0; i < n; i++) yield i * 10; } local g = gen(3); print(resume g + \" \" + resume g + \" \" + resume g)", "0 10 20"},
    {"generator_foreach", "function gen() { yield \"a\"; yield \"b\"; } foreach (v in gen()) print(v)", "ab"},
    {"generator_status", "function gen() { yield 1 } local g = gen(); local s = g.getstatus(); resume g; resume g; print(s + \" \" + g.getstatus())", "suspended dead"},
    {"try_catch", "try { throw \"boom\" } catch (e) { print(\"caught \" + e) }", "caught boom"},
    {"try_catch_runtime", "try { local a = null; a.x = 1 } catch (e) { print(e) }", "the index 'x' does not exist"},
    {"try_nested_function", "function f() { throw { code = 42 } } try { f() } catch (e) { print(e.code) }", "42"},
    {"try_in_loop_break", "for (local i = 0; i < 3; i++) { try { if (i == 1) break; print(i) } catch (e) {} } print(\"end\")", "0end"},
    {"threads", "function body(a) { local b = suspend(a + 1); print(\"woke \" + b + \" \"); return \"done\" } local t = newthread(body); local r1 = t.call(1); print(r1 + \" \" + t.getstatus() + \" \"); local r2 = t.wakeup(5); print(r2 + \" \" + t.getstatus())", "2 suspended woke 5 done idle"},
    {"const_enum", "const LIMIT = 10\nenum Color { Red, Green = 5, Blue } print(LIMIT + \" \" + Color.Red + \" \" + Color.Green + \" \" + Color.Blue)", "10 0 5 1"},
    {"parent_keyword", "local p = { a = 1 }\nlocal t = delegate p : {}\nprint(t.parent == p)", "true"},
    {"weakref", "local t = {}\nlocal w = t.weakref()\nprint((w.ref() == t) + \" \")\nt = null\nprint(w.ref())", "true (null : 0x(nil))"},
    {"default_delegates_numbers", "print((3.7).tointeger() + \" \" + (3).tofloat() + \" \" + (65).tochar() + \" \" + \"12\".tointeger() + \" \" + \"1.5\".tofloat())", "3 3 A 12 1.5"},
    {"default_delegates_strings", "local s = \"Hello World\"; print(s.len() + \" \" + s.slice(0, 5) + \" \" + s.find(\"World\") + \" \" + s.toupper() + \" \" + s.tolower())", "11 Hello 6 HELLO WORLD hello world"},
    {"closure_call_methods", "function f(a) { return this.v + a } print(f.call({ v = 1 }, 2) + \" \" + f.acall([{ v = 10 }, 5]) + \" \" + f.pcall({ v = 0 }, 1))", "3 15 1"},
    {"compilestring", "local f = compilestring(\"return 6 * 7\"); print(f())", "42"},
    {"array_function", "local a = array(3, \"x\"); print(a.len() + a[2])", "3x"},
    {"type_function", "print(type(1) + type(\"a\") + type([]))", "integerstringarray"},
    {"assert_failure", "try { assert(1 == 2) } catch (e) { print(e) }", "assertion failed"},
    {"division_by_zero", "try { print(1 / 0) } catch (e) { print(e) }", "division by zero"},
    // No 32-bit quotient (2.2.4 itself crashes): an error, from locals and from a value computed before.
    {"int_min_divided_by_minus_one",
     "function div(x, y) { return x / y } function sdiv(x, y) { return (x + 0) / y }\n"
     "function mod(x, y) { return x % y } function smod(x, y) { return (x + 0) % y }\n"
     "foreach (f in [div, sdiv, mod, smod]) try { print(f(-2147483647 - 1, -1) + \" \") } catch (e) { print(e + \" \") }",
     "integer overflow integer overflow 0 0 "},
    {"string_indexing", "local s = \"abc\"; print(s[1])", "98"},
    {"ternary_nested", "local x = 5; print(x > 3 ? x > 4 ? \"a\" : \"b\" : \"c\")", "a"},
    {"in_operator_arrays", "print((1 in [5, 6]) + \" \" + (2 in [5, 6]))", "true false"},
    {"null_index_error", "try { local t = {}; t[null] <- 1 } catch (e) { print(e) }", "null cannot be used as index"},
    {"instance_iteration_needs_nexti", "class C { a = 1; function f() {} } try { foreach (k, v in C()) print(k) } catch (e) { print(e) }", "_nexti failed"},
    {"nexti", "class R { function _nexti(prev) { if (prev == null) return 0; if (prev < 2) return prev + 1; return null } function _get(i) { return i * i } } local s = \"\"; foreach (k, v in R()) s += v; print(s)", "014"},
    {"table_in_delegate_chain", "local proto = { greet = function() { return \"hi\" } }\nlocal t = delegate proto : { x = 1 }\nprint(t.greet())", "hi"},
    {"nested_functions_closure_this", "local obj = { v = 3, function get() { local f = function() { return v }\nreturn f() } }\nprint(obj.get())", "3"},
    {"newlines_statements", "local a = 1\nlocal b = 2\nprint(a + b)", "3"},
    {"comments", "local a = 1 // one\n/* block\ncomment */\nprint(a)", "1"},
    {"long_string_concat", "local s = \"\"; for (local i = 0; i < 100; i++) s += \"x\"; print(s.len())", "100"},
    {"seterrorhandler", "seterrorhandler(function(e) { print(\"handled: \" + e) }); local x = null; x.y()", "handled: the index 'y' does not exist"},
    {"getstackinfos", "function f() { local a = 5; return getstackinfos(1) } local i = f(); print(i.func + \" \" + i.line + \" \" + i.locals.a)", "f 1 5"},
    {"shift_jis_strings", "local s = \"\x95\\\"\nprint(s.len() + \" \" + (s == \"\x95\" + \"\\\\\"))", "2 true"},
    {"weakref_in_containers", "local t = {}\nlocal a = [\"first\"]\nt.arr <- a.weakref()\nprint(typeof t.arr + \" \" + t.arr[0] + \" \")\na = 123\nprint(t.arr)", "array first (null : 0x(nil))"},
    {"metamethods_slots", "local log = \"\"\nlocal d = { _newslot = function(k, v) { ::print(\"new \" + k + \" \") }, _delslot = function(k) { ::print(\"del \" + k) } }\nlocal t = delegate d : {}\nt.a <- 1\ndelete t.b", "new a del b"},
    {"metamethod_unm_modulo", "class V { x = 0; constructor(a) { x = a } function _unm() { return V(-x) } function _modulo(o) { return V(x % o) } } print((-V(3)).x + \" \" + (V(7) % 4).x)", "-3 3"},
    {"inherited", "class A { function _inherited(cls) { ::print(\"derived \") } } class B extends A {} print(B().tostring().len() > 0)", "derived true"},
    {"for_continue_and_switch_in_loop", "local s = \"\"; for (local i = 0; i < 6; i++) { switch (i % 3) { case 0: continue; case 1: s += \"a\"; break; default: s += \"b\" } s += i } print(s)", "a1b2a4b5"},
    {"generator_try_across_yield", "function g() { try { yield 1; throw \"x\" } catch (e) { yield \"caught \" + e } } local it = g(); print(resume it + \" \" + resume it)", "1 caught x"},
    {"free_variables_several", "local a = 1, b = 2; function outer() : (a, b) { local c = 3; return function() : (a, b, c) { return a + b + c } } print(outer()())", "6"},
    {"typeof_special", "function g() { yield 1 } print(typeof g() + \" \" + typeof newthread(g) + \" \" + typeof {}.weakref() + \" \" + typeof print)", "generator thread weakref function"},
    {"class_computed_member_and_nested_name", "local ns = {}\nclass ns.Item { [\"k\" + 1] = 5 } print(ns.Item().k1)", "5"},
    {"return_inside_try_in_loop", "function f() { for (local i = 0; i < 5; i++) { try { if (i == 2) return i } catch (e) {} } } print(f()); try { throw \"after\" } catch (e) { print(\" \" + e) }", "2 after"},
    {"error_inside_get_means_missing", "class C { function _get(k) { throw \"no \" + k } } try { C().missing } catch (e) { print(e) }", "the index 'missing' does not exist"},
    {"string_compare_and_switch", "local r = \"\"; foreach (w in [\"b\", \"a\", \"c\"]) switch (w) { case \"a\": r += 1; break; case \"b\": r += 2; break; default: r += 0 } print(r)", "210"},
    {"delete_missing_slot_error", "try { local t = {}; delete t.nope } catch (e) { print(e) }", "the index 'nope' does not exist"},
    {"wrong_parameter_count", "function f(a, b) {} try { f(1) } catch (e) { print(e) }", "wrong number of parameters"},
    {"call_non_function", "try { local x = 5; x() } catch (e) { print(e) }", "attempt to call 'integer'"},
    {"arith_type_error", "try { print({} - 1) } catch (e) { print(e) }", "arith op - on between 'table' and 'integer'"},
    {"tostring_numbers", "print(1.0 + \" \" + 0.1 + \" \" + 1.0e10 + \" \" + 100)", "1 0.1 1e+10 100"},
};

// Carries nothing but the current row. The VM lives inside RunScript, so there is no set-up or
// tear-down to keep in step with it. The class name is also the suite name that appears in test
// filters.
class Language : public ::testing::TestWithParam<Case> {};

// Runs once per row. A script that fails to compile or throws uncaught is not detected separately:
// the error text lands in the captured output and shows up as a mismatch. The seterrorhandler row
// depends on this path, since its error is raised outside any try and only the script's own
// handler prints it. RunScript is called with its defaults, so these rows run with instruction
// runs fused; the unfused form needs a call that passes false.
TEST_P(Language, PrintsExpectedOutput) {
  // The left side is a std::string, so this compares contents, not pointers. Both literals are
  // read up to their first zero byte, so a row cannot hold one inside its script or its expected
  // text.
  EXPECT_EQ(RunScript(GetParam().script), GetParam().expected);
}

// Without this, googletest would have a test body but no rows to run it with. The function
// supplies the row's name in place of the default index, so inserting a row does not rename the
// ones after it. A single row can then be picked with a filter such as
// Scripts/Language.PrintsExpectedOutput/nexti. The table needs no code to initialize it, so it is
// ready before any test is registered.
INSTANTIATE_TEST_SUITE_P(Scripts, Language, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
