// The frame the standard modules share: a module object that answers the host's user-module
// contract under its name, keeps the application and its context, creates its services object
// on first need (before Initialize, when Services is read first) and sets the context up so
// that its pages come from this library (res://qvbase.dll/HTML/<file>).
#pragma once

#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "com/guarded.h"
#include "com/late.h"
#include "quorvane/interfaces.h"

namespace qvbase {

// A services object: the two references its module hands it in OnInitialize.
class ServicesBase : public com::Object {
 public:
  virtual void OnInitialize(com::Variant& application, com::Variant& context) {
    app_ = application;
    context_ = context;
  }
  const com::Variant& App() const { return app_; }
  const com::Variant& Context() const { return context_; }
  // BUILD mode ("|build|" in the host's flags): the modules download, install, run and log
  // nothing.
  bool BuildMode() const;

 protected:
  com::Variant app_, context_;
};

template <class ServicesClass>
class StandardModule : public quorvane::UserModuleObject {
 public:
  StandardModule(std::string name, std::string progId, std::string className)
      : quorvane::UserModuleObject(std::move(name), std::move(progId)), className_(std::move(className)) {}

  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<StandardModule>(className_).Done();
    return table;
  }

  com::HRESULT Initialize(com::IDispatch* application, com::IDispatch* context) override {
    return com::Guarded([&] {
      app_ = com::Variant(application);
      context_ = com::Variant(context);
      Ensure().OnInitialize(app_, context_);
      com::Put(context_, "UIKey", "base");
      com::Put(context_, "UIDebugMode", false);
      com::Put(context_, "UIDebugFolder", "");
      com::Put(context_, "UIResLibrary", "qvbase.dll");
    });
  }
  // The update, usage and notify modules show no page of their own at a navigation.
  com::HRESULT Navigate(const std::string&, bool& saveTask) override {
    saveTask = true;
    return com::S_OK;
  }
  com::HRESULT Services(com::ComPtr<com::IDispatch>& services) override {
    services = com::ComPtr<com::IDispatch>(&Ensure());
    return com::S_OK;
  }

 protected:
  // What Initialize kept, for the modules that do more than the frame.
  const com::Variant& App() const { return app_; }
  const com::Variant& Context() const { return context_; }
  ServicesClass& Ensure() {
    if (!services_) services_ = com::MakeObject<ServicesClass>();
    return *services_;
  }

 private:
  std::string className_;
  com::Variant app_, context_;
  com::ComPtr<ServicesClass> services_;
};

// The library's classes under their ProgIDs, and its pages as resources of "qvbase.dll".
void RegisterBaseClasses(com::ClassRegistry& registry);

}  // namespace qvbase
