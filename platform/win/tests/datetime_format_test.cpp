// Date and time formatting by locale id: pictures, locale names, defaults, flags and failures.
#include <gtest/gtest.h>

#include "win/datetime_format.h"

namespace win {
namespace {

SYSTEMTIME At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  SYSTEMTIME t;
  t.wYear = static_cast<std::uint16_t>(y);
  t.wMonth = static_cast<std::uint16_t>(mo);
  t.wDay = static_cast<std::uint16_t>(d);
  t.wHour = static_cast<std::uint16_t>(h);
  t.wMinute = static_cast<std::uint16_t>(mi);
  t.wSecond = static_cast<std::uint16_t>(s);
  return t;
}

TEST(DateTimeFormatTest, DatePicturesUseTheLocalesNames) {
  const SYSTEMTIME march = At(2024, 3, 5);  // a Tuesday
  struct Case {
    LCID locale;
    const char* picture;
    const char* expected;
  };
  const Case cases[] = {
      {0x0409, "dddd, MMMM d, yyyy", "Tuesday, March 5, 2024"},
      {0x0409, "ddd dd MMM yy", "Tue 05 Mar 24"},
      {0x0409, "M/d/y", "3/5/24"},
      {0x0407, "dddd, d. MMMM yyyy", "Dienstag, 5. M\xC3\xA4rz 2024"},
      {0x040C, "dddd d MMMM yyyy", "mardi 5 mars 2024"},
      {0x0409, "'day' d 'of' MMMM", "day 5 of March"},
      {0x0409, "d''M", "5'3"},
      {0x007F, "dddd", "Tuesday"},
  };
  for (const Case& c : cases) {
    auto got = GetDateFormat(c.locale, 0, &march, c.picture);
    ASSERT_TRUE(got) << c.picture << " error " << GetLastError();
    EXPECT_EQ(*got, c.expected) << c.picture;
  }
}

TEST(DateTimeFormatTest, TimePicturesAndFlags) {
  const SYSTEMTIME evening = At(2024, 3, 5, 19, 4, 9);
  struct Case {
    DWORD flags;
    const char* picture;
    const char* expected;
  };
  const Case cases[] = {
      {0, "hh:mm:ss tt", "07:04:09 PM"},
      {0, "h:m:s t", "7:4:9 P"},
      {0, "HH:mm", "19:04"},
      {TIME_FORCE24HOURFORMAT, "hh:mm", "19:04"},
      {TIME_NOSECONDS, "HH:mm:ss", "19:04:"},
      {TIME_NOTIMEMARKER, "h tt", "7 "},
  };
  for (const Case& c : cases) {
    auto got = GetTimeFormat(0x0409, c.flags, &evening, c.picture);
    ASSERT_TRUE(got) << c.picture;
    EXPECT_EQ(*got, c.expected) << c.picture;
  }
}

TEST(DateTimeFormatTest, WithoutAPictureTheLocalesOwnFormatsServe) {
  const SYSTEMTIME t = At(2024, 12, 31, 8, 30, 0);
  EXPECT_EQ(GetDateFormat(0x0407, DATE_SHORTDATE, &t, std::nullopt).value_or("?"), "31.12.2024");
  // An empty picture is a picture: it gives the empty text.
  EXPECT_EQ(GetDateFormat(0x0409, 0, &t, "").value_or("?"), "");
  EXPECT_EQ(GetTimeFormat(0x0409, 0, &t, "").value_or("?"), "");
  EXPECT_EQ(GetDateFormat(0x0409, DATE_LONGDATE, &t, std::nullopt).value_or("?"), "Tuesday, December 31, 2024");
  EXPECT_EQ(GetTimeFormat(0x0407, 0, &t, std::nullopt).value_or("?"), "08:30:00");
  EXPECT_EQ(GetTimeFormat(0x0407, TIME_NOSECONDS, &t, std::nullopt).value_or("?"), "08:30");
  EXPECT_EQ(GetTimeFormat(0x0409, 0, &t, std::nullopt).value_or("?"), "08:30:00 AM");
  // No time: the current one, which is at least well formed.
  EXPECT_EQ(GetDateFormat(0x0409, 0, nullptr, "yyyy").value_or("").size(), 4u);
}

TEST(DateTimeFormatTest, FailuresSetTheLastError) {
  const SYSTEMTIME good = At(2024, 2, 29);
  const SYSTEMTIME bad = At(2023, 2, 29);
  struct Case {
    LCID locale;
    DWORD flags;
    const SYSTEMTIME* time;
    const char* picture;
    DWORD error;
  };
  const Case cases[] = {
      {0x7777, 0, &good, "d", static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
      {0x0409, 0, &bad, "d", static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
      {0x0409, DATE_LONGDATE, &good, "d", static_cast<DWORD>(ERROR_INVALID_FLAGS)},
      {0x0409, DATE_SHORTDATE, &good, "", static_cast<DWORD>(ERROR_INVALID_FLAGS)},
      {0x0409, DATE_LONGDATE | DATE_SHORTDATE, &good, nullptr, static_cast<DWORD>(ERROR_INVALID_FLAGS)},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    auto picture = c.picture ? std::optional<std::string_view>(c.picture) : std::nullopt;
    EXPECT_FALSE(GetDateFormat(c.locale, c.flags, c.time, picture));
    EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  EXPECT_FALSE(GetDateFormat(0x0409, 0, &good, "dddd dddd dddd", 10));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

}  // namespace
}  // namespace win
