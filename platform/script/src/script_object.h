// JsObject: a script object as the program sees it, an automation object with dynamic names.
// The control's CodeObject is one over the script's global object; any other object or
// function a script passes to the program is lent as one. Names are the script's own; a name
// the script does not have exactly is looked up again without regard to case, among the
// names already seen and then the object's own properties.
//
//   method call (or get with arguments) of a function property: calls it, `this` the object
//   property get without arguments: the value (a function comes back as a JsObject)
//   put: sets the property;  DISPID_VALUE: calls the object when it is a function
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "com/object.h"
#include "engine.h"

namespace script::detail {

class JsObject final : public com::Object {
 public:
  JsObject(std::shared_ptr<Engine> engine, JSObjectRef object);
  ~JsObject() override;

  std::string_view ErrorSource() const override { return "JavaScript"; }
  Engine* engine() const noexcept { return engine_.get(); }
  // Null once the engine closed.
  JSObjectRef object() const noexcept { return object_; }
  // The engine is closing: forget the object without touching the context again.
  void Detach();

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                             com::Variant* result, com::ExcepInfo* excep) override;

 private:
  struct Name {
    std::string text;
    JSStringRef js;
    JSValueRef value;  // the name as a string value, protected while the object is attached
  };
  com::DISPID Remember(std::string text);

  std::shared_ptr<Engine> engine_;
  JSObjectRef object_;
  std::vector<Name> names_;  // DISPID = index + 1
};

}  // namespace script::detail
