// The reservation field documents (see data/ReservationFieldsXml.h).
#include "data/ReservationFieldsXml.h"

#include <optional>

#include "com/collection.h"
#include "com/enum.h"
#include "com/strings.h"
#include "com/error.h"
#include "com/late.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/text.h"
#include "records/SubRecords.h"

namespace events::data {

using com::Variant;

namespace {

Variant NewDocument() {
  Variant doc = com::Call(com::Get(kit::RequireApplication(), "Utils"), "NewXmlDocument");
  com::Call(doc, "setProperty", "SelectionLanguage", "XPath");
  return doc;
}

Variant Element(const Variant& doc, const char* name) { return com::Call(doc, "createElement", name); }

// `text` as CDATA sections of `parent`: a text holding the end marker "]]>" is split after its
// "]]", so each section is well formed, and a carriage return (which a parser folds into the line
// feed after it) goes between the sections as a character reference; the sections and the
// references read back as the text.
void AppendSections(const Variant& doc, const Variant& parent, const std::string& text) {
  std::size_t from = 0;
  for (std::size_t at; (at = text.find("]]>", from)) != std::string::npos; from = at + 2)
    com::Call(parent, "appendChild", com::Call(doc, "createCDATASection", text.substr(from, at + 2 - from)));
  com::Call(parent, "appendChild", com::Call(doc, "createCDATASection", text.substr(from)));
}

void AppendText(const Variant& doc, const Variant& parent, const std::string& text) {
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\r', from)) != std::string::npos; from = at + 1) {
    AppendSections(doc, parent, text.substr(from, at - from));
    com::Call(parent, "appendChild", com::Call(doc, "createTextNode", std::string("\r")));
  }
  AppendSections(doc, parent, text.substr(from));
}

Variant Child(const Variant& doc, const Variant& parent, const char* name, const std::string& text) {
  Variant e = Element(doc, name);
  AppendText(doc, e, text);
  com::Call(parent, "appendChild", e);
  return e;
}

Variant FieldElement(const Variant& doc, const Variant& record) {
  Variant field = Element(doc, "field");
  com::Call(field, "setAttribute", "id", com::Get(record, "Name").ToDisplayString());
  com::Call(field, "setAttribute", "type", std::to_string(com::Get(record, "FieldType").ToInt32()));
  return field;
}

std::vector<Variant> Members(const Variant& collection) {
  std::vector<Variant> items;
  if (collection.IsObject() && !collection.IsNothing()) com::ForEach(collection, [&](const Variant& v) { items.push_back(v); });
  return items;
}

// The first child element `name` of `node`; a missing one fails the read.
std::string ChildText(const Variant& node, const char* name) {
  Variant child = com::Call(node, "selectSingleNode", name);
  if (!child.IsObject() || child.IsNothing()) com::Raise(5, "EventsManage", std::string("The element ") + name + " is missing.");
  return com::Get(child, "text").ToDisplayString();
}

std::string Attribute(const Variant& node, const char* name) {
  Variant v = com::Call(node, "getAttribute", name);
  if (v.IsNull() || v.IsEmpty()) com::Raise(5, "EventsManage", std::string("The attribute ") + name + " is missing.");
  return v.ToDisplayString();
}

bool VisibleFlag(const std::string& text) {
  const std::string t = benivo::TrimBlanks(text);
  if (com::EqualsNoCase(t, "true")) return true;
  if (com::EqualsNoCase(t, "false")) return false;
  return Variant(t).ToDouble() != 0;  // a number: 0 hidden; anything else fails the read
}

// The `field` children of the root of `text`, or nothing (reported) when the text does not parse.
// A text that does not parse raises no error, so the report names none after its fixed text.
std::optional<std::vector<Variant>> Fields(const std::string& text, const char* failure) {
  if (benivo::TrimBlanks(text).empty()) return std::nullopt;
  Variant doc = NewDocument();
  if (!com::Call(doc, "loadXML", text).ToBool()) {
    com::Call(modkit::Shell(), "ErrorUnexpected", std::string(failure), std::int32_t{1717});
    return std::nullopt;
  }
  std::vector<Variant> out;
  com::ForEach(com::Call(com::Get(doc, "documentElement"), "selectNodes", "field"), [&](const Variant& f) { out.push_back(f); });
  return out;
}

// Adds `record` under its name; a name already there (in any case) fails the read.
void AddNamed(com::Collection& to, kit::FieldRecord& record) {
  const std::string name = record.Text("Name");
  if (to.Exists(name)) com::Raise(457, "EventsManage");
  to.Add(Variant(&record), name);
}

// Reads every `field` of `text` into a collection through `read`; Nothing when unreadable.
template <class R, class F>
Variant ReadFields(const std::string& text, const char* failure, F&& read) {
  const auto fields = Fields(text, failure);
  if (!fields) return Variant::Nothing();
  auto result = com::MakeObject<com::Collection>();
  for (const Variant& node : *fields) {
    auto r = com::MakeObject<R>();
    r->Put("Name", Variant(Attribute(node, "id")));
    r->Put("FieldType", Variant(Attribute(node, "type")));
    read(node, *r);
    AddNamed(*result, *r);
  }
  return Variant(result.get());
}

}  // namespace

namespace {

// The document of `records` (the empty text for none): one `field` per record, its children
// added by `fill`.
template <class F>
std::string BuildFields(const Variant& records, F&& fill) {
  const auto items = Members(records);
  if (items.empty()) return {};
  Variant doc = NewDocument();
  Variant root = Element(doc, "fields");
  for (const Variant& r : items) {
    Variant field = FieldElement(doc, r);
    fill(doc, field, r);
    com::Call(root, "appendChild", field);
  }
  com::Call(doc, "appendChild", root);
  return com::Get(root, "xml").ToDisplayString();
}

}  // namespace

std::string BuildReservationFieldsXml(const Variant& fields) {
  return BuildFields(fields, [](const Variant& doc, const Variant& field, const Variant& f) {
    Child(doc, field, "description", com::Get(f, "Description").ToDisplayString());
    Child(doc, field, "defaultvalue", com::Get(f, "DefaultValue").ToDisplayString());
    const auto listItems = Members(com::Get(f, "ListItems"));
    if (listItems.empty()) return;
    Variant list = Element(doc, "list");
    for (const Variant& i : listItems) {
      Variant item = Element(doc, "listitem");
      com::Call(item, "setAttribute", "value", com::Get(i, "Name").ToDisplayString());
      com::Call(item, "setAttribute", "visible", std::string(com::Get(i, "Visible").ToBool() ? "True" : "False"));
      com::Call(list, "appendChild", item);
    }
    com::Call(field, "appendChild", list);
  });
}

std::string BuildReservationFieldValuesXml(const Variant& values) {
  return BuildFields(values, [](const Variant& doc, const Variant& field, const Variant& v) {
    Child(doc, field, "value", com::Get(v, "Value").ToDisplayString());
  });
}

Variant ReadReservationFieldsXml(const std::string& text) {
  return ReadFields<cEventActivityReservationField>(
      text, "There was an error reading the reservation fields: ", [](const Variant& node, cEventActivityReservationField& f) {
        f.Put("Description", Variant(ChildText(node, "description")));
        f.Put("DefaultValue", Variant(ChildText(node, "defaultvalue")));
        com::ForEach(com::Call(node, "selectNodes", "list/listitem"), [&](const Variant& i) {
          auto item = com::MakeObject<cEventActivityReservationItem>();
          item->Put("Name", Variant(Attribute(i, "value")));
          item->Put("Visible", Variant(VisibleFlag(Attribute(i, "visible"))));
          AddNamed(*f.ListItems(), *item);
        });
      });
}

Variant ReadReservationFieldValuesXml(const std::string& text) {
  return ReadFields<cEventReservationActivityField>(
      text, "There was an error reading the reservation field values: ",
      [](const Variant& node, cEventReservationActivityField& v) { v.Put("Value", Variant(ChildText(node, "value"))); });
}

}  // namespace events::data
