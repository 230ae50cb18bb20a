// `FakeWorkspaceEngine`: a scripted stand-in for the workspace engine ("APLW.WSEngine") that
// the chart server drives. Every call is recorded with its arguments as the engine received
// them (`calls`); answers come from the script: `Answer(name, value)` for a function or
// expression, `Fail(name, hr, description)` for one that fails with the engine's error. A test
// hands the fake to the server through the running-object table (a `Publication`), where the server
// looks for a running engine first.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/error.h"
#include "com/object.h"
#include "com/variant.h"
#include "win/instance.h"

namespace testing_support {

class FakeWorkspaceEngine : public com::Object {
 public:
  struct Call {
    std::string kind;  // "SysCommand", "Exec", "Call", "Call0", "Call1"
    std::string name;  // the command, expression or function name
    com::Variant right, left;  // Call1's argument is `right`
  };
  struct Failure {
    com::HRESULT hr;
    std::string description;
  };

  std::vector<Call> calls;
  std::map<std::string, com::Variant> answers;  // by function name or expression
  std::map<std::string, Failure> failures;

  FakeWorkspaceEngine& Answer(const std::string& name, com::Variant value) {
    answers[name] = std::move(value);
    return *this;
  }
  FakeWorkspaceEngine& Fail(const std::string& name, com::HRESULT hr, std::string description) {
    failures[name] = {hr, std::move(description)};
    return *this;
  }
  // The calls after the object's initialisation ("clear 8M", "load …", "Init").
  std::vector<Call> CallsAfter(std::size_t first) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<Call>(calls.begin() + static_cast<std::ptrdiff_t>(std::min(first, calls.size())), calls.end());
  }
  std::size_t CallCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls.size();
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls.clear();
  }

  // Registers the fake in the running-object table under the engine's ProgID until the end
  // of the returned registration.
  class Publication {
   public:
    explicit Publication(com::IUnknown* engine) {
      win::RegisterRunningObject("APLW.WSEngine", engine, cookie_);
    }
    ~Publication() { win::RevokeRunningObject(cookie_); }
    Publication(const Publication&) = delete;
    Publication& operator=(const Publication&) = delete;

   private:
    std::uint32_t cookie_ = 0;
  };

  void SysCommand(const std::string& command) { Record({"SysCommand", command, {}, {}}); }
  com::Variant Exec(const std::string& expression) { return Record({"Exec", expression, {}, {}}); }
  com::Variant CallDyadic(const std::string& name, const com::Variant& right, const com::Variant& left) {
    return Record({"Call", name, right.Deref(), left.Deref()});
  }
  com::Variant Call0(const std::string& name) { return Record({"Call0", name, {}, {}}); }
  com::Variant Call1(const std::string& name, const com::Variant& argument) {
    return Record({"Call1", name, argument.Deref(), {}});
  }

  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<FakeWorkspaceEngine>("IWSEngine")
        .Method("SysCommand", &FakeWorkspaceEngine::SysCommand)
        .Method("Exec", &FakeWorkspaceEngine::Exec)
        .Method("Call", &FakeWorkspaceEngine::CallDyadic)
        .Method("Call0", &FakeWorkspaceEngine::Call0)
        .Method("Call1", &FakeWorkspaceEngine::Call1)
        .Done();
    return table;
  }
  std::string_view ErrorSource() const override { return "APLW.WSEngine"; }

 private:
  com::Variant Record(Call call) {
    std::string name = call.name;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls.push_back(std::move(call));
      auto failed = failures.find(name);
      if (failed != failures.end()) throw com::ComError(failed->second.hr, "APLW.WSEngine", failed->second.description);
      auto answered = answers.find(name);
      if (answered != answers.end()) return answered->second;
    }
    return {};
  }
  mutable std::mutex mutex_;
};

}  // namespace testing_support
