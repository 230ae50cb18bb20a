#include "tandrel/QBConnection.h"

#include "com/dispatch.h"
#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/registry.h"
#include "tandrel/Conversions.h"
#include "tandrel/DebugLog.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/Preferences.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {

constexpr const char* kAlternativeProcessor = "tandrelRqP.RequestProcessor";
constexpr const char* kAlternativeProcessorId = "{4F7D2B10-8C3E-4A51-B9E6-0D2A6C5F1E37}";

com::ComPtr<com::IDispatch> Create(const std::string& progId) {
  auto object = com::CreateObject(progId);
  if (!object) com::Raise(429, "Tandrel", "ActiveX component can't create object");
  return object;
}

com::ComPtr<com::IDispatch> TryCreate(const std::string& progId) {
  try {
    return com::CreateObject(progId);
  } catch (const com::ComError&) {
    return nullptr;  // the caller falls back to another processor
  }
}

// The element a reply holds for its first response's record: QBXML, the messages, the
// response, then the record, each found as an element by name where the name is known.
com::ComPtr<xml::Node> FirstResponse(const xml::Document& reply) {
  auto root = reply.documentElement();
  if (!root || root->baseName() != "QBXML") return nullptr;
  auto messages = ChildElement(*root, "QBXMLMsgsRs");
  return messages ? ChildElement(*messages) : nullptr;
}

}  // namespace

std::int64_t VersionValue(std::string_view text) {
  std::int64_t whole = 0, fraction = 0, scale = 10000;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && whole < 100000; ++i) whole = whole * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      if (scale > 1) fraction += (text[i] - '0') * (scale /= 10);
  return whole * 10000 + fraction;
}

namespace {
// A version text as a whole number, rounded half to even as Integer conversion rounds.
std::int64_t WholeVersion(std::string_view text) {
  const std::int64_t value = VersionValue(text), whole = value / 10000, fraction = value % 10000;
  return fraction > 5000 || (fraction == 5000 && whole % 2 != 0) ? whole + 1 : whole;
}
}  // namespace

void RequireSession() {
  const auto& session = State().session;
  if (session.ticket.empty() || !session.company)
    com::Raise(kErrSessionRequired, "Tandrel", "QBConnect has not been called, or it failed");
}

namespace {

void TryCall(const com::ComPtr<com::IDispatch>& target, const char* member, const std::string* ticket = nullptr) {
  try {
    if (ticket) com::Call(target, member, *ticket);
    else com::Call(target, member);
  } catch (const com::ComError&) {
    // a processor that cannot end or close: the next call is tried all the same
  }
}

// Ends a session and its connection, each call on its own and every error ignored.
void EndQuietly(const com::ComPtr<com::IDispatch>& processor, const std::string& ticket) {
  if (!processor || ticket.empty()) return;
  TryCall(processor, "EndSession", &ticket);
  TryCall(processor, "CloseConnection");
}

}  // namespace

QBConnection::~QBConnection() {
  // Each call is tried on its own: a processor that cannot end its session still closes, and
  // the numbering connection ends all the same. The processors and tickets stay stored.
  auto& session = State().session;
  EndQuietly(session.processor, session.ticket);
  EndQuietly(session.alternateProcessor, session.alternateTicket);
  if (!session.debugLogPath.empty()) tandrel::SetDebugLogPath("");
  session.company = nullptr;
}

// A processor that cannot be created raises its own error; the connect's failure path gives it
// the library's source.
com::ComPtr<com::IDispatch> QBConnection::CreateRequestProcessor() const {
  if (!RequestProcessorProgId.empty()) return Create(RequestProcessorProgId);
  auto first = TryCreate("QBXMLRP.RequestProcessor");
  if (!first) {
    if (auto second = TryCreate("QBXMLRP2.RequestProcessor")) return second;
    return Create("QBXMLRP.RequestProcessor");
  }
  if (UseRequestProcessor1) return first;
  try {
    if (com::Get(first, "MajorVersion").ToInt32() >= 3)
      if (auto second = TryCreate("QBXMLRP2.RequestProcessor")) return second;
  } catch (const com::ComError&) {
    // an older processor that cannot tell its version: a fresh first-generation one
  }
  return Create("QBXMLRP.RequestProcessor");
}


// Ends the session and its connection, then the numbering one. A processor's error stops the
// close where it happened and leaves what was not yet ended in place, to be closed again. The
// company stays until a company query replaces it or a connection object goes. The
// subscription flag is cleared too: left set, no later close would end a session again while
// reporting that it had.
void QBConnection::EndOpenSession() {
  auto& session = State().session;
  if (session.processor) {
    if (!session.subscriptionsOnly && !session.ticket.empty()) com::Call(session.processor, "EndSession", session.ticket);
    com::Call(session.processor, "CloseConnection");
  }
  session.processor = nullptr;
  session.ticket.clear();
  session.subscriptionsOnly = false;
  if (session.alternateProcessor) {
    if (!session.alternateTicket.empty())
      com::Call(session.alternateProcessor, "EndSession", session.alternateTicket);
    com::Call(session.alternateProcessor, "CloseConnection");
  }
  session.alternateProcessor = nullptr;
  session.alternateTicket.clear();
}

std::int32_t QBConnection::Connect(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                                   const std::string& CompanyPath) {
  auto& session = State().session;
  // The session left open is replaced, not ended. A subscription connect before no longer keeps
  // a close from ending this session.
  session.subscriptionsOnly = false;
  try {
    OpenAndQuery(AppID, AppName, OpenMode, CompanyPath);
  } catch (const com::ComError& e) {
    companyPath_.clear();
    State().session.companyPath.clear();
    session.ticket.clear();
    // A missing object (no usable processor, a reply without the host record) means the
    // package is not there to talk to; the processor stays for a close to end its connection.
    if (e.number() == 91) com::Raise(kErrNotInstalled, "tandrel", "QuickBooks is not installed.");
    auto processor = std::move(session.processor);
    session.processor = nullptr;
    if (processor) {
      try {
        com::Call(processor, "CloseConnection");
      } catch (const com::ComError&) {
        // closing is a courtesy here: the connect's own error is the one that matters
      }
    }
    com::Raise(e.number(), "Tandrel", e.description());
  }
  events_.Fire("ConnectionOpened");
  session.openedByConnect = true;
  return 0;
}

std::int32_t QBConnection::Connect2(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                                    const std::string& CompanyPath, std::int32_t ConnectionPreference) {
  connectionPreference_ = ConnectionPreference;
  useOpenConnection2_ = true;
  return Connect(AppID, AppName, OpenMode, CompanyPath);
}

void QBConnection::OpenAndQuery(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                                const std::string& CompanyPath) {
  auto& session = State().session;
  session.appID = AppID;
  session.appName = AppName;
  session.processor = CreateRequestProcessor();
  auto& processor = session.processor;
  if (plainOpen_)
    com::Call(processor, "OpenConnection", AppID, AppName);
  else if (RequestProcessorProgId == kAlternativeProcessor)
    com::Call(processor, "OpenConnection", AppID, AppName, std::string(kAlternativeProcessorId));
  else if (useOpenConnection2_)
    com::Call(processor, "OpenConnection2", AppID, AppName, connectionPreference_);
  else
    com::Call(processor, "OpenConnection", AppID, AppName);
  com::ComPtr<com::IDispatch> preferences;
  if (!plainOpen_ && useOpenConnection2_ && RequestProcessorProgId != kAlternativeProcessor) {
    preferences = com::Get(processor, "AuthPreferences").ToDispatch();
    GetAuthPreferences()->PutInto(preferences.get(), true);
  }
  session.ticket = com::Call(processor, "BeginSession", CompanyPath, OpenMode).ToString();
  // Read back with or without a company path: the processor tells what it obeyed either way.
  if (preferences) GetAuthPreferences()->ReadFrom(preferences.get());
  companyPath_ = CompanyPath.empty() ? com::Call(processor, "GetCurrentCompanyFileName", session.ticket).ToString()
                                     : CompanyPath;
  session.companyPath = companyPath_;
  const com::Variant versions = com::Call(processor, "QBXMLVersionsForSession", session.ticket);
  if (versions.IsArray() && versions.RawArray() && !versions.RawArray()->items().empty())
    session.qbxmlVersion = versions.RawArray()->items().back().ToString();
  QueryHost();
  QueryCompany();
  QueryPreferences();
}

void QBConnection::QueryHost() {
  auto builder = com::MakeObject<xmlBldr>();
  auto reply = builder->QueryFullTableExecute("HostQueryRq", 0);
  auto response = FirstResponse(*reply);
  auto host = response ? ChildElement(*response, "HostRet") : nullptr;
  if (!host) com::Raise(91, "Tandrel", "Object variable or With block variable not set");
  for (auto c = host->firstChild(); c; c = c->nextSibling()) {
    if (c->Type() != xml::NodeType::Element) continue;
    const std::string field = c->baseName();
    if (field == "ProductName") productName_ = c->text();
    else if (field == "MajorVersion") majorVersion_ = c->text();
    else if (field == "MinorVersion") minorVersion_ = c->text();
    else if (field == "SupportedQBXMLVersion") qbxmlVersion_ = c->text();
    else if (field == "Country") country_ = c->text();
    else if (field == "IsAutomaticLogin") isAutomaticLogin_ = XmlToBool(c->text());
    else if (field == "QBFileMode") qbFileMode_ = c->text();
    else TraceUnknownField("HostQueryRS", "Unknown Field: " + field);
  }
  if (WholeVersion(majorVersion_) < 10)
    com::Raise(kErrOldQuickBooks, "Tandrel", "Tandrel must have QuickBooks Pro 2002 or higher installed");
  auto& session = State().session;
  session.qbxmlVersion = qbxmlVersion_;
  const std::string prefix = qbxmlVersion_.substr(0, 2);
  const bool regional = prefix == "CA" || prefix == "UK" || prefix == "OZ" || prefix == "AU";
  session.isUSProduct = !regional;
  session.isUK = prefix == "UK";
  session.isAustralian = prefix == "OZ" || prefix == "AU";
  session.versionNumber = VersionValue(regional ? std::string_view(qbxmlVersion_).substr(2, 10) : qbxmlVersion_);
}

void QBConnection::QueryCompany() {
  // Every error of the company query is ignored and the connect goes on. A query that fails,
  // refused or not sent, leaves the session without a company; a record that does not read
  // through leaves the company with the fields read before the failure.
  auto& session = State().session;
  auto builder = com::MakeObject<xmlBldr>();
  com::ComPtr<xml::Document> reply;
  try {
    reply = Company::SendQuery(*builder);
  } catch (const com::ComError&) {
    session.company = nullptr;
    return;
  }
  if (builder->ErrNumber() != 0) {
    session.company = nullptr;
    return;
  }
  auto company = com::MakeObject<Company>();
  // The session's company first: its data extensions look their definitions up through it.
  session.company = company;
  try {
    if (auto response = FirstResponse(*reply)) company->FromDom(*response);
  } catch (const com::ComError&) {
  }
}

void QBConnection::QueryPreferences() {
  auto& session = State().session;
  if (session.versionNumber <= 10000) return;
  auto builder = com::MakeObject<xmlBldr>();
  com::ComPtr<xml::Document> reply;
  try {
    reply = builder->QueryFullTableExecute("PreferencesQueryRq", 0);
  } catch (const com::ComError& e) {
    // A version whose published messages lack the query (1.1 goes by 1.0's): the package would
    // refuse it, and a refused query leaves the preferences as they start.
    if (e.number() == kErrVersion) return;
    throw;
  }
  // Asked for with or without a company; only a company takes the answer.
  auto* company = dynamic_cast<Company*>(session.company.get());
  if (!company) return;
  auto response = FirstResponse(*reply);
  // A record that does not convert ends the connect.
  if (auto record = response ? ChildElement(*response, "PreferencesRet") : nullptr)
    company->GetPreferences()->LoadFromDom(*record);
}

void QBConnection::ConnectForSubscriptions(const std::string& AppID, const std::string& AppName) {
  auto& session = State().session;
  session.processor = CreateRequestProcessor();
  com::Call(session.processor, "OpenConnection", AppID, AppName);
  OpenForSubscriptions();
}

std::int32_t QBConnection::ConnectForSubscriptions2(const std::string& AppID, const std::string& AppName,
                                                    std::int32_t ConnectionPreference) {
  auto& session = State().session;
  session.processor = CreateRequestProcessor();
  auto preferences = com::Get(session.processor, "AuthPreferences").ToDispatch();
  GetAuthPreferences()->PutInto(preferences.get(), false);
  com::Call(session.processor, "OpenConnection2", AppID, AppName, ConnectionPreference);
  OpenForSubscriptions();
  return 0;
}

void QBConnection::OpenForSubscriptions() {
  auto& session = State().session;
  session.subscriptionsOnly = true;
  qbxmlVersion_ = com::Get(session.processor, "MajorVersion").ToString() + "." +
                  com::Get(session.processor, "MinorVersion").ToString();
  session.qbxmlVersion = qbxmlVersion_;
}

com::ComPtr<AuthPreferences> QBConnection::GetAuthPreferences() {
  if (!authPreferences_) authPreferences_ = com::MakeObject<AuthPreferences>();
  return authPreferences_;
}

void QBConnection::CloseConnection() {
  // Closing ends the session, not the company: its last state stays readable.
  EndOpenSession();
  companyPath_.clear();
  State().session.companyPath.clear();
  events_.Fire("ConnectionClosed");
  // Only now: a close that failed on the way, and the closed event's handlers, still find the
  // session as opened by Connect.
  State().session.openedByConnect = false;
}

com::ComPtr<Company> QBConnection::GetCompany() const {
  return dynamic_cast<Company*>(State().session.company.get());
}

void QBConnection::qbxmlVersionOverride(const std::string& vData) { State().session.qbxmlVersion = vData; }

float QBConnection::qbXMLVersionNumber() const {
  return static_cast<float>(static_cast<double>(State().session.versionNumber) / 10000.0);
}

std::int16_t QBConnection::QBMajorVersion() const { return static_cast<std::int16_t>(WholeVersion(majorVersion_)); }
std::int16_t QBConnection::QBMinorVersion() const { return static_cast<std::int16_t>(WholeVersion(minorVersion_)); }
bool QBConnection::IsUSProduct() const { return State().session.isUSProduct; }

std::int32_t QBConnection::RegisterDataExtensionsGUID(const std::string& sGUID) {
  State().session.dataExtensionsGUID = sGUID;
  return 0;
}

void QBConnection::SetDebugLogPath(const std::string& path) {
  tandrel::SetDebugLogPath(path, {companyPath_, qbxmlVersion_, productName_, majorVersion_, minorVersion_});
}

std::string QBConnection::TandrelVersion() const { return kTandrelVersion; }

com::ComPtr<QCEnum> QBConnection::Cached(int type) { return State().enumerations->Item(type); }

std::int32_t QBConnection::ConnectMember(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                                         std::optional<std::string> CompanyPath) {
  return Connect(AppID, AppName, OpenMode, CompanyPath.value_or(""));
}

namespace {
// The interface's order, for late binders that cache member numbers.
constexpr std::string_view kQBConnectionOrder[] = {
    "UseRequestProcessor1", "MainForm", "RequestProcessorProgId", "DBLog", "DBLogDetail", "DBUseTxns",
    "IsRemote", "UpdateDatabase", "Country", "IsAutomaticLogin", "QBFileMode", "TandrelVersion",
    "RegisterEventGUID", "RegisterDataExtensionsGUID", "version", "DebugLogPath", "CompanyPath", "Company",
    "qbxmlVersion", "ProductName", "QBMajorVersion", "QBMinorVersion", "ErrorMode", "LastOpenCompanyFile",
    "IsUSProduct", "ConnectForSubscriptions", "ConnectForWeb", "Connect", "CloseConnectionDB", "ConnectForDB",
    "MatchTypes", "Operators", "FieldNames", "ItemTypes", "AccountTypes", "Months", "ListTypes", "TxnTypes",
    "DateMacros", "AvailableFields", "ReportGroups", "ReportDateMacros", "ReportColumnSortFields",
    "EmployeeTypes", "GenderTypes", "EntityTypes", "DataExtensionDataTypes", "ObjectTypes",
    "ReportAccountFilters", "AvailableReports", "CloseConnection", "DisplayQBForm", "DatabaseMode",
    "adoConnection", "adoConnStr", "UIExtensionSubscriptions", "UISubscriptions", "DataEventSubscriptions",
    "qbXMLVersionNumber", "AuthPreferences", "Connect2", "DBExcludeJobs", "ConnectForSubscriptions2",
    "qbxmlVersionOverride"};
}  // namespace

const com::DispatchTable& QBConnection::Table() const {
  using Q = QBConnection;
  static const auto table = MembersInOrder(
      "QBConnection",
      com::DispatchTable::Build<Q>("QBConnection")
          .Property("UseRequestProcessor1", &Q::GetUseRequestProcessor1, &Q::PutUseRequestProcessor1)
          .Get("MainForm", &Q::GetMainForm)
          .PutRef("MainForm", &Q::PutMainForm)
          .Property("RequestProcessorProgId", &Q::GetRequestProcessorProgId,
          &Q::PutRequestProcessorProgId)
          .Get("Country", &Q::Country)
          .Get("IsAutomaticLogin", &Q::IsAutomaticLogin)
          .Get("QBFileMode", &Q::QBFileMode)
          .Get("TandrelVersion", &Q::TandrelVersion)
          .Method("RegisterDataExtensionsGUID", &Q::RegisterDataExtensionsGUID)
          .Get("version", &Q::TandrelVersion)
          .Put("DebugLogPath", &Q::SetDebugLogPath)
          .Get("CompanyPath", &Q::CompanyPath)
          .Get("Company", &Q::GetCompany)
          .Get("qbxmlVersion", &Q::qbxmlVersion)
          .Get("ProductName", &Q::ProductName)
          .Get("QBMajorVersion", &Q::QBMajorVersion)
          .Get("QBMinorVersion", &Q::QBMinorVersion)
          .Get("IsUSProduct", &Q::IsUSProduct)
          .Method("ConnectForSubscriptions", &Q::ConnectForSubscriptions)
          .Method("ConnectForWeb", &Q::ConnectMember)
          .Method("Connect", &Q::ConnectMember)
          .Get("MatchTypes", &Q::MatchTypes)
          .Get("Operators", &Q::Operators)
          .Get("FieldNames", &Q::FieldNames)
          .Get("ItemTypes", &Q::ItemTypes)
          .Get("AccountTypes", &Q::AccountTypes)
          .Get("Months", &Q::Months)
          .Get("ListTypes", &Q::ListTypes)
          .Get("TxnTypes", &Q::TxnTypes)
          .Get("DateMacros", &Q::DateMacros)
          .Get("AvailableFields", &Q::AvailableFields)
          .Get("ReportGroups", &Q::ReportGroups)
          .Get("ReportDateMacros", &Q::ReportDateMacros)
          .Get("ReportColumnSortFields", &Q::ReportColumnSortFields)
          .Get("EmployeeTypes", &Q::EmployeeTypes)
          .Get("GenderTypes", &Q::GenderTypes)
          .Get("EntityTypes", &Q::EntityTypes)
          .Get("DataExtensionDataTypes", &Q::DataExtensionDataTypes)
          .Get("ObjectTypes", &Q::ObjectTypes)
          .Get("ReportAccountFilters", &Q::ReportAccountFilters)
          .Get("AvailableReports", &Q::AvailableReports)
          .Method("CloseConnection", &Q::CloseConnection)
          .Get("qbXMLVersionNumber", &Q::qbXMLVersionNumber)
          .Get("AuthPreferences", &Q::GetAuthPreferences)
          .Method("Connect2", &Q::Connect2)
          .Method("ConnectForSubscriptions2", &Q::ConnectForSubscriptions2)
          .Method("qbxmlVersionOverride", &Q::qbxmlVersionOverride)
          .Get("UIExtensionSubscriptions", &Q::UIExtensionSubscriptions)
          .Get("UISubscriptions", &Q::UISubscriptions)
          .Get("DataEventSubscriptions", &Q::DataEventSubscriptions)
          .Get("DBLog", &Q::DBLog)
          .Property("DBLogDetail", &Q::DBLogDetail, &Q::SetDBLogDetail)
          .Property("DBUseTxns", &Q::DBUseTxns, &Q::SetDBUseTxns)
          .Property("IsRemote", &Q::IsRemote, &Q::SetIsRemote)
          .Method("UpdateDatabase", &Q::UpdateDatabase)
          .Method("RegisterEventGUID", &Q::RegisterEventGUID)
          .Property("ErrorMode", &Q::ErrorMode, &Q::SetErrorMode)
          .Get("LastOpenCompanyFile", &Q::LastOpenCompanyFile)
          .Method("CloseConnectionDB", &Q::CloseConnectionDB)
          .Method("ConnectForDB", &Q::ConnectForDBMember)
          .Method("DisplayQBForm", &Q::DisplayQBFormMember)
          .Property("DatabaseMode", &Q::DatabaseMode, &Q::SetDatabaseMode)
          .Property("adoConnStr", &Q::adoConnStr, &Q::SetAdoConnStr)
          .Property("adoConnection", &Q::adoConnection, &Q::SetAdoConnection)
          .Property("DBExcludeJobs", &Q::DBExcludeJobs, &Q::SetDBExcludeJobs)
          .Done(),
      kQBConnectionOrder);
  return table;
}

}  // namespace tandrel
