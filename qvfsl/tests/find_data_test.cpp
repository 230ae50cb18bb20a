// The find-data holder and the file-time object (sizes and times in and out, the record layout),
// and the system errors the library raises.
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <limits>

#include "FindData.h"
#include "MFileSystemLib.h"
#include "fixture.h"
#include "win/queue.h"

namespace qvfsl::testing {
namespace {

// Error 5 in the form ErrorOf returns, so that the refusals below are compared as HRESULTs and not
// as plain error numbers.
const com::HRESULT kInvalidArgument = com::ComError::FromNumber(5).hr();

using FindDataTest = LibraryTest;

com::Variant Dec(std::uint64_t value) { return com::Variant(com::Decimal{value, 0, 0, false}); }

// Reads the low 64 bits only; the upper part, the scale and the sign are not looked at. The type
// check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
std::uint64_t DecimalValue(const com::Variant& v) {
  EXPECT_EQ(v.vt(), com::VT_DECIMAL);
  return v.ToDecimal().lo;
}

// Whatever numeric type goes in, a Decimal comes out. 5000000000 needs more than 32 bits, and a
// Currency counts ten-thousandths, so 120000 stands for 12. Each case gets a new holder, so no
// size is left over from the case before.
TEST_F(FindDataTest, FileSizeIsAlwaysADecimal) {
  const struct {
    com::Variant in;
    std::uint64_t out;
  } cases[] = {
      {Dec(5000000000ull), 5000000000ull},
      {com::Variant(std::int32_t{0}), 0},
      {com::Variant(std::int16_t{7}), 7},
      {com::Variant(com::Currency{12 * 10000}), 12},
  };
  for (const auto& c : cases) {
    auto data = com::MakeObject<Win32FindData>();
    data->SetFileSize(c.in);
    EXPECT_EQ(DecimalValue(data->FileSize()), c.out);
  }
}

TEST_F(FindDataTest, FileSizeRefusesOtherTypes) {
  auto data = com::MakeObject<Win32FindData>();
  data->SetFileSize(com::Variant(std::int32_t{9}));
  // A Double, a text (even one that reads as a number) and an empty Variant are all refused.
  for (const com::Variant& bad : {com::Variant(2.5), com::Variant(std::string("10")), com::Variant()})
    EXPECT_EQ(ErrorOf([&] { data->SetFileSize(bad); }), kInvalidArgument);
  // The refused values must not have touched the size set before them.
  EXPECT_EQ(DecimalValue(data->FileSize()), 9u);
}

TEST_F(FindDataTest, EachTimeReadsItsOwnFileTime) {
  auto data = com::MakeObject<Win32FindData>();
  // One second in file-time ticks of 100 ns. The three times lie one, two and three seconds after
  // the base, so a setter or getter that used a neighbour's field would show.
  const std::uint64_t second = 10000000;
  const std::uint64_t base = DateToFileTime(com::Variant("2024-01-02 03:04:05").ToDate());
  // The three setters are each given another kind of value: a Decimal of ticks, a file-time object
  // and a date. All must end as the exact tick count.
  data->SetLastWriteTime(Dec(base + 1 * second));
  data->SetLastAccessTime(com::Variant(com::MakeObject<Win32FileTime>(base + 2 * second)));
  data->SetCreationTime(com::Variant(FileTimeToDate(base + 3 * second)));
  EXPECT_EQ(DecimalValue(data->PreciseLastWriteTime()), base + 1 * second);
  EXPECT_EQ(DecimalValue(data->PreciseLastAccessTime()), base + 2 * second);
  EXPECT_EQ(DecimalValue(data->PreciseCreationTime()), base + 3 * second);
  EXPECT_EQ(data->LastWriteTime(), FileTimeToDate(base + 1 * second));
  EXPECT_EQ(data->LastAccessTime(), FileTimeToDate(base + 2 * second));
  EXPECT_EQ(data->CreationTime(), FileTimeToDate(base + 3 * second));
}

TEST_F(FindDataTest, APreciseTimeTakesTheDecimalsIntegerAsItStands) {
  auto data = com::MakeObject<Win32FindData>();
  // 4294967297 has a 1 in both 32-bit halves, so losing or swapping in a zero for either half
  // changes the result.
  const std::uint64_t integer = (1ull << 32) + 1;
  // The same integer plain, with scale 4 and with the sign set. The second is worth 429496.7297 as
  // a number, yet the holder must take 4294967297: scale and sign are ignored.
  for (const com::Variant& in : {com::Variant(com::Decimal{integer, 0, 0, false}),
                                 com::Variant(com::Decimal{integer, 0, 4, false}),
                                 com::Variant(com::Decimal{integer, 0, 0, true})}) {
    data->SetLastWriteTime(in);
    EXPECT_EQ(DecimalValue(data->PreciseLastWriteTime()), integer);
  }
}

TEST_F(FindDataTest, VersionTakesOneTwoOrThePlatformLayout) {
  auto data = com::MakeObject<Win32FindData>();
  // 0 asks for the platform's layout, which reads back as 2 and not as 0.
  const struct {
    std::int32_t in, out;
  } cases[] = {{1, 1}, {2, 2}, {0, 2}};
  for (const auto& c : cases) {
    data->SetVersion(c.in);
    EXPECT_EQ(data->Version(), c.out) << c.in;
  }
  EXPECT_EQ(ErrorOf([&] { data->SetVersion(3); }), kInvalidArgument);
  // Still the 2 left by the last case of the loop; the refused 3 changed nothing.
  EXPECT_EQ(data->Version(), 2);
}

TEST_F(FindDataTest, NewHolderTakesTheWideCallSetting) {
  EXPECT_EQ(com::MakeObject<Win32FindData>()->Version(), 2);  // AutoDetect: the platform's layout
  // The setting is read when a holder is made, so it has to be set before the next MakeObject.
  SetWideCallSupport(AnsiVersion);
  EXPECT_EQ(com::MakeObject<Win32FindData>()->Version(), 1);
  // The setting outlives this test; without putting it back, holders made by later tests in the
  // same process would start with version 1.
  SetWideCallSupport(AutoDetect);
}

TEST_F(FindDataTest, FileTimeWords) {
  auto time = com::MakeObject<Win32FileTime>();
  time->SetPreciseValue(Dec((1ull << 32) + 5));
  EXPECT_EQ(time->HighDateTime(), 1);
  EXPECT_EQ(time->LowDateTime(), 5);
  // The words are Longs: one of 2^31 or more reads negative.
  const com::Variant late(com::ComPtr<com::IDispatch>(com::MakeObject<Win32FileTime>(0x80000000FFFFFFFFull)));
  EXPECT_EQ(com::Get(late, "dwLowDateTime").vt(), com::VT_I4);
  // The low word 0xFFFFFFFF reads as -1, and the high word 0x80000000 as the smallest Long,
  // -2147483648.
  EXPECT_EQ(com::Get(late, "dwLowDateTime").ToInt32(), -1);
  EXPECT_EQ(com::Get(late, "dwHighDateTime").ToInt32(), std::numeric_limits<std::int32_t>::min());
  time->SetPreciseValue(com::Variant(std::int32_t{42}));
  EXPECT_EQ(DecimalValue(time->PreciseValue()), 42u);
}

// Zero must stay zero in both directions whatever the time zone. Shifting it like any other time
// would give a nonzero value, and an unsigned zero moved back by some hours would wrap to a huge
// one.
TEST_F(FindDataTest, ZeroTimeConvertsToZero) {
  auto zero = com::MakeObject<Win32FileTime>(0);
  for (const auto& converted : {zero->ConvertToLocal(), zero->ConvertToUtc()})
    EXPECT_EQ(dynamic_cast<Win32FileTime*>(converted.get())->Value64(), 0u);
  EXPECT_EQ(FileTimeToLocal(0), 0u);
  EXPECT_EQ(LocalToFileTime(0), 0u);
  // Mid-January, away from any change of the clocks: local and back is the time itself.
  const std::uint64_t winter = DateToFileTime(com::Variant("2024-01-15 12:00:00").ToDate());
  EXPECT_EQ(LocalToFileTime(FileTimeToLocal(winter)), winter);
}

// The word, tick and Decimal arithmetic of the shared procedures.
TEST_F(FindDataTest, WordsTicksAndDecimalPartsOfTheSharedProcedures) {
  // Words are signed 16-bit values: 0xFFFF reads as -1 and 0x8000 as -32768. MakeLong puts them
  // back together, low word first: 0xFFFF and 1 give 0x1FFFF, which is 131071.
  EXPECT_EQ(HiWord(static_cast<std::int32_t>(0xFFFF0001u)), -1);
  EXPECT_EQ(LoWord(0x00018000), -32768);
  EXPECT_EQ(MakeLong(-1, 1), 131071);
  // The tick counter wraps at 2^32: from 0xFFFFFF00 to 0x100 is 0x200, or 512 ticks, not a
  // deadline long past. A deadline missed by 100 answers 0, or -100 when negative results are
  // asked for.
  const struct { std::uint32_t now, deadline; bool negative; std::int32_t left; } ticks[] = {
      {0xFFFFFF00u, 0x100u, false, 512}, {500, 400, false, 0}, {500, 400, true, -100}};
  for (const auto& t : ticks) EXPECT_EQ(TickTimeLeft(t.now, t.deadline, t.negative), t.left) << t.now;
  EXPECT_EQ(TrimAtNull(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(TrimAtNull("abc"), "abc");
  // Text through raw addresses: a count, or up to the terminating zero; NULs inside a count stay.
  const char ansi[] = "ab\0cd";
  const char16_t wide[] = u"x\u00e9\0z";
  const auto at = [](const void* p) { return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(p)); };
  EXPECT_EQ(AnsiPtrToString(at(ansi), 5), std::string("ab\0cd", 5));
  EXPECT_EQ(AnsiPtrToString(at(ansi), -1), "ab");
  // The count is in bytes: 8 bytes are four UTF-16 units, and the accented letter becomes two
  // bytes of UTF-8, hence a result of five bytes.
  EXPECT_EQ(UnicodePtrToString(at(wide), 8), std::string("x\xc3\xa9\0z", 5));
  EXPECT_EQ(UnicodePtrToString(at(wide), -1), "x\xc3\xa9");
  // A count of 0, a null address and the address -1 each give an empty text without any memory
  // being read.
  for (const auto& [address, count] : std::vector<std::pair<std::int64_t, std::int32_t>>{{at(ansi), 0}, {0, 5}, {-1, 5}}) {
    EXPECT_EQ(AnsiPtrToString(address, count), "") << address << " " << count;
    EXPECT_EQ(UnicodePtrToString(address, count), "") << address << " " << count;
  }
  EXPECT_FALSE(IsValidPointer(-1));
  EXPECT_FALSE(IsValidPointer(0));
  EXPECT_TRUE(IsValidPointer(at(ansi)));
  EXPECT_FALSE(IsObjectSet(com::Variant::Nothing()));
  EXPECT_FALSE(IsObjectSet(com::Variant(7)));
  EXPECT_TRUE(IsObjectSet(com::Variant(com::MakeObject<Win32FileTime>())));

  // The arguments run high, low, top, scale, sign: a high word of 1 alone is 2^32. SplitDecimal
  // hands them back as low, high, top, so 2, 3, 4 returns as 3, 2, 4.
  const com::Variant big = MakeDecimal(1, 0, 0, 0, false);
  EXPECT_EQ(big.ToDecimal().lo, 4294967296u);
  EXPECT_EQ(DecimalHighPart(big), 1u);
  EXPECT_EQ(DecimalLowPart(big), 0u);
  std::uint32_t low = 0, high = 0, top = 0;
  SplitDecimal(MakeDecimal(2, 3, 4, 0, false), low, high, top);
  EXPECT_EQ(std::vector<std::uint32_t>({low, high, top}), std::vector<std::uint32_t>({3, 2, 4}));
  EXPECT_EQ(DecimalLowPart(com::Variant(std::int32_t{7})), 7u);
  for (const com::Variant& refused : {com::Variant(7.0), com::Variant("7"), com::Variant()})
    EXPECT_EQ(ErrorOf([&] { DecimalLowPart(refused); }), com::ComError::FromNumber(5).hr());
  // A Decimal's scale ends at 28, so 29 is refused.
  EXPECT_EQ(ErrorOf([] { MakeDecimal(0, 1, 0, 29, false); }), com::ComError::FromNumber(5).hr());
}

// A wait ends on the first signalled handle (numbered from 1), on its time or on the cancel flag,
// which is read before the first wait too; the thread's messages are dispatched meanwhile, so a
// handler they run can set the flag.
TEST_F(FindDataTest, WaitsEndOnAHandleTheirTimeOrTheCancelFlag) {
  win::Event first, second;
  win::Event* const both[] = {&first, &second};
  // A value no wait produces, to show that a wait cancelled before it starts leaves `result`
  // alone.
  std::int32_t result = -5;
  bool cancel = true;
  EXPECT_EQ(WaitForObjects(both, 0, QsAllInput, false, true, result, &cancel), 0);  // no limit, yet no wait
  EXPECT_EQ(result, -5);
  cancel = false;
  second.Set();
  // The answer counts handles from 1, while `result` holds the wait's own value, which counts from
  // 0: the second handle gives 2 and 1.
  EXPECT_EQ(WaitForObjects(both, 0, QsAllInput, false, true, result, &cancel), 2);
  EXPECT_EQ(result, 1);
  // A wait that runs out of time also answers 0, as a cancelled one does; `result` tells them
  // apart.
  EXPECT_EQ(WaitForObject(first, 20, QsAllInput, false, result), 0);
  EXPECT_EQ(static_cast<win::DWORD>(result), win::WAIT_TIMEOUT);
  first.Set();
  EXPECT_EQ(WaitForObject(first, 20, QsAllInput, false, result), 1);
  const std::uintptr_t timer =
      win::SetTimer(win::NullWindow, 0, 10, [&](win::HWND, win::UINT, std::uintptr_t, win::DWORD) { cancel = true; });
  // No handle is set any more and there is no time limit, so only the timer's callback, run while
  // the wait dispatches messages, can end this.
  EXPECT_EQ(WaitForObjects(both, 0, QsAllInput, false, false, result, &cancel), 0);
  EXPECT_TRUE(cancel);
  // The callback refers to the local `cancel`, so the timer must not outlive the test.
  win::KillTimer(win::NullWindow, timer);
}

TEST_F(FindDataTest, SystemErrorsCarryTheirNumberSourceAndDescription) {
  const std::string denied = GetErrorMessage(5);
  // The expected texts below are built on this: the system text ends in a period and carries no
  // line break of its own.
  ASSERT_FALSE(denied.ends_with("\r\n"));
  ASSERT_TRUE(denied.ends_with("."));
  // The description is trimmed, gets a period unless it ends in a mark such as "!", and is then
  // joined to the system text. One of blanks only shrinks to the period, an empty one adds
  // nothing, and an empty source becomes "QVFSL". The code is added to 0x80070000, not masked:
  // 0x10000 carries into 0x80080000.
  const struct {
    std::uint32_t code;
    const char* source;
    const char* description;
    com::HRESULT number;
    std::string source_out, text;
    std::string separator = "\r\n";
  } cases[] = {
      {5, "FolderItem", "", static_cast<com::HRESULT>(0x80070005u), "FolderItem", denied},
      {5, "FolderItem", "Stop!", static_cast<com::HRESULT>(0x80070005u), "FolderItem", "Stop!\r\n" + denied},
      {5, "FolderItem", "  Could not go  ", static_cast<com::HRESULT>(0x80070005u), "FolderItem",
       "Could not go.\r\n" + denied},
      {5, "FolderItem", "   ", static_cast<com::HRESULT>(0x80070005u), "FolderItem", ".\r\n" + denied},
      {5, "", "", static_cast<com::HRESULT>(0x80070005u), "QVFSL", denied},
      {0x10000, "Volume", "", static_cast<com::HRESULT>(0x80080000u), "Volume", GetErrorMessage(0x10000)},
      // The caller's separator joins the description to the system's text.
      {5, "FolderItem", "Stop", static_cast<com::HRESULT>(0x80070005u), "FolderItem", "Stop. " + denied, " "},
      {5, "FolderItem", "Stop", static_cast<com::HRESULT>(0x80070005u), "FolderItem", "Stop." + denied, ""},
  };
  for (const auto& c : cases) {
    try {
      RaiseApiError(c.code, c.source, c.description, c.separator);
      // Reached only if RaiseApiError returns, which would otherwise pass unnoticed.
      ADD_FAILURE() << "nothing raised for " << c.code;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.hr(), c.number) << c.code;
      EXPECT_EQ(e.source(), c.source_out) << c.code;
      EXPECT_EQ(e.description(), c.text) << c.code;
    }
  }
  // Code 0 with no error pending is raised as it stands.
  win::SetLastError(0);
  EXPECT_EQ(ErrorOf([] { RaiseApiError(0, "Path"); }), static_cast<com::HRESULT>(0x80070000u));
  // Codes from 0x7FF90000 up and below -0x70000 are an overflow (error 6) in place of the error.
  const struct {
    // The limits come from the sum with 0x80070000: 0x7FF8FFFF gives 0xFFFFFFFF, the last value
    // that fits in 32 bits, and -0x70000 gives 0x80000000, the lowest with the failure bit set.
    // One step further either way is the overflow.
    std::int32_t code;
    com::HRESULT raised;
  } edges[] = {
      {0x7FF90000, com::ComError::FromNumber(6).hr()},
      {0x7FFFFFFF, com::ComError::FromNumber(6).hr()},
      {0x7FF8FFFF, static_cast<com::HRESULT>(0xFFFFFFFFu)},
      {-0x70001, com::ComError::FromNumber(6).hr()},
      {-0x70000, static_cast<com::HRESULT>(0x80000000u)},
  };
  for (const auto& e : edges)
    EXPECT_EQ(ErrorOf([&] { RaiseApiError(static_cast<std::uint32_t>(e.code), "Path"); }), e.raised) << e.code;
  // A full HRESULT is looked up by its low 16 bits.
  EXPECT_EQ(GetErrorMessage(0x80070002u), GetErrorMessage(2));
  EXPECT_EQ(GetErrorMessage(0x80004005u), GetErrorMessage(0x4005));
  EXPECT_EQ(GetErrorMessage(0x7ABC), ".");  // no text for the code
  // Finding a text leaves the thread's last error as it was.
  win::SetLastError(5);
  // A system code, Internet codes and one without a text are tried, as each may take another way
  // to its answer.
  for (const std::uint32_t code : {0u, 2u, 12003u, 12029u, 0x7ABCu}) {
    GetErrorMessage(code);
    EXPECT_EQ(win::GetLastError(), 5u) << code;
  }
}

TEST_F(FindDataTest, TheCurrentUserIsTheOneTheThreadActsAs) {
  // The effective user, not the real one, decides. getpwuid answers null for an id without an
  // account entry, so this is checked before the name is read.
  const passwd* self = ::getpwuid(::geteuid());
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(GetCurrentUserName(), self->pw_name);
}

}  // namespace
}  // namespace qvfsl::testing
