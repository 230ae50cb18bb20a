// The public constant sets of the library's interface that have no enumeration object; the
// names and values are the ones clients write. (The enumeration types are in
// `EnumerationType.h`, the error numbers and event kinds in `qcErrors.h`, the authorization
// values in `AuthPreferences.h`, the connection kinds in `QBConnection.h`.) Each set is
// declared here only; the headers of the classes that take one include this file.
#pragma once

#include <cstdint>

namespace tandrel {

enum qbAuthFlags : std::uint32_t {
  SupportQBSimpleStart = 1,
  SupportQBPro = 2,
  SupportQBPremier = 4,
  SupportQBEnterprise = 8,
  ForceAuthDialog = 0x80000000u,
};

enum qbEventTypes : std::int32_t { qbEventData = 1, qbEventUI = 2, qbEventUIExtension = 3 };

// A transaction's operations are the list's first three (no merge).
enum qbListEventOperations : std::int32_t { qbEventAdd = 1, qbEventModify = 2, qbEventDelete = 3, qbEventMerge = 4 };
using qbTxnEventOperations = qbListEventOperations;

enum qbEnumBillPaymentMethod : std::int32_t { qbBillPaymentMethodCheck = 1, qbBillPaymentMethodCreditCard = 2 };

enum qbEnumDoneStatus : std::int32_t { qbDoneStatusAll = 1, qbDoneStatusDoneOnly = 2, qbDoneStatusNotDoneOnly = 3 };

// The fields a grid edits (`FieldCanBeUpdated`, `FieldDisplayString`, `FieldUpdate`).
enum qoEnumFldTxn : std::int32_t {
  qoFldTxnItem = 1, qoFldTxnQuantity, qoFldTxnDescription, qoFldTxnCost, qoFldTxnServiceDate,
  qoFldTxnClass, qoFldTxnAmount, qoFldTxnTax, qoFldTxnMarkup, qoFldTxnCustomer
};

enum qoEnumDatabaseMode : std::int32_t { qoDBOverwrite = 1, qoDBappend = 2, qoDBUpdate = 3, qoDBReSynch = 4 };

// Both kinds of terms, standard terms only, date-driven terms only.
enum qbEnumTermsType : std::int32_t { qbTerms = 0, qbStandardTerms = 1, qbDateDrivenTerms = 2 };

enum qbEnumReportType : std::int32_t {
  ReportTypeAging = 1, ReportTypeBudget, ReportTypeCustomSummary, ReportTypeCustomDetail, ReportTypeGeneralSummary,
  ReportTypeGeneralDetail, ReportTypeJob, ReportTypeTime, ReportTypePayrollDetail, ReportTypePayrollSummary
};

enum qbEnumReportReturnRowsCols : std::int32_t {
  ReportReturnActiveOnly = 1, ReportReturnNonZeroOnly = 2, ReportReturnAll = 3
};

enum qbEnumRptRowType : std::int32_t {
  qbRptRowTypeText = 1, qbrptRowTypeData = 2, qbRptRowTypeTotal = 3, qbRptRowTypeSubTotal = 4
};

}  // namespace tandrel
