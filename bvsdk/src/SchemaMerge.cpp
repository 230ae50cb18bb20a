// The builder-schema merge: actions and types the target lacks, the groups of types it has,
// categories stamped with the contributing module, and the fields, joins, tables and used
// fields lists, each moved from the source document into the place of the same path in the
// target.
#include "bvsdk/SchemaMerge.h"

#include <vector>

#include "com/error.h"
#include "com/late.h"
#include "host.h"
#include "xml/xpath.h"

namespace bvsdk {

namespace {

constexpr std::int32_t kElementNode = 1;

using host::ListOf;
using host::Select;

com::Variant SelectOne(const com::Variant& node, const std::string& xpath) {
  return com::Call(node, "selectSingleNode", xpath);
}

bool IsElement(const com::Variant& node) {
  return node.IsObject() && !node.IsNothing() && com::Get(node, "nodeType").ToInt32() == kElementNode;
}

// Moves each child node of `from` (each child element only, when `elementsOnly`), in document
// order, to the end of `to`. A missing `to` with something to move is an error (the merge
// stops there).
void MoveChildren(const com::Variant& from, const com::Variant& to, bool elementsOnly) {
  std::vector<com::Variant> children = ListOf(com::Get(from, "childNodes"));
  if (elementsOnly) std::erase_if(children, [](const com::Variant& c) { return !IsElement(c); });
  if (children.empty()) return;
  if (to.IsNothing()) com::Raise(91);
  for (const com::Variant& child : children) com::Call(to, "appendChild", child);
}

// Moves each element of `source` selected by `xpath` that the target lacks (same path, same
// attributes) to the end of its parent's place in the target, when the target has that place.
void MoveMissing(const com::Variant& target, const com::Variant& source, const char* xpath) {
  for (const com::Variant& element : Select(source, xpath)) {
    if (!SelectOne(target, NodePath(element, true) + AttributePredicate(element)).IsNothing()) continue;
    const com::Variant parent = SelectOne(target, NodePath(element, false));
    if (!parent.IsNothing()) com::Call(parent, "appendChild", element);
  }
}

// The children of the first element `xpath` selects in the source go to the element of the
// same path in the target.
void MoveList(const com::Variant& target, const com::Variant& source, const char* xpath, bool elementsOnly) {
  const com::Variant list = SelectOne(source, xpath);
  if (list.IsNothing()) return;
  MoveChildren(list, SelectOne(target, NodePath(list, true)), elementsOnly);
}

}  // namespace

std::string AttributePredicate(const com::Variant& element) {
  const std::vector<com::Variant> attributes = ListOf(com::Get(element, "attributes"));
  if (attributes.empty()) return {};
  std::string out;
  for (const com::Variant& a : attributes) {
    out += out.empty() ? "[@" : " and @";
    out += com::Get(a, "nodeName").ToString();
    // The value goes between single quotes as it is: one holding a quote makes the path
    // invalid, and the merge fails there.
    out += " = '";
    out += com::Get(a, "nodeValue").ToString();
    out += "'";
  }
  return out + "]";
}

std::string NodePath(const com::Variant& element, bool includeSelf) {
  std::string path = includeSelf ? "/" + com::Get(element, "nodeName").ToString() : std::string();
  for (com::Variant p = com::Get(element, "parentNode"); IsElement(p); p = com::Get(p, "parentNode"))
    path = "/" + com::Get(p, "nodeName").ToString() + AttributePredicate(p) + path;
  return path;
}

bool MergeSchema(const com::Variant& target, const com::Variant& source, const std::string& moduleId,
                 const std::string& moduleDisplay, MergeRules rules) {
  const bool elementsOnly = rules == MergeRules::MergeTypes;
  const com::Variant root = com::Get(source, "documentElement");
  // A source without a root element (its file missing or not parsed) is no other version: the
  // merge fails as it reads the root's name, and the caller tells the failure its own way.
  if (root.IsNothing()) com::Raise(91, "MergeSchema", "The builder schema to merge has no root element.");
  if (SelectOne(target, com::Get(root, "nodeName").ToString() + AttributePredicate(root)).IsNothing()) {
    host::ReportUnexpected(kIncompatibleSchemaMessage);
    return false;
  }
  MoveMissing(target, source, "//action");
  MoveMissing(target, source, "//type");
  // The groups of types the target already has (the new types went whole above).
  if (rules == MergeRules::MergeTypes) {
    MoveList(target, source, "//groups", true);
  } else {
    for (const com::Variant& type : Select(source, "//type")) {
      const com::Variant groups = SelectOne(type, "groups");
      if (!groups.IsNothing()) MoveChildren(groups, SelectOne(target, NodePath(groups, true)), false);
    }
  }
  for (const com::Variant& category : Select(source, "//category")) {
    com::Call(category, "setAttribute", "moduleid", moduleId);
    com::Call(category, "setAttribute", "moduledisplay", moduleDisplay);
    const com::Variant parent = SelectOne(target, NodePath(category, false));
    if (parent.IsNothing()) com::Raise(91);
    com::Call(parent, "appendChild", category);
  }
  for (const char* list : {"//schema/fields", "//joins", "//tables", "//uses/fields"})
    MoveList(target, source, list, elementsOnly);
  return true;
}

}  // namespace bvsdk
