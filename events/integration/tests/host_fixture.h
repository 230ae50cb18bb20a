// The add-in's tests' host without a database: a scriptable application (testing_support::Fake)
// set as the add-in's application, whose App.Modules.Events is the engine's service of the add-in
// (its folder, its configuration and its objects: a real services object and a recording
// workflow), every right allowed unless a test takes it away, and events made as the engine
// hands them over (Key, Data).
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "com/late.h"
#include "com/strings.h"
#include "integration/Events.h"
#include "integration/Handler.h"
#include "kit/Common.h"
#include "procedures/accessors.h"
#include "testing/fake.h"

namespace events::integration::testing {

using com::Variant;
using testing_support::Fake;

class AddinHost : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::ResetForTesting();
    app->Child("Security")->On("IsAllowed", [this](std::span<Variant> a) {
      return Variant(!refused.count(a[0].Deref().ToString()));
    });
    addin = app->Child("Modules")->Child("Events");
    addin->Set("Path", Variant(addinPath));
    addin->On("Objects", [this](std::span<Variant> a) {
      ++objectsAsked;
      return com::EqualsNoCase(a[0].Deref().ToString(), "Workflow") ? Variant(workflow.get()) : Variant(services.get());
    });
    workflow->Child("Events")->On("ViewEvent", [this](std::span<Variant> a) {
      viewed.push_back(a[0].Deref().ToDisplayString());
      return Variant();
    });
    kit::OnInitialize(Variant(app.get()), false);
  }
  void TearDown() override {
    kit::ResetForTesting();
    benivo::modQuorvane::SetApplication(nullptr);
  }

  // An event as the engine hands it to the handler: its key and payload.
  static com::ComPtr<Fake> MakeEvent(const std::string& key, const Variant& data = Variant()) {
    auto ev = com::MakeObject<Fake>("Event");
    ev->Set("Key", Variant(key));
    ev->Set("Data", data);
    return ev;
  }
  // Fires `key` at the add-in's handler (with `data`), as the engine does; the event is also the
  // loader's current one.
  void Fire(const std::string& key, const Variant& data = Variant()) {
    auto ev = MakeEvent(key, data);
    app->Child("Modules")->Child("Loader")->Set("CurrentEvent", Variant(ev.get()));
    Variant ref(ev.get());
    handler->EventHandler(ref);
  }

  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<Fake> addin;
  com::ComPtr<Fake> workflow = com::MakeObject<Fake>("Workflow");
  com::ComPtr<Events> services = com::MakeObject<Events>();
  com::ComPtr<Handler> handler = com::MakeObject<Handler>();
  std::string addinPath = "/opt/benivo/Modules/BVEvents/";
  std::set<std::string> refused;
  std::vector<std::string> viewed;
  int objectsAsked = 0;
};

}  // namespace events::integration::testing
