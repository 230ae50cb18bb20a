// The module library as the host loads it: libplotara.so from the program folder, finding the
// workspace file beside itself and the workspace engine's library next to it.
#include <gtest/gtest.h>

#include "com/late.h"
#include "com/registry.h"
#include "testing/temp_dir.h"
#include "win/library.h"
#include "win/registry.h"

namespace {

// Returns null when the library cannot be loaded; the caller must check before it asks for an
// entry point.
win::HMODULE Load(const std::string& file) {
  return win::LoadLibrary(std::string(BV_APP_FOLDER) + "/" + file);
}

// Loads a library and has it add its classes to this process's registry. The handle is not
// released, so the code behind those classes stays loaded. A failed assertion leaves only this
// helper, not the test that called it.
void Register(const std::string& file) {
  win::HMODULE module = win::LoadLibrary(std::string(BV_APP_FOLDER) + "/" + file);
  ASSERT_NE(module, nullptr) << win::GetLibraryErrorText();
  auto entry = reinterpret_cast<void (*)(com::ClassRegistry&)>(win::GetProcAddress(module, "bv_register_classes"));
  ASSERT_NE(entry, nullptr);
  entry(com::ClassRegistry::Instance());
}

// Both libraries are registered before the first object is created, since the chart needs the
// engine class from the other one. No server folder is set, so the library has to find the
// workspace file by itself.
TEST(ChartServerModule, TheLoadedLibraryDrawsAChartWithTheWorkspaceBesideIt) {
  Register("libplotara_ws.so");
  Register("libplotara.so");
  auto chart = com::CreateObject("plotara.engine");
  com::Put(chart, "Heading", "Donations by year");
  com::Call(chart, "Barchart", 3);
  const std::string svg = com::Call(chart, "RenderSVG").ToString();
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  auto api = com::CreateObject("plotara.WinAPI");
  EXPECT_GT(com::Call(api, "GetTextLength", "Donations", 12, "Arial", false, false).ToInt32(), 0);
}

TEST(ChartServerModule, RegistrationWritesTheClassesKeysAndUnregistrationRemovesThem) {
  testing_support::TempDir store;
  // Sends both registry locations to a temporary folder. This must come before the registration,
  // which would otherwise write to the locations in use.
  win::SetRegistryLocations({(store / "user").string(), (store / "machine").string()});
  win::HMODULE module = Load("libplotara.so");
  ASSERT_NE(module, nullptr) << win::GetLibraryErrorText();
  using Entry = com::HRESULT (*)();
  auto registerServer = reinterpret_cast<Entry>(win::GetProcAddress(module, "DllRegisterServer"));
  auto unregisterServer = reinterpret_cast<Entry>(win::GetProcAddress(module, "DllUnregisterServer"));
  auto canUnload = reinterpret_cast<Entry>(win::GetProcAddress(module, "DllCanUnloadNow"));
  // All three entry points are called below, so a missing one must end the test here.
  ASSERT_TRUE(registerServer && unregisterServer && canUnload);
  ASSERT_EQ(registerServer(), com::S_OK);
  auto value = [](const std::string& key, const std::string& name) {
    win::ScopedKey k;
    if (win::RegOpenKeyEx(win::HKEY_CLASSES_ROOT, key, 0, win::KEY_READ, k.Out()) != win::ERROR_SUCCESS) return std::string("<none>");
    return win::RegGetString(k.Get(), name).value_or("<none>");
  };
  const std::string engine = "CLSID\\{D5A80971-1E1D-4926-985F-4CE31BD6BC78}";
  EXPECT_EQ(value(engine, ""), "engine Object");
  EXPECT_EQ(value(engine + "\\InprocServer32", ""), std::string(BV_APP_FOLDER) + "/libplotara.so");
  EXPECT_EQ(value(engine + "\\InprocServer32", "ThreadingModel"), "Neutral");
  EXPECT_EQ(value(engine + "\\ProgID", ""), "plotara.engine");
  EXPECT_EQ(value(engine + "\\TypeLib", ""), "{96C36440-1D1D-4FAA-B523-D055FA04E9D9}");
  EXPECT_EQ(value(engine + "\\Version", ""), "1.0");
  // The way back from the name to the class: creating by "plotara.engine" looks up this
  // identifier, so it must agree with the key above.
  EXPECT_EQ(value("plotara.engine\\Clsid", ""), "{D5A80971-1E1D-4926-985F-4CE31BD6BC78}");
  EXPECT_EQ(value("CLSID\\{3C2660F9-3BDB-419F-A733-5A8E71EAE1E5}\\InprocServer32", "ThreadingModel"), "Neutral");
  EXPECT_EQ(value("plotara.WinAPI", ""), "WinAPI Object");
  ASSERT_EQ(unregisterServer(), com::S_OK);
  EXPECT_EQ(value(engine, ""), "<none>");
  EXPECT_EQ(value("plotara.engine", ""), "<none>");

  // The library may be unloaded when no object of it lives.
  EXPECT_EQ(canUnload(), com::S_OK);
  auto entry = reinterpret_cast<void (*)(com::ClassRegistry&)>(win::GetProcAddress(module, "bv_register_classes"));
  // Needed before an object can be created by name. It does not hold the library itself: the last
  // check still expects S_OK with the classes registered.
  entry(com::ClassRegistry::Instance());
  {
    auto api = com::CreateObject("plotara.WinAPI");
    // One living object is enough to refuse the unloading; leaving the block releases it, and the
    // answer goes back to S_OK.
    EXPECT_EQ(canUnload(), com::S_FALSE);
  }
  EXPECT_EQ(canUnload(), com::S_OK);
}

}  // namespace
