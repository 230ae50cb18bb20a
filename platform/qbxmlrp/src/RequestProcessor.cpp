// The request processor's calls over the responder's socket, and starting the responder on
// demand.
#include "qbxmlrp/RequestProcessor.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "com/error.h"
#include "com/safearray.h"
#include "qbxmlrp/channel.h"
#include "qbxmlrp/errors.h"
#include "qbxmlrp/settings.h"

namespace qbxmlrp {
namespace {

// Starts the responder detached (its own session, no zombie left to this program) and waits
// until it answers on `socket`; -1 when it never does.
int StartResponder(const ProcessorSettings& s) {
  if (::access(s.responderProgram.c_str(), X_OK) != 0) return -1;
  std::vector<std::string> args{s.responderProgram, "--on-demand", "--socket", s.socketPath};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      ::execv(argv[0], argv.data());
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int i = 0; i < 200; ++i) {
    int fd = ConnectTo(s.socketPath);
    if (fd >= 0) return fd;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return -1;
}

[[noreturn]] void RaiseHr(std::uint32_t hr, const std::string& text) {
  com::Raise(static_cast<std::int32_t>(hr), "QBXMLRP2.RequestProcessor", text);
}

}  // namespace

const com::DispatchTable& AuthPreferences::Table() const {
  static const auto table = com::DispatchTable::Build<AuthPreferences>("AuthPreferences")
      .Method("GetPersonalDataPref", &AuthPreferences::GetPersonalDataPref)
      .Method("PutPersonalDataPref", &AuthPreferences::PutPersonalDataPref)
      .Method("GetUnattendedModePref", &AuthPreferences::GetUnattendedModePref)
      .Method("PutUnattendedModePref", &AuthPreferences::PutUnattendedModePref)
      .Method("GetIsReadOnly", &AuthPreferences::GetIsReadOnly)
      .Method("PutIsReadOnly", &AuthPreferences::PutIsReadOnly)
      .Method("GetAuthFlags", &AuthPreferences::GetAuthFlags)
      .Method("PutAuthFlags", &AuthPreferences::PutAuthFlags)
      .Method("WasAuthPreferencesObeyed", &AuthPreferences::WasAuthPreferencesObeyed)
      .Done();
  return table;
}

RequestProcessor::RequestProcessor(Kind kind) : kind_(kind), auth_(com::MakeObject<AuthPreferences>()) {}

RequestProcessor::~RequestProcessor() { Drop(); }

std::string_view RequestProcessor::ErrorSource() const {
  switch (kind_) {
    case Kind::First: return "QBXMLRP.RequestProcessor";
    case Kind::Alternative: return "tandrelRqP.RequestProcessor";
    default: return "QBXMLRP2.RequestProcessor";
  }
}

void RequestProcessor::Drop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void RequestProcessor::Fail(std::string_view text) {
  Drop();
  RaiseHr(kErrNoAccess, std::string(text));
}

void RequestProcessor::Open(const std::string& appId, const std::string& appName, std::int32_t connectionType) {
  Drop();
  const ProcessorSettings s = ReadProcessorSettings();
  timeoutMs_ = s.timeoutSeconds * 1000;
  int fd = ConnectTo(s.socketPath);
  if (fd < 0 && s.startResponder) fd = StartResponder(s);
  if (fd < 0) RaiseHr(kErrCouldNotStart, std::string(ErrorText(kErrCouldNotStart)));
  fd_ = fd;
  Call({"OPEN", appId, appName, std::to_string(connectionType)});
}

void RequestProcessor::OpenConnection(const std::string& appId, const std::string& appName,
                                      const std::optional<std::string>& id) {
  Open(appId, appName, 0);
}

void RequestProcessor::OpenConnection2(const std::string& appId, const std::string& appName,
                                       std::int32_t connectionType) {
  Open(appId, appName, connectionType);
}

std::vector<std::string> RequestProcessor::Call(std::span<const std::string_view> fields) {
  if (fd_ < 0) RaiseHr(kErrNoConnection, std::string(ErrorText(kErrNoConnection)));
  std::vector<std::string> answer;
  IoResult r = WriteFrame(fd_, fields, timeoutMs_);
  if (r == IoResult::Ok) r = ReadFrame(fd_, answer, timeoutMs_);
  if (r == IoResult::TimedOut) Fail(kTimedOutText);
  if (r != IoResult::Ok || answer.empty()) Fail(kCutText);
  if (answer[0] == "ERR" && answer.size() >= 3)
    RaiseHr(std::uint32_t(std::strtoul(answer[1].c_str(), nullptr, 16)), answer[2]);
  if (answer[0] != "OK") Fail(kCutText);
  answer.erase(answer.begin());
  return answer;
}

std::string RequestProcessor::BeginSession(const std::string& companyPath, std::int32_t openMode) {
  auto a = Call({"BEGIN", companyPath, std::to_string(openMode), auth_->GetIsReadOnly() ? "1" : "0",
                 std::to_string(auth_->GetUnattendedModePref()), std::to_string(auth_->GetPersonalDataPref())});
  auth_->SetObeyed(true);
  return a.empty() ? std::string() : a[0];
}

void RequestProcessor::EndSession(const std::string& ticket) { Call({"END", ticket}); }

void RequestProcessor::CloseConnection() {
  if (fd_ < 0) return;
  Call({"CLOSE"});
  Drop();
}

std::string RequestProcessor::GetCurrentCompanyFileName(const std::string& ticket) {
  auto a = Call({"COMPANY", ticket});
  return a.empty() ? std::string() : a[0];
}

std::vector<std::string> RequestProcessor::VersionsForSession(const std::string& ticket) {
  return Call({"VERSIONS", ticket});
}

com::Variant RequestProcessor::QBXMLVersionsForSession(const std::string& ticket) {
  std::vector<com::Variant> items;
  for (auto& v : VersionsForSession(ticket)) items.emplace_back(v);
  return com::Variant(com::SafeArray::FromVector(std::move(items)));
}

std::string RequestProcessor::ProcessRequest(const std::string& ticket, const std::string& request) {
  auto a = Call({"REQUEST", ticket, request});
  return a.empty() ? std::string() : std::move(a[0]);  // a reply may be megabytes
}

std::string RequestProcessor::ProcessSubscription(const std::string& request) {
  auto a = Call({"SUBSCRIBE", request});
  return a.empty() ? std::string() : std::move(a[0]);
}

std::vector<std::string> RequestProcessor::Control(const std::vector<std::string>& fields) {
  std::vector<std::string_view> f{"CONTROL"};
  f.insert(f.end(), fields.begin(), fields.end());
  return Call(std::span<const std::string_view>(f));
}

const com::DispatchTable& RequestProcessor::Table() const {
  static const auto table = com::DispatchTable::Build<RequestProcessor>("RequestProcessor")
      .Method("OpenConnection", &RequestProcessor::OpenConnection)
      .Method("OpenConnection2", &RequestProcessor::OpenConnection2)
      .Method("BeginSession", &RequestProcessor::BeginSession)
      .Method("EndSession", &RequestProcessor::EndSession)
      .Method("CloseConnection", &RequestProcessor::CloseConnection)
      .Method("GetCurrentCompanyFileName", &RequestProcessor::GetCurrentCompanyFileName)
      .Method("QBXMLVersionsForSession", &RequestProcessor::QBXMLVersionsForSession)
      .Method("ProcessRequest", &RequestProcessor::ProcessRequest)
      .Method("ProcessSubscription", &RequestProcessor::ProcessSubscription)
      .Get("MajorVersion", &RequestProcessor::MajorVersion)
      .Get("MinorVersion", &RequestProcessor::MinorVersion)
      .Get("AuthPreferences", &RequestProcessor::GetAuthPreferences)
      .Done();
  return table;
}

}  // namespace qbxmlrp
