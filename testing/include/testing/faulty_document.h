// App.Document for the tests of a module's atomic saves: every member forwarded by name to the
// real document (`inner`), the host's ForceUpdate answered and counted, and the `failAt`-th
// statement run through Execute (counting from 1) failing with error 1717 (0: none fails), so a
// test shows what a failure half-way through one user action leaves; `intercept` sees every
// member first (another program acting meanwhile) and, answering true, takes the call's place
// with its result. Header-only.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "testing/named_members.h"

namespace testing_support {

class FaultyDocument : public NamedMembers {
 public:
  // `source`: the source of the injected error.
  explicit FaultyDocument(std::string source = "FaultyDocument") : source_(std::move(source)) {}

  com::ComPtr<com::IDispatch> inner;
  int failAt = 0, executes = 0, forceUpdates = 0;
  std::vector<std::string> statements;  // the text of every statement run through Execute, in order
  std::function<bool(const std::string& member, com::Variant& result)> intercept;

  const com::DispatchTable& Table() const override {
    static const auto t = com::DispatchTable::Build<FaultyDocument>("FaultyDocument").Done();
    return t;
  }

 protected:
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override {
    const std::string& name = NameOf(id);
    try {
      com::Variant answer;
      if (intercept && intercept(name, answer)) {
        if (result) *result = std::move(answer);
        return com::S_OK;
      }
      if (com::EqualsNoCase(name, "ForceUpdate")) {  // the host's document adds it to the provider's
        ++forceUpdates;
        return com::S_OK;
      }
      if (com::EqualsNoCase(name, "Execute")) {
        if (!args.empty()) statements.push_back(args[0].Deref().ToString());
        if (++executes == failAt) com::Raise(1717, source_, "Injected failure of statement " + std::to_string(failAt) + ".");
      }
      com::Variant r = com::InvokeByName(inner.get(), name, flags, args);
      if (result) *result = std::move(r);
      return com::S_OK;
    } catch (...) {
      return com::HandleInvokeException(this, excep);
    }
  }

 private:
  std::string source_;
};

}  // namespace testing_support
