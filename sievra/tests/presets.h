// The criterion editor's fifty date presets evaluated by the open database on a fixed day
// (Saturday 15 March 2025; fiscal years from 1 July), with the unit count 3 where a preset
// needs one. Shared by the SQLite and the PostgreSQL tests.
#pragma once

#include <utility>
#include <vector>

#include "com/late.h"
#include "fixture.h"
#include "procedures/clock.h"
#include "procedures/common.h"
#include "sievra/Engine.h"

namespace sievra::testing {

constexpr double kFixedDay = 45731.0;  // 15 March 2025 (an OLE day number)

struct PresetValue {
  std::string caption;
  double from, to;
};

// Each preset's from and to as day numbers, evaluated through the document.
inline std::vector<PresetValue> EvaluatePresets(SievraFixture& f, bool sqlServer) {
  benivo::clock::SetNowForTesting(kFixedDay + 13.75 / 24.0);
  std::vector<PresetValue> out;
  for (const auto& p : DatePresets(sqlServer)) {
    if (p.from.empty()) continue;  // Custom Dates
    auto prepare = [&](std::string e) {
      e = ReplaceUnitValueMacro(e, com::Variant(std::int32_t{3}));
      e = benivo::modCommon::ReplaceFiscalYearMacros(e, com::Variant("7"), com::Variant("1"));
      const std::string today = sqlServer ? "GetDate()" : "Date()";
      const std::string fixed = sqlServer ? "CONVERT(DATETIME,'2025-03-15 13:45:00',120)" : "#3/15/2025#";
      for (std::size_t at = e.find(today); at != std::string::npos; at = e.find(today, at + fixed.size()))
        e.replace(at, today.size(), fixed);
      return e;
    };
    com::Variant rs = com::Call(f.app->Get("Document"), "Execute", "SELECT " + prepare(p.from) + " AS f, " + prepare(p.to) + " AS t");
    PresetValue v{p.caption, com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value").ToDate().days,
                  com::Get(com::Call(com::Get(rs, "Fields"), "Item", std::int32_t{1}), "Value").ToDate().days};
    com::Call(rs, "Close");
    out.push_back(v);
  }
  benivo::clock::SetNowForTesting(std::nullopt);
  return out;
}

// Days of a few presets worked out by hand (the seconds before midnight as a fraction).
inline void ExpectAnchors(const std::vector<PresetValue>& values) {
  const double endOfDay = 86399.0 / 86400.0;
  struct Anchor {
    const char* caption;
    double from, to;
  } anchors[] = {
      {"Today", kFixedDay, kFixedDay + endOfDay},
      {"Last 12 Months", kFixedDay - 365, kFixedDay + endOfDay},         // 15 March 2024
      {"Current Fiscal Year", 45474.0, 45838.0 + endOfDay},              // 1 July 2024 to 30 June 2025
      {"Last X Days", kFixedDay - 3, kFixedDay + endOfDay},
      {"Current Year", 45658.0, 46022.0 + endOfDay},                     // 1 January to 31 December 2025
  };
  for (const auto& a : anchors) {
    bool found = false;
    for (const auto& v : values)
      if (v.caption == a.caption) {
        found = true;
        EXPECT_NEAR(v.from, a.from, 1e-5) << a.caption;
        EXPECT_NEAR(v.to, a.to, 1e-5) << a.caption;
      }
    EXPECT_TRUE(found) << a.caption;
  }
}

}  // namespace sievra::testing
