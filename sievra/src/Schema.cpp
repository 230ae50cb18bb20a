// The builder schema: merge of the registered types' builder files, and the criteria of the
// custom fields generated into the merged document on every read.
#include "sievra/Schema.h"

#include <exception>
#include <unordered_map>

#include "bvsdk/SchemaMerge.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "host.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace sievra {

namespace {

// Where the custom fields' criteria stand, whoever put a node there: one selection (a union of
// places no node is in twice), as every read of the document looks there.
constexpr const char* kRemovedCustomNodes =
    "/builder/action[@type='common']/type[@id='common' and @name='common']/category[@group='custom' or @group='customgift']"
    " | /builder/schema/fields/field[starts-with(@key,'custom')]"
    " | /builder/uses/fields/field[starts-with(@key,'custom')]";

}  // namespace

namespace {

xml::Node* Typed(const com::Variant& v) { return xml::Node::FromDispatch(com::DispatchOf(v)); }

// A child element of `parent` with the given text.
void AddTextChild(xml::Document& doc, xml::Node& parent, const std::string& name, const std::string& text) {
  auto e = doc.CreateElement(name);
  if (!text.empty()) e->put_text(text);
  parent.AppendChild(*e);
}

}  // namespace

com::Variant SchemaDom() { return com::Get(com::Get(host::Services(), "Schema"), "Dom"); }

const com::DispatchTable& Schema::Table() const {
  static const auto table = com::DispatchTable::Build<Schema>("Schema")
      .Get("Dom", &Schema::Dom)
      .Method("Reset", &Schema::Reset)
      .Method("Reload", &Schema::Reload)
      .Get("Text", &Schema::Text)
      .Done();
  return table;
}

com::Variant Schema::Dom() {
  if (!built_) Rebuild();
  RefreshCustomFields();
  return merged_;
}

void Schema::Reset() {
  // The generated nodes are kept: a rebuild from the same types starts from the same document,
  // which still holds them, and the next refresh removes them.
  merged_ = com::Variant();
  built_ = false;
  customFieldsCurrent_ = false;
  ++version_;
}

com::Variant Schema::Reload() {
  built_ = false;
  customFieldsCurrent_ = false;
  Rebuild();
  RefreshCustomFields();
  return {};
}

std::string Schema::Text(const com::Variant& query) const {
  xml::Node* doc = Typed(merged_);
  if (!doc) com::Raise(91, "Schema.Text", "The builder schema has not been loaded.");
  const com::Variant& q = query.Deref();
  if (q.IsMissing() || q.IsEmpty()) return doc->xml();
  auto node = doc->SelectSingleNode(q.ToString());
  if (!node) return "No nodes returned";
  if (node->Type() != xml::NodeType::Element) com::Raise(5, "Schema.Text", "The expression does not select an element.");
  return node->xml();
}

void Schema::Rebuild() {
  Reset();
  BuildFromTypes();
  built_ = true;
}

void Schema::BuildFromTypes() {
  merged_ = com::Variant();
  com::Variant types = com::Get(com::Get(com::Get(host::App(), "Modules"), "Benivo"), "Sievra");
  types = com::Get(types, "Types");
  // The document is kept only when the walk ends: a build that fails leaves none.
  com::Variant merged;
  bool first = true;
  const std::int32_t count = com::Get(types, "Count").ToInt32();
  for (std::int32_t i = 1; i <= count; ++i) {
    com::Variant type = com::Get(types, "Item", i);
    com::Variant has = com::Get(type, "HasSchema");
    if (!(has.IsBool() || has.IsNumber()) || !has.ToBool()) continue;
    if (first) {
      merged = com::Get(type, "Schema");
      first = false;
    } else {
      bvsdk::MergeSchema(merged, com::Get(type, "Schema"), com::Get(type, "Key").ToString(),
                         com::Get(type, "Name").ToString(), bvsdk::MergeRules::MergeTypes);
    }
  }
  merged_ = merged;
  ++version_;
}

// The custom fields are read on every refresh, and their criteria made again only when the
// fields differ from those the document holds, or a reader changed the document where the
// criteria stand or the criteria themselves: the version otherwise stays, so what is worked out
// from the document (the smart-list engine's index of it) can be kept while it is unchanged.
// A failure while the definitions are read leaves the document as a refresh that stopped there
// would: the earlier generation gone, the criteria of the definitions read before it made.
void Schema::RefreshCustomFields() {
  if (!Typed(merged_)) return;  // no registered type carries a schema: nothing to add to
  std::vector<CustomField> donor, gift;
  std::exception_ptr failure;
  try {
    com::Variant fields = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "CustomFields");
    ReadCustomFields(com::Get(fields, "Definitions"), donor);
    ReadCustomFields(com::Get(fields, "Definitions2"), gift);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure && customFieldsCurrent_ && donor == donorFields_ && gift == giftFields_ && GeneratedNodesStand()) return;
  // The document changes from here on, also when a generation stops half-way.
  customFieldsCurrent_ = false;
  ++version_;
  RemoveCustomFields();
  AddFieldsOf(donor, false);
  AddFieldsOf(gift, true);
  if (failure) std::rethrow_exception(failure);
  donorFields_ = std::move(donor);
  giftFields_ = std::move(gift);
  customFieldsCurrent_ = true;
}

bool Schema::HoldsTheCustomFields() {
  if (!built_ || !Typed(merged_) || !customFieldsCurrent_) return false;
  std::vector<CustomField> donor, gift;
  try {
    com::Variant fields = com::Get(com::Get(com::Get(host::App(), "Modules"), "Provider"), "CustomFields");
    ReadCustomFields(com::Get(fields, "Definitions"), donor);
    ReadCustomFields(com::Get(fields, "Definitions2"), gift);
  } catch (const com::ComError&) {
    return false;  // the refresh of the next read says why
  }
  return donor == donorFields_ && gift == giftFields_;
}

// Appends to `out` as it walks, so that a definition that fails to read leaves those before it.
void Schema::ReadCustomFields(const com::Variant& definitions, std::vector<CustomField>& out) {
  com::ForEach(definitions, [&](const com::Variant& d) {
    out.push_back(CustomField{com::Get(d, "id").ToInt32(), com::Get(d, "FieldType").ToInt32(),
                              com::Get(d, "Caption").ToString()});
  });
}

// True while the document holds the last generation as it was made, at the end of its places,
// and nothing else where the removal looks: then removing and making it again would give the
// same document.
bool Schema::GeneratedNodesStand() const {
  xml::Node* doc = Typed(merged_);
  if (!doc) return false;
  std::size_t hidden = 0;
  // Walked from the last: the node made after each one in its place, none for the last there.
  // (Nodes compare by the document's own node: each look-up hands out a new wrapper.)
  std::unordered_map<const _xmlNode*, const _xmlNode*> madeAfter;
  for (std::size_t i = generated_.size(); i-- > 0;) {
    const auto& node = generated_[i];
    auto parent = node->parentNode();
    if (!parent) return false;
    const _xmlNode*& after = madeAfter[parent->native()];
    auto next = node->nextSibling();
    if ((next ? next->native() : nullptr) != after) return false;
    after = node->native();
    if (node->xml() != generatedXml_[i]) return false;
    if (node->Attribute("group").value_or("") == "donotshow") ++hidden;
  }
  auto nodes = doc->SelectNodes(kRemovedCustomNodes);
  const std::size_t selected = nodes ? static_cast<std::size_t>(nodes->length()) : 0;
  return selected + hidden == generated_.size();
}

// The earlier generation goes, and with it every node that stands where the custom fields'
// criteria stand, whoever brought it: a category of the groups "custom" and "customgift" under
// the common type and every field whose key begins with "custom". Hidden criteria (the group
// "donotshow") go only when this object made them.
void Schema::RemoveCustomFields() {
  for (auto& node : generated_) {
    if (auto parent = node->parentNode()) parent->RemoveChild(*node);
  }
  generated_.clear();
  generatedXml_.clear();
  xml::Node* doc = Typed(merged_);
  if (!doc) return;
  auto nodes = doc->SelectNodes(kRemovedCustomNodes);
  for (std::int32_t i = 0; nodes && i < nodes->length(); ++i) {
    auto node = nodes->item(i);
    if (auto parent = node->parentNode()) parent->RemoveChild(*node);
  }
}

void Schema::AddFieldsOf(const std::vector<CustomField>& definitions, bool gift) {
  auto* doc = dynamic_cast<xml::Document*>(Typed(merged_));
  if (!doc) return;
  auto common = doc->SelectSingleNode("/builder/action[@type='common']/type[@id='common' and @name='common']");
  auto schemaFields = doc->SelectSingleNode("/builder/schema/fields");
  auto display = doc->SelectSingleNode("/builder/uses/fields[@type='select' and @listtype='common']");
  const std::string p = gift ? "customgift" : "custom";
  const std::string t = gift ? "donor_gifts" : "donor_donors";
  const std::string l = gift ? "donor_list_gifts_custom" : "donor_list_custom";
  // A missing anchor fails only when something is appended to it; what was appended before stays
  // until the next refresh.
  auto append = [&](const com::ComPtr<xml::Node>& parent, com::ComPtr<xml::Node> node) {
    if (!parent) com::Raise(91, "Schema.AddCustomFields", "The builder schema has no place for the custom-field criteria.");
    parent->AppendChild(*node);
    generated_.push_back(node);
    generatedXml_.push_back(node->xml());
  };
  auto category = [&](const std::string& id, const std::string& type, const std::string& subtype, const std::string& group,
                      const std::string& name, const std::string& details, const std::string& description,
                      const std::string& key) {
    auto c = doc->CreateElement("category");
    c->SetAttribute("id", id);
    c->SetAttribute("type", type);
    if (!subtype.empty()) c->SetAttribute("subtype", subtype);
    c->SetAttribute("group", group);
    AddTextChild(*doc, *c, "name", name);
    AddTextChild(*doc, *c, "details", details);
    AddTextChild(*doc, *c, "description", description);
    AddTextChild(*doc, *c, "sql", key);
    append(common, c);
  };
  auto field = [&](std::initializer_list<std::pair<const char*, std::string>> attributes) {
    auto f = doc->CreateElement("field");
    for (const auto& [n, v] : attributes) f->SetAttribute(n, v);
    append(schemaFields, f);
  };
  for (const CustomField& d : definitions) {
    const std::string n = std::to_string(d.id);  // the number as decimal text
    const std::int32_t type = d.type;
    const std::string& caption = d.caption;
    const std::string key = p + n, column = "custom" + n;
    switch (type) {
      case 2:
        category(key, "list", "", p, caption, "SELECT id, value FROM " + l + n + " ORDER BY [Order]", caption + " is %s", key);
        field({{"key", key}, {"id", "FKcustom" + n}, {"type", "customfk"}, {"table", t}, {"s1", "1:0:IS NOT NULL"},
               {"s2", "1:0:IS NULL"}, {"o1", "AND"}, {"o2", "OR"}, {"e1", "<>:<>: "}, {"e2", "=:=: "}});
        field({{"key", key + "_display"}, {"id", "value"}, {"type", "string"}, {"table", l + n}});
        {
          auto col = doc->CreateElement("field");
          col->SetAttribute("key", key + "_display");
          col->SetAttribute("type", "varchar");
          col->SetAttribute("length", "50");
          AddTextChild(*doc, *col, "display", key + "Display");
          append(display, col);
        }
        break;
      case 3:
        category(key, "list", "", p, caption, "SELECT DISTINCT " + column + " FROM " + t + " ORDER BY " + column,
                 caption + " is %s", key);
        field({{"key", key}, {"id", column}, {"table", t}, {"type", "string"}});
        break;
      case 4:
        category(key, "date", "", p, caption, "", caption + " %s", key);
        field({{"key", key}, {"id", column}, {"table", t}, {"type", "date"}});
        break;
      case 1:
        category(key, "list", "", "donotshow", caption, "SELECT DISTINCT " + column + " FROM " + t + " ORDER BY " + column,
                 caption + " is %s", key);
        category(key + "-match", "match", "", p, caption + " Match", "Donat*", caption + " matches %s", key);
        field({{"key", key}, {"id", column}, {"table", t}, {"type", "string"}});
        break;
      case 6:
        category(key, "bool", "yesno", p, caption, caption + " is No;" + caption + " is Yes", caption + " is %s", key);
        field({{"key", key}, {"id", column}, {"table", t}, {"type", "customyesno"}});
        break;
      case 7:
        category(key, "double", "", p, caption, "", caption + " %s", key);
        field({{"key", key}, {"id", column}, {"table", t}, {"type", "double"}});
        break;
      case 8:
        category(key, "currency", "", p, caption, "", caption + " %s", key);
        field({{"key", key}, {"id", column}, {"table", t}, {"type", "currency"}});
        break;
      default:
        break;  // no criterion for other field types
    }
  }
}

}  // namespace sievra
