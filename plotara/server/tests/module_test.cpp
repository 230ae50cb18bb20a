// The module library as the host loads it: libplotara.so from the program folder, finding the
// workspace file beside itself and the workspace engine's library next to it.
#include <gtest/gtest.h>

#include "com/late.h"
#include "com/registry.h"
#include "win/library.h"

namespace {

void Register(const std::string& file) {
  win::HMODULE module = win::LoadLibrary(std::string(BV_APP_FOLDER) + "/" + file);
  ASSERT_NE(module, nullptr) << win::GetLibraryErrorText();
  auto entry = reinterpret_cast<void (*)(com::ClassRegistry&)>(win::GetProcAddress(module, "bv_register_classes"));
  ASSERT_NE(entry, nullptr);
  entry(com::ClassRegistry::Instance());
}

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

}  // namespace
