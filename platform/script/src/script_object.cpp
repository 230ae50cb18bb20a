// Script objects seen from the program (script_object.h).
#include "script_object.h"

#include "com/error.h"
#include "com/strings.h"

namespace script::detail {

using com::DISPID;
using com::HRESULT;
using com::Variant;

JsObject::JsObject(std::shared_ptr<Engine> engine, JSObjectRef object)
    : engine_(std::move(engine)), object_(object) {
  JSValueProtect(engine_->ctx(), object_);
  engine_->Track(this);
}

JsObject::~JsObject() {
  if (object_) {
    Detach();
    engine_->Untrack(this);
  }
  for (Name& n : names_) JSStringRelease(n.js);
}

void JsObject::Detach() {
  if (!object_) return;
  for (Name& n : names_) JSValueUnprotect(engine_->ctx(), n.value);
  JSValueUnprotect(engine_->ctx(), object_);
  object_ = nullptr;
}

DISPID JsObject::Remember(std::string text) {
  JsString held(text);
  JSValueRef value = JSValueMakeString(engine_->ctx(), held.get());
  JSValueProtect(engine_->ctx(), value);
  names_.push_back(Name{std::move(text), JSStringRetain(held.get()), value});
  return static_cast<DISPID>(names_.size());
}

HRESULT JsObject::ResolveName(std::string_view name, DISPID& id) {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i].text == name) return id = static_cast<DISPID>(i + 1), com::S_OK;
  if (!object_) return com::DISP_E_UNKNOWNNAME;
  JSContextRef ctx = engine_->ctx();
  {
    JsString js(name);
    if (JSObjectHasProperty(ctx, object_, js.get())) return id = Remember(std::string(name)), com::S_OK;
  }
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (com::EqualsNoCase(names_[i].text, name)) return id = static_cast<DISPID>(i + 1), com::S_OK;
  JSPropertyNameArrayRef own = JSObjectCopyPropertyNames(ctx, object_);
  HRESULT hr = com::DISP_E_UNKNOWNNAME;
  for (std::size_t i = 0, n = JSPropertyNameArrayGetCount(own); i < n; ++i) {
    std::string text = ToUtf8(JSPropertyNameArrayGetNameAtIndex(own, i));
    if (com::EqualsNoCase(text, name)) {
      id = Remember(std::move(text));
      hr = com::S_OK;
      break;
    }
  }
  JSPropertyNameArrayRelease(own);
  return hr;
}

HRESULT JsObject::InvokeDynamic(DISPID id, com::WORD flags, std::span<Variant> args, Variant* result,
                                com::ExcepInfo* excep) {
  if (!object_)
    throw com::ComError(com::E_UNEXPECTED, "ScriptControl",
                        "The script this object belongs to was reset or released");
  if (id < 0 || static_cast<std::size_t>(id) > names_.size()) return com::DISP_E_MEMBERNOTFOUND;
  Engine& e = *engine_;
  Engine::Entry running(e);
  JSContextRef ctx = e.ctx();
  try {
    const bool put = (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) != 0;
    if (put) {
      if (id == com::DISPID_VALUE || args.empty()) return com::DISP_E_MEMBERNOTFOUND;
      JSValueRef ex = nullptr;
      JSObjectSetProperty(ctx, object_, names_[id - 1].js, e.ToJs(args.back()), kJSPropertyAttributeNone, &ex);
      if (ex) e.Raise(e.Describe(ex, {}, false));
      return com::S_OK;
    }
    const bool wantsCall = (flags & com::DISPATCH_METHOD) || !args.empty();
    if (id != com::DISPID_VALUE) {
      bool notCallable = false;
      Variant r = e.CallNamed(object_, names_[id - 1].value, wantsCall, args, notCallable);
      if (notCallable) return com::DISP_E_MEMBERNOTFOUND;
      if (result) *result = std::move(r);
      return com::S_OK;
    }
    // The object itself: called when it is a function.
    JSObjectRef fn = object_;
    if (!JSObjectIsFunction(ctx, fn)) return com::DISP_E_MEMBERNOTFOUND;
    Variant r = e.CallScript(fn, nullptr, args);
    if (result) *result = std::move(r);
    return com::S_OK;
  } catch (const com::ComError& err) {
    if (excep) *excep = err.ToExcepInfo();
    return com::DISP_E_EXCEPTION;
  }
}

}  // namespace script::detail
