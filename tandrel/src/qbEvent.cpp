#include "tandrel/qbEvent.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "com/field_object.h"
#include "com/strings.h"
#include "tandrel/PublicConstants.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {

[[noreturn]] void Missing() { com::Raise(91, "qbEvent", "Object variable or With block variable not set"); }

com::ComPtr<xml::Node> Required(const com::ComPtr<xml::Node>& parent, std::string_view name) {
  auto child = parent ? ChildElement(*parent, name) : nullptr;
  if (!child) Missing();
  return child;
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
  auto root = document_->documentElement();
  auto set = root ? ChildElement(*root) : nullptr;
  auto event = set ? ChildElement(*set) : nullptr;
  if (!event) Missing();
  const std::string kind = event->baseName();
  if (kind == "UIExtensionEvent") {
    EventType = qbEventUIExtension;
    EventTag = Required(event, "EventTag")->text();
  } else if (kind == "UIEvent") {
    EventType = qbEventUI;
    com::ComPtr<xml::Node> file;
    for (auto c = event->firstChild(); c && !file; c = c->nextSibling())
      if (c->Type() == xml::NodeType::Element && com::EqualsNoCase(c->baseName(), "CompanyFileEvent")) file = c;
    for (auto c = file ? file->firstChild() : nullptr; c; c = c->nextSibling()) {
      if (c->Type() != xml::NodeType::Element) continue;
      const std::string name = c->baseName();
      if (com::EqualsNoCase(name, "CompanyFileEventOperation")) CompanyfileOpened = com::EqualsNoCase(c->text(), "open");
      else if (com::EqualsNoCase(name, "IsNewCompany")) NewCompany = BooleanOf(c->text());
      else if (com::EqualsNoCase(name, "IsAutomaticLogin")) AutomaticLogin = BooleanOf(c->text());
    }
  } else if (kind == "DataEvent") {
    EventType = qbEventData;
  }
  CompanyPath = Required(event, "CompanyFilePath")->text();
  auto host = Required(event, "HostInfo");
  ProductName = Required(host, "ProductName")->text();
  MajorVersion = Required(host, "MajorVersion")->text();
  MinorVersion = Required(host, "MinorVersion")->text();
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
