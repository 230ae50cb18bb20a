// Folders, names, the reported OS version, processes from /proc, GUIDs and the locale.
#include "win/system.h"

#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>

namespace win {
namespace {

// Emulates Windows system calls on Linux from environment variables, the password database, /proc
// and the C library's locales. Two pieces of state are shared, the folder overrides and the
// reported version; public functions take the mutex from M() before touching them, while the
// helpers expect it to be held already. Locale data flows one way: the environment names a locale,
// OpenCategory opens it, ReadSystemRegionalSettings gathers raw facts and RegionalSettingsFrom
// turns them into settings. That last conversion reads nothing from the system, so its result
// depends on its argument alone.
std::mutex& M() {
  static std::mutex m;
  return m;
}

// Keyed by folder id without flag bits. An entry here wins over the built-in rule in FolderFor, so
// hold M() for as long as the returned reference is in use.
std::map<int, std::string>& Overrides() {
  static std::map<int, std::string> o;
  return o;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Home() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
  return "/tmp";
}

// A relative value is passed over for the fallback, as the XDG base directory rules ask, so such a
// setting cannot tie a folder to the working directory.
std::string XdgOr(const char* variable, const std::string& fallback) {
  std::string v = Env(variable);
  return (!v.empty() && v.front() == '/') ? v : fallback;
}

// XDG_DOCUMENTS_DIR from the environment or from user-dirs.dirs.
std::string Documents() {
  std::string v = Env("XDG_DOCUMENTS_DIR");
  if (!v.empty()) return v;
  std::ifstream in(XdgOr("XDG_CONFIG_HOME", Home() + "/.config") + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("XDG_DOCUMENTS_DIR=", 0) != 0) continue;
    std::string value = line.substr(18);
    // Traced for "$HOME/Papers" in quotes: the first and last characters go, then the five
    // characters of $HOME give way to Home(), which leaves for example /home/u/Papers.
    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = Home() + value.substr(5);
    if (!value.empty()) return value;
  }
  return Home() + "/Documents";
}

// The caller holds M(). GetProgramFolder may be called from here because it does not take that
// mutex; locking it a second time on this thread would deadlock. An empty result means the id has
// neither an override nor a rule.
std::optional<std::string> FolderFor(int id) {
  if (auto it = Overrides().find(id); it != Overrides().end()) return it->second;
  std::string data = XdgOr("XDG_DATA_HOME", Home() + "/.local/share");
  switch (id) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA: return data;
    case CSIDL_COMMON_APPDATA: {
      std::string common = Env("BENIVO_COMMON_DATA");
      return common.empty() ? GetProgramFolder() + "common" : common;
    }
    case CSIDL_PERSONAL: return Documents();
    default: return std::nullopt;
  }
}

// The variable is read once, on the first call; after that only SetReportedVersion changes the
// answer. "10.3" gives major 10 and minor 3, while "10" gives minor 0 because the parse stops at
// the end and not at a dot.
OSVERSIONINFO& Version() {
  static OSVERSIONINFO v = [] {
    OSVERSIONINFO init;
    std::string text = Env("BENIVO_OS_VERSION");
    if (!text.empty()) {
      char* end = nullptr;
      init.dwMajorVersion = DWORD(std::strtoul(text.c_str(), &end, 10));
      init.dwMinorVersion = (end && *end == '.') ? DWORD(std::strtoul(end + 1, nullptr, 10)) : 0;
    }
    return init;
  }();
  return v;
}

std::string ExeName(const std::string& procDir) {
  std::error_code ec;
  auto target = std::filesystem::read_symlink(procDir + "/exe", ec);
  if (ec) return "<unknown>";
  std::string name = target.filename().string();
  constexpr std::string_view deleted = " (deleted)";
  // The kernel adds this suffix to the link's target once the program file has been unlinked, as
  // happens when a running program is updated. The size test keeps a name made of the suffix alone
  // from becoming empty.
  if (name.size() > deleted.size() && name.ends_with(deleted)) name.resize(name.size() - deleted.size());
  return name;
}

// The strftime date format's field order and separator ("%d.%m.%Y" → DMY, ".").
void DateFormat(std::string_view fmt, com::RegionalSettings& r) {
  std::string order;
  std::string separator;
  for (std::size_t i = 0; i + 1 < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      // Literals before the first field are skipped, and later ones do not replace the first one
      // found. "%m/%d/%y" collects M, then "/", then D and Y, which gives MDY with "/".
      if (separator.empty() && !order.empty()) separator = std::string(1, fmt[i]);
      continue;
    }
    char c = fmt[++i];
    if (c == 'd' || c == 'e') order += 'D';
    if (c == 'm' || c == 'b') order += 'M';
    if (c == 'y' || c == 'Y') order += 'Y';
    // %F and %D each stand for a whole date, so they replace the order and the separator together.
    if (c == 'F') order = "YMD", separator = "-";
    if (c == 'D') order = "MDY", separator = "/";
  }
  // An order outside these three leaves the setting at its default, yet the separator found is
  // still used.
  if (order == "MDY" || order == "DMY" || order == "YMD") r.dateOrder = order;
  if (!separator.empty()) r.dateSeparator = separator;
}

}  // namespace

// S_OK means the folder exists on return. S_FALSE means path is filled in but the folder is
// missing and its creation was not asked for. E_INVALIDARG leaves path as it was. The low byte of
// csidl is the folder id and the higher bits are flags.
com::HRESULT SHGetFolderPath(HWND, int csidl, std::string& path) {
  std::optional<std::string> folder;
  {
    std::lock_guard lock(M());
    folder = FolderFor(csidl & 0xFF);
  }
  if (!folder) return com::E_INVALIDARG;
  path = *folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return com::S_OK;
  // A user's documents folder is there in every Windows profile; here it is there only once a
  // desktop session made the user's folders, so it is made when first asked for.
  const bool always = (csidl & 0xFF) == CSIDL_PERSONAL;
  if (!(csidl & CSIDL_FLAG_CREATE) && !always) return com::S_FALSE;
  std::filesystem::create_directories(path, ec);
  if (ec) return com::E_FAIL;
  // Per-user folders are closed to other accounts after creation; the common one keeps the mode
  // the umask gave it. Parents created on the way are not changed.
  if ((csidl & 0xFF) != CSIDL_COMMON_APPDATA) ::chmod(path.c_str(), 0700);
  return com::S_OK;
}

// An empty path removes the override. An override also makes an id valid for which FolderFor has
// no rule.
void SetFolderOverride(int csidl, std::string path) {
  std::lock_guard lock(M());
  if (path.empty()) {
    Overrides().erase(csidl & 0xFF);
  } else {
    Overrides()[csidl & 0xFF] = std::move(path);
  }
}

std::string GetTempPath() {
  std::string t = Env("TMPDIR");
  if (t.empty()) t = "/tmp";
  if (t.back() != '/') t += '/';
  return t;
}

std::string GetModuleFileName() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

// The trailing slash stays so that a name can be appended directly: /opt/app/run gives /opt/app/.
// An unreadable link yields an empty name and so "./".
std::string GetProgramFolder() {
  std::string exe = GetModuleFileName();
  auto slash = exe.rfind('/');
  return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

bool GetComputerName(std::string& name) {
  if (const char* env = std::getenv("BV_COMPUTER_NAME"); env && *env) {
    name = env;
    return true;
  }
  char buf[256] = {};
  // A truncated host name need not be terminated by the call; offering one byte less than the
  // zeroed buffer keeps a terminator in place.
  if (::gethostname(buf, sizeof buf - 1) != 0) return false;
  name = buf;
  return !name.empty();
}

bool GetUserName(std::string& name) {
  if (const passwd* pw = ::getpwuid(::getuid())) {
    name = pw->pw_name;
    return true;
  }
  name = Env("USER");
  return !name.empty();
}

OSVERSIONINFO GetVersionEx() {
  std::lock_guard lock(M());
  return Version();
}

void SetReportedVersion(OSVERSIONINFO version) {
  std::lock_guard lock(M());
  Version() = std::move(version);
}

DWORD GetCurrentProcessId() { return DWORD(::getpid()); }

std::vector<ProcessEntry> EnumProcesses(std::size_t maxCount) {
  std::vector<ProcessEntry> list;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    struct stat st {};
    if (::stat(entry.path().c_str(), &st) != 0) continue;
    list.push_back(ProcessEntry{DWORD(std::stoul(name)), st.st_uid, ExeName(entry.path().string())});
  }
  // Sorting comes before the cut, so when there are more than maxCount processes the ones with the
  // lowest ids are kept.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
  if (list.size() > maxCount) list.resize(maxCount);
  return list;
}

bool TerminateProcess(DWORD pid, UINT) {
  struct stat st {};
  std::string dir = "/proc/" + std::to_string(pid);
  // Process id 0 has no directory in /proc and is turned away here, before kill could take 0 to
  // mean the caller's whole process group.
  if (::stat(dir.c_str(), &st) != 0) return SetLastError(ERROR_INVALID_PARAMETER), false;
  // Ownership is compared by user id, so even root gets access denied for another user's process.
  if (st.st_uid != ::getuid()) return SetLastError(ERROR_ACCESS_DENIED), false;
  if (::kill(pid_t(pid), SIGKILL) != 0) return SetLastError(ERROR_ACCESS_DENIED), false;
  return true;
}

bool CoCreateGuid(com::GUID& guid) {
  guid = com::NewGuid();
  return true;
}

com::RegionalSettings RegionalSettingsFrom(const LocaleFacts& facts) {
  com::RegionalSettings r;
  if (!facts.decimalPoint.empty()) r.decimalSeparator = facts.decimalPoint;
  if (!facts.thousandsSeparator.empty()) r.thousandsSeparator = facts.thousandsSeparator;
  DateFormat(facts.dateFormat, r);
  if (!facts.timeFormat.empty())
    r.twelveHourClock = facts.timeFormat.find("%I") != std::string::npos ||
                        facts.timeFormat.find("%r") != std::string::npos;
  if (!facts.am.empty()) r.amDesignator = facts.am;
  if (!facts.pm.empty()) r.pmDesignator = facts.pm;
  if (!facts.currencySymbol.empty() && facts.symbolPrecedes >= 0) {
    r.currencySymbol = facts.currencySymbol;
    const bool blank = facts.symbolSeparated == 1;
    // Pattern 0 is symbol then amount, 1 amount then symbol, and 2 and 3 are the same two with a
    // blank. Precedes 0 with separated 1 therefore gives 3, as in "5 €".
    r.currencyPattern = facts.symbolPrecedes == 1 ? (blank ? 2 : 0) : (blank ? 3 : 1);
  } else if (facts.currency.size() > 1) {
    // The first character is the position mark, so "-$" gives the symbol "$" and pattern 0.
    r.currencySymbol = facts.currency.substr(1);
    // The locale's position mark: "-" before the amount, "+" after it (with a blank, as those
    // locales print it), "." in place of the decimal point (shown after the amount).
    r.currencyPattern = facts.currency[0] == '-' ? 0 : 3;
  }
  // Money takes the number separators unless the locale gives it its own.
  r.currencyDecimalSeparator =
      facts.monetaryDecimalPoint.empty() ? r.decimalSeparator : facts.monetaryDecimalPoint;
  r.currencyThousandsSeparator =
      facts.monetaryThousandsSeparator.empty() ? r.thousandsSeparator : facts.monetaryThousandsSeparator;
  return r;
}

// LC_ALL beats the category's own variable, which beats LANG; a variable set to an empty string
// counts as unset.
std::string LocaleNameFor(const char* categoryVariable) {
  for (const char* variable : {"LC_ALL", categoryVariable, "LANG"}) {
    std::string v = Env(variable);
    if (!v.empty()) return v;
  }
  return {};
}

namespace {

// The C library's locale of one category as the environment names it; null for C/POSIX, for
// none and for a locale that is not installed.
locale_t OpenCategory(int mask, const char* variable) {
  const std::string name = LocaleNameFor(variable);
  if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return nullptr;
  locale_t loc = ::newlocale(mask, name.c_str(), static_cast<locale_t>(nullptr));
  if (loc && std::string_view(::nl_langinfo_l(CODESET, loc)) == "UTF-8") return loc;
  // The program's texts are UTF-8: "en_GB" or "en_GB.ISO-8859-1" is read as en_GB.UTF-8.
  const std::size_t cut = name.find_first_of(".@");
  // The modifier is kept while the character set is replaced: "de_DE.ISO-8859-15@euro" is cut to
  // "de_DE" and becomes "de_DE.UTF-8@euro".
  const std::size_t at = name.find('@');
  const std::string utf8 = name.substr(0, cut) + ".UTF-8" + (at == std::string::npos ? "" : name.substr(at));
  if (locale_t other = ::newlocale(mask, utf8.c_str(), static_cast<locale_t>(nullptr))) {
    // The caller receives one handle and must free it, so the first one is released when the UTF-8
    // locale takes its place.
    if (loc) ::freelocale(loc);
    return other;
  }
  return loc;
}

// CHAR_MAX is the C library's mark for a value the locale does not specify. The -1 it becomes
// sends RegionalSettingsFrom to the CRNCYSTR text instead.
int SmallNumber(const char* text) { return text && *text != CHAR_MAX ? static_cast<signed char>(*text) : -1; }

}  // namespace

// Categories are opened one by one because the environment can name a different locale for each.
// One that cannot be opened leaves its facts unset, and the default settings then stand. Strings
// are read before freelocale, as they belong to the locale.
com::RegionalSettings ReadSystemRegionalSettings() {
  LocaleFacts facts;
  if (locale_t loc = OpenCategory(LC_NUMERIC_MASK, "LC_NUMERIC")) {
    facts.decimalPoint = ::nl_langinfo_l(RADIXCHAR, loc);
    facts.thousandsSeparator = ::nl_langinfo_l(THOUSEP, loc);
    ::freelocale(loc);
  }
  if (locale_t loc = OpenCategory(LC_TIME_MASK, "LC_TIME")) {
    facts.dateFormat = ::nl_langinfo_l(D_FMT, loc);
    facts.timeFormat = ::nl_langinfo_l(T_FMT, loc);
    facts.am = ::nl_langinfo_l(AM_STR, loc);
    facts.pm = ::nl_langinfo_l(PM_STR, loc);
    ::freelocale(loc);
  }
  if (locale_t loc = OpenCategory(LC_MONETARY_MASK, "LC_MONETARY")) {
    facts.currency = ::nl_langinfo_l(CRNCYSTR, loc);
    facts.currencySymbol = ::nl_langinfo_l(CURRENCY_SYMBOL, loc);
    facts.monetaryDecimalPoint = ::nl_langinfo_l(MON_DECIMAL_POINT, loc);
    facts.monetaryThousandsSeparator = ::nl_langinfo_l(MON_THOUSANDS_SEP, loc);
    facts.symbolPrecedes = SmallNumber(::nl_langinfo_l(P_CS_PRECEDES, loc));
    facts.symbolSeparated = SmallNumber(::nl_langinfo_l(P_SEP_BY_SPACE, loc));
    ::freelocale(loc);
  }
  return RegionalSettingsFrom(facts);
}

void ApplySystemRegionalSettings() { com::SetRegional(ReadSystemRegionalSettings()); }

}  // namespace win
