// The route tests' scaffolding for a user module: a case per path (the module context's calls it
// should make, in the fake's log form, and whether the task is kept), and a fixture over the
// module's own fixture (one with `app`, `context`, `module` and `Start()`) that starts the
// module and navigates. Header-only.
#pragma once

#include <string>
#include <vector>

#include "com/hresult.h"

namespace testing_support {

struct RouteCase {
  const char* url;
  std::vector<std::string> loads;
  bool saveTask;
};

template <class ModuleFixture>
class RoutesOf : public ModuleFixture {
 protected:
  void SetUp() override {
    ModuleFixture::SetUp();
    this->Start();
  }
  // Navigates to `url` with a fresh context log; answers SaveTask and keeps the result in `last`.
  bool Go(const std::string& url) {
    this->context->Log().clear();
    bool save = true;
    last = this->module->Navigate(url, save);
    return save;
  }
  com::HRESULT last = com::S_OK;
};

}  // namespace testing_support
