// Opening and closing the connection to the company file, with an answer a user can act on for
// every way the package refuses, the check that the package opened the file the database is
// tied to, and the trace file.
#include "accounting/QBManage.h"

#include "Shared.h"
#include "tandrel/QBConnection.h"

namespace donations::accounting {

using namespace shared;

namespace {

const char* kAppName = "Benivo";

// A failure here is an unexpected one of the open, as any other before the connect.
std::string StoredFlags() { return Text(com::Get(host::App(), "Flags")); }

// The trace file in the user-storage logs folder while the session value "qbtrace" is true.
std::string TracePath() {
  try {
    const com::Variant value = com::Call(com::Get(host::App(), "Session"), "Value", std::string("qbtrace"));
    if (Lower(Text(value)) != "true" && !(value.IsBool() && value.ToBool())) return {};
    const std::string appDir = Text(com::Get(host::App(), "AppDir"));
    const std::string folder = Text(com::Call(com::Get(host::App(), "Provider"), "GetWorkingDirectory",
                                              std::int32_t{4}, appDir + "/Data/Logs", std::string("/Logs")));
    return folder.empty() ? std::string() : folder + "/QBTrace.xml";
  } catch (const com::ComError&) {
    return {};
  }
}

}  // namespace

QBManage::~QBManage() { ReleaseConnection(); }

void QBManage::ReleaseConnection() {
  if (!connection_) return;
  try {
    connection_->CloseConnection();
  } catch (const com::ComError&) {
    // Ending an object whose connect failed has nothing to close.
  }
  connection_ = nullptr;
}

tandrel::Company* QBManage::Company() const {
  if (!connection_) com::Raise(91, "QBManage", "There is no connection to QuickBooks.");
  auto company = connection_->GetCompany();
  if (!company) com::Raise(91, "QBManage", "There is no connection to QuickBooks.");
  return company.get();
}

com::Variant QBManage::OpenQBConnection(const com::Variant& InQBPostProcess, const com::Variant& UseCompanyPath,
                                        com::Variant& CompanyPath) {
  const bool inPost = Flag(InQBPostProcess, false);
  const bool useStored = Flag(UseCompanyPath, true);
  std::string answer;
  std::string connected;
  bool unexpected = false;
  try {
    const std::string stored = Text(GetQBCompanyPath());
    const bool passPath = useStored && !FlagsTurnCompanyPathOff(StoredFlags());
    // Up to the connect a failing call is passed over and the last failure is the one answered
    // (a trace the host refuses too, even when the connect then succeeds).
    std::int32_t failure = 0;
    std::string failureText;
    const auto remember = [&](const com::ComError& e) {
      failure = e.number() ? e.number() : 1;
      failureText = e.description();
    };
    try {
      ReleaseConnection();
      connection_ = com::MakeObject<tandrel::QBConnection>();
    } catch (const com::ComError& e) {
      remember(e);
    }
    try {
      com::Call(Shell(), "Trace", std::string("QuickBooksConnection"),
                "connection companypath-" + (passPath ? stored : std::string()));
    } catch (const com::ComError& e) {
      remember(e);
    }
    try {
      if (!connection_) com::Raise(91, "QBManage");
      connection_->Connect(kAppName, kAppName, tandrel::qbOpenModeDontCare, passPath ? stored : std::string());
    } catch (const com::ComError& e) {
      remember(e);
    }
    if (failure) {
      answer = ConnectionMessage(failure, passPath, stored, failureText);
    } else {
      connected = connection_->CompanyPath();
      if (useStored && stored != connected) {
        answer = std::string("Benivo has not been configured for the QuickBooks company file") + kCrLf +
                 "that is currently open in QuickBooks " + connected + "." + kCrLf +
                 "Please open the correct company file in QuickBooks and try again.";
        if (inPost) {
          // A post closes through the module's shared object, the one the post runs on.
          const std::string closed =
              Text(com::Call(com::Get(host::Module("Donation"), "QBManage"), "CloseQBConnection", true));
          if (!closed.empty()) answer += "<br>" + closed;
        } else {
          CloseQBConnection(com::Variant(false));
        }
      }
    }
  } catch (const com::ComError& e) {
    unexpected = true;
    if (inPost) {
      answer = "Benivo has encountered an unexpected error connecting to QuickBooks. The error is '" + e.description() + "'.";
      const std::string closed = Text(CloseQBConnection(com::Variant(true)));
      if (!closed.empty()) answer += "<br>" + closed;
    } else {
      CloseQBConnection(com::Variant(false));
      ReportUnexpected("OpenQBConnection", e);
      answer.clear();
    }
  }
  if (unexpected) return com::Variant(answer);  // the open ends here: the caller's path and the trace stay
  if (!CompanyPath.IsMissing()) CompanyPath = com::Variant(connected);

  // The trace file is chosen for whatever connection object is held, connected or not.
  if (connection_) {
    if (const std::string trace = TracePath(); !trace.empty()) {
      try {
        connection_->SetDebugLogPath(trace);
      } catch (const com::ComError&) {
      }
    }
  }
  return com::Variant(answer);
}

com::Variant QBManage::CloseQBConnection(const com::Variant& InQBPostProcess) {
  if (!connection_) return com::Variant("");
  try {
    // Released once closed: a close that fails keeps the object for the next close or open.
    connection_->CloseConnection();
    connection_ = nullptr;
    return com::Variant("");
  } catch (const com::ComError& e) {
    if (Flag(InQBPostProcess, false))
      return com::Variant("Benivo has encountered an unexpected error closing the connection to QuickBooks. The error is '" +
                          e.description() + "'.");
    ReportUnexpected("CloseQBConnection", e);
    return com::Variant("");
  }
}

void QBManage::OpenPostConnection(PostStatus& status) {
  try {
    com::Variant none = com::Variant::Missing();
    const std::string answer = Text(OpenQBConnection(com::Variant(true), com::Variant(true), none));
    if (!answer.empty()) status.ReportLines(answer);
  } catch (const com::ComError& e) {
    status.Report(e.description());
  }
}

void QBManage::ClosePostConnection(PostStatus& status) {
  try {
    const std::string answer = Text(CloseQBConnection(com::Variant(true)));
    if (!answer.empty()) status.Report(answer);
  } catch (const com::ComError& e) {
    status.Report(e.description());
  }
}

}  // namespace donations::accounting
