// The host for the SDK's tests: the host double's application with App.Utils (new XML
// documents of the platform's DOM) and a loader whose FireEvent records the keys, makes each
// event current while a scripted listener answers it, and whose CurrentEvent has a Key.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/late.h"
#include "host/Application.h"
#include "procedures/accessors.h"
#include "xml/document.h"

namespace sdk_test {

class Utils : public com::Object {
 public:
  com::ComPtr<com::IDispatch> NewXmlDocument() { return com::MakeObject<xml::Document>(); }
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<Utils>("QuorvaneUtils").Get("NewXmlDocument", &Utils::NewXmlDocument).Done();
    return table;
  }
};

class App : public hostdouble::Application {
 public:
  com::ComPtr<Utils> utils = com::MakeObject<Utils>();
  com::ComPtr<Utils> GetUtils() const { return utils; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<App>("QuorvaneApplication")
                                  .Inherit(com::MakeObject<hostdouble::Application>()->Table())
                                  .Get("Utils", &App::GetUtils)
                                  .Done();
    return table;
  }
};

class Event : public com::Object {
 public:
  explicit Event(std::string k) : key(std::move(k)) {}
  std::string key;
  std::string Key() const { return key; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Event>("Event").Get("Key", &Event::Key).Done();
    return table;
  }
};

class Loader : public com::Object {
 public:
  std::vector<std::string> fired;
  std::function<void(const std::string&)> listener;  // every module's answer, in one place
  com::ComPtr<Event> current;

  bool FireEvent(const std::string& key) {
    fired.push_back(key);
    auto outer = current;
    current = com::MakeObject<Event>(key);
    if (listener) listener(key);
    current = outer;
    return true;
  }
  com::ComPtr<Event> CurrentEvent() const { return current; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Loader>("LoaderFunctions")
                                  .Method("FireEvent", &Loader::FireEvent)
                                  .Get("CurrentEvent", &Loader::CurrentEvent)
                                  .Done();
    return table;
  }
};

class SdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The security provider allows the empty operation; the double is told so.
    app->security->allowed = {"", "smartlist/view", "reports/donors"};
    app->modules->Register("Loader", loader);
    benivo::modQuorvane::SetApplication(app);
  }
  com::ComPtr<App> app = com::MakeObject<App>();
  com::ComPtr<Loader> loader = com::MakeObject<Loader>();
};

inline std::string Fixture(const char* name) { return std::string(BVSDK_FIXTURES) + "/" + name; }

}  // namespace sdk_test
