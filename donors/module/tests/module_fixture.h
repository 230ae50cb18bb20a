// The module tests' host: a scriptable application and module context (tests/fakes.h) set as
// the module-wide references, every right allowed unless a test takes it away, and a donors
// module loaded and initialised on them.
#pragma once

#include <gtest/gtest.h>

#include <set>

#include "com/late.h"
#include "donors/Register.h"
#include "donorsmodule/Module.h"
#include "fakes.h"
#include "procedures/accessors.h"

namespace donors::module::testing {

// Lets a test steer the module by changing fixture members instead of scripting the fakes anew.
// The handlers set in SetUp capture this and read denied, docType and the two preferences when
// they are called, so a change made after Start counts from the next call on. SetUp publishes the
// fakes, Start loads and initialises the module when the test asks for it, and TearDown withdraws
// the references.
class ModuleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static's initialiser runs once per process, so later tests find the classes already in
    // the shared registry.
    static const bool registered = (donors::RegisterDonorClasses(com::ClassRegistry::Instance()), true);
    (void)registered;
    app->Child("Security")->On("IsAllowed", [this](std::span<com::Variant> a) {
      return com::Variant(!denied.count(a[0].Deref().ToString()));
    });
    app->Child("Provider")->On("GetDocumentType", [this](std::span<com::Variant>) { return com::Variant(docType); });
    app->Child("Preferences")->On("Value", [this](std::span<com::Variant>) { return preference; });
    app->Child("Document")->On("Preferences", [this](std::span<com::Variant>) { return userPreference; });
    app->Child("Shell")->Child("Toolbar")->On("NewButton", [this](std::span<com::Variant> a) {
      auto button = com::MakeObject<Fake>("Button");
      buttons.push_back(button);
      buttonTitles.push_back(a[0].Deref().ToString());
      return V(button);
    });
    // Only the second argument, the file name, shapes the answer: donor-normal.gif gives
    // theme/donor-normal.gif.
    context->On("GetUIFile", [](std::span<com::Variant> a) {
      return com::Variant("theme/" + a[1].Deref().ToString());
    });
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.get()));
    benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context.get()));
  }
  void TearDown() override {
    benivo::modQuorvane::SetApplication(nullptr);
    benivo::modQuorvane::SetModuleContext(nullptr);
  }
  void Start(const std::string& flags = "") {
    app->Value("Flags", com::Variant(flags));
    std::string name;
    ASSERT_EQ(module->Load(name), com::S_OK);
    ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK);
    // The app's log keeps what loading called; a test counting from zero clears it itself.
    context->Log().clear();
  }
  std::vector<std::string> ContextCalls() { return context->Log(); }

  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<Fake> context = com::MakeObject<Fake>("Context");
  com::ComPtr<Module> module = com::MakeObject<Module>();
  std::vector<com::ComPtr<Fake>> buttons;
  std::vector<std::string> buttonTitles;
  // Rights as zone/operation, such as donors/edit, matched exactly.
  std::set<std::string> denied;
  std::int32_t docType = 0;
  com::Variant preference;      // App.Preferences.Value
  com::Variant userPreference;  // App.Document.Preferences
};

}  // namespace donors::module::testing
