// Node lists and the attribute map. A live child list remembers where its last lookup
// ended, so reading items 0, 1, 2, … walks the children once; any change to a tree
// forgets that place.
#include "xml/node_list.h"

#include "com/enum.h"
#include "com/error.h"
#include "tree.h"

namespace xml {
namespace {

xmlNodePtr FirstChildOf(xmlNodePtr parent) {
  return parent->type == XML_ATTRIBUTE_NODE ? nullptr : parent->children;
}

com::ComPtr<com::IEnumVARIANT> EnumOf(const std::vector<com::ComPtr<Node>>& nodes) {
  std::vector<com::Variant> items;
  items.reserve(nodes.size());
  for (const auto& n : nodes) items.emplace_back(n);
  return com::MakeSnapshotEnum(std::move(items));
}

}  // namespace

NodeList::NodeList(std::vector<com::ComPtr<Node>> nodes) : fixed_(std::move(nodes)) {}

com::ComPtr<NodeList> NodeList::ChildrenOf(com::ComPtr<Node> parent) {
  com::ComPtr<NodeList> list(new NodeList());
  list->parent_ = std::move(parent);
  return list;
}

std::int32_t NodeList::length() const {
  if (!parent_) return static_cast<std::int32_t>(fixed_.size());
  if (version_ != detail::TreeVersion() || cachedLength_ < 0) {
    version_ = detail::TreeVersion();
    cachedIndex_ = -1;
    cachedNode_ = nullptr;
    cachedLength_ = 0;
    for (xmlNodePtr c = FirstChildOf(parent_->native()); c; c = c->next) ++cachedLength_;
  }
  return cachedLength_;
}

com::ComPtr<Node> NodeList::item(std::int32_t index) const {
  if (index < 0 || index >= length()) return {};
  if (!parent_) return fixed_[static_cast<std::size_t>(index)];
  xmlNodePtr n;
  std::int32_t at;
  if (cachedIndex_ >= 0 && index >= cachedIndex_ / 2) {
    n = cachedNode_;
    at = cachedIndex_;
  } else {
    n = FirstChildOf(parent_->native());
    at = 0;
  }
  while (at < index) n = n->next, ++at;
  while (at > index) n = n->prev, --at;
  cachedIndex_ = index;
  cachedNode_ = n;
  return detail::Wrap(n);
}

std::vector<com::ComPtr<Node>> NodeList::Nodes() const {
  if (!parent_) return fixed_;
  std::vector<com::ComPtr<Node>> out;
  for (xmlNodePtr c = FirstChildOf(parent_->native()); c; c = c->next) out.push_back(detail::Wrap(c));
  return out;
}

com::ComPtr<com::IEnumVARIANT> NodeList::NewEnum() const { return EnumOf(Nodes()); }

const com::DispatchTable& NodeList::Table() const {
  static const auto table = com::DispatchTable::Build<NodeList>("IXMLDOMNodeList")
      .Method("item", &NodeList::item, com::DISPID_VALUE)
      .Get("length", &NodeList::length)
      .NewEnum(&NodeList::NewEnum)
      .Done();
  return table;
}

// ---- attributes ----

std::int32_t NamedNodeMap::length() const {
  std::int32_t n = 0;
  for (xmlAttrPtr a = element_->native()->properties; a; a = a->next) ++n;
  return n;
}

com::ComPtr<Node> NamedNodeMap::item(std::int32_t index) const {
  if (index < 0) return {};
  xmlAttrPtr a = element_->native()->properties;
  for (; a && index > 0; a = a->next) --index;
  return detail::Wrap(reinterpret_cast<xmlNodePtr>(a));
}

com::ComPtr<Node> NamedNodeMap::getNamedItem(const std::string& name) const {
  return element_->GetAttributeNode(name);
}

com::ComPtr<Node> NamedNodeMap::setNamedItem(com::IDispatch* attr) {
  Node& a = RequireNode(attr);
  element_->SetAttributeNode(a);
  return com::ComPtr<Node>(&a);
}

com::ComPtr<Node> NamedNodeMap::removeNamedItem(const std::string& name) {
  com::ComPtr<Node> a = element_->GetAttributeNode(name);
  if (a) detail::Detach(a->native());
  return a;
}

com::ComPtr<com::IEnumVARIANT> NamedNodeMap::NewEnum() const {
  std::vector<com::ComPtr<Node>> nodes;
  for (xmlAttrPtr a = element_->native()->properties; a; a = a->next)
    nodes.push_back(detail::Wrap(reinterpret_cast<xmlNodePtr>(a)));
  return EnumOf(nodes);
}

const com::DispatchTable& NamedNodeMap::Table() const {
  static const auto table = com::DispatchTable::Build<NamedNodeMap>("IXMLDOMNamedNodeMap")
      .Method("item", &NamedNodeMap::item, com::DISPID_VALUE)
      .Get("length", &NamedNodeMap::length)
      .Method("getNamedItem", &NamedNodeMap::getNamedItem)
      .Method("setNamedItem", &NamedNodeMap::setNamedItem)
      .Method("removeNamedItem", &NamedNodeMap::removeNamedItem)
      .NewEnum(&NamedNodeMap::NewEnum)
      .Done();
  return table;
}

}  // namespace xml
