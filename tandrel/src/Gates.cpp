#include "tandrel/Gates.h"

#include <algorithm>
#include <iterator>

#include "RequestVersionsData.h"

#include "com/error.h"
#include "tandrel/Conversions.h"
#include "tandrel/EnumerationType.h"
#include "tandrel/Errors.h"
#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

[[noreturn]] void RaiseVersion() {
  com::Raise(kErrVersion, "Tandrel", "The version of QuickBooks you are running does not support this feature.");
}

}  // namespace

void RequireVersion(std::int64_t minimum) {
  if (!VersionAtLeast(minimum)) RaiseVersion();
}

std::int64_t TxnDelTypeVersion(std::string_view type) {
  if (type == "SalesOrder") return 21000;
  if (type == "ItemReceipt" || type == "SalesTaxPaymentCheck") return 30000;
  if (type == "ARRefundCreditCard" || type == "BuildAssembly") return 50000;
  if (type == "VehicleMileage") return 60000;
  if (type == "TransferInventory") return 130000;
  return 20000;
}

void RequireRequestVersion(std::string_view request) {
  const std::int64_t session = State().session.versionNumber;
  if (session <= 0) return;
  const auto& rows = kRequestsByVersion;
  const auto* row = std::lower_bound(std::begin(rows), std::end(rows), request,
                                     [](const RequestVersions& r, std::string_view name) { return r.request < name; });
  if (row == std::end(rows) || row->request != request) return;
  int newest = -1;  // the newest published version at or below the session's
  for (int i = 0; i < static_cast<int>(std::size(kRequestVersions)); ++i)
    if (kRequestVersions[i] <= session) newest = i;
  if (newest < 0 || !(row->versions & (1u << newest))) RaiseVersion();
}

void MarkModified(std::int64_t minimum, std::int32_t& state) {
  if (state != qoObjectStateClean && state != qoObjectStateDirty) return;
  RequireVersion(minimum);
  state = qoObjectStateDirty;
}

void GuardFieldChange(std::int32_t& state, bool newOnly, const std::string& source) {
  if (state == qoObjectStateNew) return;
  if (newOnly) com::Raise(kErrFieldNotModifiable, source, "Field cannot be modified");
  state = qoObjectStateDirty;
}

void CheckPersonalDataAccess() {
  if (VersionAtLeast(20000) && !State().session.personalDataAllowed)
    com::Raise(kErrAccessDenied, "Tandrel, S_MSG_ACCESS_DENIED");
}

void CheckNonUSProperty(bool flag) {
  if (flag && State().session.isUSProduct)
    com::Raise(kErrNonUSOnly, "tandrel", "This property is only supported for non-US versions of QuickBooks.");
}

void AddTaxIncludedElement(xmlBldr& builder, bool flag) {
  builder.CreateElement(VersionAtLeast(60000) ? "IsTaxIncluded" : "AmountIncludesVAT", BoolToXml(flag), 0);
}

}  // namespace tandrel
