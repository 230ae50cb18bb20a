// The utilities object: the objects it keeps and makes, GUID texts, Atom dates, FormatDate
// patterns, the social date form, and local time and UTC across both daylight-saving changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "com/collection.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "documents/process.h"
#include "documents/rtf_converter.h"
#include "testing/temp_dir.h"
#include "host_fixture.h"
#include "utilities/Column.h"
#include "utilities/Utils.h"
#include "win/timezone.h"

namespace benivo {
namespace {

using com::Variant;
using testhost::DateOf;

class UtilsTest : public testhost::HostTest {
 protected:
  com::ComPtr<Utils> utils = com::MakeObject<Utils>();
};

// Runs with the process's time zone set to `zone`, and puts the old one back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    win::ReloadTimeZone();
  }
  ~ZoneScope() {
    if (old_) ::setenv("TZ", old_->c_str(), 1);
    else ::unsetenv("TZ");
    win::ReloadTimeZone();
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(UtilsTest, KeepsTheFileManagerAndMakesNewPictureObjects) {
  Variant a = com::Get(utils, "File"), b = com::Get(utils, "File");
  EXPECT_EQ(a.RawDispatch(), b.RawDispatch());
  Variant p = com::Call(utils, "Pictures"), q = com::Call(utils, "Pictures");
  EXPECT_NE(p.RawDispatch(), q.RawDispatch());
  Variant c = com::Call(utils, "GetBasicCollection");
  com::Call(c, "Add", "x", "key");
  EXPECT_EQ(com::Get(c, "Count").ToInt32(), 1);
  EXPECT_EQ(com::Call(utils, "GetBasicCollection").RawDispatch() == c.RawDispatch(), false);
  // The list-item manager and the sound-alike key come from the rest of the core; without it
  // each fails as a creation of a class that is not installed does.
  const std::function<void()> withoutTheirLibrary[] = {[&] { com::Get(utils, "ListItemManage"); },
                                                    [&] { com::Call(utils, "Soundex"); }};
  for (const auto& member : withoutTheirLibrary) {
    try {
      member();
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 429);
      EXPECT_EQ(e.description(), "ActiveX component can't create object");
    }
  }
  Utils::SetListItemManageFactory([] { return com::ComPtr<com::IDispatch>(com::MakeObject<com::Collection>()); });
  EXPECT_EQ(com::Get(utils, "ListItemManage").RawDispatch(), com::Get(utils, "ListItemManage").RawDispatch());
  Utils::SetListItemManageFactory({});
}

TEST_F(UtilsTest, GuidTextsAreThirtyTwoUpperCaseHexDigits) {
  const std::string a = com::Call(utils, "GetGUID").ToString(), b = com::Call(utils, "GetGUID").ToString();
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-F]{32}"))) << a;
  EXPECT_NE(a, b);
}

TEST_F(UtilsTest, AtomDates) {
  EXPECT_EQ(com::Call(utils, "DateToAtomDate", Variant::FromDate(DateOf(2010, 3, 5, 14, 7, 9))).ToString(),
            "2010-03-05T14:07:09.000Z");
  clock::SetNowForTesting(DateOf(2026, 12, 19, 8, 0, 1));
  EXPECT_EQ(com::Call(utils, "DateToAtomDate").ToString(), "2026-12-19T08:00:01.000Z");
  struct Case { const char* in; Variant sep; const char* out; };
  const Case cases[] = {
      {"2010-03-05T14:07:09.000Z", com::Missing(), "2010-03-05 14:07:09"},
      {"2010-03-05T14:07:09Z", com::Missing(), "2010-03-05 14:07:09Z"},
      {"2010-03-05T14:07:09,25Z", Variant(","), "2010-03-05 14:07:09"},
      {".5", com::Missing(), ".5"},  // a separator at the first character does not count
      {"1.2.3", com::Missing(), "1.2"},  // cut at the last one
  };
  for (const auto& c : cases) {
    Variant sep = c.sep;
    EXPECT_EQ(com::Call(utils, "AtomDateToDate", c.in, com::Ref(sep)).ToString(), c.out) << c.in;
  }
}

TEST_F(UtilsTest, FormatDatePatterns) {
  const Variant when = Variant::FromDate(DateOf(2026, 1, 4, 9, 5, 7));  // a Sunday
  struct Case { const char* pattern; const char* out; };
  const Case cases[] = {
      {"yyyy-mm-dd", "2026-01-04"},
      {"hh:mm:ss", "09:05:07"},
      {"hh:nn", "09:05"},
      {"d/m/yy", "4/1/26"},
      {"dddd, mmmm d, yyyy", "Sunday, January 4, 2026"},
      {"ddd mmm", "Sun Jan"},
      {"h:nn AM/PM", "9:05 AM"},
      {"w ww q", "1 2 1"},  // Sunday first; the week of 1 January is week 1
      {"yyyy-mm-ddThh:mm:ss.000Z", "2026-01-04T09:05:07.000Z"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(com::Call(utils, "FormatDate", when, c.pattern).ToString(), c.out) << c.pattern;
  EXPECT_EQ(com::Call(utils, "FormatDate", "2026-01-04 09:05:07", "yyyymmdd").ToString(), "20260104");
}

TEST_F(UtilsTest, SocialDateTimeIsShortDateAtLongTime) {
  EXPECT_EQ(com::Call(utils, "FormatSocialDateTime", Variant::FromDate(DateOf(2026, 3, 5, 14, 7, 9))).ToString(),
            "3/5/2026 @2:07:09 PM");
  EXPECT_EQ(com::Call(utils, "FormatSocialDateTime", Variant::FromDate(DateOf(2026, 3, 5))).ToString(), "3/5/2026 @");
}

TEST_F(UtilsTest, UtcAndLocalTimeAcrossBothDaylightSavingChanges) {
  ZoneScope zone("Europe/Berlin");
  win::TIME_ZONE_INFORMATION tz;
  win::GetTimeZoneInformation(tz);
  EXPECT_EQ(tz.Bias, -60);
  EXPECT_EQ(tz.DaylightBias, -60);
  EXPECT_EQ(tz.DaylightDate.wMonth, 3);
  EXPECT_EQ(tz.DaylightDate.wHour, 2);  // clocks go from 02:00 to 03:00
  EXPECT_EQ(tz.StandardDate.wMonth, 10);
  EXPECT_EQ(tz.StandardDate.wHour, 3);  // and from 03:00 back to 02:00
  struct Case { double local; double utc; };
  const Case cases[] = {
      {DateOf(2026, 1, 15, 12, 0, 0), DateOf(2026, 1, 15, 11, 0, 0)},    // winter: UTC+1
      {DateOf(2026, 7, 15, 12, 0, 0), DateOf(2026, 7, 15, 10, 0, 0)},    // summer: UTC+2
      {DateOf(2026, 3, 29, 1, 59, 0), DateOf(2026, 3, 29, 0, 59, 0)},    // just before the spring change
      {DateOf(2026, 3, 29, 3, 0, 0), DateOf(2026, 3, 29, 1, 0, 0)},      // just after it
      {DateOf(2026, 10, 25, 1, 30, 0), DateOf(2026, 10, 24, 23, 30, 0)}, // before the autumn change
      {DateOf(2026, 10, 25, 2, 30, 0), DateOf(2026, 10, 25, 0, 30, 0)},  // the repeated hour: the earlier instant
      {DateOf(2026, 10, 25, 3, 30, 0), DateOf(2026, 10, 25, 2, 30, 0)},  // after it
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(com::Call(utils, "LocalToUTC", Variant::FromDate(c.local)).ToDate().days, c.utc, 1e-9)
        << com::FormatDate(com::Date{c.local});
  }
  // UTC to local: both instants of the repeated hour read 02:30.
  EXPECT_NEAR(timeconv::UTCtoLocal(DateOf(2026, 10, 25, 0, 30, 0)), DateOf(2026, 10, 25, 2, 30, 0), 1e-9);
  EXPECT_NEAR(timeconv::UTCtoLocal(DateOf(2026, 10, 25, 1, 30, 0)), DateOf(2026, 10, 25, 2, 30, 0), 1e-9);
  EXPECT_NEAR(timeconv::UTCtoLocal(DateOf(2026, 3, 29, 1, 0, 0)), DateOf(2026, 3, 29, 3, 0, 0), 1e-9);
  // The skipped hour of the spring change has no UTC time.
  try {
    com::Call(utils, "LocalToUTC", Variant::FromDate(DateOf(2026, 3, 29, 2, 30, 0)));
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 5);
  }
}

TEST_F(UtilsTest, LocalToUtcKeepsFractionsAndUtcToLocalDropsThem) {
  ZoneScope zone("America/New_York");
  const double half = 0.5 / 86400;
  EXPECT_NEAR(timeconv::LocalToUTC(DateOf(2026, 1, 15, 12, 0, 0) + half), DateOf(2026, 1, 15, 17, 0, 0) + half, 1e-9);
  EXPECT_NEAR(timeconv::UTCtoLocal(DateOf(2026, 7, 15, 16, 0, 0) + 0.2 / 86400), DateOf(2026, 7, 15, 12, 0, 0), 1e-9);
  // The repeated hour in November maps to the daylight reading.
  EXPECT_NEAR(timeconv::LocalToUTC(DateOf(2026, 11, 1, 1, 30, 0)), DateOf(2026, 11, 1, 5, 30, 0), 1e-9);
}

// The zone is reported as the system reports it: daylight time is the clock set forward, also
// where the zone database marks the winter time as the daylight one (Ireland).
TEST_F(UtilsTest, ZoneInformationHasDaylightTimeAsTheClockSetForward) {
  const struct {
    const char* zone;
    std::int32_t bias, daylightBias;
    std::uint16_t daylightMonth, standardMonth;
  } cases[] = {
      {"Europe/Dublin", 0, -60, 3, 10},
      {"Europe/Berlin", -60, -60, 3, 10},
      {"Australia/Sydney", -600, -60, 10, 4},
      {"Asia/Kolkata", -330, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    ZoneScope zone(c.zone);
    win::TIME_ZONE_INFORMATION tz;
    win::GetTimeZoneInformation(tz);
    EXPECT_EQ(tz.Bias, c.bias);
    EXPECT_EQ(tz.DaylightBias, c.daylightBias);
    EXPECT_EQ(tz.DaylightDate.wMonth, c.daylightMonth);
    EXPECT_EQ(tz.StandardDate.wMonth, c.standardMonth);
  }
}

// A leap year, at odd seconds, in zones north and south of the equator, with
// half-hour offsets and with Ireland's summer standard time: LocalToUTC gives the earliest UTC
// instant that the C library reads as that local time, and fails only for a time no instant gives.
TEST_F(UtilsTest, LocalToUtcAgreesWithTheCLibraryThroughALeapYear) {
  auto oleOf = [](const std::tm& t) {
    return DateOf(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  };
  std::tm start{};
  start.tm_year = 2024 - 1900;
  start.tm_mday = 1;
  const std::time_t from = timegm(&start);
  for (const char* name : {"America/New_York", "Australia/Sydney", "Asia/Kolkata", "America/St_Johns", "Europe/Dublin"}) {
    SCOPED_TRACE(name);
    ZoneScope zone(name);
    int failures = 0;
    auto offsetAt = [](std::time_t t) {
      std::tm lt{};
      localtime_r(&t, &lt);
      return lt.tm_gmtoff;
    };
    // Every ten minutes on the days the clock changes, every three hours on the others.
    for (std::time_t t = from; t < from + 366 * 86400 && failures < 5;
         t += offsetAt(t - 86400) != offsetAt(t + 86400) ? 600 + 7 : 3 * 3600 + 7) {
      std::tm local{};
      localtime_r(&t, &local);
      const double wanted = oleOf(local);
      // The earliest instant within a day's change of the offset that reads the same.
      std::time_t earliest = t;
      for (std::time_t u = t - 7200; u < t; u += 1800) {
        std::tm other{};
        localtime_r(&u, &other);
        if (std::llround(oleOf(other) * 86400) == std::llround(wanted * 86400)) {
          earliest = u;
          break;
        }
      }
      const double utc = static_cast<double>(earliest) / 86400.0 + 25569.0;
      const double got = timeconv::LocalToUTC(wanted);
      if (std::llround(got * 86400) != std::llround(utc * 86400)) {
        ++failures;
        ADD_FAILURE() << com::FormatDate(com::Date{wanted}) << " gave " << com::FormatDate(com::Date{got})
                      << ", the C library " << com::FormatDate(com::Date{utc});
      }
    }
  }
}

TEST_F(UtilsTest, ZoneWithoutDaylightSavingAddsTheBiasOnly) {
  ZoneScope zone("Asia/Tokyo");
  win::TIME_ZONE_INFORMATION tz;
  win::GetTimeZoneInformation(tz);
  EXPECT_EQ(tz.Bias, -540);
  EXPECT_EQ(tz.StandardDate.wMonth, 0);
  EXPECT_NEAR(timeconv::LocalToUTC(DateOf(2026, 7, 1, 9, 0, 0)), DateOf(2026, 7, 1, 0, 0, 0), 1e-9);
}

TEST_F(UtilsTest, UtcAndLocalTimeReadTheClock) {
  const double a = timeconv::UTCTime(), local = timeconv::LocalTime();
  EXPECT_GT(a, DateOf(2020, 1, 1));
  EXPECT_LT(std::fabs(local - a), 1.0);  // within a day of each other
}

TEST_F(UtilsTest, RtfConversions) {
  const char* rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0 Receipt for your gift\\par}";
  const std::string saved = documents::OfficeProgram();
  documents::SetOfficeProgram("/nonexistent/soffice");
  try {
    com::Call(utils, "ConvertRtfBufferToPdfBuffer", rtf);
    ADD_FAILURE() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1717);
    EXPECT_NE(e.description().find("libreoffice-writer-nogui"), std::string::npos);
  }
  documents::SetOfficeProgram(saved);
  if (!documents::FindProgram("soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string pdf = com::Call(utils, "ConvertRtfBufferToPdfBuffer", rtf).ToString();
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(pdf.back(), '\0');  // the buffer's one extra character
  testing_support::TempDir dir;
  const std::string out = (dir / "r.pdf").string();
  EXPECT_TRUE(com::Call(utils, "ConvertRtfBufferToPdfFile", rtf, out).ToBool());
  const auto size = std::filesystem::file_size(out);
  // Each byte of the PDF is one character of the buffer form, plus the extra one.
  EXPECT_NEAR(static_cast<double>(com::Utf16Length(pdf)), static_cast<double>(size + 1), 64.0);
  EXPECT_FALSE(com::Call(utils, "ConvertRtfBufferToPdfFile", "not rtf", (dir / "n.pdf").string()).ToBool());
  EXPECT_FALSE(std::filesystem::exists(dir / "n.pdf"));
  std::ofstream(dir / "in.rtf") << rtf;
  Variant target((dir / "f.pdf").string());
  EXPECT_TRUE(com::Call(utils, "ConvertRtfFileToPdfFile", (dir / "in.rtf").string(), com::Ref(target), "pw").ToBool());
  EXPECT_EQ(target.ToString(), (dir / "f.pdf").string());
}

TEST_F(UtilsTest, ColumnChecksAskTheHostOnlyWhenGuarded) {
  auto column = com::MakeObject<Column>();
  EXPECT_TRUE(com::Call(column, "IsAllowed").ToBool());
  EXPECT_TRUE(app->security->asked.empty());
  com::Put(column, "Operation", "donors/delete");
  EXPECT_FALSE(com::Call(column, "IsAllowed").ToBool());
  app->security->allowed.insert("donors/delete");
  EXPECT_TRUE(com::Call(column, "IsAllowed").ToBool());
  EXPECT_TRUE(com::Call(column, "IsModuleLoaded").ToBool());
  com::Put(column, "ModuleId", "Grants");
  EXPECT_FALSE(com::Call(column, "IsModuleLoaded").ToBool());
  com::Put(column, "Width", 120);
  EXPECT_EQ(com::Get(column, "width").ToInt32(), 120);
}

}  // namespace
}  // namespace benivo
