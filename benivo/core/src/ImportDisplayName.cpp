// ImportDisplayName (see ImportDisplayName.h): the values come from the source's record set on
// its current record, by the column names the map's element gave.
#include "core/ImportDisplayName.h"

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/Procedures.h"
#include "procedures/donor_names.h"
#include "xml/node.h"

namespace benivo {

namespace {

std::string Trimmed(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The column's value on the current record as text; "" for a column not named or Null.
std::string ColumnText(const com::Variant& rs, const std::string& column) {
  if (column.empty()) return {};
  com::Variant v = com::Get(com::Call(com::Get(rs, "Fields"), "Item", column), "Value");
  return v.IsNull() || v.IsEmpty() ? std::string() : Trimmed(v.ToDisplayString());
}

}  // namespace

// The organisation addressee layout of the application's default values, read once a run; an
// application without default values (a program without its provider's) gives the layout's own.
const bvhandler::AddresseeSettings& ImportDisplayName::AddresseeSettings() {
  if (!settings_) {
    try {
      settings_ = bvhandler::OrganisationAddresseeSettings();
    } catch (const com::ComError&) {
      settings_ = bvhandler::AddresseeSettings{};
    }
  }
  return *settings_;
}

std::int32_t ImportDisplayName::OrganisationDisplayOrder() {
  std::string stored;
  try {
    stored = bvhandler::DefaultValueText("displayname");
  } catch (const com::ComError&) {
  }
  return donors::names::DisplayNameOrder(stored);
}

// The display name order, read once a run.
std::int32_t ImportDisplayName::DisplayNameOrder() {
  if (!order_) order_ = OrganisationDisplayOrder();
  return *order_;
}

void ImportDisplayName::Init(com::Variant& node, std::int16_t) {
  const auto* element = xml::Node::FromDispatch(com::DispatchOf(node));
  if (!element) return;
  title_ = element->Attribute("title").value_or("");
  first_ = element->Attribute("first").value_or("");
  middle_ = element->Attribute("middle").value_or("");
  last_ = element->Attribute("last").value_or("");
  suffix_ = element->Attribute("suffix").value_or("");
  company_ = element->Attribute("company").value_or("");
}

std::string ImportDisplayName::Compose(const std::string& first, const std::string& middle, const std::string& last,
                                       const std::string& company, std::int32_t order) {
  donors::names::NameParts parts;
  parts.first = Trimmed(first);
  parts.middle = Trimmed(middle);
  parts.last = Trimmed(last);
  parts.company = Trimmed(company);
  bvhandler::DonorName n;
  n.first = parts.first;
  n.last = parts.last;
  n.organisation = parts.company;
  const auto profile = static_cast<std::int16_t>(bvhandler::ProfileOf(n, false, 0, 0));
  return donors::names::DisplayName(profile, std::string(), parts, order).value_or(std::string());
}

com::Variant ImportDisplayName::Value(const com::Variant& context, const com::Variant& oSource,
                                      const std::string& sParam2, const std::string& defaultValue) {
  // A folder of contact cards has no record set: the names are the current card's properties.
  const bool card = bvhandler::IsContactInput(context);
  const com::Variant rs = card ? com::Variant() : com::Get(oSource, "RS");
  auto named = [&](const std::string& name) {
    if (!card) return ColumnText(rs, name);
    return name.empty() ? std::string() : Trimmed(bvhandler::ContactText(oSource, com::ToUpper(name)));
  };
  if (sParam2.empty()) {
    std::string name = Compose(named(first_), named(middle_), named(last_), named(company_), DisplayNameOrder());
    return com::Variant(name.empty() ? defaultValue : name);
  }
  bvhandler::DonorName n;
  n.prefix = named(title_);
  n.first = named(first_);
  n.middle = named(middle_);
  n.last = named(last_);
  n.suffix = named(suffix_);
  n.organisation = named(company_);
  const auto profile = static_cast<std::int16_t>(bvhandler::ProfileOf(n, false, 0, 0));
  std::string text;
  if (sParam2 == "PROFILE") return com::Variant(std::int32_t{profile});
  if (sParam2 == "SALUTATIONFORMAL") text = bvhandler::ComposeFormalSalutation(profile, n);
  else if (sParam2 == "SALUTATIONINFORMAL") text = bvhandler::ComposeInformalSalutation(profile, n);
  else if (sParam2 == "ADDRESSEEFORMAL") text = bvhandler::ComposeFormalAddressee(profile, n, AddresseeSettings());
  else if (sParam2 == "ADDRESSEEINFORMAL") text = bvhandler::ComposeInformalAddressee(profile, n, AddresseeSettings());
  else com::Raise(5, std::string(ErrorSource()), "The import cannot compose \"" + sParam2 + "\".");
  return com::Variant(text.empty() ? defaultValue : text);
}

const com::DispatchTable& ImportDisplayName::Table() const {
  static const auto table = ContractTable("_ImportDisplayName");
  return table;
}

}  // namespace benivo
