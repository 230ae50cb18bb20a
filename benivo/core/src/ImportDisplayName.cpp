// ImportDisplayName (see ImportDisplayName.h): the values come from the source's record set on
// its current record, by the column names the map's element gave.
#include "core/ImportDisplayName.h"

#include "com/late.h"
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

void ImportDisplayName::Init(com::Variant& node, std::int16_t) {
  const auto* element = xml::Node::FromDispatch(com::DispatchOf(node));
  if (!element) return;
  first_ = element->Attribute("first").value_or("");
  last_ = element->Attribute("last").value_or("");
  company_ = element->Attribute("company").value_or("");
}

std::string ImportDisplayName::Compose(const std::string& first, const std::string& last, const std::string& company) {
  std::string person = Trimmed(first);
  const std::string family = Trimmed(last);
  if (!person.empty() && !family.empty()) person += " ";
  person += family;
  return person.empty() ? Trimmed(company) : person;
}

com::Variant ImportDisplayName::GetValue(const com::Variant&, const com::Variant& oSource, const std::string&,
                                         std::int16_t, std::int16_t, const std::string&, const std::string&,
                                         const std::string&, std::int16_t, const std::string& defaultValue) {
  const com::Variant rs = com::Get(oSource, "RS");
  std::string name = Compose(ColumnText(rs, first_), ColumnText(rs, last_), ColumnText(rs, company_));
  return com::Variant(name.empty() ? defaultValue : name);
}

const com::DispatchTable& ImportDisplayName::Table() const {
  using C = ImportDisplayName;
  static const auto table = com::DispatchTable::Build<C>("_ImportDisplayName")
      .Method("DoAction", &C::DoAction)
      .Method("GetValue", &C::GetValue)
      .Method("Init", &C::Init)
      .Done();
  return table;
}

}  // namespace benivo
