// `qbEvent`: an event message the package handed to a subscriber's callback, parsed into its
// kind, the company file and product that sent it, a company file's opening or closing and a
// picked menu item's tag. Nodes are read by their place in the message; a member the message
// does not set keeps its value.
#pragma once

#include <cstdint>
#include <string>

#include "com/field_object.h"
#include "com/object.h"
#include "com/variant.h"
#include "xml/document.h"

namespace tandrel {

class qbEvent : public com::FieldObject<qbEvent> {
 public:
  std::int32_t EventType = 0;
  std::string CompanyPath, ProductName, MajorVersion, MinorVersion;
  bool CompanyfileOpened = false, AutomaticLogin = false, NewCompany = false;
  com::Date DataEventRecoveryTime{}, LastRestoreTime{}, LastCondenseTime{};
  std::string ListID, AfterMergeListID, TxnId, RefNumber;
  std::int32_t qbListEventOp = 0, qbTxnEventOp = 0;
  std::string EventTag;

  // A message without its event element, or a part read missing, raises 91; a Boolean that
  // does not convert raises 13.
  void ParseXML(const std::string& EventXML);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Tandrel50.qbEvent"; }

 private:
  com::ComPtr<xml::Document> document_;
};

}  // namespace tandrel
