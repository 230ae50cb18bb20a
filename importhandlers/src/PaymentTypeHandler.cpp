#include "importhandlers/PaymentTypeHandler.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/Procedures.h"
#include "procedures/accessors.h"
#include "procedures/text.h"

namespace bvhandler {

namespace {

constexpr std::int32_t kTransactionFields = 1, kCreditCardFields = 3, kCheckFields = 5, kSecurityFields = 7;

// A destination value of the record's table `table`, whether or not the table holds a row.
com::Variant DestinationValue(const com::Variant& source, const std::string& table, const std::string& field) {
  const com::Variant t = com::Call(com::Get(source, "DestTables"), "Item", table);
  return com::Get(com::Call(com::Get(t, "cFields"), "Item", field), "Value");
}

}  // namespace

const com::DispatchTable& cPaymentType::Table() const {
  using C = cPaymentType;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("cPaymentType");
    COM_FIELD(b, C, "BVPaymentTypeId", BVPaymentTypeId);
    COM_FIELD(b, C, "BVPaymentTypeName", BVPaymentTypeName);
    COM_FIELD(b, C, "SourcePaymentTypeName", SourcePaymentTypeName);
    return b.Done();
  }();
  return table;
}

cPaymentTypeHandler::cPaymentTypeHandler() : MapHandlerBase(&LibraryState::paymentTypes) {}

void cPaymentTypeHandler::Add(std::int32_t id, const std::string& name, const std::string& sourceName) {
  cPaymentType* item = Find<cPaymentType>(sourceName);
  com::ComPtr<cPaymentType> made;
  if (!item) {
    made = com::MakeObject<cPaymentType>();
    item = made.get();
  }
  item->BVPaymentTypeId = id;
  item->BVPaymentTypeName = name;
  item->SourcePaymentTypeName = sourceName;
  if (made) Map().Add(com::Variant(static_cast<com::IDispatch*>(made.get())), sourceName);
}

void cPaymentTypeHandler::Reset() {
  ResetMap();
  typesLoaded_ = false;
}

com::Variant cPaymentTypeHandler::GetValue(const com::Variant& context, const com::Variant& oSource,
                                           const std::string& sHandler, std::int16_t, std::int16_t,
                                           const std::string&, const std::string&, const std::string& sParam3,
                                           std::int16_t, const com::Variant&) {
  if (importMode_ != 3) return {};
  const std::vector<std::string> parts = SplitHandler(sHandler);
  auto table = [&]() -> std::string {
    if (parts.size() < 5) com::Raise(9, "BVHandler", "Subscript out of range");
    return parts[4];
  };
  std::int32_t id = 0;
  if (sParam3 == "?IGNORE?") {
    id = ChoosePaymentType(oSource, table());
  } else {
    CopyDestination(context);
    const com::Variant value = SourceValue(oSource, sParam3);
    if (!value.IsNull()) {
      if (auto* item = Find<cPaymentType>(benivo::TrimBlanks(value.ToDisplayString()))) id = item->BVPaymentTypeId;
    }
    if (id == 0) id = ChoosePaymentType(oSource, table());
  }
  return com::Variant(id == 0 ? std::int32_t{1} : id);
}

std::int32_t cPaymentTypeHandler::ChoosePaymentType(const com::Variant& source, const std::string& table) {
  // Read in this order, so the first field that is missing or Null is the one reported.
  auto text = [&](const char* field) { return DestinationValue(source, table, field).ToString(); };
  const std::string checkNumber = text("checkNumber");
  const com::Variant checkDate = DestinationValue(source, table, "checkDate");
  const std::string date = checkDate.IsNull() ? std::string() : checkDate.ToString();
  const std::string account = text("creditAccountNumber"), transaction = text("transactionId");
  const std::string company = text("securityCompany"), shares = text("securityShares");
  if (!checkNumber.empty() || !date.empty()) {
    if (const std::int32_t id = FindPaymentTypeForField(kCheckFields)) return id;
  }
  std::int32_t id = 0;
  if (!transaction.empty()) id = FindPaymentTypeForField(kTransactionFields);
  else if (!account.empty()) id = FindPaymentTypeForField(kCreditCardFields);
  if (id) return id;
  if (!(shares == "0" && company.empty())) {
    if (const std::int32_t security = FindPaymentTypeForField(kSecurityFields)) return security;
  }
  return 1;
}

std::int32_t cPaymentTypeHandler::FindPaymentTypeForField(std::int32_t fieldType) {
  std::int32_t* remembered = fieldType == kCheckFields         ? &checkType_
                             : fieldType == kCreditCardFields  ? &cardType_
                             : fieldType == kTransactionFields ? &transactionType_
                             : fieldType == kSecurityFields    ? &securityType_
                                                               : nullptr;
  if (!remembered) return 0;
  if (*remembered) return *remembered;
  auto app = benivo::RequireApplication();
  const com::Variant donation = com::Get(com::Get(com::Variant(app.get()), "Modules"), "Donation");
  if (!typesLoaded_) {
    typeIds_.clear();
    const com::Variant types = com::Call(com::Get(donation, "AttributeManage"), "GetPaymentTypes", true);
    const std::int32_t n = com::Get(types, "Count").ToInt32();
    for (std::int32_t i = 1; i <= n; ++i) typeIds_.push_back(com::Get(com::Call(types, "Item", i), "id").ToInt32());
    typesLoaded_ = true;
  }
  const com::Variant payments = com::Get(com::Get(donation, "Donations"), "Payments");
  for (std::int32_t id : typeIds_) {
    const com::Variant fields = com::Call(payments, "GetTypeFields", id);
    if (com::Call(payments, "AreFieldsInFieldString", fields, fieldType).ToBool()) return *remembered = id;
  }
  return 0;
}

const com::DispatchTable& cPaymentTypeHandler::Table() const {
  using C = cPaymentTypeHandler;
  static const auto table = com::DispatchTable::Build<C>("cPaymentTypeHandler")
                                .Method("DoAction", &C::DoAction)
                                .Method("GetValue", &C::GetValue)
                                .Method("Init", &C::Init)
                                .Method("Add", &C::Add)
                                .Method("RemoveAll", &C::RemoveAll)
                                .Method("Remove", &C::Remove)
                                .Method("Item", &C::Item, com::DISPID_VALUE)
                                .Get("Count", &C::Count)
                                .Get("PaymentTypesLoaded", &C::PaymentTypesLoaded)
                                .NewEnum(&C::NewEnum)
                                .Get("NewEnum", &C::NewEnum)
                                .Method("Reset", &C::Reset)
                                .Done();
  return table;
}

}  // namespace bvhandler
