// Folders, names, the reported version, the process list and ending processes, GUIDs and the
// regional settings.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "fixture.h"
#include "win/system.h"

namespace win::test {
namespace {

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  // A variable that was not set before is removed again, not left behind empty, since the two can
  // mean different things to the code that reads it.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object. The tests pass string
  // literals.
  const char* name_;
  // Holds nothing if the variable was not set, which differs from set but empty.
  std::optional<std::string> old_;
};

TEST(Folders, ComeFromTheXdgVariablesAndAreCreatedOnRequest) {
  TempFolder folder;
  ScopedEnv data("XDG_DATA_HOME", folder.File("data"));
  ScopedEnv docs("XDG_DOCUMENTS_DIR", folder.File("Documents"));
  ScopedEnv common("BENIVO_COMMON_DATA", folder.File("common"));
  struct Case {
    int csidl;
    std::string expected;
  };
  // The roaming and the local folder are one and the same here: both come from XDG_DATA_HOME.
  const Case cases[] = {{CSIDL_APPDATA, folder.File("data")},
                        {CSIDL_LOCAL_APPDATA, folder.File("data")},
                        {CSIDL_COMMON_APPDATA, folder.File("common")}};
  // Without the create flag a missing folder is no error. The path is still filled in, and S_FALSE
  // tells the caller that nothing is there yet.
  for (const auto& c : cases) {
    std::string path;
    EXPECT_EQ(SHGetFolderPath(NullWindow, c.csidl, path), com::S_FALSE) << c.csidl;  // missing
    EXPECT_EQ(path, c.expected);
  }
  // The user's documents folder, as a Windows profile has it, is made at the first ask.
  std::string documents;
  EXPECT_EQ(SHGetFolderPath(NullWindow, CSIDL_PERSONAL, documents), com::S_OK);
  EXPECT_EQ(documents, folder.File("Documents"));
  EXPECT_TRUE(std::filesystem::is_directory(documents));
  // With the flag the folder is made. The second case finds the one that the first has just made,
  // and must answer S_OK for it too.
  for (const auto& c : cases) {
    std::string path;
    EXPECT_EQ(SHGetFolderPath(NullWindow, c.csidl | CSIDL_FLAG_CREATE, path), com::S_OK);
    EXPECT_EQ(path, c.expected);
    EXPECT_TRUE(std::filesystem::is_directory(path));
  }
  std::string path;
  // A folder number the function does not know is an error, unlike a known folder that is merely
  // missing.
  EXPECT_EQ(SHGetFolderPath(NullWindow, 0x55, path), com::E_INVALIDARG);
  // An override wins over the environment: XDG_DATA_HOME still names the "data" folder at this
  // point.
  SetFolderOverride(CSIDL_APPDATA, folder.File("override"));
  SHGetFolderPath(NullWindow, CSIDL_APPDATA, path);
  EXPECT_EQ(path, folder.File("override"));
  SetFolderOverride(CSIDL_APPDATA, "");
}

TEST(Folders, TempEndsWithASlashAndTheProgramIsKnown) {
  // The variable has no slash at its end, so the one expected below must have been added.
  ScopedEnv tmp("TMPDIR", "/var/tmp");
  EXPECT_EQ(GetTempPath(), "/var/tmp/");
  // Tied to the file name of the test program, as is the process list test: renaming the program
  // breaks both.
  EXPECT_TRUE(GetModuleFileName().ends_with("/win_tests"));
  EXPECT_TRUE(GetProgramFolder().ends_with("/"));
}

TEST(Identity, ComputerAndUserNamesAreReadable) {
  std::string computer, user;
  EXPECT_TRUE(GetComputerName(computer));
  EXPECT_FALSE(computer.empty());
  EXPECT_TRUE(GetUserName(user));
  EXPECT_FALSE(user.empty());
}

TEST(Identity, TheReportedVersionIsConfigurable) {
  // The reported version is global to the process. It is saved here and put back at the end, and
  // the checks between them are EXPECTs, which do not return early and skip that.
  OSVERSIONINFO saved = GetVersionEx();
  SetReportedVersion(OSVERSIONINFO{6, 1, 7601, "Test"});
  EXPECT_EQ(GetVersionEx().dwMajorVersion, 6u);
  EXPECT_EQ(GetVersionEx().dwMinorVersion, 1u);
  SetReportedVersion(saved);
}

TEST(Processes, TheListHoldsThisProgramUnderItsFileName) {
  auto list = EnumProcesses();
  auto self = std::find_if(list.begin(), list.end(),
                           [](const ProcessEntry& p) { return p.pid == GetCurrentProcessId(); });
  // Must be an ASSERT, as the lines after it dereference the iterator.
  ASSERT_NE(self, list.end());
  EXPECT_EQ(self->exeName, "win_tests");
  EXPECT_EQ(self->uid, ::getuid());
  // The argument caps how many entries are returned, whatever number of processes is running.
  EXPECT_LE(EnumProcesses(3).size(), 3u);
}

TEST(Processes, OnlyTheUsersOwnProcessesCanBeEnded) {
  pid_t own = ::fork();
  if (own == 0) {
    ::pause();
    ::_exit(0);
  }
  // The child sleeps in pause, so it cannot end by itself. The wait status then has to show death
  // by a signal and not a normal exit.
  EXPECT_TRUE(TerminateProcess(DWORD(own), 0));
  int status = 0;
  ::waitpid(own, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));

  // Only root can give a child another user's identity, so the second half is skipped for
  // everybody else.
  if (::getuid() != 0) GTEST_SKIP() << "needs a second user's process";
  // The pipe makes the parent wait until the child has changed its user. Without it the parent
  // might try to end a process that still has its own user.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t other = ::fork();
  if (other == 0) {
    if (::setuid(65534) != 0) ::_exit(1);
    [[maybe_unused]] auto n = ::write(ready[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // The test runs as root here, and the kernel would let root kill the child. The refusal
  // therefore has to come from TerminateProcess comparing the owners itself.
  EXPECT_FALSE(TerminateProcess(DWORD(other), 0));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  ::kill(other, SIGKILL);
  ::waitpid(other, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(Guids, EachCallGivesANewOne) {
  com::GUID a, b;
  ASSERT_TRUE(CoCreateGuid(a));
  ASSERT_TRUE(CoCreateGuid(b));
  EXPECT_NE(a, b);
}

TEST(Regional, TheCLocaleKeepsTheRuntimeDefaults) {
  // LC_ALL overrides LANG and the variables of the single categories, so the result does not
  // depend on the machine's own settings.
  ScopedEnv all("LC_ALL", "C");
  com::RegionalSettings r = ReadSystemRegionalSettings();
  com::RegionalSettings defaults;
  EXPECT_EQ(r.decimalSeparator, defaults.decimalSeparator);
  EXPECT_EQ(r.dateOrder, defaults.dateOrder);
  EXPECT_EQ(r.dateSeparator, defaults.dateSeparator);
}

TEST(Regional, LocaleFactsBecomeTheRuntimesSettings) {
  struct Case {
    // Given in the rows as decimal and thousands marks, date and time formats, AM and PM texts,
    // the currency string with its position mark, the symbol, the money marks, and two flags:
    // symbol before the amount, and blank between them. A flag of -1 means unknown.
    LocaleFacts facts;
    std::string order, dateSeparator, decimal, thousands, currency;
    bool twelveHour;
    int currencyPattern;
  };
  // The pattern follows from the two flags: 0 is symbol first, 1 symbol last, and a blank adds 2.
  // The euro row has flags 0 and 1, so 1 + 2 = 3. With both unknown, the "-" before the pound sign
  // puts the symbol first: 0. The clock follows the time format alone, as the pound row has AM and
  // PM texts but stays at 24 hours. Empty facts fall back to "," for thousands and "$".
  const Case cases[] = {
      {{".", ",", "%m/%d/%Y", "%r", "AM", "PM", "-$", "$", ".", ",", 1, 0}, "MDY", "/", ".", ",", "$", true, 0},
      {{",", ".", "%d.%m.%Y", "%T", "", "", "+\u20AC", "\u20AC", ",", ".", 0, 1}, "DMY", ".", ",", ".", "\u20AC", false,
       3},
      // Without the monetary facts, the currency string's position mark.
      {{".", ",", "%d/%m/%y", "%T", "am", "pm", "-\u00A3", "", "", "", -1, -1}, "DMY", "/", ".", ",", "\u00A3", false, 0},
      {{".", "", "%F", "%H:%M:%S", "", "", "", "", "", "", -1, -1}, "YMD", "-", ".", ",", "$", false, 0},
      // A symbol after the amount with no blank, one before it with a blank.
      {{".", ",", "%d/%m/%Y", "%T", "", "", "", "kr", ".", ",", 0, 0}, "DMY", "/", ".", ",", "kr", false, 1},
      {{".", ",", "%d/%m/%Y", "%T", "", "", "", "CHF", ".", "'", 1, 1}, "DMY", "/", ".", ",", "CHF", false, 2},
  };
  for (const auto& c : cases) {
    com::RegionalSettings r = RegionalSettingsFrom(c.facts);
    EXPECT_EQ(r.dateOrder, c.order) << c.facts.dateFormat;
    EXPECT_EQ(r.dateSeparator, c.dateSeparator) << c.facts.dateFormat;
    EXPECT_EQ(r.decimalSeparator, c.decimal);
    // This is the mark for plain numbers. The CHF row has "'" for money and still expects ",".
    EXPECT_EQ(r.thousandsSeparator, c.thousands);
    EXPECT_EQ(r.currencySymbol, c.currency);
    EXPECT_EQ(r.twelveHourClock, c.twelveHour);
    EXPECT_EQ(r.currencyPattern, c.currencyPattern) << c.facts.currency;
  }
}

// The settings read from installed locales, each category from its own variable, and what the
// runtime then prints and reads with them.
TEST(Regional, EachCategoryIsReadFromTheLocaleTheEnvironmentNamesForIt) {
  struct Case {
    const char* lang;
    const char* monetary;  // LC_MONETARY, or null for LANG's
    std::string symbol;
    int pattern;
    std::string moneyDecimal, moneyThousands, decimal, order, dateSeparator;
    bool twelveHour;
    std::string money, debt, date;  // 1234.5, -12.5 and 29 February 2028 as printed
    std::string typedDate;          // 3 April 2028 as typed in the locale's order
  };
  // In the row with German numbers and C money, the C locale has no money marks of its own, so
  // those of the numbers are used and the amount prints as "$1.234,50".
  const Case cases[] = {
      {"en_GB.UTF-8", nullptr, "\u00A3", 0, ".", ",", ".", "DMY", "/", false,
       "\u00A31,234.50", "(\u00A312.50)", "29/02/2028", "03/04/2028"},
      {"en_US.UTF-8", nullptr, "$", 0, ".", ",", ".", "MDY", "/", true, "$1,234.50", "($12.50)", "2/29/2028",
       "4/3/2028"},
      {"de_DE.UTF-8", nullptr, "\u20AC", 3, ",", ".", ",", "DMY", ".", false, "1.234,50 \u20AC", "(12,50 \u20AC)",
       "29.02.2028", "03.04.2028"},
      {"C.UTF-8", nullptr, "$", 0, ".", ",", ".", "MDY", "/", true, "$1,234.50", "($12.50)", "2/29/2028", "4/3/2028"},
      // Money from one locale, numbers and dates from another.
      {"en_US.UTF-8", "en_GB.UTF-8", "\u00A3", 0, ".", ",", ".", "MDY", "/", true, "\u00A31,234.50",
       "(\u00A312.50)", "2/29/2028", "4/3/2028"},
      {"de_DE.UTF-8", "C", "$", 0, ",", ".", ",", "DMY", ".", false, "$1.234,50", "($12,50)", "29.02.2028",
       "03.04.2028"},
      // A locale named without its code set is read in UTF-8.
      {"en_GB", nullptr, "\u00A3", 0, ".", ",", ".", "DMY", "/", false, "\u00A31,234.50", "(\u00A312.50)",
       "29/02/2028", "03/04/2028"},
  };
  // ScopedEnv can only set a variable, so it is used here to remember the old value, and the
  // unsetenv after it does the clearing. LC_ALL must be gone, or it would override LANG and
  // LC_MONETARY in each row.
  ScopedEnv all("LC_ALL", "");
  ::unsetenv("LC_ALL");
  // Cleared in the same way, so that numbers and dates follow LANG.
  ScopedEnv numeric("LC_NUMERIC", ""), lcTime("LC_TIME", "");
  ::unsetenv("LC_NUMERIC");
  ::unsetenv("LC_TIME");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + (c.monetary ? c.monetary : ""));
    // Made inside the loop, these two restore the environment at the end of each round, before the
    // next row sets its own.
    ScopedEnv lang("LANG", c.lang);
    ScopedEnv monetary("LC_MONETARY", c.monetary ? c.monetary : "");
    if (!c.monetary) ::unsetenv("LC_MONETARY");
    const com::RegionalSettings r = ReadSystemRegionalSettings();
    EXPECT_EQ(r.currencySymbol, c.symbol);
    EXPECT_EQ(r.currencyPattern, c.pattern);
    EXPECT_EQ(r.currencyDecimalSeparator, c.moneyDecimal);
    EXPECT_EQ(r.currencyThousandsSeparator, c.moneyThousands);
    EXPECT_EQ(r.decimalSeparator, c.decimal);
    EXPECT_EQ(r.dateOrder, c.order);
    EXPECT_EQ(r.dateSeparator, c.dateSeparator);
    EXPECT_EQ(r.twelveHourClock, c.twelveHour);

    // Formatting and parsing use these settings until the end of the round.
    com::ScopedRegional scope(r);
    // Currency counts in ten-thousandths: 12345000 is 1234.5, and -125000 is -12.5.
    EXPECT_EQ(com::FormatMoney(com::Currency{12345000}), c.money);
    EXPECT_EQ(com::FormatMoney(com::Currency{-125000}), c.debt);
    double leapDay = 0, typed = 0, expected = 0, amount = 0;
    ASSERT_TRUE(com::DateFromParts({2028, 2, 29}, leapDay));
    EXPECT_EQ(com::FormatDate(com::Date{leapDay}), c.date);
    // What the user types reads back: the date in the locale's order, money with its symbol.
    ASSERT_TRUE(com::ParseDate(c.date, typed));
    EXPECT_EQ(typed, leapDay);
    // Day and month are both below 13, so a parser using the wrong order would not fail but
    // quietly give 4 March. Only comparing the value shows that.
    ASSERT_TRUE(com::DateFromParts({2028, 4, 3}, expected));
    ASSERT_TRUE(com::ParseDate(c.typedDate, typed));
    EXPECT_EQ(typed, expected);
    // Year-month-day, as pages hand days to the program, is the same day under every order.
    ASSERT_TRUE(com::ParseDate("2028-04-03", typed));
    EXPECT_EQ(typed, expected);
    // The printed amount is read back complete with its symbol, thousands mark and any blank.
    // 1234.5 has an exact binary form, so it can be compared for equality.
    ASSERT_TRUE(com::ParseNumber(c.money, amount));
    EXPECT_EQ(amount, 1234.5);
  }
}

}  // namespace
}  // namespace win::test
