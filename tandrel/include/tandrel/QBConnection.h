// `QBConnection`: creates the accounting package's request processor, opens a connection and a
// session on a company file, reads the host (product, versions, edition) and the company, and
// closes it all again. The session it opens is the thread's (LibraryState), whichever
// connection object opened it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/connection.h"
#include "com/object.h"
#include "com/variant.h"
#include "tandrel/AuthPreferences.h"
#include "tandrel/Company.h"
#include "tandrel/DataEventSubscriptions.h"
#include "tandrel/UIExtensionSubscriptions.h"
#include "tandrel/UISubscriptions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Enumerations.h"
#include "tandrel/LibraryState.h"
#include "tandrel/LogFile.h"

namespace tandrel {

enum qbEnumFileOpenMode : int { qbOpenModeSingleUser = 0, qbOpenModeMultiUser = 1, qbOpenModeDontCare = 2 };
enum qbConnectionType : int { unknown = 0, localQBD = 1, remoteQBD = 2, localQBDLaunchUI = 3, remoteQBOE = 4 };

inline constexpr std::int32_t kErrNotInstalled = static_cast<std::int32_t>(0x80040000u);
inline constexpr std::int32_t kErrOldQuickBooks = static_cast<std::int32_t>(0x800403ECu);

class QBConnection : public com::Object {
 public:
  ~QBConnection() override;

  bool UseRequestProcessor1 = false;
  std::string RequestProcessorProgId;
  com::ComPtr<com::IDispatch> MainForm;  // kept for the caller; the library does not use it

  std::int32_t Connect(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                       const std::string& CompanyPath = {});
  std::int32_t Connect2(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                        const std::string& CompanyPath, std::int32_t ConnectionPreference);
  void ConnectForSubscriptions(const std::string& AppID, const std::string& AppName);
  std::int32_t ConnectForSubscriptions2(const std::string& AppID, const std::string& AppName,
                                        std::int32_t ConnectionPreference);
  // This connection's authorization preferences, created on first use.
  com::ComPtr<tandrel::AuthPreferences> GetAuthPreferences();
  // Ends the session and the connection; processor, ticket and company go together.
  void CloseConnection();

  // ---- the database export's connection and settings, and the package's forms ----
  // A connect for the export: always the plain connection, no event, the opened-by-Connect
  // flag untouched; a failure closes the processor and raises with the source "TandrelDB".
  std::int32_t ConnectForDB(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                            const std::string& CompanyPath = {});
  // Closes the connection unless `Connect` opened it.
  com::Variant CloseConnectionDB();
  // Hands a reply's first response to the database export.
  com::Variant UpdateDatabase(const com::Variant& XmlDom, const std::string& DatabasePath, const std::string& TableName);
  // Asks the package to show its form of a list element or transaction (new without an id).
  void DisplayQBForm(std::int32_t FormType, const std::string& ListOrTxnId = {});
  // The company file the package opened last, from its settings file; empty when none.
  std::string LastOpenCompanyFile() const;
  std::int32_t RegisterEventGUID(const std::string& sGUID);
  // The connection's data event subscriptions, made (and marked master) on first use.
  com::ComPtr<DataEventSubcriptions> DataEventSubscriptions();
  // The connection's UI event subscriptions, made on first use.
  com::ComPtr<tandrel::UISubscriptions> UISubscriptions();
  // The connection's UI extension subscriptions, made on first use.
  com::ComPtr<tandrel::UIExtensionSubscriptions> UIExtensionSubscriptions();
  com::ComPtr<LogFile> DBLog() const { return State().dbLog; }
  bool ErrorMode() const { return State().session.errorMode; }
  void SetErrorMode(bool v) { State().session.errorMode = v; }
  bool DBUseTxns() const { return State().session.dbUseTxns; }
  void SetDBUseTxns(bool v) { State().session.dbUseTxns = v; }
  bool DBLogDetail() const { return State().session.dbLogDetail; }
  void SetDBLogDetail(bool v) { State().session.dbLogDetail = v; }
  bool DBExcludeJobs() const { return State().session.dbExcludeJobs; }
  void SetDBExcludeJobs(bool v) { State().session.dbExcludeJobs = v; }
  bool IsRemote() const { return State().session.isRemote; }
  void SetIsRemote(bool v) { State().session.isRemote = v; }
  std::int32_t DatabaseMode() const { return State().session.databaseMode; }
  void SetDatabaseMode(std::int32_t v) { State().session.databaseMode = v; }
  std::string adoConnStr() const { return State().session.adoConnStr; }
  void SetAdoConnStr(const std::string& v) { State().session.adoConnStr = v; }
  com::ComPtr<com::IDispatch> adoConnection() const;
  void SetAdoConnection(const com::ComPtr<com::IDispatch>& v) { State().session.adoConnection = v; }
  // The export's progress event: the sinks of `Events()` and the session's handler; either
  // may set `bCancel`.
  void RaiseRecordProcessed2(std::int32_t CurrentRecord, std::int32_t TotalRecord, bool& bCancel);

  std::string CompanyPath() const { return companyPath_; }
  com::ComPtr<Company> GetCompany() const;
  std::string qbxmlVersion() const { return qbxmlVersion_; }
  void qbxmlVersionOverride(const std::string& vData);
  float qbXMLVersionNumber() const;
  std::string ProductName() const { return productName_; }
  std::int16_t QBMajorVersion() const;
  std::int16_t QBMinorVersion() const;
  std::string Country() const { return country_; }
  bool IsAutomaticLogin() const { return isAutomaticLogin_; }
  std::string QBFileMode() const { return qbFileMode_; }
  bool IsUSProduct() const;
  std::int32_t RegisterDataExtensionsGUID(const std::string& sGUID);
  void SetDebugLogPath(const std::string& path);
  std::string TandrelVersion() const;

  // The cached enumerations clients offer as choices (`TxnTypes` comes as a Variant).
  com::ComPtr<QCEnum> MatchTypes() const { return Cached(qoeMatchType); }
  com::ComPtr<QCEnum> Operators() const { return Cached(qoeOperator); }
  com::ComPtr<QCEnum> FieldNames() const { return Cached(qoeField); }
  com::ComPtr<QCEnum> ItemTypes() const { return Cached(qoeItemType); }
  com::ComPtr<QCEnum> AccountTypes() const { return Cached(qoeAccountType); }
  com::ComPtr<QCEnum> Months() const { return Cached(qoeMonth); }
  com::ComPtr<QCEnum> ListTypes() const { return Cached(qoeListType); }
  com::Variant TxnTypes() const { return com::Variant(Cached(qoeTxnType)); }
  com::ComPtr<QCEnum> DateMacros() const { return Cached(qoeDateMacro); }
  com::ComPtr<QCEnum> AvailableFields() const { return Cached(qoeReportField); }
  com::ComPtr<QCEnum> ReportGroups() const { return Cached(qoeReportGroup); }
  com::ComPtr<QCEnum> ReportDateMacros() const { return Cached(qoeReportDateMacro); }
  com::ComPtr<QCEnum> ReportColumnSortFields() const { return Cached(qoeReportColSortFields); }
  com::ComPtr<QCEnum> EmployeeTypes() const { return Cached(qoeEmployeeType); }
  com::ComPtr<QCEnum> GenderTypes() const { return Cached(qoeGenderType); }
  com::ComPtr<QCEnum> EntityTypes() const { return Cached(qoeEntityType); }
  com::ComPtr<QCEnum> DataExtensionDataTypes() const { return Cached(qoeDataExtDataTypes); }
  com::ComPtr<QCEnum> ObjectTypes() const { return Cached(qoeObjectType); }
  com::ComPtr<QCEnum> ReportAccountFilters() const { return Cached(qoeReportAccountFilters); }
  com::ComPtr<QCEnum> AvailableReports() const { return Cached(qoeReport); }

  // The events `ConnectionOpened` (a successful Connect) and `ConnectionClosed`.
  com::ConnectionPoint& Events() { return events_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.QBConnection"; }

 private:
  static com::ComPtr<QCEnum> Cached(int type);
  com::ComPtr<com::IDispatch> CreateRequestProcessor() const;
  void OpenAndQuery(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                    const std::string& CompanyPath);
  void QueryHost();
  void QueryCompany();
  void QueryPreferences();
  void EndOpenSession();
  void OpenForSubscriptions();
  std::int32_t ConnectForDBMember(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                                  std::optional<std::string> CompanyPath) {
    return ConnectForDB(AppID, AppName, OpenMode, CompanyPath.value_or(""));
  }
  void DisplayQBFormMember(std::int32_t type, std::optional<std::string> id) { DisplayQBForm(type, id.value_or("")); }
  std::int32_t ConnectMember(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                             std::optional<std::string> CompanyPath);
  com::ComPtr<com::IDispatch> GetMainForm() const { return MainForm; }
  void PutMainForm(const com::ComPtr<com::IDispatch>& v) { MainForm = v; }
  bool GetUseRequestProcessor1() const { return UseRequestProcessor1; }
  void PutUseRequestProcessor1(bool v) { UseRequestProcessor1 = v; }
  std::string GetRequestProcessorProgId() const { return RequestProcessorProgId; }
  void PutRequestProcessorProgId(const std::string& v) { RequestProcessorProgId = v; }

  std::string companyPath_, productName_, majorVersion_, minorVersion_, qbxmlVersion_, country_, qbFileMode_;
  bool isAutomaticLogin_ = false;
  bool useOpenConnection2_ = false;
  bool plainOpen_ = false;
  com::ComPtr<DataEventSubcriptions> dataEventSubscriptions_;
  com::ComPtr<tandrel::UISubscriptions> uiSubscriptions_;
  com::ComPtr<tandrel::UIExtensionSubscriptions> uiExtensionSubscriptions_;  // the export's connect: always the two-argument OpenConnection
  std::int32_t connectionPreference_ = 0;
  com::ComPtr<tandrel::AuthPreferences> authPreferences_;
  com::ConnectionPoint events_;
};

// Raises 0x800403E8 "QBConnect has not been called, or it failed" without a session ticket or
// without a company.
void RequireSession();
// The numeric value a version text starts with ("13.0" → 13.0, "6.0a" → 6.0), in
// ten-thousandths; 0 when it starts with no number.
std::int64_t VersionValue(std::string_view text);

}  // namespace tandrel
