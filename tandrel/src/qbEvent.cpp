#include "tandrel/qbEvent.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "com/field_object.h"
#include "com/strings.h"
#include "tandrel/PublicConstants.h"
#include "tandrel/xmlBldr.h"
#include "xml/declaration.h"

namespace tandrel {

namespace {

[[noreturn]] void Missing() { com::Raise(91, "qbEvent", "Object variable or With block variable not set"); }

// The node at a 0-based position among a node's children, of any kind.
com::ComPtr<xml::Node> Child(const com::ComPtr<xml::Node>& parent, int index) {
  auto c = parent ? parent->firstChild() : nullptr;
  for (; c && index > 0; --index) c = c->nextSibling();
  if (!c) Missing();
  return c;
}

// "true"/"false" in any case, or a number (0 is false).
bool BooleanOf(const std::string& text) {
  if (com::EqualsNoCase(text, "true")) return true;
  if (com::EqualsNoCase(text, "false")) return false;
  return com::Variant(text).ToDouble() != 0;
}

}  // namespace

void qbEvent::ParseXML(const std::string& EventXML) {
  document_ = com::MakeObject<xml::Document>();
  document_->LoadXml(EventXML);
  // A message is read by the place of its nodes. The root follows the XML declaration and the
  // qbxml instruction; the parser keeps no node for the declaration, so the document tells
  // whether the text had one (a byte-order mark before it, and no other instruction, counts).
  const int declaration = xml::HasDeclaration(*document_) ? 1 : 0;
  const auto event = Child(Child(Child(document_, 2 - declaration), 0), 0);
  const std::string kind = event->baseName();
  if (kind == "UIExtensionEvent") {
    EventType = qbEventUIExtension;
    EventTag = Child(event, 2)->text();
  } else if (kind == "UIEvent") {
    EventType = qbEventUI;
    const auto file = Child(event, 2);
    if (com::EqualsNoCase(file->baseName(), "CompanyFileEvent")) {
      for (auto c = file->firstChild(); c; c = c->nextSibling()) {
        const std::string name = c->baseName();
        if (com::EqualsNoCase(name, "CompanyFileEventOperation")) CompanyfileOpened = com::EqualsNoCase(c->text(), "open");
        else if (com::EqualsNoCase(name, "IsNewCompany")) NewCompany = BooleanOf(c->text());
        else if (com::EqualsNoCase(name, "IsAutomaticLogin")) AutomaticLogin = BooleanOf(c->text());
      }
    }
  } else if (kind == "DataEvent") {
    EventType = qbEventData;
  }
  CompanyPath = Child(event, 0)->text();
  const auto host = Child(event, 1);
  ProductName = Child(host, 0)->text();
  MajorVersion = Child(host, 1)->text();
  MinorVersion = Child(host, 2)->text();
}

const com::DispatchTable& qbEvent::Table() const {
  using E = qbEvent;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<E>("qbEvent");
    COM_FIELD(b, E, "EventType", EventType);
    COM_FIELD(b, E, "CompanyPath", CompanyPath);
    COM_FIELD(b, E, "ProductName", ProductName);
    COM_FIELD(b, E, "MajorVersion", MajorVersion);
    COM_FIELD(b, E, "MinorVersion", MinorVersion);
    COM_FIELD(b, E, "CompanyfileOpened", CompanyfileOpened);
    COM_FIELD(b, E, "AutomaticLogin", AutomaticLogin);
    COM_FIELD(b, E, "NewCompany", NewCompany);
    COM_FIELD(b, E, "DataEventRecoveryTime", DataEventRecoveryTime);
    COM_FIELD(b, E, "LastRestoreTime", LastRestoreTime);
    COM_FIELD(b, E, "LastCondenseTime", LastCondenseTime);
    COM_FIELD(b, E, "ListID", ListID);
    COM_FIELD(b, E, "AfterMergeListID", AfterMergeListID);
    COM_FIELD(b, E, "TxnId", TxnId);
    COM_FIELD(b, E, "RefNumber", RefNumber);
    COM_FIELD(b, E, "qbListEventOp", qbListEventOp);
    COM_FIELD(b, E, "qbTxnEventOp", qbTxnEventOp);
    COM_FIELD(b, E, "EventTag", EventTag);
    return b.Method("ParseXML", &E::ParseXML).Done();
  }();
  return table;
}

}  // namespace tandrel
