// What the host asks of the system outside windows: special folders (from the XDG variables),
// the temporary folder, the program's own file, computer and user names, the OS version it
// reports (configurable, since layout rules depend on it), the process list from /proc, ending
// a process (only the user's own), GUID creation, and regional settings read from the locale
// into the runtime's one regional-settings object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/convert.h"
#include "com/guid.h"
#include "com/hresult.h"
#include "win/types.h"

namespace win {

constexpr int CSIDL_PERSONAL = 0x0005, CSIDL_APPDATA = 0x001A, CSIDL_LOCAL_APPDATA = 0x001C,
              CSIDL_COMMON_APPDATA = 0x0023, CSIDL_FLAG_CREATE = 0x8000;

// Application data: $XDG_DATA_HOME (~/.local/share); local application data: the same;
// common data: $BENIVO_COMMON_DATA, else "common" beside the program; documents: the XDG
// documents folder, else ~/Documents. S_OK with the path (no trailing slash); S_FALSE with the
// path when the folder is missing and CSIDL_FLAG_CREATE was not given; E_FAIL when it cannot
// be created or the folder id is unknown.
com::HRESULT SHGetFolderPath(HWND owner, int csidl, std::string& path);
// Replaces the folder for an id (tests, installs); an empty path removes the override.
void SetFolderOverride(int csidl, std::string path);

std::string GetTempPath();         // $TMPDIR or /tmp, ending with "/"
std::string GetModuleFileName();   // the running program's full path
std::string GetProgramFolder();    // its folder, ending with "/"

// The host name, or BV_COMPUTER_NAME when set (tests play several computers with it); every
// layer that names this computer asks here. False when the name cannot be read.
bool GetComputerName(std::string& name);
bool GetUserName(std::string& name);

struct OSVERSIONINFO {
  DWORD dwMajorVersion = 10;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  std::string szName = "Linux";
};
// The configured version; initially from $BENIVO_OS_VERSION ("6.1"), else 10.0.
OSVERSIONINFO GetVersionEx();
void SetReportedVersion(OSVERSIONINFO version);

struct ProcessEntry {
  DWORD pid = 0;
  std::uint32_t uid = 0;
  std::string exeName;  // the program file's name, "<unknown>" when it cannot be read
};
DWORD GetCurrentProcessId();
// At most maxCount processes, in pid order.
std::vector<ProcessEntry> EnumProcesses(std::size_t maxCount = 1024);
// Ends a process at once. Refused (ERROR_ACCESS_DENIED) for another user's process.
bool TerminateProcess(DWORD pid, UINT exitCode);

// A new GUID; false never happens here but the callers' contract allows it.
bool CoCreateGuid(com::GUID& guid);

// What a locale says, in its own notation (strftime formats, the currency string with its
// position prefix "-", "+" or "."; the monetary facts as localeconv names them, -1 for unknown).
struct LocaleFacts {
  std::string decimalPoint, thousandsSeparator;
  std::string dateFormat, timeFormat;
  std::string am, pm;
  std::string currency;
  std::string currencySymbol, monetaryDecimalPoint, monetaryThousandsSeparator;
  int symbolPrecedes = -1;    // p_cs_precedes: 1 the symbol before a positive amount, 0 after it
  int symbolSeparated = -1;   // p_sep_by_space: 1 a blank between symbol and amount
};
// The runtime's defaults, overridden by what the facts say.
com::RegionalSettings RegionalSettingsFrom(const LocaleFacts& facts);
// The locale the environment names for one category (LC_ALL, else the category's own
// variable such as LC_MONETARY, else LANG), empty for none.
std::string LocaleNameFor(const char* categoryVariable);
// Separators from LC_NUMERIC, date order, separator and clock from LC_TIME, the currency
// symbol, its place and the money separators from LC_MONETARY, each category on its own; a
// category whose locale is C/POSIX, unnamed or not installed keeps the runtime's defaults.
com::RegionalSettings ReadSystemRegionalSettings();
// ReadSystemRegionalSettings into com::SetRegional, for every conversion to use.
void ApplySystemRegionalSettings();

}  // namespace win
