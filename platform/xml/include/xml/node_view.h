// A read-only look at a parsed tree that makes no Node objects: code that reads a large
// document once (a request message) walks it through views and wraps only the nodes it
// hands on. A view holds no reference: it is valid while a Node of its document is held
// and the tree is not changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com/object.h"
#include "xml/node.h"

struct _xmlNode;

namespace xml {

class NodeView {
 public:
  NodeView() = default;
  explicit NodeView(const Node& node) : node_(node.native()) {}

  explicit operator bool() const { return node_ != nullptr; }
  NodeType Type() const;
  bool IsElement() const;
  // Whether this is an element or attribute named `qualified` (with its prefix, as nodeName).
  bool NameIs(std::string_view qualified) const;
  // The name as nodeName gives it.
  std::string Name() const;

  NodeView FirstChild() const;
  NodeView Next() const;
  NodeView FirstElement() const;
  NodeView NextElement() const;
  // The first child element named `qualified`; empty when there is none.
  NodeView Child(std::string_view qualified) const;
  bool HasElementChildren() const;

  // All text below the node, as Node::text gives it.
  std::string Text() const;
  // Whether the node's text is only spaces, tabs and line ends (or empty).
  bool TextIsBlank() const;
  // The attribute `qualified` of an element, as Node::Attribute gives it.
  std::optional<std::string> Attribute(std::string_view qualified) const;

  // The node itself, for code that takes a Node.
  com::ComPtr<Node> Wrap() const;

 private:
  explicit NodeView(_xmlNode* node) : node_(node) {}
  _xmlNode* node_ = nullptr;
};

}  // namespace xml
