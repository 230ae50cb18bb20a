// A test fixture that installs the host double as the module's application object, with the
// document type, regional settings and clock a test chooses, and puts everything back after.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "com/convert.h"
#include "host/Application.h"
#include "procedures/accessors.h"
#include "procedures/clock.h"

namespace benivo::testhost {

inline double DateOf(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  com::DateParts p;
  p.year = y;
  p.month = m;
  p.day = d;
  p.hour = h;
  p.minute = n;
  p.second = s;
  double days = 0;
  EXPECT_TRUE(com::DateFromParts(p, days));
  return days;
}

// Decimal comma, full stop for thousands, day first: a typical continental European setting.
inline com::RegionalSettings CommaSettings() {
  com::RegionalSettings r;
  r.decimalSeparator = ",";
  r.thousandsSeparator = ".";
  r.currencySymbol = "€";
  r.dateSeparator = ".";
  r.dateOrder = "DMY";
  r.twelveHourClock = false;
  return r;
}

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = com::MakeObject<hostdouble::Application>();
    modQuorvane::SetApplication(app);
  }
  void TearDown() override {
    modQuorvane::SetApplication(nullptr);
    com::SetRegional(com::RegionalSettings{});
    clock::SetNowForTesting(std::nullopt);
  }
  void UseSqlServer(bool sql) { app->providerHandler->documentType = sql ? 1 : 0; }

  com::ComPtr<hostdouble::Application> app;
};

}  // namespace benivo::testhost
