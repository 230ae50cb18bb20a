// The grants module's test host: the scriptable host double as the application and the module
// context, the module loaded and initialised by Start, rights refused by name.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "com/late.h"
#include "grantsmodule/Module.h"
#include "kit/Common.h"
#include "procedures/accessors.h"
#include "testing/fake.h"

namespace grants::module::testing {

using com::Variant;
using testing_support::Fake;
using testing_support::V;

// Wires the host double before a test and unhooks it afterwards. SetUp hangs answers on the fakes
// and puts app and context into the shared modQuorvane slots, Start then loads and initialises the
// module against them, and TearDown empties the slots so the next test cannot meet this one's
// host.
class ModuleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The set is read when the right is asked, so a test may fill denied after Start; a name not
    // in it is allowed.
    app->Child("Security")->On("IsAllowed", [this](std::span<Variant> a) { return Variant(!denied.count(a[0].Deref().ToString())); });
    app->Child("Shell")->Child("Toolbar")->On("NewButton", [this](std::span<Variant> a) {
      buttonTitle = a[0].Deref().ToString();
      return V(com::MakeObject<Fake>("Button"));
    });
    context->On("GetUIFile", [](std::span<Variant> a) { return Variant("theme/" + a[1].Deref().ToString()); });
    benivo::modQuorvane::SetApplication(com::ComPtr<com::IDispatch>(app.get()));
    benivo::modQuorvane::SetModuleContext(com::ComPtr<com::IDispatch>(context.get()));
  }
  void TearDown() override {
    events::kit::ResetForTesting();
    benivo::modQuorvane::SetApplication(nullptr);
    benivo::modQuorvane::SetModuleContext(nullptr);
  }
  void Start() {
    std::string name;
    ASSERT_EQ(module->Load(name), com::S_OK);
    ASSERT_EQ(name, "grants");
    ASSERT_EQ(module->Initialize(app.get(), context.get()), com::S_OK);
    // Later checks on the context's log then see only calls made after start-up; app's log is
    // kept.
    context->Log().clear();
  }
  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<Fake> context = com::MakeObject<Fake>("Context");
  com::ComPtr<Module> module = com::MakeObject<Module>();
  std::set<std::string> denied;
  std::string buttonTitle;
};

}  // namespace grants::module::testing
