// The gift record's member table and the column lists of its rows. Members stand in the order
// of the record's interface; the custom families are generated from their number ranges.
#include "records/DonationFields.h"

#include <unordered_map>
#include <vector>

#include "com/error.h"
#include "com/strings.h"
#include "procedures/common.h"

namespace donations {
namespace {

using T = FieldType;

struct Tables {
  std::vector<DonationField> fields;
  std::unordered_map<std::string, std::size_t, com::NoCaseHash, com::NoCaseEqual> byName;
  std::vector<ColumnMap> load, custom;
};

struct CustomRange {
  const char* prefix;
  int from, to;
  T type;
};
constexpr CustomRange kCustom[5] = {{"Custom", 1, 25, T::String},
                                    {"Custom", 50, 59, T::Date},
                                    {"FKCustom", 100, 119, T::Long},
                                    {"Custom", 150, 159, T::Double},
                                    {"Custom", 200, 209, T::Currency}};

Tables Build() {
  Tables t;
  auto add = [&](const char* name, T type, bool readOnly = false) {
    t.fields.push_back(DonationField{name, type, readOnly});
  };
  add("id", T::Long, true);
  add("GiftId", T::Long, true);
  add("DonorId", T::Long);
  add("Anonymous", T::Boolean);
  add("Notes", T::String);
  add("Directed", T::Boolean);
  add("DirectedPurpose", T::String);
  add("Solicitor", T::String);
  add("FKAppeal", T::Long);
  add("FKFund", T::Long);
  add("FKCampaign", T::Long);
  add("FKHonorarium", T::Long);
  add("Acknowledged", T::Boolean);
  add("HowAcknowledged", T::String);
  add("AcknowledgedDate", T::Date);
  add("AcknowledgedMailingList", T::Boolean);
  add("Deleted", T::Boolean, true);
  for (const auto& r : kCustom)
    for (int n = r.from; n <= r.to; ++n) {
      t.fields.push_back(DonationField{r.prefix + std::to_string(n), r.type, false});
    }
  add("FKmatch", T::Long, true);
  add("DateEntered", T::Date);
  add("DateLastAction", T::Date);
  add("LastActionBy", T::Long);
  add("LastAction", T::String, true);
  add("CreatedBy", T::Long);
  add("FKGrantId", T::Long, true);
  add("FKEventId", T::Long, true);
  add("FKReservationId", T::Long, true);
  add("FKMembershipId", T::Long, true);
  add("PaymentId", T::Long, true);
  add("PaymentType", T::Long);
  add("DonationDate", T::Date);
  add("DonationAmount", T::Currency);
  add("receiptedAmount", T::Currency);
  for (const char* n : {"Description", "equipmentManufacturer", "equipmentSerialNumber", "equipmentCondition",
                        "equipmentModel", "TransactionId", "CreditAccountNumber", "creditNameOnCard",
                        "creditBillingAddress", "creditBillingCity", "creditBillingState", "creditBillingZip"})
    add(n, T::String);
  add("CreditExpiresMonth", T::Long);
  add("CreditExpiresYear", T::Long);
  add("CreditCardType", T::Long);
  add("checkNumber", T::String);
  add("checkDate", T::Date);
  add("securityCompany", T::String);
  add("securityShares", T::Long);
  add("receiptDate", T::Date);
  add("receiptNumber", T::Long);
  add("receipt", T::Boolean);
  add("FKreceiptGroup", T::Long);
  for (const char* n : {"appraiserName", "appraiserAddress", "appraiserCity", "appraiserState", "appraiserZip"})
    add(n, T::String);
  add("FKRecurringProfileId", T::Long, true);
  add("VaredIdadidSource", T::String);
  add("FundraiserId", T::Long);
  add("VaredIdadidEventId", T::Long);
  add("VaredIdadidTeamId", T::Long);
  add("VaredIdadidContactId", T::String);
  add("VaredIdadidFundraiserId", T::String);
  for (std::size_t i = 0; i < t.fields.size(); ++i) t.byName.emplace(t.fields[i].name, i);

  auto map = [&](std::vector<ColumnMap>& into, const char* column, const char* member) {
    into.push_back(ColumnMap{column, t.byName.at(member)});
  };
  for (const auto& r : kCustom)
    for (int n = r.from; n <= r.to; ++n) {
      std::string name = r.prefix + std::to_string(n);
      t.custom.push_back(ColumnMap{name, t.byName.at(name)});
    }
  auto& l = t.load;
  map(l, "GiftId", "id");
  map(l, "GiftId", "GiftId");
  map(l, "DonorId", "DonorId");
  map(l, "Anonymous", "Anonymous");
  map(l, "Notes", "Notes");
  map(l, "Directed", "Directed");
  map(l, "DirectedPurpose", "DirectedPurpose");
  map(l, "Solicitor", "Solicitor");
  map(l, "FKSource", "FKAppeal");
  map(l, "DonationFund", "FKFund");
  map(l, "FKCampaign", "FKCampaign");
  map(l, "FKHonorarium", "FKHonorarium");
  map(l, "DonationAcknowledged", "Acknowledged");
  map(l, "DonationHowAcknowledged", "HowAcknowledged");
  map(l, "DonationAcknowledgedDate", "AcknowledgedDate");
  map(l, "DonationAcknowledgedMailingList", "AcknowledgedMailingList");
  map(l, "Deleted", "Deleted");
  l.insert(l.end(), t.custom.begin(), t.custom.end());
  map(l, "DonationMatch", "FKmatch");
  map(l, "DateEntered", "DateEntered");
  map(l, "DateLastAction", "DateLastAction");
  map(l, "LastActionBy", "LastActionBy");
  map(l, "LastAction", "LastAction");
  map(l, "CreatedBy", "CreatedBy");
  map(l, "FKGrantId", "FKGrantId");
  map(l, "FKEventId", "FKEventId");
  map(l, "FKReservationId", "FKReservationId");
  map(l, "FKMembershipId", "FKMembershipId");
  map(l, "PaymentId", "PaymentId");
  map(l, "PaymentType", "PaymentType");
  map(l, "actualDate", "DonationDate");
  map(l, "actualAmount", "DonationAmount");
  map(l, "ReceiptedAmount", "receiptedAmount");
  for (const char* n : {"Description", "equipmentManufacturer", "equipmentSerialNumber", "equipmentCondition",
                        "equipmentModel", "TransactionId", "CreditAccountNumber", "creditNameOnCard",
                        "creditBillingAddress", "creditBillingCity", "creditBillingState", "creditBillingZip",
                        "CreditExpiresMonth", "CreditExpiresYear", "CreditCardType", "checkNumber", "checkDate",
                        "securityCompany", "securityShares", "receiptDate", "receiptNumber", "receipt",
                        "FKreceiptGroup", "appraiserName", "appraiserAddress", "appraiserCity", "appraiserState",
                        "appraiserZip", "FKRecurringProfileId", "VaredIdadidContactId", "VaredIdadidEventId",
                        "VaredIdadidSource", "VaredIdadidTeamId", "FundraiserId", "VaredIdadidFundraiserId"})
    map(l, n, n);
  return t;
}

const Tables& Get() {
  static const Tables tables = Build();
  return tables;
}

}  // namespace

std::span<const DonationField> DonationFields() { return Get().fields; }
std::span<const ColumnMap> LoadColumns() { return Get().load; }
std::span<const ColumnMap> CustomColumns() { return Get().custom; }

std::optional<std::size_t> DonationFieldIndex(std::string_view name) {
  const auto& byName = Get().byName;
  auto it = byName.find(std::string(name));
  if (it == byName.end()) return std::nullopt;
  return it->second;
}

std::size_t FieldId(std::string_view name) {
  auto index = DonationFieldIndex(name);
  if (!index) com::Raise(438, "Donation", "Object doesn't support this property or method");
  return *index;
}

com::VARTYPE VarTypeOf(FieldType type) {
  switch (type) {
    case T::Long: return com::VT_I4;
    case T::Boolean: return com::VT_BOOL;
    case T::String: return com::VT_BSTR;
    case T::Date: return com::VT_DATE;
    case T::Double: return com::VT_R8;
    case T::Currency: return com::VT_CY;
  }
  return com::VT_EMPTY;
}

com::Variant DefaultOf(FieldType type) {
  switch (type) {
    case T::Long: return com::Variant(std::int32_t{0});
    case T::Boolean: return com::Variant(false);
    case T::String: return com::Variant(std::string());
    case T::Date: return com::Variant(com::Date{0});
    case T::Double: return com::Variant(0.0);
    case T::Currency: return com::Variant(com::Currency{0});
  }
  return {};
}

std::int32_t LiteralKindOf(FieldType type) {
  switch (type) {
    case T::Boolean: return benivo::icBOOLEAN;
    case T::String: return benivo::icSTRING;
    case T::Date: return benivo::icDATE;
    default: return benivo::icNUMBER;
  }
}

}  // namespace donations
