// Lists of nodes: the result of an XPath selection (fixed when made), a node's children
// (live: it follows changes to the tree) and an element's attributes (live, in document
// order). Members as MSXML has them: length, item (0-based, Nothing past the end),
// _NewEnum; the attribute map adds getNamedItem, setNamedItem and removeNamedItem.
#pragma once

#include <cstdint>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "xml/node.h"

namespace xml {

class NodeList : public com::Object {
 public:
  // A fixed list.
  explicit NodeList(std::vector<com::ComPtr<Node>> nodes);
  // The live list of `parent`'s children.
  static com::ComPtr<NodeList> ChildrenOf(com::ComPtr<Node> parent);

  std::int32_t length() const;
  com::ComPtr<Node> item(std::int32_t index) const;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  // All nodes now in the list.
  std::vector<com::ComPtr<Node>> Nodes() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "msxml"; }

 private:
  NodeList() = default;
  std::vector<com::ComPtr<Node>> fixed_;
  com::ComPtr<Node> parent_;  // set for a live list of children
  // Where the last lookup of a live list ended, valid while the trees are unchanged; makes
  // a walk by index linear.
  mutable std::uint64_t version_ = 0;
  mutable std::int32_t cachedIndex_ = -1;
  mutable _xmlNode* cachedNode_ = nullptr;
  mutable std::int32_t cachedLength_ = -1;
};

class NamedNodeMap : public com::Object {
 public:
  explicit NamedNodeMap(com::ComPtr<Node> element) : element_(std::move(element)) {}

  std::int32_t length() const;
  com::ComPtr<Node> item(std::int32_t index) const;
  com::ComPtr<Node> getNamedItem(const std::string& name) const;
  com::ComPtr<Node> setNamedItem(com::IDispatch* attr);
  com::ComPtr<Node> removeNamedItem(const std::string& name);
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "msxml"; }

 private:
  com::ComPtr<Node> element_;
};

}  // namespace xml
