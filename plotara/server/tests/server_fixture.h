// A chart object over the scripted engine: the workspace file in a temporary folder that
// stands for the server's own, the fake engine published where the server looks for a running
// one, and the calls after the object's initialisation.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "com/late.h"
#include "com/registry.h"
#include "com/safearray.h"
#include "server/ServerClasses.h"
#include "server/engine.h"
#include "testing/fake_workspace_engine.h"
#include "testing/temp_dir.h"

namespace plotara::server::test {

using com::Variant;
using testing_support::FakeWorkspaceEngine;

inline void RegisterOnce() {
  static const bool done = [] {
    RegisterChartServerClasses(com::ClassRegistry::Instance());
    return true;
  }();
  (void)done;
}

// The code an engine failure or a member's own failure reaches a late-bound client with.
inline com::HRESULT FailureOf(const std::function<void()>& call, std::string* description = nullptr) {
  try {
    call();
  } catch (const com::ComError& e) {
    if (description) *description = e.description();
    return e.hr();
  }
  return com::S_OK;
}

class ServerTest : public ::testing::Test {
 protected:
  testing_support::TempDir folder;
  com::ComPtr<FakeWorkspaceEngine> engine = com::MakeObject<FakeWorkspaceEngine>();
  std::optional<FakeWorkspaceEngine::Publication> published{std::in_place, static_cast<com::IDispatch*>(engine.get())};
  com::ComPtr<com::IDispatch> chart;

  std::string Folder() const { return folder.path().string() + "/"; }

  void SetUp() override {
    RegisterOnce();
    std::ofstream(folder / "plotara.w3") << "workspace\n";
    SetServerFolderForTesting(Folder());
    com::ComPtr<com::IUnknown> made;
    ASSERT_EQ(com::ClassRegistry::Instance().CreateInstance(kEngineProgId, made), com::S_OK);
    chart = made.As<com::IDispatch>();
    engine->Forget();
  }
  void TearDown() override { SetServerFolderForTesting(""); }

  Tengine& Chart() { return *static_cast<Tengine*>(chart.get()); }
  // The one call a member made.
  FakeWorkspaceEngine::Call OnlyCall() {
    EXPECT_EQ(engine->calls.size(), 1u);
    return engine->calls.empty() ? FakeWorkspaceEngine::Call{} : engine->calls.back();
  }
};

// An array's kind, bounds and elements as text: "R8[1..3](1,2,3)".
inline std::string Shape(const Variant& v) {
  if (!v.IsArray()) {
    if (v.IsNull()) return "Null";
    if (v.IsEmpty()) return "Empty";
    return std::to_string(v.vt()) + ":" + v.ToDisplayString();
  }
  const com::SafeArray& a = *v.RawArray();
  static const std::map<com::VARTYPE, std::string> names = {
      {com::VT_VARIANT, "V"}, {com::VT_R8, "R8"}, {com::VT_R4, "R4"}, {com::VT_I4, "I4"},
      {com::VT_BSTR, "S"}, {com::VT_UI1, "U1"}};
  std::string out = names.count(a.elementType()) ? names.at(a.elementType()) : std::to_string(a.elementType());
  if (a.dims() != 1) return out + "[" + std::to_string(a.dims()) + " dims]";
  out += "[" + std::to_string(a.LBound()) + ".." + std::to_string(a.UBound()) + "](";
  for (std::int32_t i = a.LBound(); i <= a.UBound(); ++i) {
    const std::int32_t at[] = {i};
    const Variant e = a.Get(at);
    if (i > a.LBound()) out += ",";
    out += a.elementType() == com::VT_VARIANT ? Shape(e) : e.ToDisplayString();
  }
  return out + ")";
}

inline Variant Vec(std::vector<Variant> items, std::int32_t lower = 0) {
  return Variant(com::SafeArray::FromVector(std::move(items), lower));
}

}  // namespace plotara::server::test
