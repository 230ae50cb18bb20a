// The error report text and the configuration error box.
#include "state/ErrorReport.h"

#include "state/HostState.h"
#include "state/SplashWindow.h"
#include "com/error.h"
#include "win/types.h"
#include "win/ui.h"

namespace quorvane {
namespace {

std::string gReport;

std::string LastErrorText(win::DWORD code) {
  switch (code) {
    case 2: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case 5: return "Access is denied.";
    case 8: return "Not enough memory resources are available to process this command.";
    case 87: return "The parameter is incorrect.";
    case 126: return "The specified module could not be found.";
    case 1410: return "Class already exists.";
    default: return std::to_string(code);
  }
}

}  // namespace

std::string SystemMessageText(com::HRESULT code) {
  switch (code) {
    case com::E_UNEXPECTED: return "Catastrophic failure";
    case com::E_NOTIMPL: return "Not implemented";
    case com::E_NOINTERFACE: return "No such interface supported";
    case com::E_POINTER: return "Invalid pointer";
    case com::E_FAIL: return "Unspecified error";
    case com::E_OUTOFMEMORY: return "Not enough memory resources are available to complete this operation.";
    case com::E_INVALIDARG: return "The parameter is incorrect.";
    case com::E_ACCESSDENIED: return "Access is denied.";
    case com::REGDB_E_CLASSNOTREG: return "Class not registered";
    case com::CO_E_CLASSSTRING: return "Invalid class string";
    case com::DISP_E_EXCEPTION: return "Exception occurred.";
    default: break;
  }
  std::string text = com::ComError(code).description();
  if (text.rfind("Automation error", 0) == 0) return {};
  return text;
}

com::HRESULT ReportError(std::string_view message, com::HRESULT code, bool addLastError) {
  gReport += message;
  if (code != com::E_FAIL) {
    std::string text = SystemMessageText(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    gReport += " [";
    gReport += text.empty() ? "Error info not available" : text;
    gReport += "]";
  }
  win::DWORD last = addLastError ? win::GetLastError() : 0;
  if (last != 0) {
    gReport += " [" + LastErrorText(last) + "]";
  } else if (code == com::E_FAIL) {
    gReport += " [Fatal]";
  }
  gReport += ". \r\n";
  return com::Failed(code) ? code : com::E_UNEXPECTED;
}

void ShowConfigurationError(std::optional<std::string_view> message) {
  SplashWindow::Instance().Close();
  if (message) gReport += *message;
  std::string text = "Program configuration error:\r\n\r\n" + gReport +
                     "\r\n\r\nMake sure the program is installed correctly then retry your last "
                     "action. If you \r\nstill receive errors, please report them to customer "
                     "service.";
  std::string caption = Host().config.appClass + " Error";
  win::MessageBox(Host().shellWindow, text, caption, win::MB_ICONWARNING);
  gReport.clear();
}

const std::string& ErrorReportText() { return gReport; }
void ClearErrorReport() { gReport.clear(); }

}  // namespace quorvane
