// The script control: host objects reached from scripts both ways, by-reference arguments,
// errors with their numbers and lines, CodeObject functions by name, the time-out, re-entrant
// calls, lifetime and the script's isolation.
#include <gtest/gtest.h>

#include <chrono>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "host_fixture.h"
#include "script/ScriptControl.h"
#include "script/classes.h"

namespace script {
namespace {

using com::Variant;
using testing::Host;

// Gives each test a control and a host of its own. "Other" is the control's own error object,
// there as a host object of a different class for the row that applies a Host member to the wrong
// kind.
class ScriptControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control = com::MakeObject<ScriptControl>();
    control->SetLanguage("JavaScript");
    host = com::MakeObject<Host>();
    control->AddObject("Host", host.get(), std::nullopt);
    control->AddObject("Other", control->Error().get(), std::nullopt);
  }
  // The display form spells a script's boolean as "True", while a boolean joined to text inside
  // the script keeps JavaScript's "true". That is why the tables below expect both spellings.
  std::string EvalText(const std::string& code) { return control->Eval(code).ToDisplayString(); }

  com::ComPtr<ScriptControl> control;
  com::ComPtr<Host> host;
};

// One script and the display text of the value its last expression leaves.
struct ScriptCase {
  const char* what;
  const char* code;
  const char* expected;
};

// All rows run in order on one control and one host, so what a row changes stays for the rows
// after it. The property put row sets the name back to 'host' for this reason: later rows read
// Host.Name and expect "host". Variables declared with var last as well.
TEST_F(ScriptControlTest, ScriptsReachHostObjectsWithTheBridgeConventions) {
  // In the host error row the low half of 800a04d2 is 0x04d2, or 1234, the number
  // ErrorsCarryNumberLineAndText expects from the same call. The last row adds Add(1, 2) to
  // Add(10, 20), where 10 was bound beforehand, giving 33.
  const ScriptCase cases[] = {
      {"property read", "Host.Name", "host"},
      {"property put", "Host.Name = 'renamed'; var n = Host.Name; Host.Name = 'host'; n", "renamed"},
      {"method", "Host.Add(2, 3)", "5"},
      {"names ignore case", "Host.add(2, 3) + Host.NAME.length", "9"},
      {"parameterised get", "Host.Item('k')", "value of k"},
      {"parameterised put", "Host['put:Item']('k', 'v'); Host.Item('k')", "v"},
      {"a property with arguments called, or read through", "Host.Kid(3) + '/' + Host.Kid.Name + '/' + Host.Kid.Add(1, 2)",
       "kid 3/child/3"},
      {"an object put is kept as itself, a value as it is",
       "Host.Held = Host.Child; var a = Host.Held.Name; Host['put:Held'](Host.Child); var b = Host.Held.Name; "
       "Host.Held = 5; a + b + Host.Held", "childchild5"},
      {"a property with arguments stays a function", "typeof Host.Kid + ' ' + typeof Host.Kid.call", "function function"},
      {"reading through a property that needs its argument", "try { Host.Item.length; Host.Item.Name; } catch (e) { 'failed' }",
       "failed"},
      {"forced get", "Host['get:Name']()", "host"},
      {"forced call", "Host['call:Add'](1, 1)", "2"},
      {"by reference", "var n = new Ref(41), t = new Ref(); Host.Fill(n, t); n.value + ' ' + t.value",
       "42 filled"},
      {"object result", "Host.Child.Name", "child"},
      {"host error", "try { Host.Fail(); } catch (e) { e.message + '|' + (e.number >>> 0).toString(16) + '|' + e.source }",
       "it failed|800a04d2|Host.Fail"},
      {"stop", "try { Host.Stop(); } catch (e) { e.name + ' ' + e.message }", "QuorvaneStop __quorvane_stop"},
      {"unknown member", "try { Host.Nope; } catch (e) { e.message }",
       "Object doesn't support this property or method: Nope"},
      {"callback", "Host.CallBack(function (x) { return x * 2; }, 21)", "42"},
      {"array round trip", "Host.Echo([1, 'a', true, [2]]).join('/')", "1/a/true/2"},
      {"script object comes back as itself", "var o = {}; Host.Echo(o) === o", "True"},
      {"date round trip", "var d = new Date(2020, 0, 2, 3, 4, 5); Host.Echo(d).getTime() === d.getTime()", "True"},
      {"null and undefined", "Host.Echo(null) === null && Host.Echo(undefined) === undefined", "True"},
      {"re-entrant", "Host.RunScript('Host.Add(40, 2)')", "42"},
      {"re-entrant twice", "Host.RunScript(\"Host.RunScript('Host.Name')\")", "host"},
      {"a bound member as a value", "var f = Host['call:Add']; f(5, 6)", "11"},
      {"a member called without its object", "var g = Host.Add; try { g(5, 6); } catch (e) { e.message }",
       "A host object's member was called without its object"},
      {"a member applied to another object of its class", "Object.getPrototypeOf(Host).Add.call(Host.Child, 1, 2)", "3"},
      {"a member applied to another kind of object",
       "try { Object.getPrototypeOf(Host).Add.call(Other, 1, 2); } catch (e) { e.message }",
       "A host object's member was called on another kind of object"},
      {"a name under another spelling, twice", "Host.nAmE + Host.nAmE", "hosthost"},
      {"in", "('Name' in Host) + ' ' + ('Nope' in Host)", "true false"},
      {"conversion to text", "String(Host)", "[object HostObject]"},
      {"typeof a host method", "typeof Host.Add", "function"},
      {"apply and bind", "Host.Add.apply(Host, [1, 2]) + Host.Add.bind(Host, 10)(20)", "33"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(EvalText(c.code), c.expected) << c.what;
}

TEST_F(ScriptControlTest, ValuesFromScriptsHaveTheBridgeTypes) {
  EXPECT_EQ(control->Eval("7").vt(), com::VT_I4);
  // 2147483648 is one more than a VT_I4 can hold, so a whole number of this size arrives as a
  // double instead of wrapping to a negative one.
  EXPECT_EQ(control->Eval("2147483648").vt(), com::VT_R8);
  EXPECT_EQ(control->Eval("1.5").vt(), com::VT_R8);
  EXPECT_EQ(control->Eval("'x'").vt(), com::VT_BSTR);
  EXPECT_TRUE(control->Eval("undefined").IsEmpty());
  EXPECT_TRUE(control->Eval("null").IsNull());
  // The raw value is compared because a COM true is -1, where a plain conversion from JavaScript
  // would leave 1.
  EXPECT_EQ(control->Eval("true").RawInt(), com::VARIANT_TRUE);
  Variant date = control->Eval("new Date(2020, 0, 2, 12, 0, 0)");
  ASSERT_EQ(date.vt(), com::VT_DATE);
  // A VT_DATE counts days from 30 December 1899, with the time of day as the fraction, so noon
  // adds 0.5.
  EXPECT_DOUBLE_EQ(date.RawDate().days, 43832.5);  // 2 January 2020, noon, local time
  EXPECT_TRUE(control->Eval("Host").IsObject());
  // The same pointer must come back: a host object leaves the script as itself and not inside a
  // wrapper.
  EXPECT_EQ(control->Eval("Host").RawDispatch(), static_cast<com::IDispatch*>(host.get()));
  // A symbol has no Variant form, so handing one back is an error and not an empty value.
  EXPECT_THROW(control->Eval("Symbol('x')"), com::ComError);
  EXPECT_EQ(control->Eval("'\\u00e9t\\u00e9'").ToString(), "\xC3\xA9t\xC3\xA9");
}

TEST_F(ScriptControlTest, MembersAddedAsGlobals) {
  auto helper = com::MakeObject<Host>("helper");
  // The last argument, true, makes the members of the object reachable as bare names, besides the
  // name Helper itself.
  control->AddObject("Helper", helper.get(), true);
  EXPECT_EQ(EvalText("Add(1, 2)"), "3");
  EXPECT_EQ(EvalText("Name"), "helper");
  // Assigning to the bare name must reach the object and not create a script variable that hides
  // it. It is read back through Helper here and from the C++ object on the next line.
  EXPECT_EQ(EvalText("Name = 'changed'; Helper.Name"), "changed");
  EXPECT_EQ(helper->Name(), "changed");
  EXPECT_EQ(EvalText("Item('z')"), "value of z");
}

TEST_F(ScriptControlTest, AddObjectRefusesABadNameOrObjectAndASecondUseOfAName) {
  // The name is already taken by SetUp, even though the object is the same one.
  EXPECT_THROW(control->AddObject("Host", host.get(), std::nullopt), com::ComError);
  EXPECT_THROW(control->AddObject(" ", host.get(), std::nullopt), com::ComError);
  EXPECT_THROW(control->AddObject("Other", nullptr, std::nullopt), com::ComError);
}

// An expected line of 0 means the error carries no position. An empty text means the source line
// is not checked for that row.
struct ErrorCase {
  const char* what;
  const char* code;
  std::int32_t number;
  std::int32_t line;
  const char* description;  // a part of it
  const char* text;
};

TEST_F(ScriptControlTest, ErrorsCarryNumberLineAndText) {
  const ErrorCase cases[] = {
      {"incomplete expression", "x = ", 1002, 1, "Unexpected end of script", "x = "},
      {"syntax error on line 2", "var a = 1;\nvar b = ;", 1002, 2, "Unexpected", "var b = ;"},
      {"undefined name", "\n\nfoo.bar", 5009, 3, "foo", "foo.bar"},
      {"thrown error", "var x = 1;\nthrow new Error('boom')", 5022, 2, "boom", "throw new Error('boom')"},
      {"script's own number", "var e = new Error('mine'); e.number = 77; throw e", 77, 1, "mine", ""},
      {"host error", "\nHost.Fail()", 1234, 2, "it failed", "Host.Fail()"},
      {"VBScript text", "Dim x\nx = 1", 1002, 1, "Scripts run as JavaScript, and line 1 is VBScript", "Dim x"},
      {"VBScript block", "var a;\nIf a > 1 Then\n  a = 2\nEnd If", 1002, 2, "is VBScript", "If a > 1 Then"},
      {"endless recursion", "function f() { return f() + 1; }\nf()", 5022, 1, "Maximum call stack size exceeded", ""},
      {"a thrown text", "throw 'plain'", 5022, 0, "plain", ""},
      {"JavaScript with a quote first", "'use strict';\nvar = 2;", 1002, 2, "Unexpected", "var = 2;"},
  };
  // The rows share one control, so each failure must also replace what the one before left in
  // Error.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      control->AddCode(c.code);
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), c.number);
      EXPECT_NE(e.description().find(c.description), std::string::npos) << e.description();
    }
    // The exception and the Error object must tell the same story. The line and the source text
    // are checked only here, on the Error object.
    com::ComPtr<ScriptError> err = control->Error();
    EXPECT_EQ(err->Number(), c.number);
    EXPECT_EQ(err->Line(), c.line);
    EXPECT_NE(err->Description().find(c.description), std::string::npos) << err->Description();
    if (*c.text) {
      EXPECT_EQ(err->Text(), c.text);
    }
  }
  // This reads what the last row of the table left behind, a syntax error. A row added after it
  // that fails while running would change the source expected here.
  EXPECT_EQ(control->Error()->Source(), "JavaScript compilation error");
  control->Error()->Clear();
  EXPECT_EQ(control->Error()->Number(), 0);
  EXPECT_EQ(control->Error()->Description(), "");
  EXPECT_EQ(EvalText("1 + 1"), "2");  // a failure leaves the control usable
}

TEST_F(ScriptControlTest, HostErrorKeepsItsSourceAndASuccessfulCallClearsError) {
  EXPECT_THROW(control->ExecuteStatement("Host.Fail()"), com::ComError);
  // The source is the one the host gave its error, not a general name for script errors.
  EXPECT_EQ(control->Error()->Source(), "Host.Fail");
  control->ExecuteStatement("var ok = 1");
  EXPECT_EQ(control->Error()->Number(), 0);
}

TEST_F(ScriptControlTest, TheStopUnwindsToTheCaller) {
  try {
    // The script catches everything and throws the stop again after knowing it by name, so the
    // stop has to keep its name on the way through the catch and its message on the way out to the
    // caller.
    control->AddCode("function f() { Host.Stop(); }\ntry { f(); } catch (e) { if (e.name === 'QuorvaneStop') throw e; }");
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "__quorvane_stop");
  }
}

TEST_F(ScriptControlTest, CodeObjectFunctionsAreCalledByName) {
  control->AddCode(
      "function Add(a, b) { return a + b; }\n"
      "var counter = 5;\n"
      "function askName(text, answer) { answer.value = text + '!'; return true; }\n"
      "function EventHandler(ev) { ev.Name = 'handled'; ev.Item('x'); }\n"
      "function fails() {\n  throw new Error('inside');\n}");
  com::ComPtr<com::IDispatch> code = control->CodeObject();
  EXPECT_EQ(com::Call(code, "Add", 2, 3).ToInt32(), 5);
  // The function is declared as Add.
  EXPECT_EQ(com::Call(code, "add", 2, 3).ToInt32(), 5);  // without regard to case
  EXPECT_EQ(com::Get(code, "counter").ToInt32(), 5);
  // The put changes the script's own variable and not a copy held by the code object, as the Eval
  // after it shows.
  com::Put(code, "counter", 7);
  EXPECT_EQ(control->Eval("counter").ToInt32(), 7);
  Variant answer;
  // The script receives the reference as an object with a value property. What it assigns there is
  // back in answer once the call returns.
  EXPECT_TRUE(com::Call(code, "askName", "hi", com::Ref(answer)).ToBool());
  EXPECT_EQ(answer.ToString(), "hi!");
  com::Call(code, "EventHandler", Variant(host));
  EXPECT_EQ(host->Name(), "handled");
  EXPECT_FALSE(com::HasMember(code, "nothingLikeThis"));
  try {
    com::Call(code, "fails");
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.description(), "inside");
  }
  EXPECT_EQ(control->Error()->Line(), 6);
}

TEST_F(ScriptControlTest, RunCallsAFunctionWithAnyArguments) {
  // Joining arguments, and not named parameters, shows how many values arrived and in what order.
  control->AddCode("function Join() { return Array.prototype.join.call(arguments, '-'); }");
  Variant args[3] = {Variant(1), Variant("b"), Variant(true)};
  // The name is matched without regard to case here too. The boolean reads "true" because the
  // script itself turns it into text.
  EXPECT_EQ(control->Run("join", args).ToString(), "1-b-true");
  // Late-bound, as callers reach it: the name first, then the arguments.
  EXPECT_EQ(com::Call(control, "Run", "Join", 4, 5).ToString(), "4-5");
  try {
    com::Call(control, "Run", "missing");
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    // A name that is no function in the script is reported as 35 and not as a JavaScript error.
    EXPECT_EQ(e.number(), 35);
  }
}

TEST_F(ScriptControlTest, AnEndlessLoopStopsAtTheTimeOut) {
  control->SetTimeout(200);
  // Defined ahead of the loops, because the third one and the CodeObject call further down both
  // use it.
  control->AddCode("function spin() { for (;;) {} }");
  // The second loop sits in a try with an empty catch: if the script could catch the time-out, it
  // would end normally and no error would reach the caller.
  const char* loops[] = {"while (true) {}", "try { for (;;) {} } catch (e) {}", "spin()"};
  for (const char* code : loops) {
    SCOPED_TRACE(code);
    auto start = std::chrono::steady_clock::now();
    try {
      control->ExecuteStatement(code);
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), com::E_ABORT);
      EXPECT_NE(e.description().find("time-out of 200 ms"), std::string::npos);
    }
    // The bound is far above the 200 ms limit so that a slow machine does not fail the test, while
    // a loop that is not cut short in reasonable time still does.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The number is worked out from E_ABORT by ComError itself, so the two stay in step.
    EXPECT_EQ(control->Error()->Number(), com::ComError(com::E_ABORT).number());
  }
  // The limit also covers calls that enter through the code object and not through the control's
  // own methods.
  EXPECT_THROW(com::Call(control->CodeObject(), "spin"), com::ComError);
  EXPECT_EQ(EvalText("6 * 7"), "42");  // still usable
  control->SetTimeout(kNoTimeout);
  // A million rounds must run to their end once the limit is lifted.
  EXPECT_EQ(EvalText("var s = 0; for (var i = 0; i < 1e6; i++) s += i; s > 0"), "True");
  // Zero is refused and does not stand for "no limit"; kNoTimeout is the value for that.
  EXPECT_THROW(control->SetTimeout(0), com::ComError);
}

TEST_F(ScriptControlTest, ResetDiscardsCodeAndObjectsAndIsRefusedWhileRunning) {
  control->AddCode("function f() { return 1; }");
  // Taken before the reset, to show below that a code object from the old script fails afterwards
  // and does not reach the new one.
  com::ComPtr<com::IDispatch> oldCode = control->CodeObject();
  // Lets Host.ResetControl call back into this control while the Eval below is still running. The
  // script catches the refusal, so the Eval itself succeeds.
  host->control = control.get();
  EXPECT_EQ(EvalText("try { Host.ResetControl(); 'reset' } catch (e) { 'refused' }"), "refused");
  host->control = nullptr;
  control->Reset();
  // typeof answers "undefined" for a name that does not exist instead of raising an error, so both
  // names can be tested in one expression.
  EXPECT_EQ(EvalText("typeof f + ' ' + typeof Host"), "undefined undefined");
  EXPECT_THROW(com::Call(oldCode, "f"), com::ComError);
  // The language outlives the reset, so new code can be added without setting it again.
  EXPECT_EQ(control->Language(), "JavaScript");
  control->AddObject("Host", host.get(), std::nullopt);  // the name is free again
  EXPECT_EQ(EvalText("Host.Name"), "host");
}

TEST(ScriptControlLifetime, HostObjectsGoWithTheControl) {
  // The count covers every Host alive in the process, so the test compares against a starting
  // value and not against zero.
  const int before = Host::Alive();
  {
    auto control = com::MakeObject<ScriptControl>();
    // The language is called VBScript, yet the code added below is JavaScript, which is what runs
    // under either name.
    control->SetLanguage("VBScript");
    auto host = com::MakeObject<Host>();
    control->AddObject("Host", host.get(), std::nullopt);
    control->AddCode("var kept = []; for (var i = 0; i < 100; i++) kept.push(Host.Child);");
    host.reset();
    // The local reference is gone, but the control still holds the host, and the script's array
    // holds 100 children, one made by each read of Host.Child: 1 + 100 = 101.
    EXPECT_EQ(Host::Alive(), before + 101);
  }
  // Nothing waits for a garbage collection: destroying the control must release what the script
  // still held.
  EXPECT_EQ(Host::Alive(), before);
}

TEST(ScriptControlLifetime, AControlReleasedByItsOwnScriptClosesWhenTheScriptReturns) {
  auto host = com::MakeObject<Host>();
  // Declared outside the block so that the code object outlives the local control reference and
  // can be called after it.
  com::ComPtr<com::IDispatch> code;
  {
    auto control = com::MakeObject<ScriptControl>();
    control->SetLanguage("JavaScript");
    control->AddObject("Host", host.get(), std::nullopt);
    control->AddCode("function f() { Host.DropControl(); return Host.Name + ' still here'; }");
    code = control->CodeObject();
    host->owned = control;  // the only reference left after this block
  }
  // DropControl gives up the last counted reference in the middle of the call, and the script goes
  // on to use Host afterwards. The control therefore has to stay open until the outermost call has
  // returned.
  EXPECT_EQ(com::Call(code, "f").ToString(), "host still here");
  EXPECT_FALSE(host->owned);
  EXPECT_THROW(com::Call(code, "f"), com::ComError);  // closed once the call returned
  // The one reference left is the local variable of this test.
  EXPECT_EQ(host->RefCount(), 1u);                    // the script's references went with it
}

TEST(ScriptControlLanguage, JavaScriptUnderAnyOfItsNamesAndNothingElse) {
  auto control = com::MakeObject<ScriptControl>();
  EXPECT_THROW(control->AddCode("1"), com::ComError);  // no language yet
  // Every accepted name, in either spelling, leads to the same JavaScript. One control takes them
  // in turn, so the language may be set again after code has run.
  for (const char* name : {"JavaScript", "jscript", "VBScript", "vbscript"}) {
    control->SetLanguage(name);
    EXPECT_EQ(control->Eval("1 + 1").ToInt32(), 2) << name;
  }
  try {
    control->SetLanguage("Perl");
    FAIL() << "accepted";
  } catch (const com::ComError& e) {
    // 380 is the number for a value the property does not accept, and it comes when the language
    // is set, not at the first script.
    EXPECT_EQ(e.number(), 380);
  }
}

TEST(ScriptControlIsolation, AScriptHasOnlyWhatItWasGiven) {
  auto a = com::MakeObject<ScriptControl>();
  auto b = com::MakeObject<ScriptControl>();
  a->SetLanguage("JavaScript");
  b->SetLanguage("JavaScript");
  a->AddCode("var secret = 1;");
  EXPECT_EQ(b->Eval("typeof secret").ToString(), "undefined");
  // A bare script engine has no such functions of its own; each of these names would have to be
  // supplied by a host. typeof lets the list be read without an error for a missing name.
  EXPECT_EQ(a->Eval("[typeof require, typeof fetch, typeof XMLHttpRequest, typeof process, typeof readFile,"
                    " typeof load, typeof print, typeof window].join()").ToString(),
            "undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined");
  // import() answers with a promise, so the outcome is known only in its callbacks, after the
  // script's own statements have finished.
  a->AddCode("var imported = 'pending'; import('/etc/passwd').then(function () { imported = 'loaded'; },"
             " function () { imported = 'refused'; });");
  // "pending" here would mean that the promise callbacks had not run by the time AddCode returned
  // and the next call began.
  EXPECT_EQ(a->Eval("imported").ToString(), "refused");
}

TEST(ScriptControlRegistry, CreatedByProgIdAndUsedLateBound) {
  com::ClassRegistry registry;
  RegisterScriptClasses(registry);
  // From here on the control is known only as an IDispatch, so every call goes by name, as it does
  // from a late-bound caller.
  com::ComPtr<com::IDispatch> control = registry.CreateObject("MSScriptControl.ScriptControl");
  auto host = com::MakeObject<Host>();
  com::Put(control, "Language", "vbscript");
  com::Put(control, "AllowUI", false);
  // The host is passed in a Variant, and false keeps its members from becoming globals, so the
  // script must write App.Name.
  com::Call(control, "AddObject", "App", Variant(host), false);
  com::Call(control, "AddCode", "App.Name = 'from script';");
  EXPECT_EQ(host->Name(), "from script");
  EXPECT_EQ(com::Call(control, "Eval", "App.Add(1, 2)").ToInt32(), 3);
  EXPECT_THROW(com::Call(control, "AddCode", "App.Add(1,"), com::ComError);
  // The error object can still be read after the failed call has thrown.
  Variant error = com::Get(control, "Error");
  EXPECT_EQ(com::Get(error, "Line").ToInt32(), 1);
  EXPECT_FALSE(com::Get(error, "Description").ToString().empty());
  EXPECT_TRUE(registry.IsRegistered("VBScript.RegExp"));
}

}  // namespace
}  // namespace script
