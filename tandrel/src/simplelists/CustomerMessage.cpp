#include "com/dispatch.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/simplelists/CustomerMessages.h"
#include "tandrel/simplelists/SimpleListOrder.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kErrMessageTooLong = static_cast<std::int32_t>(0x80040960u);
constexpr std::size_t kMessageLimit = 101;
}  // namespace

void CustomerMessage::SetMessageName(const std::string& name) {
  // A saved message's new text would never reach the package (there is no modify request).
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "CustomerMessage", "Field cannot be modified");
  SetName(name);
}

void CustomerMessage::CheckFields() {
  if (Name().empty()) Errors()->Add(kErrNameNull, "Name", "Name cannot be null");
  else if (com::Utf16Length(Name()) > kMessageLimit)
    Errors()->Add(kErrMessageTooLong, "Name", "Message cannot exceed 101 characters");
}

std::int32_t CustomerMessage::XMLInsert(xmlBldr& b) {
  if (!Name().empty()) b.CreateElement("Name", Name());
  b.CreateElement("IsActive", BoolToXml(IsActive()));
  return 0;
}

const com::DispatchTable& CustomerMessage::Table() const {
  using M = CustomerMessage;
  static const auto table =
      SimpleListInOrder("CustomerMessage", com::DispatchTable::Build<M>("CustomerMessage")
                                .Property("Name", &M::Name, &M::SetMessageName)
                                .Inherit(SimpleListElement::Table())
                                .Done(),
                        SimpleListOrder::FlatElement);
  return table;
}

com::ComPtr<CustomerMessage> CustomerMessages::Add(const std::string& Name, bool IsActive) {
  auto element = com::MakeObject<CustomerMessage>();
  Errors()->Clear();
  RequireMaster();
  element->SetMessageName(Name);
  element->SetIsActive(IsActive);
  AddNew(element);
  return element;
}

const com::DispatchTable& CustomerMessages::Table() const {
  using C = CustomerMessages;
  static const auto table =
      SimpleListInOrder("CustomerMessages", com::DispatchTable::Build<C>("CustomerMessages")
                                .Method("Add", &C::AddMember)
                                .Inherit(qcList::ListMembers())
                                .Done(),
                        SimpleListOrder::MessagesList);
  return table;
}

}  // namespace tandrel
