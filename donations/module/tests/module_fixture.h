// The donations module tests' host: a scriptable application and module context (the donors
// module's fakes) set as the module-wide references, every right allowed unless a test takes it
// away, and a donations module loaded and initialised on them.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "com/late.h"
#include "donationsmodule/Module.h"
#include "fakes.h"
#include "procedures/accessors.h"

namespace donations::module::testing {

using donors::module::testing::Fake;
using donors::module::testing::V;

class ModuleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app->Child("Security")->On("IsAllowed", [this](std::span<com::Variant> a) {
      return com::Variant(!denied.count(a[0].Deref().ToString()));
    });
    app->Child("Provider")->On("GetDocumentType", [this](std::span<com::Variant>) { return com::Variant(docType); });
    app->Child("Preferences")->On("Value", [this](std::span<com::Variant>) { return preference; });
    app->Child("Document")->On("Preferences", [this](std::span<com::Variant>) { return userPreference; });
    app->Value("Server", com::Variant("https://mail.example"));
    app->Value("CacheDir", com::Variant("/app/Cache"));
    app->Child("Shell")->Child("Toolbar")->On("NewButton", [this](std::span<com::Variant> a) {
      button = com::MakeObject<Fake>("Button");
      buttonTitle = a[0].Deref().ToString();
      return V(button);
    });
    context->On("GetUIFile", [](std::span<com::Variant> a) {
      return com::Variant("theme" + a[0].Deref().ToDisplayString() + "/" + a[1].Deref().ToString());
    });
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.get()));
    benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context.get()));
  }
  void TearDown() override {
    benivo::modQuorvane::SetApplication(nullptr);
    benivo::modQuorvane::SetModuleContext(nullptr);
  }
  void Start() {
    std::string name;
    ASSERT_EQ(module->Load(name), com::S_OK);
    ASSERT_EQ(name, "donation");
    ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK);
    context->Log().clear();
  }
  // Fires the host event `key` at the module as the event bus does.
  com::HRESULT Fire(const std::string& key) {
    Event()->Value("Key", com::Variant(key));
    return module->Execute("/qvml-event", nullptr);
  }
  com::ComPtr<Fake> Event() { return app->Child("Modules")->Child("Loader")->Child("CurrentEvent"); }
  com::ComPtr<Fake> Sdk() { return app->Child("Modules")->Child("Benivo"); }
  // Each call of `member` on `parent` answers a new fake named `name`, kept in `made`.
  static void Making(const com::ComPtr<Fake>& parent, const std::string& member, const std::string& name,
                     std::vector<com::ComPtr<Fake>>& made) {
    parent->On(member, [&made, name](std::span<com::Variant>) {
      made.push_back(com::MakeObject<Fake>(name));
      return V(made.back());
    });
  }

  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<Fake> context = com::MakeObject<Fake>("Context");
  com::ComPtr<Module> module = com::MakeObject<Module>();
  com::ComPtr<Fake> button;
  std::string buttonTitle;
  std::set<std::string> denied;
  std::int32_t docType = 0;
  com::Variant preference;      // App.Preferences.Value
  com::Variant userPreference;  // App.Document.Preferences
};

}  // namespace donations::module::testing
