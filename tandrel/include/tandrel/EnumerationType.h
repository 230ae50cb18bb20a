// The enumeration types of the library: position N of the enumeration set holds the
// enumeration whose constant is N.
#pragma once

namespace tandrel {

enum qoEnumerationType : int {
  qoeObjectState = 1, qoeObjectType, qoeListType, qoeJobStatus, qoeDeliveryMethod, qoeItemType,
  qoeAccountType, qoeActiveStatus, qoeTaxForm, qoeMonth, qoeOperator, qoeField, qoeFileOpenMode,
  qoeDateMacro, qoeTxnPaymentType, qoeTxnLineType, qoeGenderType, qoeEmployeeType, qoeWageType,
  qoeMatchType, qoePaidStatus, qoeWarnings, qoeTxnState, qoeCalculateChargesFrom,
  qoeAgingReportBasis, qoeSummaryReportBasis, qoePaySalesTax, qoeDayOfWeek, qoeLinkedTxnType,
  qoeReport, qoeReportField, qoeReportDateMacro, qoeTxnType, qoeEntityType, qoeBillableStatus,
  qoeReportGroup, qoeReportCalendar, qoeReportRowColReturn, qoeReportColSortFields,
  qoeDataExtDataTypes, qoeClearedStatus, qoePayrollAccrualPeriod, qoePayrollPayFrequency,
  qoeReportAccountFilters, qoeReportBudgetCriterion, qoeReportBudgetSumColsByEnum,
  qoeReportBudgetSumRowsByEnum, qoeReportDetailLevelFilterEnum, qoeReportPostingStatusFilter,
  qoeCashFlowClassification, qoeSpecialAcountType, qoePayrollItemNonWage, qoeDataBaseTableName,
  qoeMenuConditions, qoeMenuNames, qoeFieldNames
};
static_assert(qoeFieldNames == 56);

// Object states of every library object.
enum qoEnumObjectState : int { qoObjectStateNew = 1, qoObjectStateClean = 2, qoObjectStateDirty = 3 };

}  // namespace tandrel
