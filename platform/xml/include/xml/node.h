// A node of an XML document, in the shape of the MSXML DOM that pages and modules call
// late-bound: one class answers the node members and, for elements, the element members.
// Document (document.h) is a Node too; lists of nodes are in node_list.h.
//
// Lifetime: a Node keeps the libxml2 document it belongs to alive, and each libxml2 node
// has at most one Node, so two reads of the same node give the same object. Nodes taken out
// of a tree stay valid, and can be put back into this or another document.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

struct _xmlNode;

namespace xml {

class NodeList;
class NamedNodeMap;
namespace detail {
class DocHolder;
struct NodeAccess;
}  // namespace detail

// Asked through QueryInterface to find this layer's node behind an IDispatch.
constexpr com::IID IID_XmlNode = com::MakeGuid("6B0E6E0A-3F4C-4B8E-9C2A-1D5E7A90B311");

// DOMNodeType values.
enum class NodeType : std::int32_t {
  Element = 1,
  Attribute = 2,
  Text = 3,
  CData = 4,
  EntityReference = 5,
  Entity = 6,
  ProcessingInstruction = 7,
  Comment = 8,
  Document = 9,
  DocumentType = 10,
  DocumentFragment = 11,
  Notation = 12,
};

class Node : public com::Object {
 public:
  ~Node() override;

  // ---- typed API, also the automation members (names as MSXML has them) ----
  NodeType Type() const;
  std::int32_t nodeType() const { return static_cast<std::int32_t>(Type()); }
  std::string nodeName() const;
  std::string baseName() const;
  std::string prefix() const;
  std::string namespaceURI() const;
  // Text, CDATA, comment, attribute, processing instruction: the value; others: Null.
  com::Variant nodeValue() const;
  void put_nodeValue(const com::Variant& value);
  // All text below the node, concatenated.
  std::string text() const;
  // Replaces the children with one text node (for an attribute or text node: the value).
  void put_text(const std::string& value);
  std::string xml() const;

  com::ComPtr<Node> parentNode() const;
  com::ComPtr<Node> firstChild() const;
  com::ComPtr<Node> lastChild() const;
  com::ComPtr<Node> nextSibling() const;
  com::ComPtr<Node> previousSibling() const;
  com::ComPtr<Node> ownerDocument() const;
  bool hasChildNodes() const;
  com::ComPtr<NodeList> childNodes() const;
  // Elements: the attributes in document order; other nodes: null.
  com::ComPtr<NamedNodeMap> attributes() const;

  // Tree changes. A node from another document moves into this one; a node already in a
  // tree is taken out of it first. Errors: a node that cannot go there (an attribute, a
  // document, a second document element, the node itself or one of its ancestors).
  com::ComPtr<Node> AppendChild(Node& child);
  com::ComPtr<Node> InsertBefore(Node& child, Node* before);
  com::ComPtr<Node> RemoveChild(Node& child);
  com::ComPtr<Node> ReplaceChild(Node& replacement, Node& old);
  com::ComPtr<Node> CloneNode(bool deep) const;

  // XPath 1.0 from this node; an invalid expression raises an error with the parser's text.
  com::ComPtr<NodeList> SelectNodes(const std::string& expression) const;
  com::ComPtr<Node> SelectSingleNode(const std::string& expression) const;

  // Element members; on other nodes they raise "Object doesn't support this property".
  // The value of attribute `name` (qualified name), or nullopt when there is none.
  std::optional<std::string> Attribute(std::string_view name) const;
  void SetAttribute(std::string_view name, std::string_view value);
  void RemoveAttribute(std::string_view name);
  com::ComPtr<Node> GetAttributeNode(std::string_view name) const;
  // Puts attribute node `attr` on this element, replacing one of the same name (returned).
  com::ComPtr<Node> SetAttributeNode(Node& attr);

  // ---- automation ----
  static const com::DispatchTable& Members();
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "msxml"; }

  // This layer's node behind `object`, or null.
  static Node* FromDispatch(com::IDispatch* object) noexcept;

  _xmlNode* native() const noexcept { return node_; }

 protected:
  Node(std::shared_ptr<detail::DocHolder> holder, _xmlNode* node);
  com::HRESULT QueryExtra(const com::IID& id, void** out) override;
  // Raises 438 unless this is an element.
  void RequireElement() const;

  std::shared_ptr<detail::DocHolder> holder_;
  _xmlNode* node_;

 private:
  friend struct detail::NodeAccess;
  // Automation forms of the members that take or give variants.
  com::Variant getAttributeMember(const std::string& name) const;
  void setAttributeMember(const std::string& name, const com::Variant& value);
  com::ComPtr<Node> appendChildMember(com::IDispatch* child);
  com::ComPtr<Node> insertBeforeMember(com::IDispatch* child, const com::Variant& before);
  com::ComPtr<Node> removeChildMember(com::IDispatch* child);
  com::ComPtr<Node> replaceChildMember(com::IDispatch* replacement, com::IDispatch* old);
  com::ComPtr<Node> setAttributeNodeMember(com::IDispatch* attr);
  com::ComPtr<Node> cloneNodeMember(const com::Variant& deep) const;
  void removeAttributeMember(const std::string& name);
  com::ComPtr<Node> getAttributeNodeMember(const std::string& name) const;
};

// `node` as this layer's Node; raises Type mismatch when it is something else.
Node& RequireNode(com::IDispatch* node);

}  // namespace xml
