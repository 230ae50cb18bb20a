// One control's JavaScript world: a context group of its own (so a VM and a watchdog of its
// own), its global context, the bridge's helpers inside it, and the conversions between
// Variants and JavaScript values. Host objects are JavaScript objects of a callback class
// whose property reads, puts and calls turn into Invoke; script objects handed to the
// program are JsObjects (script_object.h).
//
// Lifetime: the control owns the engine through a shared pointer that its JsObjects share,
// so an engine outlives every object that points into it. Close() releases the context (and
// with it every host object the scripts held) and detaches the JsObjects; while a script of
// the engine is running, the close waits until the outermost call returns.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "js.h"
#include "script/ScriptError.h"

namespace script::detail {

class JsObject;

// What a failed call reports, before it fills the Error object and is raised.
struct Failure {
  com::HRESULT hr = com::E_FAIL;
  std::string source;
  std::string description;
  std::int32_t line = 0;
  std::int32_t column = 0;
  std::string text;
};

class Engine : public std::enable_shared_from_this<Engine> {
 public:
  explicit Engine(com::ComPtr<ScriptError> errors);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  JSGlobalContextRef ctx() const noexcept { return ctx_; }
  bool IsOpen() const noexcept { return ctx_ != nullptr; }
  bool Running() const noexcept { return depth_ > 0; }
  void SetTimeLimit(std::int32_t milliseconds);
  void Close();

  // Held around every call into the engine's scripts. The outermost one clears the Error
  // object and the time-out mark, and finishes deferred work when it ends.
  class Entry {
   public:
    explicit Entry(Engine& e);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    std::shared_ptr<Engine> keep_;
  };

  // Runs `code` at global scope and gives its completion value; on failure fills Error and
  // throws the ComError.
  JSValueRef Evaluate(std::string_view code);
  // Describes a pending exception (`code`, when known, gives the failing line's text).
  Failure Describe(JSValueRef exception, std::string_view code, bool compiling);
  // Fills the Error object and throws the failure as a ComError.
  [[noreturn]] void Raise(const Failure& f);
  void Record(const Failure& f);

  // ---- values ----
  JSValueRef ToJs(const com::Variant& v);
  com::Variant FromJs(JSValueRef v, int depth = 0);
  com::Variant FromJs(JSValueRef v, JSType type, int depth);
  JSObjectRef Wrap(com::IDispatch* object);
  // The fallback traps: names the member-table prototype does not have.
  JSValueRef FallbackGet(JSValueRef receiver, std::string_view name, JSValueRef* exception);
  JSValueRef FallbackPut(JSValueRef receiver, std::string_view name, JSValueRef value, JSValueRef* exception);
  // A function that invokes member `id` of `object` with `flags` (a bound method, or the
  // getter or setter of a published member); with no object, of its `this`.
  JSObjectRef Member(com::IDispatch* object, com::DISPID id, com::WORD flags,
                     const com::DispatchTable* table = nullptr);
  // A property with arguments, bound to `object`: called with them, or read without any when
  // a script asks a member of it (`rs.Fields.Count` beside `rs.Fields("x")`).
  JSObjectRef PropertyMember(com::IDispatch* object, com::DISPID id);
  // Member `name` of such a property's value; nullptr leaves `name` to the function itself.
  JSValueRef PropertyMemberGet(com::IDispatch* object, com::DISPID id, JSStringRef name, JSValueRef* exception);
  // The Error a host failure throws into the script: message, number, source.
  JSValueRef HostError(com::HRESULT hr, std::string_view description, std::string_view source);
  JSValueRef HostError(const com::ComError& e) { return HostError(e.hr(), e.description(), e.source()); }
  // Invoke from a script: Ref boxes become by-reference arguments and are written back.
  JSValueRef CallHost(com::IDispatch* object, com::DISPID id, com::WORD flags, std::size_t argc,
                      const JSValueRef argv[], JSValueRef* exception);
  // A script function called by the program: by-reference Variants go in as Ref boxes and
  // come back from their `value`. Throws the Failure's ComError after recording it.
  com::Variant CallScript(JSObjectRef fn, JSObjectRef self, std::span<com::Variant> args);
  // self[name](args…) when it is a function and `call` (or there are arguments), else the
  // property's value; `notCallable` when arguments were given to something not callable.
  com::Variant CallNamed(JSObjectRef self, JSValueRef name, bool call, std::span<com::Variant> args,
                         bool& notCallable);

  // Publishes `value` as the global `name` (read-only, not deletable).
  void DefineGlobal(std::string_view name, JSValueRef value);
  // Publishes the members of `object`'s member table as globals.
  void DefineMembers(com::IDispatch* object);

  JSObjectRef Global() const;
  com::ComPtr<JsObject> CodeObject();

  // Host objects whose JavaScript wrappers were collected, released outside the collector.
  void DeferRelease(com::ComPtr<com::IDispatch>&& object);
  void Track(JsObject* o) { tracked_.insert(o); }
  void Untrack(JsObject* o) { tracked_.erase(o); }

 private:
  static bool OnTimeLimit(JSContextRef, void* self);
  JSObjectRef PrototypeFor(const com::DispatchTable* table);
  // Defines `name` on `target` for member `m` of `table`: a function, or a getter and setter;
  // bound to `bound`, or acting on its `this`.
  void DefineMember(JSObjectRef target, std::string_view name, const com::Member& m, com::IDispatch* bound,
                    const com::DispatchTable* table);
  void FlushReleases();
  com::Variant CallWith(JSObjectRef fn, JSObjectRef self, std::span<const JSValueRef> lead,
                        std::span<com::Variant> args, bool* gotNotFound = nullptr);

  JSContextGroupRef group_ = nullptr;
  JSGlobalContextRef ctx_ = nullptr;
  com::ComPtr<ScriptError> errors_;
  // The bridge's helpers (prelude.cpp), protected for the context's life.
  JSObjectRef ref_ = nullptr, toDays_ = nullptr, fromDays_ = nullptr, define_ = nullptr,
              functionProto_ = nullptr, callNamed_ = nullptr;
  JSValueRef true_ = nullptr, false_ = nullptr;
  JSObjectRef fallback_ = nullptr, notFound_ = nullptr;
  std::unordered_map<const com::DispatchTable*, JSObjectRef> protos_;
  std::int32_t limit_ = 0;
  int depth_ = 0;
  bool timedOut_ = false;
  bool closePending_ = false;
  std::vector<com::ComPtr<com::IDispatch>> released_;
  std::unordered_set<JsObject*> tracked_;
  com::ComPtr<JsObject> code_;
};

// Whether `text` has a construct that only VBScript reads; the 1-based line, else 0.
std::int32_t VBScriptLine(std::string_view text);

}  // namespace script::detail
