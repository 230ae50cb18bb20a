// MSScriptControl.ScriptControl: runs script text that the program loads at run time, in
// process, over JavaScriptCore. Every control has a context of its own (its own JavaScript
// VM), released with the control or by Reset; a script sees only the ECMAScript built-ins,
// the `Ref` box of the bridge and the objects added to it — no file, process or network
// access of its own.
//
// Scripts are JavaScript. The language names "JavaScript", "JScript" and "VBScript" are all
// accepted (the stored definitions name VBScript), but the code is always JavaScript; a text
// that only VBScript could parse fails with an error that says so.
//
// Host objects appear in scripts with the conventions of docs/javascript-bridge.md: a member
// that takes arguments or is a method is called, any other is read; `obj["put:Item"](k, v)`,
// `obj["get:X"]()`, `obj["call:X"]()`; by-reference arguments through `new Ref(v)`; host
// errors arrive as Error objects with `number` and `source`, and "__quorvane_stop" as an
// Error named QuorvaneStop that unwinds the script back to the control's caller.
//
// Failures fill Error (number, description, line, …) and are raised to the caller as the
// same ComError. A script that runs longer than Timeout milliseconds of processor time is
// stopped (try/catch cannot hold it) and fails with E_ABORT.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "script/ScriptError.h"

namespace script {

namespace detail {
class Engine;
}

// Timeout's value for "never stop the script".
constexpr std::int32_t kNoTimeout = -1;
// Timeout's default, in milliseconds.
constexpr std::int32_t kDefaultTimeout = 10000;

class ScriptControl : public com::Object {
 public:
  ScriptControl();
  ~ScriptControl() override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ScriptControl"; }

  // Empty until set; code cannot be added before.
  std::string Language() const { return language_; }
  void SetLanguage(const std::string& name);
  // Milliseconds of processor time a call into the script may take; kNoTimeout for none.
  std::int32_t Timeout() const { return timeout_; }
  void SetTimeout(std::int32_t milliseconds);
  // Kept for callers. Scripts have no user interface of their own, and a script that runs
  // out of time is stopped without asking, whatever this says.
  bool AllowUI() const { return allowUI_; }
  void SetAllowUI(bool allow) { allowUI_ = allow; }

  // Publishes `object` to scripts as the global `name`; with addMembers its members (those of
  // its member table) also become globals: methods as functions, properties as accessors.
  void AddObject(const std::string& name, com::IDispatch* object, std::optional<bool> addMembers);
  // Runs `code` at global scope: its functions and variables stay for later calls.
  void AddCode(const std::string& code);
  // The value of an expression (the completion value of the text).
  com::Variant Eval(const std::string& expression);
  void ExecuteStatement(const std::string& statement);
  // Calls the script's global function `name` (found without regard to case) with `args`;
  // by-reference arguments are passed as Ref boxes and written back.
  com::Variant Run(std::string_view name, std::span<com::Variant> args);
  // Discards the code and the objects added: a new, empty context. Language, Timeout and
  // AllowUI stay. Refused while a script of this control is running.
  void Reset();

  com::ComPtr<ScriptError> Error() const { return error_; }
  // The script's global object: its functions are methods by name, its variables properties.
  // It stops answering once the control is reset or released.
  com::ComPtr<com::IDispatch> CodeObject();

 protected:
  // Run takes any number of arguments, so it is a dynamic member.
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                             com::Variant* result, com::ExcepInfo* excep) override;

 private:
  detail::Engine& Ready();
  com::Variant RunText(const std::string& code, bool wantValue);

  std::string language_;
  std::int32_t timeout_ = kDefaultTimeout;
  bool allowUI_ = true;
  com::ComPtr<ScriptError> error_;
  std::shared_ptr<detail::Engine> engine_;
  std::set<std::string> added_;
};

}  // namespace script
