// The public constant sets whose values are the codes of an enumeration of the set (its
// position above each): clients pass these codes, and the enumeration turns them into qbXML text.
// Codes a set has with no value in its enumeration fail to convert. (The object states are in
// `EnumerationType.h`, the file open modes in `QBConnection.h`, the data-extension types in
// `DataExtensions.h`.)
#pragma once

#include <cstdint>

namespace tandrel {

// The codes of enumeration 2.
enum qoEnumListObjectType : std::int32_t {
  // These are unscoped enumerators with a fixed 32-bit type, so they convert to std::int32_t
  // without a cast and a code from another set is accepted just as quietly. Nothing but the
  // receiving enumeration gives a number its meaning: 5 is a non-inventory item here, the customer
  // list in qoEnumListType and a subtotal in qbEnumItemType.
  qoObjectTypeAccount = 1, qoObjectTypeSalesTaxCode = 2, qoObjectTypeItemService = 3,
  qoObjectTypeItemInventory = 4, qoObjectTypeItemNonInventory = 5, qoObjectTypeItemOtherCharge = 6,
  qoObjectTypeItemSubtotal = 7, qoObjectTypeItemGroup = 8, qoObjectTypeItemDiscount = 9,
  qoObjectTypeItemPayment = 10, qoObjectTypeItemSalesTax = 11, qoObjectTypeItemSalesTaxGroup = 12,
  // Customer (14) is written before Class (13), so the explicit values carry the meaning and not
  // the order of the lines. Were the 13 left out, Class would become 15, the previous value plus
  // one, and share its code with qoObjectTypePaymentMethod; C++ accepts two enumerators of one
  // value without an error.
  qoObjectTypeCustomer = 14, qoObjectTypeClass = 13, qoObjectTypePaymentMethod = 15,
  qoObjectTypeCustomerType = 16, qoObjectTypeJobType = 17, qoObjectTypeVendorType = 18,
  qoObjectTypeShipMethod = 19, qoObjectTypeVendor = 20, qoObjectTypeOtherName = 21,
  qoObjectTypeJournalEntry = 22, qoObjectTypeBill = 23, qoObjectTypeStandardTerms = 24,
  qoObjectTypeDateDrivenTerms = 25, qoObjectTypeEmployee = 26, qoObjectTypeCheck = 27,
  qoObjectTypeSalesRep = 28, qoObjectTypePurchaseOrder = 29, qoObjectTypeCustomerMessage = 30,
  qoObjectTypeToDo = 31, qoObjectTypeVendorCredit = 32, qoObjectTypeCreditCardCharge = 33,
  qoObjectTypeCreditCardCredit = 34, qoObjectTypeTimeTracking = 35, qoObjectTypeInvoice = 36,
  qoObjectTypePayrollItemWage = 37, qoObjectTypeSalesReceipt = 38, qoObjectTypeCreditMemo = 39,
  qoObjectTypeEstimate = 40, qoObjectTypeReceivePayment = 41, qoObjectTypeBillPayment = 42,
  // From 43 on these codes part from qoEnumTableName, which agrees with this set for 1 to 42. Code
  // 43 is the undeposited fund here but the deposit there, and the deposit is 44 here, so a table
  // code must not be used as an object type.
  qoObjectTypeUndepositedFund = 43, qoObjectTypeDeposit = 44, qoObjectTypeItem = 45,
  qoObjectTypeDataExtensionDefinition = 46, qoObjectTypeDataExtension = 47, qoObjectTypeStatementCharge = 48,
  qoObjectTypeItemAssembly = 49, qoObjectTypeInventoryAdjustment = 50, qoObjectTypeSalesTaxPaymentCheck = 51,
  qoObjectTypeSalesOrder = 52, qoObjectTypeCurrency = 53, qoObjectTypeTaxCode = 54,
  qoObjectTypeTemplate = 55, qoObjectTypeCompany = 56, qoObjectTypeEntity = 57, qoObjectTypeTerm = 58,
  qoObjectTypeItemReceipt = 59, qoObjectTypePayrollItemNonWage = 60, qoObjectTypeItemFixedAssset = 61,
  qoObjectTypeUIExtensionSubscription = 62, qoObjectTypeUISubscription = 63, qoObjectTypePriceLevel = 64,
  qoObjectTypeDataEventSubscription = 65, qoObjectTypeArRefundCreditCard = 66, qoObjectTypeVehicle = 67,
  // The codes of this set run from 1 to 69 without a gap, so 70 is the next free one.
  qoObjectTypeVehicleMileage = 68, qoObjectTypeBuildAssembly = 69,
};

// The codes of enumeration 3.
enum qoEnumListType : std::int32_t {
  // List codes are numbered apart from object types: accounts and sales tax codes are 1 and 2 in
  // both sets, but vendors are 3 here and 20 there. ListEntries starts with list type 0, which no
  // constant of this set has, so 0 can stand for a type not yet set.
  qoListAccounts = 1, qoListSalesTaxCodes = 2, qoListVendors = 3, qoListItems = 4, qoListCustomers = 5,
  qoListCustomerTypes = 6, qoListJobTypes = 7, qoListVendorTypes = 8, qoListShipMethods = 9,
  // Code 12 has no constant, so a loop over the numbers from 1 up meets values that name no list
  // here.
  qoListClasses = 10, qoListPaymentMethods = 11, qoListEntity = 13, qoListJournalEntries = 14,
  qoListTerms = 15, qoListSalesRep = 16, qoListOtherNames = 17, qoListBills = 18, qoListEmployees = 19,
  qoListCustomerMessages = 20, qoListToDo = 21, qoListPayrollItemWages = 22, qoListTemplates = 23,
  // The values leave the sequence here: 25 has no constant, tax codes are 54 and price levels 55.
  // The tax code value equals qoObjectTypeTaxCode, but price levels do not follow suit, since
  // object type 55 is the template and the price level is 64 there.
  qoListPayrollItemNonWage = 24, qoListTaxCodes = 54, qoListCurrencies = 26, qoListPriceLevels = 55,
};

// The codes of enumeration 4.
enum qbEnumJobStatus : std::int32_t {
  // Unlike most sets here, this one starts at 0, so a status field initialised to zero already
  // reads as qbJobStatusNone. A test for zero therefore cannot tell an unset status from an
  // explicit none.
  qbJobStatusNone = 0, qbJobStatusPending = 1, qbJobStatusAwarded = 2, qbJobStatusInProgress = 3,
  qbJobStatusClosed = 4, qbJobStatusNotAwarded = 5,
};

// The codes of enumeration 5.
enum qbEnumDeliveryMethod : std::int32_t {
  // Zero is a real code here as well, so a check that rejects codes below 1 would turn away
  // qbDeliveryMethodNone.
  qbDeliveryMethodNone = 0, qbDeliveryMethodPrint = 1, qbDeliveryMethodFax = 2, qbDeliveryMethodEmail = 3,
};

// The codes of enumeration 6.
enum qbEnumItemType : std::int32_t {
  // For codes 1 to 10 the matching object type is the code plus 2: qbItemService 1 gives
  // qoObjectTypeItemService 3, and qbItemSalesTaxGroup 10 gives 12.
  qbItemService = 1, qbItemInventory = 2, qbItemNonInventory = 3, qbItemOtherCharge = 4, qbItemSubtotal = 5,
  qbItemGroup = 6, qbItemDiscount = 7, qbItemPayment = 8, qbItemSalesTax = 9, qbItemSalesTaxGroup = 10,
  // The plus-2 relation to the object types ends here: the assembly is 11 against 49, and the
  // fixed asset 12 against 61. The empty type is 99, far from the rest, so neither a zero test nor
  // a range check of 1 to 12 finds it.
  qbItemAssembly = 11, qbItemFixedAsset = 12, qbItemEmpty = 99,
};

// The codes of enumeration 7.
enum qbEnumAccountType : std::int32_t {
  // These are single account types; the report filters of qbEnumReportAccountFilters have numbers
  // of their own. A bank account is 3 here, while the bank filter is 9.
  qbAccountsPayable = 1, qbAccountsReceivable = 2, qbBank = 3, qbCostOfGoodsSold = 4, qbCreditCard = 5,
  qbEquity = 6, qbExpense = 7, qbFixedAsset = 8, qbIncome = 9, qbLongTermLiability = 10, qbOtherAsset = 11,
  qbOtherCurrentAsset = 12, qbOtherCurrentLiability = 13, qbOtherExpense = 14, qbOtherIncome = 15,
  qbNonPosting = 16,
};

// The codes of enumeration 8.
enum qbEnumActiveStatus : std::int32_t {
  // The code for any status is the last one, 3, and 0 is no member, so a zero-initialised status
  // does not mean any.
  qbStatusActive = 1, qbStatusInactive = 2, qbStatusAny = 3,
};

// The codes of enumeration 9.
enum qbEnumTaxForm : std::int32_t {
  // An identifier cannot begin with a digit, so the form number follows a prefix. The trailing
  // letters matter: 1120 and 1120S are separate codes, as are 990, 990PF and 990T.
  qbTaxForm_1120 = 1, qbTaxForm_1120S = 2, qbTaxForm_1065 = 3, qbTaxForm_990 = 4, qbTaxForm_990PF = 5,
  // Other or none is code 8 here, not 0 as for the job status and the delivery method.
  qbTaxForm_990T = 6, qbTaxForm_1040 = 7, qbOther_None = 8,
};

// The codes of enumeration 10.
enum qbEnumMonth : std::int32_t {
  // Months count from 1, whereas tm_mon of the C library counts from 0, so a value taken from
  // there needs 1 added: tm_mon 0 becomes January 1. The bare names live directly in namespace
  // tandrel, so no other unscoped set there can declare a May or a March.
  January = 1, February = 2, March = 3, April = 4, May = 5, June = 6, July = 7, August = 8, September = 9,
  October = 10, November = 11, December = 12,
};

// The codes of enumeration 11.
enum qbEnumOperator : std::int32_t {
  // The codes rise from less-than to greater-than with equality in the middle at 3, and the set
  // has no code for inequality.
  qbLessThan = 1, qbLessThanOrEqual = 2, qbEqual = 3, qbGreaterThan = 4, qbGreaterThanOrEqual = 5,
};

// The codes of enumeration 14.
enum qbEnumDateMacro : std::int32_t {
  // The report macros of qbEnumReportDateMacro cover some of the same periods under other numbers:
  // this week to date is 1 here and 4 there, this month to date 2 here and 6 there.
  ThisWeekToDate = 1, ThisMonthToDate = 2, ThisFiscalQuarterToDate = 3, ThisFiscalYearToDate = 4,
  // The bare LastWeek is 5, while DateMacroLastWeek is 12. Both names compile wherever a
  // std::int32_t is taken, so the prefix is what shows which set a call uses.
  LastWeek = 5, LastMonth = 6, LastFiscalQuarter = 7, LastFiscalYear = 8,
};

// The codes of enumeration 15.
enum qbEnumTxnPaymentType : std::int32_t {
  // The invoice is 1 here and in qbEnumLinkedTxnType, but the credit memo is 2 here and 4 there,
  // and the journal entry 3 against 6. A value that works for invoices proves nothing about the
  // other two.
  qbTxnPaymentInvoice = 1, qbTxnPaymentCreditMemo = 2, qbTxnPaymentJournalEntry = 3,
};

// The codes of enumeration 16.
enum qoEnumTxnLineType : std::int32_t {
  // An item line (2) and an item group line (3) are separate kinds, so code that handles items by
  // testing for 2 alone passes over groups.
  qoTxnLineExpense = 1, qoTxnLineItem = 2, qoTxnLineItemGroup = 3, qoTxnLinePayment = 4,
};

// The codes of enumeration 17.
enum qbEnumGenderType : std::int32_t {
  // Both names are unprefixed and visible throughout the namespace, so another unscoped
  // enumeration there cannot reuse them.
  Male = 1, Female = 2,
};

// The codes of enumeration 18.
enum qbEnumEmployeeType : std::int32_t {
  // The codes start at 1, so a zero-initialised employee type is none of the four.
  qbRegular = 1, qbOfficer = 2, qbStatutory = 3, qbOwner = 4,
};

// The codes of enumeration 19.
enum qbEnumWageType : std::int32_t {
  // Codes 1 to 3 are hourly wages and 4 to 6 salaried ones, each in the order regular, sick,
  // vacation.
  qbWageTypeHourlyRegular = 1, qbWageTypeHourlySick = 2, qbWageTypeHourlyVacation = 3,
  qbWageTypeSalaryRegular = 4, qbWageTypeSalarySick = 5, qbWageTypeSalaryVacation = 6, qbWageTypeBonus = 7,
  // Hourly overtime is 9, apart from the other hourly codes, so a range test of 1 to 3 does not
  // cover every hourly wage type.
  qbWageTypeCommission = 8, qbWageTypeHourlyOverTime = 9,
};

// The codes of enumeration 20.
enum qbEnumMatchType : std::int32_t {
  // The three codes name one position each and are no bit flags: adding starts-with (1) and
  // contains (2) gives 3, which is ends-with.
  qbMatchStartsWith = 1, qbMatchContains = 2, qbMatchEndsWith = 3,
};

// The codes of enumeration 21.
enum qbEnumPaidStatus : std::int32_t {
  // All comes first here, while qbEnumActiveStatus puts its any code last, at 3. Passing that 3 as
  // a paid status would ask for the unpaid ones.
  qbPaidStatusAll = 1, qbPaidStatusPaidOnly = 2, qbPaidStatusNotPaidOnly = 3,
};

// The codes of enumeration 22.
enum qoEnumWarning : std::int32_t {
  qoWarningItemHasExpenseAccount = 1, qoWarningJournalEntryDebitCreditError = 2,
};

// The codes of enumeration 23.
enum qoEnumTxnState : std::int32_t {
  // This is the state of a transaction, not the object state of qoEnumObjectState. Both sets use 1
  // to 3, so a mix-up goes unnoticed by the compiler: 2 is voided here and clean there.
  qoTxnStateActive = 1, qoTxnStateVoided = 2, qoTxnStateDeleted = 3,
};

// The codes of enumeration 24.
enum qoEnumCalculateChargesFrom : std::int32_t {
  // The due date is 1 here and in qoEnumAgingReportBasis, and the alternative is 2 in both, yet
  // they belong to enumerations 24 and 25 and are looked up separately.
  qbDueDate = 1, qbInvoiceOrBilledDate = 2,
};

// The codes of enumeration 25.
enum qoEnumAgingReportBasis : std::int32_t {
  qbAgeFromDueDate = 1, qbAgeFromTxnDate = 2,
};

// The codes of enumeration 26.
enum qoEnumSummaryReportBasis : std::int32_t {
  // Neither basis is 0, so a variable left at zero selects neither accrual nor cash.
  qbAccrual = 1, qbCash = 2,
};

// The codes of enumeration 27.
enum qoEnumPaySalesTax : std::int32_t {
  // Payroll frequencies use other numbers for the same intervals: monthly is 1 here but 5 in
  // qbPayFrequencyType, quarterly 2 against 6, and annually 3 against 7.
  qbPayMonthly = 1, qbPayQuarterly = 2, qbPayAnnually = 3,
};

// The codes of enumeration 28.
enum qoEnumDayOfWeek : std::int32_t {
  // The week starts with Monday as 1 and ends with Sunday as 7, as in ISO 8601. The tm_wday of the
  // C library has Sunday as 0 and agrees on the other six days, so converting from it means
  // turning 0 into 7 and keeping the rest.
  Monday = 1, Tuesday = 2, Wednesday = 3, Thursday = 4, Friday = 5, Saturday = 6, Sunday = 7,
};

// The codes of enumeration 29.
enum qbEnumLinkedTxnType : std::int32_t {
  // Linked transactions are numbered apart from qbEnumTxnType, although both sets run from 1 to
  // 23. Every code of one is thus a valid code of the other with another meaning in many cases: 9
  // is a bill here and a credit memo there, while a bill there is 2.
  qbLinkedInvoice = 1, qbLinkedCharge = 2, qbLinkedCheck = 3, qbLinkedCreditMemo = 4, qbLinkedDeposit = 5,
  qbLinkedJournalEntry = 6, qbLinkedPayment = 7, qbLinkedEstimate = 8, qbLinkedBill = 9,
  qbLinkedBillPaymentCheck = 10, qbLinkedBillPaymentCreditCard = 11, qbLinkedCreditCardCharge = 12,
  qbLinkedCreditCardCredit = 13, qbLinkedInventoryAdjustment = 14, qbLinkedLiabilityAdjustment = 15,
  qbLinkedPurchaseOrder = 16, qbLinkedSalesReceipt = 17, qbLinkedSalesTaxPaymentCheck = 18,
  qbLinkedTimeTracking = 19, qbLinkedTransfer = 20, qbLinkedVendorCredit = 21, qbLinkedItemReceipt = 22,
  qbLinkedSalesOrder = 23,
};

// The codes of enumeration 30.
enum qbEnumReports : std::int32_t {
  // The codes are dense from 1 to 89. The names share the qbRpt prefix with the account filters,
  // column sorts, budget choices and report groups, so the prefix does not prove that a constant
  // is a report: qbRptBank is filter 9, and 9 in this set is the general ledger.
  qbRpt1099Detail = 1, qbRptAuditTrail = 2, qbRptBalanceSheetDetail = 3, qbRptCheckDetail = 4,
  qbRptCustomerBalanceDetail = 5, qbRptDepositDetail = 6, qbRptEstimatesByJob = 7,
  qbRptExpenseByVendorDetail = 8, qbRptGeneralLedger = 9, qbRptIncomeByCustomerDetail = 10,
  qbRptIncomeTaxDetail = 11, qbRptInventoryValuationDetail = 12, qbRptJobProgressInvoicesVsEstimates = 13,
  qbRptJournal = 14, qbRptMissingChecks = 15, qbRptOpenInvoices = 16, qbRptOpenPOs = 17,
  qbRptOpenPOsByJob = 18, qbRptPendingSales = 19, qbRptProfitAndLossDetail = 20,
  qbRptPurchaseByItemDetail = 21, qbRptPurchaseByVendorDetail = 22, qbRptSalesByCustomerDetail = 23,
  qbRptSalesByItemDetail = 24, qbRptSalesByRepDetail = 25, qbRptTxnDetailByAccount = 26,
  qbRptTxnListByCustomer = 27, qbRptTxnListByDate = 28, qbRptTxnListByVendor = 29,
  qbRptUnpaidBillsDetail = 30, qbRptUnbilledCostsByJob = 31, qbRptVendorBalanceDetail = 32,
  // Summary and detail versions of one report have separate codes, here 33 and 34 for one aging
  // report and 35 and 36 for the other.
  qbRptAPAgingDetail = 33, qbRptAPAgingSummary = 34, qbRptARAgingDetail = 35, qbRptARAgingSummary = 36,
  qbRptCollectionsReport = 37, qbRptBalanceSheetPrevYearComp = 38, qbRptBalanceSheetStandard = 39,
  qbRptBalanceSheetSummary = 40, qbRptCustomerBalanceSummary = 41, qbRptExpenseByVendorSummary = 42,
  qbRptIncomeByCustomerSummary = 43, qbRptInventoryStockStatusByItem = 44,
  qbRptInventoryStockStatusByVendor = 45, qbRptIncomeTaxSummary = 46, qbRptInventoryValuationSummary = 47,
  qbRptPhysicalInventoryWorksheet = 48, qbRptProfitAndLossByClass = 49, qbRptProfitAndLossByJob = 50,
  qbRptProfitAndLossPrevYearComp = 51, qbRptProfitAndLossStandard = 52, qbRptProfitAndLossYTDComp = 53,
  qbRptPurchaseByItemSummary = 54, qbRptPurchaseByVendorSummary = 55, qbRptSalesByCustomerSummary = 56,
  qbRptSalesByItemSummary = 57, qbRptSalesByRepSummary = 58, qbRptSalesTaxLiability = 59,
  qbRptSalesTaxRevenueSummary = 60, qbRptTrialBalance = 61, qbRptVendorBalanceSummary = 62,
  qbRptJobEstimatesVsActualsDetail = 63, qbRptJobEstimatesVsActualsSummary = 64,
  qbRptJobProfitabilityDetail = 65, qbRptJobProfitabilitySummary = 66, qbRptItemEstimatesVsActuals = 67,
  qbRptItemProfitability = 68, qbRptTimeByItem = 69, qbRptTimeByJobDetail = 70, qbRptTimeByJobSummary = 71,
  qbRptTimeByName = 72, qbRptBalanceSheetBudgetOverview = 73, qbRptBalanceSheetBudgetVsActual = 74,
  qbRptProfitAndLossBudgetOverview = 75, qbRptProfitAndLossBudgetPerformance = 76,
  qbRptProfitAndLossBudgetVsActual = 77, qbRptEmployeeStateTaxesDetail = 78, qbRptPayrollItemDetail = 79,
  qbRptPayrollReviewDetail = 80, qbRptPayrollTransactionDetail = 81, qbRptPayrollTransactionsByPayee = 82,
  qbRptEmployeeEarningsSummary = 83, qbRptPayrollLiabilityBalances = 84, qbRptPayrollSummary = 85,
  qbRptOpenSalesOrderByCustomer = 86, qbRptOpenSalesOrderByItem = 87, qbRptCustomDetail = 88,
  // The two custom reports close the set with 88 and 89, so custom detail and custom summary are
  // codes of their own and not a variant of another report.
  qbRptCustomSummary = 89,
};

// The codes of enumeration 31.
enum qbEnumReportFields : std::int32_t {
  // These codes name report columns and must not be mixed with the record fields of qoFields,
  // whose names differ by one letter of the prefix: qbFldName is 27, qoFldName is 14.
  qbFldAccount = 1, qbFldAddr1 = 2, qbFldAddr2 = 3, qbFldAddr3 = 4, qbFldAddr4 = 5, qbFldAddr5 = 6,
  qbFldAging = 7, qbFldAmount = 8, qbFldBilledDate = 9, qbFldBillingStatus = 10, qbFldBlank = 11,
  qbFldClass = 12, qbFldClear = 13, qbFldCredit = 14, qbFldCustomField = 15, qbFldDate = 16, qbFldDebit = 17,
  qbFldDueDate = 18, qbFldFOB = 19, qbFldIncomeSubjectToTax = 20, qbFldItemCode = 21, qbFldItemDesc = 22,
  qbFldLabel1 = 23, qbFldMemo = 24, qbFldModifiedTime = 25, qbFldModByUser = 26, qbFldName = 27,
  qbFldOpenBalance = 28, qbFldOriginalAmount = 29, qbFldPaidAmount = 30, qbFldPaidStatus = 31,
  qbFldPayItem = 32, qbFldPaymentMethod = 33, qbFldPercent = 34, qbFldPercentChange = 35,
  qbFldPrintStatus = 36, qbFldQuantity = 37, qbFldReceiveDate = 38, qbFldRefDoc = 39, qbFldRefNumber = 40,
  qbFldRunningBalance = 41, qbFldSalesRep = 42, qbFldShipDate = 43, qbFldShipMethod = 44,
  qbFldShipToAddr1 = 45, qbFldShipToAddr2 = 46, qbFldShipToAddr3 = 47, qbFldShipToAddr4 = 48,
  qbFldShipToAddr5 = 49, qbFldSourceName = 50, qbFldSplitAccount = 51, qbFldSSNOrTaxID = 52, qbFldTerms = 53,
  qbFldThruDate = 54, qbFldTotal = 55, qbFldtxnLine = 56, qbFldTxnNumber = 57, qbFldTxnType = 58,
  qbFldUnitPrice = 59, qbFldWageBase = 60, qbFldWageBaseTips = 61, qbFldClearedStatus = 62,
  qbFldEstimateActive = 63, qbFldCostPrice = 64, qbFldQuantityOnHand = 65, qbFldAverageCost = 66,
  qbFldValueOnHand = 67, qbFldProgressAmount = 68, qbFldProgressPercent = 69, qbFldPONumber = 70,
  qbFldReceivedQuantity = 71, qbFldItemVendor = 72, qbFldReorderPoint = 73, qbFldLabel = 74,
  qbFldQuantityOnSalesOrder = 75, qbFldQuantityAvailable = 76, qbFldQuantityOnOrder = 77,
  qbFldSuggestedReorder = 78, qbFldEarliestReceiptDate = 79, qbFldSalesPerWeek = 80,
  qbFldAmountDifference = 81, qbFldDuration = 82, qbFldPercentOfTotalValue = 83, qbFldRetailValueOnHand = 84,
  // The transaction id column is 87, while the field a TxnEntries query starts with is qoFldTxnId,
  // 5. In this set 5 is qbFldAddr4.
  qbFldPercentOfTotalRetail = 85, qpFldPhysicalCount = 86, qbFldTxnId = 87, qbFldTaxTableVersion = 88,
  qbFldUserEdit = 89, qbFldCalculatedAmount = 90, qbFldIsAdjustment = 91, qbFldQuantityOnPendingBuild = 92,
  qbFldInvoiced = 93,
};

// The codes of enumeration 32.
enum qbEnumReportDateMacro : std::int32_t {
  // All dates is 1 and a custom range is 25, the two ends of a dense set, so neither end is a
  // calendar period.
  DateMacroAll = 1, DateMacroToday = 2, DateMacroThisWeek = 3, DateMacroThisWeekToDate = 4,
  DateMacroThisMonth = 5, DateMacroThisMonthToDate = 6, DateMacroThisQuarter = 7,
  DateMacroThisQuarterToDate = 8, DateMacroThisYear = 9, DateMacroThisYearToDate = 10,
  DateMacroYesterday = 11, DateMacroLastWeek = 12, DateMacroLastWeekToDate = 13, DateMacroLastMonth = 14,
  DateMacroLastMonthToDate = 15, DateMacroLastQuarter = 16, DateMacroLastQuarterToDate = 17,
  DateMacroLastYear = 18, DateMacroLastYearToDate = 19, DateMacroNextWeek = 20, DateMacroNextFourWeeks = 21,
  DateMacroNextMonth = 22, DateMacroNextQuarter = 23, DateMacroNextYear = 24, DateMacroCustom = 25,
};

// The codes of enumeration 33.
enum qbEnumTxnType : std::int32_t {
  // The code for all types is 1, so the first single type is the bill at 2. TxnEntries starts with
  // 0, which is outside this set and therefore differs from asking for all.
  qbTxnAll = 1, qbTxnBill = 2, qbTxnBillPaymentCheck = 3, qbTxnBillPaymentCreditCard = 4, qbTxnCharge = 5,
  qbTxnCheck = 6, qbTxnCreditCardCharge = 7, qbTxnCreditCardCredit = 8, qbTxnCreditMemo = 9,
  qbTxnDeposit = 10, qbTxnEstimate = 11, qbTxnInventoryAdjustment = 12, qbTxnInvoice = 13,
  qbTxnItemReceipt = 14, qbTxnJournalEntry = 15, qbTxnLiabilityAdjustment = 16, qbTxnPurchaseOrder = 17,
  qbTxnReceivePayment = 18, qbTxnSalesOrder = 19, qbTxnSalesReceipt = 20, qbTxnSalesTaxPaymentCheck = 21,
  qbTxnTransfer = 22, qbTxnVendorCredit = 23,
};

// The codes of enumeration 34.
enum qbEnumEntityType : std::int32_t {
  // An entity type is not an object type: the customer is 1 here and 14 in qoEnumListObjectType,
  // the vendor 4 here and 20 there.
  qbCustomer = 1, qbEmployee = 2, qbOtherName = 3, qbVendor = 4,
};

// The codes of enumeration 35.
enum qbEnumBillableStatus : std::int32_t {
  // Already billed is a third state, so code that tests for anything other than 2 counts billed
  // entries together with billable ones.
  qbBillStatusBillable = 1, qbBillStatusNotBillable = 2, qbBillStatusHasBeenBilled = 3,
};

// The codes of enumeration 36.
enum qbEnumReportGroups : std::int32_t {
  // These are groups of reports, not reports. The custom group is 13, while the custom reports
  // themselves are 88 and 89 in qbEnumReports.
  qbRptGrpCompanyAndFinancial = 1, qbRptGrpCustomersAndReceivables = 2, qbRptGrpSales = 3,
  qbRptGrpJobsAndTime = 4, qbRptGrpVendorsAndPayables = 5, qbRptGrpPurchases = 6, qbRptGrpInventory = 7,
  qbRptGrpEmployeesAndPayroll = 8, qbRptGrpBanking = 9, qbRptGrpAccountantAndTaxes = 10,
  qbRptGrpBudgetsAndForecasts = 11, qbRptGrpList = 12, qbRptGrpCustom = 13,
};

// The codes of enumeration 37.
enum qbEnumReportCalendar : std::int32_t {
  qbReportCalendarFiscalYear = 1, qbReportCalendarCalendarYear = 2, qbReportCalendarTaxYear = 3,
};

// The codes of enumeration 38.
enum qbEnumReportReturnRowCol : std::int32_t {
  // Here the all code is last, at 3; the detail level and posting filters have their unrestricted
  // choice at 1, so no single number means no restriction across the report options.
  qbReportReturnActiveOnly = 1, qbReportReturnNonZero = 2, qbReportReturnAll = 3,
};

// The codes of enumeration 39.
enum qbEnumReportColSortFields : std::int32_t {
  qbRptColSortAccount = 1, qbRptColSortBalanceSheet = 2, qbRptColSortClass = 3, qbRptColSortCustomer = 4,
  qbRptColSortCustomerType = 5, qbRptColSortday = 6, qbRptColSortEmployee = 7, qbRptColSortFourWeek = 8,
  // C++ names are case-sensitive, so the month, day and year constants must be written with the
  // lower-case word, unlike quarter and week beside them.
  qbRptColSortHalfMonth = 9, qbRptColSortIncomeStatement = 10, qbRptColSortItemDetail = 11,
  qbRptColSortItemType = 12, qbRptColSortmonth = 13, qbRptColSortPayee = 14, qbRptColSortPaymentMethod = 15,
  qbRptColSortPayrollItemDetail = 16, qbRptColSortPayrollYtdDetail = 17, qbRptColSortQuarter = 18,
  qbRptColSortSalesRep = 19, qbRptColSortSalesTaxCode = 20, qbRptColSortShipMethod = 21,
  qbRptColSortTerms = 22, qbRptColSortTotalOnly = 23, qbRptColSortTwoWeek = 24, qbRptColSortVendor = 25,
  qbRptColSortVendorType = 26, qbRptColSortWeek = 27, qbRptColSortyear = 28,
};

// The codes of enumeration 41.
enum qbClearedStatusType : std::int32_t {
  // Pending is a state beside cleared and not cleared, so the set cannot be reduced to a yes or no
  // without losing code 3.
  qbClearedStatusCleared = 1, qbClearedStatusNotCleared = 2, qbClearedStatusPending = 3,
};

// The codes of enumeration 42.
enum qbPayrollAccrualPeriodType : std::int32_t {
  qbPayrollAccrualPeriodBeginningOfYear = 1, qbPayrollAccrualPeriodEveryPaycheck = 2,
  qbPayrollAccrualPeriodEveryHourOnPaycheck = 3,
};

// The codes of enumeration 43.
enum qbPayFrequencyType : std::int32_t {
  // The codes run from the shortest interval to the longest, so a higher number means a less
  // frequent payment: weekly 2, monthly 5, yearly 7.
  qbPayFrequencyDaily = 1, qbPayFrequencyWeekly = 2, qbPayFrequencyBiweekly = 3,
  qbPayFrequencySemimonthly = 4, qbPayFrequencyMonthly = 5, qbPayFrequencyQuarterly = 6,
  qbPayFrequencyYearly = 7,
};

// The codes of enumeration 44.
enum qbEnumReportAccountFilters : std::int32_t {
  // A filter may name one kind of account or several together, so the choices overlap and do not
  // map one to one onto qbEnumAccountType. Only the payable and receivable codes, 1 and 2, happen
  // to be equal for the same kind of account in both sets; the fixed asset, for instance, is 20
  // here and 8 there.
  qbRptAccountsPayable = 1, qbRptAccountsReceivable = 2, qbRptAllowedFor1099 = 3, qbRptAPAndSalesTax = 4,
  qbRptAPOrCreditCard = 5, qbRptARAndAP = 6, qbRptAsset = 7, qbRptBalanceSheet = 8, qbRptBank = 9,
  qbRptBankAndARAndAPAndUF = 10, qbRptBankAndUF = 11, qbRptCostOfSales = 12, qbRptCreditCard = 13,
  qbRptCurrentAsset = 14, qbRptCurrentAssetAndExpense = 15, qbRptCurrentLiability = 16, qbRptEquity = 17,
  qbRptEquityAndIncomeAndExpense = 18, qbRptExpenseAndOtherExpense = 19, qbRptFixedAsset = 20,
  qbRptIncomeAndExpense = 21, qbRptIncomeAndOtherIncome = 22, qbRptLiability = 23,
  qbRptLiabilityAndEquity = 24, qbRptLongTermLiability = 25, qbRptNonPosting = 26, qbRptOrdinaryExpense = 27,
  qbRptOrdinaryIncome = 28, qbRptOrdinaryIncomeAndCOGS = 29, qbRptOrdinaryIncomeAndExpense = 30,
  qbRptOtherAsset = 31, qbRptOtherCurrentAsset = 32, qbRptOtherCurrentLiability = 33, qbRptOtherExpense = 34,
  qbRptOtherIncome = 35, qbRptOtherIncomeOrExpense = 36,
};

// The codes of enumeration 45.
enum qbEnumReportBudgetCriterion : std::int32_t {
  qbRptBudgetCriterionAccounts = 1, qbRptBudgetCriterionAccountsAndClasses = 2,
  qbRptBudgetCriterionAccountsAndCustomers = 3,
};

// The codes of enumeration 46.
enum qbEnumReportBudgetSummarizeColsBy : std::int32_t {
  // Columns and rows share codes 2 (class) and 3 (customer), but 1 means the date for columns and
  // the account for rows. Swapping the two arguments therefore changes the result just for 1.
  qbRptBudgetColsByDate = 1, qbRptBudgetColsByClass = 2, qbRptBudgetColsByCustomer = 3,
};

// The codes of enumeration 47.
enum qbEnumReportBudgetSummarizeRowsBy : std::int32_t {
  qbRptBudgetRowsByAccount = 1, qbRptBudgetRowsByClass = 2, qbRptBudgetRowsByCustomer = 3,
};

// The codes of enumeration 48.
enum qbEnumReportDetailLevelFilter : std::int32_t {
  qbReportDetailAll = 1, qbReportDetailSummaryOnly = 2, qbReportDetailAllExceptSummary = 3,
};

// The codes of enumeration 49.
enum qbEnumReportPostingStatusFilter : std::int32_t {
  qbReportPostingStatusEither = 1, qbReportPostingStatusNonPosting = 2, qbReportPostingStatusPosting = 3,
};

// The codes of enumeration 50.
enum qbEnumCashFlowClassification : std::int32_t {
  // None (1) and not applicable (5) are separate values, and neither is 0.
  qbCashFlowNone = 1, qbCashFlowOperating = 2, qbCashFlowInvesting = 3, qbCashFlowFinancing = 4,
  qbCashFlowNotApplicable = 5,
};

// The codes of enumeration 51.
enum qbEnumSpecialAccountType : std::int32_t {
  // Codes 1, 2 and 4 mean the same kind of account here and in qbEnumAccountType, but 3 is qbBank
  // there. A mix-up of the two sets can thus pass a test with payables and fail later.
  qbSpecialAccountTypeAccountsPayable = 1, qbSpecialAccountTypeAccountsReceivable = 2,
  qbSpecialAccountTypeCondenseItemAdjustmentExpenses = 3, qbSpecialAccountTypeCostOfGoodsSold = 4,
  qbSpecialAccountTypeDirectDepositLiabilities = 5, qbSpecialAccountTypeEstimates = 6,
  qbSpecialAccountTypeInventoryAssets = 7, qbSpecialAccountTypeOpeningBalanceEquity = 8,
  qbSpecialAccountTypePayrollExpenses = 9, qbSpecialAccountTypePayrollLiabilities = 10,
  qbSpecialAccountTypePurchaseOrders = 11, qbSpecialAccountTypeRetainedEarnings = 12,
  qbSpecialAccountTypeSalesOrders = 13, qbSpecialAccountTypeSalesTaxPayable = 14,
  qbSpecialAccountTypeUncategorizedExpenses = 15, qbSpecialAccountTypeUncategorizedIncome = 16,
  qbSpecialAccountTypeUndepositedFunds = 17,
};

// The codes of enumeration 52.
enum qbEnumNonWageType : std::int32_t {
  qbNonWageAddition = 1, qbNonWageDeduction = 2, qbNonWageCompanyContribution = 3, qbNonWageTax = 4,
  qbNonWageDirectDeposit = 5,
};

// The codes of enumeration 53.
enum qoEnumTableName : std::int32_t {
  // Table codes equal the object type codes from 1 to 42, including Class 13 and Customer 14 in
  // reversed order.
  qoTableNameAccount = 1, qoTableNameSalesTaxCode = 2, qoTableNameItemService = 3,
  qoTableNameItemInventory = 4, qoTableNameItemNonInventory = 5, qoTableNameItemOtherCharge = 6,
  qoTableNameItemSubtotal = 7, qoTableNameItemGroup = 8, qoTableNameItemDiscount = 9,
  qoTableNameItemPayment = 10, qoTableNameItemSalesTax = 11, qoTableNameItemSalesTaxGroup = 12,
  qoTableNameCustomer = 14, qoTableNameClass = 13, qoTableNamePaymentMethod = 15,
  qoTableNameCustomerType = 16, qoTableNameJobType = 17, qoTableNameVendorType = 18,
  qoTableNameShipMethod = 19, qoTableNameVendor = 20, qoTableNameOtherName = 21,
  qoTableNameJournalEntry = 22, qoTableNameBill = 23, qoTableNameStandardTerms = 24,
  qoTableNameDateDrivenTerms = 25, qoTableNameEmployee = 26, qoTableNameCheck = 27, qoTableNameSalesRep = 28,
  qoTableNamePurchaseOrder = 29, qoTableNameCustomerMessage = 30, qoTableNameToDo = 31,
  qoTableNameVendorCredit = 32, qoTableNameCreditCardCharge = 33, qoTableNameCreditCardCredit = 34,
  qoTableNameTimeTracking = 35, qoTableNameInvoice = 36, qoTableNamePayrollItemWage = 37,
  qoTableNameSalesReceipt = 38, qoTableNameCreditMemo = 39, qoTableNameEstimate = 40,
  // The two sets separate here: the deposit is 43 and the item 44, against 44 and 45 as object
  // types. Later agreement, such as 52 for the sales order in both, is no sign of a common
  // numbering.
  qoTableNameReceivePayment = 41, qoTableNameBillPayment = 42, qoTableNameDeposit = 43, qoTableNameItem = 44,
  qoTableNameEntity = 45, qoTableNameTerms = 46, qoTableNameCharge = 47, qoTableNameItemAssembly = 48,
  qoTableNameInventoryAdjustment = 49, qoTableNameReceivePaymentToDeposit = 50,
  qoTableNameSalesTaxPaymentChecks = 51, qoTableNameSalesOrder = 52, qoTableNamePayrollItemNonWage = 53,
  qoTableNameItemFixedAsset = 54, qoTableNameItemReceipt = 55, qoTableNameTemplate = 56,
  qoTableNamePriceLevel = 57, qoTableNameBillPaymentCheck = 58, qoTableNameBillPaymentCreditCard = 59,
  qoTableNameARRefundCreditCard = 60, qoTableNameBuildAssembly = 61, qoTableNameVehicle = 62,
  qoTableNameVehicleMileage = 63, qoTableNameCustomFieldDefinitions = 64, qoTableNameCurrency = 65,
};

// The codes of enumeration 54.
enum qbMnuConditions : std::int32_t {
  // The conditions are sequence numbers, not bit flags, and cannot be combined with a bitwise or:
  // 1 | 2 gives 3, which is qbMnuHasVendors.
  qbMnuMultiUserMode = 1, qbMnuHasCustomers = 2, qbMnuHasVendors = 3, qbMnuInventoryEnabled = 4,
  qbMnuClassesEnabled = 5, qbMnuPayrollEnabled = 6, qbMnuTimeTrackingEnabled = 7,
  qbMnuPriceLevelsEnabled = 8, qbMnuAssemblyItemsEnabled = 9, qbMnuSalesOrdersEnabled = 10,
  qbMnuEstimatesEnabled = 11, qbMnuSalesTaxEnabled = 12, qbMnuIsAccountantCopy = 13,
  qbMnuAccountantCopyExists = 14,
};

// The codes of enumeration 55.
enum qbMnuNames : std::int32_t {
  qbMnuFile = 1, qbMnuCompany = 2, qbMnuCustomers = 3, qbMnuVendors = 4, qbMnuEmployees = 5,
  qbMnuBanking = 6,
};

// The codes of enumeration 56.
enum qoFields : std::int32_t {
  // ListEntries starts with qoFldFullName and TxnEntries with qoFldTxnId as the single wanted
  // field. A table column is addressed by its place in the wanted list, not by this code: after
  // SetFields({1, 114}) the balance is column 2 of Cell.
  qoFldFullName = 1, qoFldListId = 2, qoFldItemSalesDesc = 3, qoFldItemType = 4, qoFldTxnId = 5,
  // Custom field n has the code n + 6, so Custom1 is 7 and Custom7 is 13; 14 is already qoFldName.
  qoFldIsActive = 6, qoFldCustom1 = 7, qoFldCustom2 = 8, qoFldCustom3 = 9, qoFldCustom4 = 10,
  qoFldCustom5 = 11, qoFldCustom6 = 12, qoFldCustom7 = 13, qoFldName = 14, qoFldCustCompanyName = 100,
  qoFldCustSalutation = 102, qoFldCustFirstName = 103, qoFldCustLastName = 104, qoFldCustPhone = 105,
  qoFldCustAltPhone = 106, qoFldCustFax = 107, qoFldCustEmail = 108, qoFldCustContact = 109,
  qoFldCustAltContact = 110, qoFldCustType = 111, qoFldCustTerms = 112, qoFldCustSalesRep = 113,
  // The customer codes have gaps: 101, 116 and 117 have no constant, so a range test of 100 to 120
  // also lets through numbers that name no field.
  qoFldCustBalance = 114, qoFldCustTotalBalance = 115, qoFldCustResaleNumber = 118,
  qoFldCustAccountNumber = 119, qoFldItemOnHand = 200, qoFldItemOnSalesOrder = 201, qoFldItemOnOrder = 202,
  // The last two belong to earlier ranges by value, 15 beside the general fields and 120 beside
  // the customer ones, so the highest code of the set is qoFldItemPrice, 203, and not the last one
  // written.
  qoFldItemPrice = 203, qoFldEntityType = 15, qoFldCustBillToAddress = 120,
};

}  // namespace tandrel
