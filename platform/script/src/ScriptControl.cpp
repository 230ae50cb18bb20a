// The script control (ScriptControl.h): language, published objects, code, calls and the
// Error object, over one engine (engine.h) made when first needed and replaced by Reset.
#include "script/ScriptControl.h"

#include "com/error.h"
#include "com/strings.h"
#include "engine.h"
#include "script_object.h"

namespace script {

using com::Variant;
using detail::Engine;

namespace {

constexpr com::DISPID kRunId = 1000;  // above the member table's numbers

// The whole name must match, in any letter case: "jscript" passes, "JScript 5" does not. VBScript
// is accepted as a name although the engine evaluates all code as JavaScript.
bool IsKnownLanguage(std::string_view name) {
  static constexpr std::string_view kNames[] = {"JavaScript", "JScript", "ECMAScript", "VBScript"};
  for (std::string_view n : kNames)
    if (com::EqualsNoCase(n, name)) return true;
  return false;
}

// Blank input gives an empty string. For two spaces, "JScript" and a line end, a is 2 and b is 8,
// so 7 characters are kept.
std::string Trimmed(std::string_view s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

}  // namespace

ScriptControl::ScriptControl() : error_(com::MakeObject<ScriptError>()) {}

// Script objects are made with a shared pointer to the engine, so dropping engine_ alone might not
// end it; Close detaches them and frees the context.
ScriptControl::~ScriptControl() {
  if (engine_) engine_->Close();
}

const com::DispatchTable& ScriptControl::Table() const {
  static const auto table = com::DispatchTable::Build<ScriptControl>("ScriptControl")
      .Property("Language", &ScriptControl::Language, &ScriptControl::SetLanguage)
      .Property("Timeout", &ScriptControl::Timeout, &ScriptControl::SetTimeout)
      .Property("AllowUI", &ScriptControl::AllowUI, &ScriptControl::SetAllowUI)
      .Method("AddObject", &ScriptControl::AddObject)
      .Method("AddCode", &ScriptControl::AddCode)
      .Method("Eval", &ScriptControl::Eval)
      .Method("ExecuteStatement", &ScriptControl::ExecuteStatement)
      .Method("Reset", &ScriptControl::Reset)
      .Get("Error", &ScriptControl::Error)
      .Get("CodeObject", &ScriptControl::CodeObject)
      .Done();
  return table;
}

// A refused name, blank ones included, throws before the assignment and leaves the earlier
// language in force.
void ScriptControl::SetLanguage(const std::string& name) {
  std::string trimmed = Trimmed(name);
  if (!IsKnownLanguage(trimmed))
    throw com::ComError::FromNumber(380, "ScriptControl",
                                    "There is no script engine for the language \"" + name +
                                        "\": scripts run as JavaScript");
  language_ = name;
}

void ScriptControl::SetTimeout(std::int32_t milliseconds) {
  if (milliseconds < kNoTimeout || milliseconds == 0)
    throw com::ComError::FromNumber(380, "ScriptControl",
                                    "Timeout is a number of milliseconds above 0, or -1 for none");
  timeout_ = milliseconds;
  // A live engine takes the new limit at once; otherwise Ready passes it on when it makes one.
  // 1500 becomes 1.5 seconds, and -1 clears the limit.
  if (engine_) engine_->SetTimeLimit(timeout_);
}

Engine& ScriptControl::Ready() {
  if (language_.empty())
    throw com::ComError::FromNumber(5, "ScriptControl",
                                    "Set the script control's Language before giving it code or objects");
  if (!engine_) {
    // The engine writes its failures into the same error_ object that the Error property hands
    // out.
    engine_ = std::make_shared<Engine>(error_);
    engine_->SetTimeLimit(timeout_);
  }
  return *engine_;
}

// The argument checks come before Entry, which clears Error on the outermost entry, so a refused
// call leaves the last script failure readable.
void ScriptControl::AddObject(const std::string& name, com::IDispatch* object, std::optional<bool> addMembers) {
  Engine& e = Ready();
  if (Trimmed(name).empty()) throw com::ComError::FromNumber(5, "ScriptControl", "The object needs a name");
  if (!object) com::RaiseObjectRequired("ScriptControl");
  if (added_.count(name))
    throw com::ComError::FromNumber(457, "ScriptControl", "An object named \"" + name + "\" was already added");
  com::ComPtr<ScriptControl> keep(this);
  Engine::Entry running(e);
  e.DefineGlobal(name, e.Wrap(object));
  // Publishes the object's members as globals bound to it. Left out, addMembers counts as false.
  if (addMembers.value_or(false)) e.DefineMembers(object);
  added_.insert(name);
}

Variant ScriptControl::RunText(const std::string& code, bool wantValue) {
  Engine& e = Ready();
  com::ComPtr<ScriptControl> keep(this);  // a script may drop the caller's last reference
  // Declared after keep, so it is destroyed first: leaving the engine flushes deferred releases
  // and runs a pending Close while the control is still alive.
  Engine::Entry running(e);
  JSValueRef r = e.Evaluate(code);
  // Statements skip the conversion, so a result that cannot reach the host does not make them
  // fail.
  if (!wantValue) return Variant();
  try {
    return e.FromJs(r);
  } catch (const com::ComError& err) {
    // Evaluate records its own failures, but FromJs only throws. Without this, Eval of "Symbol()"
    // would fail and leave Error empty.
    e.Record(detail::Failure{err.hr(), err.source(), err.description(), 0, 0, {}});
    throw;
  }
}

void ScriptControl::AddCode(const std::string& code) { RunText(code, false); }

Variant ScriptControl::Eval(const std::string& expression) { return RunText(expression, true); }

void ScriptControl::ExecuteStatement(const std::string& statement) { RunText(statement, false); }

Variant ScriptControl::Run(std::string_view name, std::span<Variant> args) {
  Engine& e = Ready();
  com::ComPtr<ScriptControl> keep(this);
  Engine::Entry running(e);
  com::ComPtr<detail::JsObject> code = e.CodeObject();
  com::DISPID id = 0;
  // DISPID_VALUE stands for the object's default member, not a named function, so it counts as not
  // found.
  if (com::Failed(code->GetIDsOfNames(name, id)) || id == com::DISPID_VALUE) {
    detail::Failure f{com::HResultFromErrorNumber(35), "ScriptControl",
                      "Sub or Function not defined: " + std::string(name), 0, 0, {}};
    // Records the failure in Error and throws, so the call below is not reached with a bad id.
    e.Raise(f);
  }
  Variant result;
  com::ExcepInfo ex;
  com::HRESULT hr = code->Invoke(id, com::DISPATCH_METHOD, args, &result, &ex);
  if (com::Failed(hr)) com::ThrowInvokeFailure(hr, ex);
  return result;
}

// Language and Timeout survive, and Ready applies them to the next engine. error_ is emptied
// rather than replaced, so references to it stay valid.
void ScriptControl::Reset() {
  if (engine_ && engine_->Running())
    throw com::ComError::FromNumber(5, "ScriptControl", "The script control cannot be reset while its script runs");
  if (engine_) engine_->Close();
  engine_.reset();
  // The published globals went with the old context, so their names may be added again.
  added_.clear();
  error_->Clear();
}

com::ComPtr<com::IDispatch> ScriptControl::CodeObject() { return Ready().CodeObject(); }

// Run is not in the member table; "run" and "RUN" get the same id here.
com::HRESULT ScriptControl::ResolveName(std::string_view name, com::DISPID& id) {
  if (!com::EqualsNoCase(name, "Run")) return com::DISP_E_UNKNOWNNAME;
  id = kRunId;
  return com::S_OK;
}

com::HRESULT ScriptControl::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<Variant> args,
                                          Variant* result, com::ExcepInfo* excep) {
  if (id != kRunId || !(flags & com::DISPATCH_METHOD)) return com::DISP_E_MEMBERNOTFOUND;
  if (args.empty()) return com::DISP_E_PARAMNOTOPTIONAL;
  const std::string name = args[0].ToString();
  // The first argument names the function and the rest are passed on: Run("add", 1, 2) calls add
  // with 1 and 2. subspan is a view, so the callee works on the caller's own Variants.
  Variant r = Run(name, args.subspan(1));
  if (result) *result = std::move(r);
  return com::S_OK;
}

}  // namespace script
