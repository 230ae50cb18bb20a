// A host object for the script tests and benchmark: properties, a parameterised property,
// by-reference arguments, errors, the stop, callbacks, and a member that runs another script
// (re-entrancy). `Alive()` counts live instances, to see that scripts release what they held.
#pragma once

#include <map>
#include <string>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/object.h"
#include "script/ScriptControl.h"

namespace script::testing {

class Host : public com::Object {
 public:
  explicit Host(std::string name = "host") : name_(std::move(name)) { ++Alive(); }
  ~Host() override { --Alive(); }
  static int& Alive() {
    static int n = 0;
    return n;
  }

  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Host>("Host")
        .Property("Name", &Host::Name, &Host::SetName)
        .Property("Item", &Host::Item, &Host::SetItem)
        .Method("Add", &Host::Add)
        .Method("Ping", &Host::Ping)
        .Method("Fill", &Host::Fill)
        .Method("Fail", &Host::Fail)
        .Method("Stop", &Host::Stop)
        .Method("Echo", &Host::Echo)
        .Method("CallBack", &Host::CallBack)
        .Method("RunScript", &Host::RunScript)
        .Method("ResetControl", &Host::ResetControl)
        .Method("DropControl", &Host::DropControl)
        .Get("Child", &Host::Child)
        .Get("Kid", &Host::Kid)
        .Get("Held", &Host::Held)
        .Put("Held", &Host::LetHeld)
        .PutRef("Held", &Host::SetHeld)
        .Done();
    return table;
  }
  std::string_view ErrorSource() const override { return "Host"; }

  std::string Name() const { return name_; }
  void SetName(const std::string& n) { name_ = n; }
  std::string Item(const std::string& key) const {
    auto it = items_.find(key);
    return it == items_.end() ? "value of " + key : it->second;
  }
  void SetItem(const std::string& key, const std::string& value) { items_[key] = value; }
  // A property that keeps an object put by reference, and the text of one put by value (as the
  // dialog clipboard does).
  com::Variant Held() const { return held_; }
  void LetHeld(const com::Variant& v) { held_ = v.Deref().IsObject() ? com::Variant("let " + v.Deref().ToString()) : v.Deref(); }
  void SetHeld(const com::Variant& v) { held_ = v.Deref(); }
  // A property with an optional argument, as a record set's Fields: the child without one.
  com::Variant Kid(const com::Variant& key) {
    if (key.IsMissing()) return com::Variant(Child());
    return com::Variant("kid " + key.ToDisplayString());
  }
  std::int32_t Add(std::int32_t a, std::int32_t b) { return a + b; }
  std::int32_t Ping() { return ++pings_; }
  // Counts up `count` and writes a text into `text`.
  void Fill(std::int32_t& count, com::Variant& text) {
    ++count;
    text = com::Variant("filled");
  }
  void Fail() { com::Raise(1234, "Host.Fail", "it failed"); }
  void Stop() { com::Raise(5, "Host", "__quorvane_stop"); }
  com::Variant Echo(const com::Variant& v) { return v; }
  // Calls `fn` (a script function) with `arg`, through its default member.
  com::Variant CallBack(const com::Variant& fn, const com::Variant& arg) {
    com::Variant args[1] = {arg};
    return com::InvokeChecked(com::DispatchOf(fn), com::DISPID_VALUE, com::DISPATCH_METHOD, args);
  }
  // Runs `code` in a control of its own, with this object added as "Host".
  com::Variant RunScript(const std::string& code) {
    auto inner = com::MakeObject<ScriptControl>();
    inner->SetLanguage("JavaScript");
    inner->AddObject("Host", this, std::nullopt);
    return inner->Eval(code);
  }
  void ResetControl() { if (control) control->Reset(); }
  void DropControl() { owned.reset(); }
  com::ComPtr<Host> Child() { return com::MakeObject<Host>("child"); }

  ScriptControl* control = nullptr;  // for ResetControl
  com::ComPtr<ScriptControl> owned;  // for DropControl

 private:
  std::string name_;
  std::map<std::string, std::string> items_;
  com::Variant held_;
  std::int32_t pings_ = 0;
};

}  // namespace script::testing
