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
#include "tandrel/EnumerationType.h"
#include "tandrel/Enumerations.h"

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
  std::int32_t ConnectMember(const std::string& AppID, const std::string& AppName, std::int32_t OpenMode,
                             std::optional<std::string> CompanyPath);
  bool GetUseRequestProcessor1() const { return UseRequestProcessor1; }
  void PutUseRequestProcessor1(bool v) { UseRequestProcessor1 = v; }
  std::string GetRequestProcessorProgId() const { return RequestProcessorProgId; }
  void PutRequestProcessorProgId(const std::string& v) { RequestProcessorProgId = v; }

  std::string companyPath_, productName_, majorVersion_, minorVersion_, qbxmlVersion_, country_, qbFileMode_;
  bool isAutomaticLogin_ = false;
  bool useOpenConnection2_ = false;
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
