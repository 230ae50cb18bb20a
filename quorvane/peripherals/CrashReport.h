// The crash-report writer. When the program faults (a segmentation fault, bus error,
// arithmetic fault, illegal instruction or abort), the signal handler writes "ERRORLOG.TXT"
// for support: what happened and where, the machine, the processor registers, the code bytes
// at the fault, the code addresses found on the stack and every loaded module. It then starts
// the crash reporter program beside the program, when there is one, and tells it where the
// report is; the reporter, not this program, decides with the user whether to send it.
//
// The handler runs in a signal context, so it uses only async-signal-safe calls: everything it
// needs (the report folder, an open unnamed file in it, the texts and the reporter's
// arguments) is prepared when the writer is installed, and it allocates nothing. The report
// goes into the user's own folder (mode 0700), or beside the program when that folder cannot
// be made, always as a file only its user may read (0600). It holds no memory dump: no
// minidump, and of the stack only the words that are code addresses, never data that could
// hold a donor's details or a password.
#pragma once

#include <csignal>
#include <string>

namespace quorvane {

struct CrashReportOptions {
  // Where the report goes; empty: "qvdmp" in the user's local data folder.
  std::string reportFolder;
  std::string programPath;  // the running program's full path
  std::string iniPath;      // its configuration file ([Application] Name and Version)
  std::string location = "ExceptionAttacher - AfxWinMain";
};

// Prepares the writer and installs its handler. The report folder is `reportFolder`, or
// beside the program when that is no folder of the user's own closed to others; false when
// neither will do (the program's folder is refused when others may write in it).
bool InstallCrashReportWriter(const CrashReportOptions& options);

// The writer: writes the report for the signal. 1 when the crash reporter was started, 0 in
// every other case (and always 0 after the first call). Async-signal-safe.
int WriteCrashReport(int signal, const siginfo_t* info, const void* context);

// The report folder the writer uses, with its trailing "/"; empty before it was installed.
std::string CrashReportFolder();

}  // namespace quorvane
