// The engine: context and watchdog, the host-object classes, value conversions and error
// capture (engine.h).
#include "engine.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "script_object.h"

namespace script::detail {

using com::ComPtr;
using com::DISPID;
using com::HRESULT;
using com::IDispatch;
using com::Variant;
using com::WORD;

namespace {

// The bridge's helpers, made once per context and kept out of the global namespace except
// for Ref, which scripts construct. Dates convert as the page bridge converts them: OLE days
// are local wall-clock time.
constexpr const char kPrelude[] = R"JS((function () {
  'use strict';
  class Ref { constructor(value) { this.value = value; } }
  Object.defineProperty(globalThis, 'Ref', { value: Ref, writable: true, configurable: true });
  function toDays(d) { return (d.getTime() - d.getTimezoneOffset() * 60000) / 864e5 + 25569; }
  function fromDays(days) {
    const wall = Math.round((days - 25569) * 864e5);
    return new Date(wall + new Date(wall).getTimezoneOffset() * 60000);
  }
  function define(target, name, value, getter, setter) {
    Object.defineProperty(target, name, value !== undefined
        ? { value: value, writable: false, configurable: true }
        : { get: getter, set: setter, configurable: true });
  }
  function makeFallback(get, put, notFound) {
    return new Proxy({}, {
      get(t, name, receiver) {
        if (typeof name !== 'symbol') {
          const v = get(receiver, name);
          if (v !== notFound) return v;
        }
        return Reflect.get(Object.prototype, name, receiver);
      },
      set(t, name, value, receiver) {
        if (typeof name === 'symbol') return false;
        put(receiver, name, value);
        return true;
      },
    });
  }
  // The program calling a member by name: one entry into the engine does the lookup and the call.
  function callNamed(notCallable, self, name, call, ...args) {
    const f = self[name];
    if (call && typeof f === 'function') return f.apply(self, args);
    return args.length ? notCallable : f;
  }
  return [Ref, toDays, fromDays, define, makeFallback, Function.prototype, callNamed];
})())JS";

// ---- the host-object classes ----
//
// A host object is a JavaScript object of HostClass holding the IDispatch. Its prototype is
// made once per member table and engine: each member of the table is a property of it (a
// method as a shared function, a property as a getter and setter), so a script's
// `Host.Name` or `Host.Add(1, 2)` is an ordinary property lookup that the JIT caches,
// followed by one native call. Names the table does not have exactly (other cases, dynamic
// names, "call:…"/"get:…"/"put:…") fall through to the end of the chain, a Proxy whose traps
// ask the object itself.

// Every private record starts with its kind, so that a host object is told from the other
// classes' objects by its private data alone. Calls of the C API inside a native callback
// each take the engine's lock afresh (the engine drops it around callbacks), so the hot paths
// make as few of them as they can.
enum class Kind : std::uint8_t { Host, Member, Trap };

struct HostRef {
  Kind kind = Kind::Host;
  Engine* engine;
  ComPtr<IDispatch> object;
  const com::DispatchTable* table;  // the object's member table, whose prototype it has
  HostRef(Engine* e, ComPtr<IDispatch> o, const com::DispatchTable* t) : engine(e), object(std::move(o)), table(t) {}
};

// A member function. With an object it is bound to it (a "call:X" read, a published
// global); without, it acts on its `this`, a host object (the shared prototype members).
struct MemberRef {
  Kind kind = Kind::Member;
  Engine* engine;
  ComPtr<IDispatch> object;
  DISPID id;
  WORD flags;
  const com::DispatchTable* table;  // unbound: the table whose objects it serves
  MemberRef(Engine* e, ComPtr<IDispatch> o, DISPID i, WORD f, const com::DispatchTable* t)
      : engine(e), object(std::move(o)), id(i), flags(f), table(t) {}
};

// The fallback traps' two native helpers.
struct TrapRef {
  Kind kind = Kind::Trap;
  Engine* engine;
  bool put;
  TrapRef(Engine* e, bool p) : engine(e), put(p) {}
};

JSClassRef HostClass();

// `o` must be an object (or null).
HostRef* HostOf(JSObjectRef o) {
  auto* kind = o ? static_cast<Kind*>(JSObjectGetPrivate(o)) : nullptr;
  return kind && *kind == Kind::Host ? reinterpret_cast<HostRef*>(kind) : nullptr;
}

HostRef* HostOf(JSContextRef ctx, JSValueRef v) {
  return v && JSValueIsObject(ctx, v) ? HostOf(const_cast<JSObjectRef>(v)) : nullptr;
}

JSValueRef HostCall(JSContextRef, JSObjectRef function, JSObjectRef, std::size_t argc,
                    const JSValueRef argv[], JSValueRef* exception) {
  auto* h = static_cast<HostRef*>(JSObjectGetPrivate(function));
  if (!h || !h->object) return nullptr;
  return h->engine->CallHost(h->object.get(), com::DISPID_VALUE,
                             com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, argc, argv, exception);
}

void HostFinalize(JSObjectRef object) {
  auto* h = static_cast<HostRef*>(JSObjectGetPrivate(object));
  if (!h) return;
  h->engine->DeferRelease(std::move(h->object));
  delete h;
}

// The flags of a prototype's getter for a property with arguments: it answers the property
// bound to its `this` (Engine::PropertyMember) instead of invoking anything.
constexpr WORD kMakesPropertyMember = 0x8000;

JSValueRef MemberCall(JSContextRef ctx, JSObjectRef function, JSObjectRef self, std::size_t argc,
                      const JSValueRef argv[], JSValueRef* exception) {
  auto* m = static_cast<MemberRef*>(JSObjectGetPrivate(function));
  if (!m) return nullptr;
  IDispatch* target = m->object.get();
  if (!target) {
    HostRef* h = HostOf(self);
    if (!h || !h->object) {
      *exception = m->engine->HostError(com::E_INVALIDARG, "A host object's member was called without its object", "");
      return nullptr;
    }
    // A member taken from one class's prototype and applied to an object of another.
    if (h->table != m->table) {
      *exception = m->engine->HostError(com::E_INVALIDARG, "A host object's member was called on another kind of object", "");
      return nullptr;
    }
    target = h->object.get();
  }
  if (m->flags == kMakesPropertyMember) return m->engine->PropertyMember(target, m->id);
  return m->engine->CallHost(target, m->id, m->flags, argc, argv, exception);
}

JSValueRef PropertyMemberGetProperty(JSContextRef, JSObjectRef object, JSStringRef name, JSValueRef* exception) {
  auto* m = static_cast<MemberRef*>(JSObjectGetPrivate(object));
  if (!m || !m->object) return nullptr;
  return m->engine->PropertyMemberGet(m->object.get(), m->id, name, exception);
}

void MemberFinalize(JSObjectRef object) {
  auto* m = static_cast<MemberRef*>(JSObjectGetPrivate(object));
  if (!m) return;
  m->engine->DeferRelease(std::move(m->object));
  delete m;
}

// trap(receiver, name[, value])
JSValueRef TrapCall(JSContextRef ctx, JSObjectRef function, JSObjectRef, std::size_t argc,
                    const JSValueRef argv[], JSValueRef* exception) {
  auto* t = static_cast<TrapRef*>(JSObjectGetPrivate(function));
  if (!t || argc < 2) return JSValueMakeUndefined(ctx);
  const std::string name = ToUtf8(ctx, argv[1]);
  if (t->put) return t->engine->FallbackPut(argv[0], name, argc > 2 ? argv[2] : JSValueMakeUndefined(ctx), exception);
  return t->engine->FallbackGet(argv[0], name, exception);
}

void TrapFinalize(JSObjectRef object) { delete static_cast<TrapRef*>(JSObjectGetPrivate(object)); }

JSClassRef MakeClass(const char* name, JSObjectCallAsFunctionCallback call, JSObjectFinalizeCallback finalize) {
  JSClassDefinition d = kJSClassDefinitionEmpty;
  d.className = name;
  d.callAsFunction = call;
  d.finalize = finalize;
  return JSClassCreate(&d);
}

JSClassRef HostClass() {
  static JSClassRef cls = MakeClass("HostObject", HostCall, HostFinalize);
  return cls;
}

JSClassRef MemberClass() {
  static JSClassRef cls = MakeClass("HostMember", MemberCall, MemberFinalize);
  return cls;
}

JSClassRef PropertyMemberClass() {
  static JSClassRef cls = [] {
    JSClassDefinition d = kJSClassDefinitionEmpty;
    d.className = "HostPropertyMember";
    d.callAsFunction = MemberCall;
    d.getProperty = PropertyMemberGetProperty;
    d.finalize = MemberFinalize;
    return JSClassCreate(&d);
  }();
  return cls;
}

JSClassRef TrapClass() {
  static JSClassRef cls = MakeClass("HostTrap", TrapCall, TrapFinalize);
  return cls;
}

// Names a host object leaves to Object.prototype when it has no member of its own by that
// name, so that conversions and inspection of a host object do not fail.
bool LeftToPrototype(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "toString", "valueOf", "toLocaleString", "hasOwnProperty", "isPrototypeOf",
      "propertyIsEnumerable", "constructor", "__proto__", "then", "toJSON"};
  for (std::string_view n : kNames)
    if (n == name) return true;
  return false;
}

JSStringRef ValueName() {
  static JSStringRef s = JSStringCreateWithUTF8CString("value");
  return s;
}

// Error numbers for script errors that carry none: syntax error 1002, undefined identifier
// 5009, object expected 5007, anything else thrown 5022 (exception thrown and not caught).
HRESULT NumberForScriptError(std::string_view name, bool compiling) {
  std::int32_t n = 5022;
  if (compiling || name == "SyntaxError") n = 1002;
  else if (name == "ReferenceError") n = 5009;
  else if (name == "TypeError") n = 5007;
  return com::HResultFromErrorNumber(n);
}

std::string LineOf(std::string_view code, std::int32_t line) {
  if (line < 1) return {};
  std::size_t start = 0;
  for (std::int32_t i = 1; i < line; ++i) {
    std::size_t nl = code.find('\n', start);
    if (nl == std::string_view::npos) return {};
    start = nl + 1;
  }
  std::size_t end = code.find('\n', start);
  std::string_view text = code.substr(start, end == std::string_view::npos ? code.size() - start : end - start);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return std::string(text);
}

// The watchdog must reach a loop running in compiled code. By default the engine interrupts
// such a thread with a signal and waits for it to answer, and that wait can hang for good
// (seen about one run in ten); with polling traps compiled code checks for the stop itself.
// The engine reads its options once, when it first starts in this process, so this is set
// before that (at load, and again before the first context) and never overrides a choice
// made in the environment.
void PreferPollingTraps() { setenv("JSC_usePollingTraps", "true", 0); }
[[maybe_unused]] const bool kPollingTrapsAtLoad = (PreferPollingTraps(), true);

}  // namespace

// ---- lifetime ----

Engine::Engine(ComPtr<ScriptError> errors) : errors_(std::move(errors)) {
  static std::once_flag pollingTraps;
  std::call_once(pollingTraps, PreferPollingTraps);
  group_ = JSContextGroupCreate();
  ctx_ = JSGlobalContextCreateInGroup(group_, nullptr);
  JsString src(kPrelude);
  JSValueRef ex = nullptr;
  JSValueRef helpers = JSEvaluateScript(ctx_, src.get(), nullptr, nullptr, 1, &ex);
  JSObjectRef list = helpers ? JSValueToObject(ctx_, helpers, nullptr) : nullptr;
  // The destructor does not run for a constructor that throws: let go of the VM here.
  auto fail = [this] {
    JSGlobalContextRelease(ctx_);
    JSContextGroupRelease(group_);
    ctx_ = nullptr;
    group_ = nullptr;
    throw com::ComError(com::E_UNEXPECTED, "ScriptControl", "The script engine could not start");
  };
  if (!list) fail();
  JSObjectRef makeFallback = nullptr;
  JSObjectRef* slots[] = {&ref_, &toDays_, &fromDays_, &define_, &makeFallback, &functionProto_, &callNamed_};
  for (unsigned i = 0; i < 7; ++i) {
    JSValueRef v = JSObjectGetPropertyAtIndex(ctx_, list, i, nullptr);
    *slots[i] = JSValueToObject(ctx_, v, nullptr);
    JSValueProtect(ctx_, *slots[i]);
  }
  notFound_ = JSObjectMake(ctx_, nullptr, nullptr);
  JSValueProtect(ctx_, notFound_);
  true_ = JSValueMakeBoolean(ctx_, true);  // immediates: nothing to protect
  false_ = JSValueMakeBoolean(ctx_, false);
  JSValueRef traps[3] = {JSObjectMake(ctx_, TrapClass(), new TrapRef(this, false)),
                         JSObjectMake(ctx_, TrapClass(), new TrapRef(this, true)), notFound_};
  fallback_ = JSValueToObject(ctx_, JSObjectCallAsFunction(ctx_, makeFallback, nullptr, 3, traps, nullptr), nullptr);
  JSValueUnprotect(ctx_, makeFallback);
  if (!fallback_) fail();
  JSValueProtect(ctx_, fallback_);
}

Engine::~Engine() {
  closePending_ = false;
  depth_ = 0;
  Close();
}

void Engine::Close() {
  if (!ctx_) return;
  if (depth_ > 0) {
    closePending_ = true;
    return;
  }
  closePending_ = false;
  code_.reset();
  for (JsObject* o : tracked_) o->Detach();
  tracked_.clear();
  for (JSObjectRef o : {ref_, toDays_, fromDays_, define_, functionProto_, callNamed_, notFound_, fallback_})
    JSValueUnprotect(ctx_, o);
  for (const auto& [table, proto] : protos_) JSValueUnprotect(ctx_, proto);
  protos_.clear();
  JSGlobalContextRelease(ctx_);
  JSContextGroupRelease(group_);  // the VM goes: every wrapper is finalized here
  ctx_ = nullptr;
  group_ = nullptr;
  FlushReleases();
}

void Engine::SetTimeLimit(std::int32_t milliseconds) {
  limit_ = milliseconds;
  if (!group_) return;
  if (milliseconds > 0) JSContextGroupSetExecutionTimeLimit(group_, milliseconds / 1000.0, OnTimeLimit, this);
  else JSContextGroupClearExecutionTimeLimit(group_);
}

bool Engine::OnTimeLimit(JSContextRef, void* self) {
  static_cast<Engine*>(self)->timedOut_ = true;
  return true;
}

Engine::Entry::Entry(Engine& e) : keep_(e.shared_from_this()) {
  if (e.depth_++ == 0) {
    e.timedOut_ = false;
    if (e.errors_) e.errors_->Clear();
  }
}

Engine::Entry::~Entry() {
  Engine& e = *keep_;
  if (--e.depth_ > 0) return;
  e.FlushReleases();
  if (e.closePending_) e.Close();
}

void Engine::DeferRelease(ComPtr<IDispatch>&& object) {
  if (object) released_.push_back(std::move(object));
}

void Engine::FlushReleases() {
  // Releasing may finalize more (a released object may hold script objects): loop.
  while (!released_.empty()) {
    std::vector<ComPtr<IDispatch>> batch;
    batch.swap(released_);
  }
}

JSObjectRef Engine::Global() const { return JSContextGetGlobalObject(ctx_); }

ComPtr<JsObject> Engine::CodeObject() {
  if (!code_) code_ = com::MakeObject<JsObject>(shared_from_this(), Global());
  return code_;
}

// ---- running and errors ----

JSValueRef Engine::Evaluate(std::string_view code) {
  JsString src(code);
  JSValueRef ex = nullptr;
  if (!JSCheckScriptSyntax(ctx_, src.get(), nullptr, 1, &ex)) Raise(Describe(ex, code, true));
  JSValueRef r = JSEvaluateScript(ctx_, src.get(), nullptr, nullptr, 1, &ex);
  if (!r) Raise(Describe(ex, code, false));
  return r;
}

Failure Engine::Describe(JSValueRef ex, std::string_view code, bool compiling) {
  Failure f;
  if (timedOut_) {
    f.hr = com::E_ABORT;
    f.source = "ScriptControl";
    f.description = "The script ran longer than its time-out of " + std::to_string(limit_) +
                    " ms and was stopped";
    return f;
  }
  f.source = compiling ? "JavaScript compilation error" : "JavaScript runtime error";
  JSObjectRef o = ex && JSValueIsObject(ctx_, ex) ? JSValueToObject(ctx_, ex, nullptr) : nullptr;
  if (!o) {
    f.hr = NumberForScriptError("", false);
    f.description = ex ? ToUtf8(ctx_, ex) : std::string("Unknown script error");
    return f;
  }
  const std::string name = ToUtf8(ctx_, GetProperty(ctx_, o, "name"));
  f.description = ToUtf8(ctx_, GetProperty(ctx_, o, "message"));
  JSValueRef number = GetProperty(ctx_, o, "number");
  if (JSValueIsNumber(ctx_, number)) {
    // A host error passing through, or a script raising a number of its own.
    const double n = JSValueToNumber(ctx_, number, nullptr);
    f.hr = com::HResultFromErrorNumber(static_cast<std::int32_t>(static_cast<std::int64_t>(n)));
    JSValueRef source = GetProperty(ctx_, o, "source");
    if (JSValueIsString(ctx_, source)) f.source = ToUtf8(ctx_, source);
  } else {
    f.hr = NumberForScriptError(name, compiling);
  }
  if (f.description.empty()) f.description = ToUtf8(ctx_, ex);
  JSValueRef line = GetProperty(ctx_, o, "line");
  JSValueRef column = GetProperty(ctx_, o, "column");
  if (JSValueIsNumber(ctx_, line)) f.line = static_cast<std::int32_t>(JSValueToNumber(ctx_, line, nullptr));
  if (JSValueIsNumber(ctx_, column)) f.column = static_cast<std::int32_t>(JSValueToNumber(ctx_, column, nullptr));
  f.text = LineOf(code, f.line);
  if (compiling) {
    if (std::int32_t vb = VBScriptLine(code)) {
      f.line = vb;
      f.text = LineOf(code, vb);
      f.column = 0;
      f.description = "Scripts run as JavaScript, and line " + std::to_string(vb) +
                      " is VBScript, which this program does not run: " + f.text;
    }
  }
  return f;
}

void Engine::Record(const Failure& f) {
  if (errors_) errors_->Set(f.hr, f.source, f.description, f.line, f.column, f.text);
}

void Engine::Raise(const Failure& f) {
  Record(f);
  throw com::ComError(f.hr, f.source, f.description);
}

// ---- values ----

JSObjectRef Engine::Wrap(IDispatch* object) {
  auto* o = dynamic_cast<com::Object*>(object);
  const com::DispatchTable* table = o ? &o->Table() : nullptr;
  JSObjectRef w = JSObjectMake(ctx_, HostClass(), new HostRef(this, ComPtr<IDispatch>(object), table));
  JSObjectSetPrototype(ctx_, w, PrototypeFor(table));
  return w;
}

// Member tables are static per class, so their address names the class.
JSObjectRef Engine::PrototypeFor(const com::DispatchTable* table) {
  if (!table) return fallback_;
  if (auto it = protos_.find(table); it != protos_.end()) return it->second;
  JSObjectRef proto = JSObjectMake(ctx_, nullptr, nullptr);
  JSObjectSetPrototype(ctx_, proto, fallback_);
  JSValueProtect(ctx_, proto);
  protos_.emplace(table, proto);
  for (const com::Member& m : table->members())
    if (m.id != com::DISPID_NEWENUM && !m.name.empty()) DefineMember(proto, m.name, m, nullptr, table);
  return proto;
}

void Engine::DefineMember(JSObjectRef target, std::string_view name, const com::Member& m, IDispatch* bound,
                          const com::DispatchTable* table) {
  JSValueRef args[5] = {target, MakeString(ctx_, name), JSValueMakeUndefined(ctx_), JSValueMakeUndefined(ctx_),
                        JSValueMakeUndefined(ctx_)};
  if (m.get.thunk && m.get.arity > 0 && !m.method.thunk) {
    if (bound) args[2] = PropertyMember(bound, m.id);
    else args[3] = Member(nullptr, m.id, kMakesPropertyMember, table);
  } else if (com::IsCalledMember(m)) {
    args[2] = Member(bound, m.id, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, table);
  } else {
    // Always a setter: a put of a read-only property fails with the object's own error.
    args[3] = Member(bound, m.id, com::DISPATCH_PROPERTYGET, table);
    args[4] = Member(bound, m.id, com::DISPATCH_PROPERTYPUT, table);
  }
  JSValueRef ex = nullptr;
  JSObjectCallAsFunction(ctx_, define_, nullptr, 5, args, &ex);
  if (ex) Raise(Describe(ex, {}, false));
}

JSValueRef Engine::FallbackGet(JSValueRef receiver, std::string_view name, JSValueRef* exception) {
  HostRef* h = HostOf(ctx_, receiver);
  if (!h || !h->object) return notFound_;
  try {
    std::string_view member = name;
    WORD forced = 0;
    if (member.starts_with("call:")) forced = com::DISPATCH_METHOD, member.remove_prefix(5);
    else if (member.starts_with("get:")) forced = com::DISPATCH_PROPERTYGET, member.remove_prefix(4);
    else if (member.starts_with("put:")) forced = com::DISPATCH_PROPERTYPUT, member.remove_prefix(4);
    DISPID id = com::DISPID_VALUE;
    HRESULT hr = member.empty() && forced ? com::S_OK : h->object->GetIDsOfNames(member, id);
    if (com::Failed(hr)) {
      if (!forced && LeftToPrototype(member)) return notFound_;
      *exception = HostError(hr, "Object doesn't support this property or method: " + std::string(member), "");
      return nullptr;
    }
    if (forced) return Member(h->object.get(), id, forced);
    // A table member under another spelling: the spelling joins the prototype.
    if (auto* o = dynamic_cast<com::Object*>(h->object.get())) {
      const com::Member* m = o->Table().Find(id);
      auto proto = protos_.find(&o->Table());
      if (m && proto != protos_.end()) DefineMember(proto->second, name, *m, nullptr, &o->Table());
    }
    if (com::IsParameterizedProperty(h->object.get(), id)) return PropertyMember(h->object.get(), id);
    if (com::IsCalledMember(h->object.get(), id))
      return Member(h->object.get(), id, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET);
    return CallHost(h->object.get(), id, com::DISPATCH_PROPERTYGET, 0, nullptr, exception);
  } catch (const com::ComError& err) {
    *exception = HostError(err);
  } catch (const std::exception& err) {
    *exception = HostError(com::E_FAIL, err.what(), "");
  }
  return nullptr;
}

JSValueRef Engine::FallbackPut(JSValueRef receiver, std::string_view name, JSValueRef value, JSValueRef* exception) {
  HostRef* h = HostOf(ctx_, receiver);
  if (!h || !h->object) {
    *exception = HostError(com::E_INVALIDARG, "Only host objects take members this way", "");
    return nullptr;
  }
  DISPID id = com::DISPID_VALUE;
  HRESULT hr = h->object->GetIDsOfNames(name, id);
  if (com::Failed(hr)) {
    *exception = HostError(hr, "Object doesn't support this property or method: " + std::string(name), "");
    return nullptr;
  }
  return CallHost(h->object.get(), id, com::DISPATCH_PROPERTYPUT, 1, &value, exception);
}

JSObjectRef Engine::Member(IDispatch* object, DISPID id, WORD flags, const com::DispatchTable* table) {
  // A function like any other: call, apply and bind work on it.
  JSObjectRef fn = JSObjectMake(ctx_, MemberClass(), new MemberRef(this, ComPtr<IDispatch>(object), id, flags, table));
  JSObjectSetPrototype(ctx_, fn, functionProto_);
  return fn;
}

JSObjectRef Engine::PropertyMember(IDispatch* object, DISPID id) {
  JSObjectRef fn = JSObjectMake(ctx_, PropertyMemberClass(),
                                new MemberRef(this, ComPtr<IDispatch>(object), id,
                                              com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, nullptr));
  JSObjectSetPrototype(ctx_, fn, functionProto_);
  return fn;
}

JSValueRef Engine::PropertyMemberGet(IDispatch* object, DISPID id, JSStringRef name, JSValueRef* exception) {
  // call, apply, bind and the other members of functions stay the function's own.
  if (JSObjectHasProperty(ctx_, functionProto_, name)) return nullptr;
  JSValueRef value = CallHost(object, id, com::DISPATCH_PROPERTYGET, 0, nullptr, exception);
  if (!value || (exception && *exception)) return JSValueMakeUndefined(ctx_);
  if (!JSValueIsObject(ctx_, value)) return JSValueMakeUndefined(ctx_);
  JSObjectRef holder = const_cast<JSObjectRef>(value);
  JSValueRef member = JSObjectGetProperty(ctx_, holder, name, exception);
  if (!member || (exception && *exception) || !JSValueIsObject(ctx_, member) ||
      !JSObjectIsFunction(ctx_, const_cast<JSObjectRef>(member)))
    return member;
  // `rs.Fields.Item(0)` calls Item with `this` the property, not its value: bind it to the value.
  static JSStringRef bindName = JSStringCreateWithUTF8CString("bind");
  JSValueRef bind = JSObjectGetProperty(ctx_, functionProto_, bindName, exception);
  if (!bind || !JSValueIsObject(ctx_, bind)) return member;
  JSValueRef self = holder;
  return JSObjectCallAsFunction(ctx_, const_cast<JSObjectRef>(bind), const_cast<JSObjectRef>(member), 1, &self,
                                exception);
}

// Made here rather than by a script helper, so that the error's line is the calling script's.
JSValueRef Engine::HostError(HRESULT hr, std::string_view description, std::string_view source) {
  static JSStringRef number = JSStringCreateWithUTF8CString("number");
  static JSStringRef sourceName = JSStringCreateWithUTF8CString("source");
  static JSStringRef name = JSStringCreateWithUTF8CString("name");
  JSValueRef message = MakeString(ctx_, description);
  JSValueRef ex = nullptr;
  JSObjectRef e = JSObjectMakeError(ctx_, 1, &message, &ex);
  if (!e) return ex;
  JSObjectSetProperty(ctx_, e, number, JSValueMakeNumber(ctx_, hr), kJSPropertyAttributeNone, nullptr);
  if (!source.empty())
    JSObjectSetProperty(ctx_, e, sourceName, MakeString(ctx_, source), kJSPropertyAttributeNone, nullptr);
  if (description == "__quorvane_stop")
    JSObjectSetProperty(ctx_, e, name, MakeString(ctx_, "QuorvaneStop"), kJSPropertyAttributeNone, nullptr);
  return e;
}

JSValueRef Engine::ToJs(const Variant& in) {
  const Variant& v = in.Deref();
  const com::VARTYPE vt = v.vt();
  if (vt & com::VT_ARRAY) {
    const com::SafeArray* a = v.RawArray();
    if (!a || a->dims() != 1)
      throw com::ComError(com::DISP_E_TYPEMISMATCH, "", "Only one-dimensional arrays reach scripts");
    const std::int32_t lo = a->LBound(1), hi = a->UBound(1);
    JSObjectRef arr = JSObjectMakeArray(ctx_, 0, nullptr, nullptr);
    for (std::int32_t i = lo; i <= hi; ++i)
      JSObjectSetPropertyAtIndex(ctx_, arr, static_cast<unsigned>(i - lo), ToJs(a->Get({i})), nullptr);
    return arr;
  }
  switch (vt) {
    case com::VT_EMPTY: case com::VT_ERROR: return JSValueMakeUndefined(ctx_);
    case com::VT_NULL: return JSValueMakeNull(ctx_);
    case com::VT_BOOL: return JSValueMakeBoolean(ctx_, v.RawBool());
    case com::VT_I1: case com::VT_I2: case com::VT_I4: case com::VT_I8: case com::VT_INT:
    case com::VT_UI1: case com::VT_UI2: case com::VT_UI4: case com::VT_UINT:
      return JSValueMakeNumber(ctx_, static_cast<double>(v.RawInt()));
    case com::VT_UI8: return JSValueMakeNumber(ctx_, static_cast<double>(v.RawUInt()));
    case com::VT_R4: case com::VT_R8: return JSValueMakeNumber(ctx_, v.RawDouble());
    case com::VT_CY: case com::VT_DECIMAL: return JSValueMakeNumber(ctx_, v.ToDouble());
    case com::VT_DATE: {
      JSValueRef days = JSValueMakeNumber(ctx_, v.RawDate().days);
      return JSObjectCallAsFunction(ctx_, fromDays_, nullptr, 1, &days, nullptr);
    }
    case com::VT_BSTR: return MakeString(ctx_, v.RawString());
    case com::VT_DISPATCH: case com::VT_UNKNOWN: {
      if (!v.RawUnknown()) return JSValueMakeNull(ctx_);
      IDispatch* d = v.RawDispatch();
      if (!d) throw com::ComError(com::DISP_E_TYPEMISMATCH, "", "The object cannot reach a script");
      // A script object coming back is the script's own object again.
      if (auto* own = dynamic_cast<JsObject*>(d); own && own->engine() == this && own->object())
        return own->object();
      return Wrap(d);
    }
    default:
      throw com::ComError(com::DISP_E_TYPEMISMATCH, "", "The value cannot reach a script");
  }
}

Variant Engine::FromJs(JSValueRef v, int depth) { return FromJs(v, JSValueGetType(ctx_, v), depth); }

Variant Engine::FromJs(JSValueRef v, JSType type, int depth) {
  switch (type) {
    case kJSTypeUndefined: return Variant();
    case kJSTypeNull: return Variant::Null();
    case kJSTypeBoolean: return Variant(JSValueToBoolean(ctx_, v));
    case kJSTypeNumber: {
      const double d = JSValueToNumber(ctx_, v, nullptr);
      if (d >= -2147483648.0 && d <= 2147483647.0 && d == std::floor(d) && !(d == 0 && std::signbit(d)))
        return Variant(static_cast<std::int32_t>(d));
      return Variant(d);
    }
    case kJSTypeString: {
      JsString s(JSValueToStringCopy(ctx_, v, nullptr));
      return Variant(ToUtf8(s.get()));
    }
    case kJSTypeObject: break;
    default:
      throw com::ComError(com::DISP_E_TYPEMISMATCH, "", "Symbols and big integers cannot be passed to the host");
  }
  auto o = const_cast<JSObjectRef>(v);  // an object, by its type
  if (HostRef* h = HostOf(o)) return Variant(h->object.get());
  if (depth > 32) throw com::ComError(com::DISP_E_TYPEMISMATCH, "", "The value nests too deeply to reach the host");
  if (JSValueIsDate(ctx_, o)) {
    JSValueRef days = JSObjectCallAsFunction(ctx_, toDays_, nullptr, 1, &v, nullptr);
    return Variant::FromDate(days ? JSValueToNumber(ctx_, days, nullptr) : 0.0);
  }
  if (JSValueIsArray(ctx_, o)) {
    const double n = JSValueToNumber(ctx_, GetProperty(ctx_, o, "length"), nullptr);
    if (!(n >= 0 && n <= 1 << 24)) throw com::ComError(com::E_OUTOFMEMORY, "", "The array is too long to reach the host");
    std::vector<Variant> items;
    items.reserve(static_cast<std::size_t>(n));
    for (unsigned i = 0; i < static_cast<unsigned>(n); ++i)
      items.push_back(FromJs(JSObjectGetPropertyAtIndex(ctx_, o, i, nullptr), depth + 1));
    return Variant(com::SafeArray::FromVector(std::move(items)));
  }
  if (JSValueIsInstanceOfConstructor(ctx_, o, ref_, nullptr))
    return FromJs(JSObjectGetProperty(ctx_, o, ValueName(), nullptr), depth + 1);
  return Variant(com::ComPtr<JsObject>(com::MakeObject<JsObject>(shared_from_this(), o)));
}

JSValueRef Engine::CallHost(IDispatch* object, DISPID id, WORD flags, std::size_t argc,
                            const JSValueRef argv[], JSValueRef* exception) {
  try {
    constexpr std::size_t kInline = 8;
    Variant inlineArgs[kInline];
    std::vector<Variant> heapArgs;
    Variant* args = inlineArgs;
    if (argc > kInline) {
      heapArgs.resize(argc);
      args = heapArgs.data();
    }
    std::vector<Variant> boxes;  // by-reference targets, only when a Ref is given
    std::vector<JSObjectRef> refs;
    for (std::size_t i = 0; i < argc; ++i) {
      const JSType type = JSValueGetType(ctx_, argv[i]);
      if (type == kJSTypeObject && !HostOf(const_cast<JSObjectRef>(argv[i])) &&
          JSValueIsInstanceOfConstructor(ctx_, argv[i], ref_, nullptr)) {
        if (boxes.empty()) {
          boxes.resize(argc);
          refs.assign(argc, nullptr);
        }
        refs[i] = JSValueToObject(ctx_, argv[i], nullptr);
        boxes[i] = FromJs(JSObjectGetProperty(ctx_, refs[i], ValueName(), nullptr));
        args[i] = Variant::ByRef(boxes[i]);
      } else {
        args[i] = FromJs(argv[i], type, 0);
      }
    }
    Variant result;
    com::ExcepInfo ex;
    const bool put = (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) != 0;
    // An object is put by reference (the program keeps the object itself); any other value by value.
    if (put && argc > 0 && args[argc - 1].IsObject()) flags = com::DISPATCH_PROPERTYPUTREF;
    HRESULT hr = object->Invoke(id, flags, std::span<Variant>(args, argc), put ? nullptr : &result, &ex);
    if (hr == com::DISP_E_EXCEPTION) {
      *exception = HostError(ex.scode ? ex.scode : hr, ex.description.empty() ? com::ComError(ex.scode).description() : ex.description,
                             ex.source);
      return nullptr;
    }
    if (com::Failed(hr)) {
      *exception = HostError(com::ComError(hr));
      return nullptr;
    }
    for (std::size_t i = 0; i < refs.size(); ++i)
      if (refs[i]) JSObjectSetProperty(ctx_, refs[i], ValueName(), ToJs(boxes[i]), kJSPropertyAttributeNone, nullptr);
    return ToJs(result);
  } catch (const com::ComError& e) {
    *exception = HostError(e);
  } catch (const std::exception& e) {
    *exception = HostError(com::E_FAIL, e.what(), "");
  }
  return nullptr;
}

Variant Engine::CallScript(JSObjectRef fn, JSObjectRef self, std::span<Variant> args) {
  return CallWith(fn, self, {}, args);
}

Variant Engine::CallNamed(JSObjectRef self, JSValueRef name, bool call, std::span<Variant> args, bool& notCallable) {
  const JSValueRef lead[4] = {notFound_, self, name, call ? true_ : false_};
  Variant r = CallWith(callNamed_, nullptr, lead, args, &notCallable);
  return r;
}

Variant Engine::CallWith(JSObjectRef fn, JSObjectRef self, std::span<const JSValueRef> lead, std::span<Variant> args,
                         bool* gotNotFound) {
  // Argument values live on the stack, where the collector finds them.
  constexpr std::size_t kMaxArgs = 32;
  if (args.size() > kMaxArgs) throw com::ComError(com::DISP_E_BADPARAMCOUNT);
  JSValueRef argv[kMaxArgs + 4] = {};
  JSObjectRef boxes[kMaxArgs] = {};
  std::copy(lead.begin(), lead.end(), argv);
  JSValueRef* given = argv + lead.size();
  for (std::size_t i = 0; i < args.size(); ++i) {
    JSValueRef value = ToJs(args[i]);
    if (args[i].IsByRef()) {
      boxes[i] = JSObjectCallAsConstructor(ctx_, ref_, 1, &value, nullptr);
      given[i] = boxes[i];
    } else {
      given[i] = value;
    }
  }
  JSValueRef ex = nullptr;
  JSValueRef r = JSObjectCallAsFunction(ctx_, fn, self, lead.size() + args.size(), argv, &ex);
  if (!r) Raise(Describe(ex, {}, false));
  if (gotNotFound && r == notFound_) {
    *gotNotFound = true;
    return Variant();
  }
  for (std::size_t i = 0; i < args.size(); ++i)
    if (boxes[i]) args[i].Deref() = FromJs(JSObjectGetProperty(ctx_, boxes[i], ValueName(), nullptr));
  return FromJs(r);
}

void Engine::DefineGlobal(std::string_view name, JSValueRef value) {
  JsString n(name);
  JSValueRef ex = nullptr;
  JSObjectSetProperty(ctx_, Global(), n.get(), value,
                      kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete, &ex);
  if (ex) Raise(Describe(ex, {}, false));
}

void Engine::DefineMembers(IDispatch* object) {
  auto* o = dynamic_cast<com::Object*>(object);
  if (!o)
    throw com::ComError::FromNumber(5, "ScriptControl",
                                    "The members of this object cannot be listed; add it without its members");
  for (const com::Member& m : o->Table().members())
    if (m.id != com::DISPID_NEWENUM && !m.name.empty()) DefineMember(Global(), m.name, m, object, nullptr);
}

}  // namespace script::detail
