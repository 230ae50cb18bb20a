// ImportEmailCheck (see ImportEmailCheck.h): the address comes from the source's record set on its
// current record, or from the current contact card, by the name the map's element gave.
#include "core/ImportEmailCheck.h"

#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/Procedures.h"
#include "procedures/email_address.h"
#include "procedures/text.h"
#include "xml/node.h"

namespace benivo {

void ImportEmailCheck::Init(com::Variant& node, std::int16_t) {
  if (const auto* element = xml::Node::FromDispatch(com::DispatchOf(node)))
    column_ = element->Attribute("column").value_or("");
}

com::Variant ImportEmailCheck::Value(const com::Variant& context, const com::Variant& oSource, const std::string&,
                                     const std::string&) {
  std::string address;
  if (bvhandler::IsContactInput(context)) {
    address = bvhandler::ContactText(oSource, com::ToUpper(column_));
  } else {
    address = ValueText(com::Get(com::Call(com::Get(com::Get(oSource, "RS"), "Fields"), "Item", column_), "Value"));
  }
  address = TrimBlanks(address);
  return com::Variant(address.empty() || IsEmailAddress(address) ? std::string(kChecked) : address);
}

const com::DispatchTable& ImportEmailCheck::Table() const {
  static const auto table = ContractTable("_ImportEmailCheck");
  return table;
}

}  // namespace benivo
