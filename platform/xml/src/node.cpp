// The DOM node: reading the tree, changing it, attributes, and the member table that pages
// and scripts reach. Tree surgery itself is in tree.cpp, XPath in xpath.cpp.
#include "xml/node.h"

#include "com/error.h"
#include "tree.h"
#include "xml/node_list.h"
#include "xpath_eval.h"

namespace xml {
namespace {

using detail::Wrap;

// Each Node is a counted wrapper around one libxml2 node, which points back to it through
// _private, and it shares the holder that keeps the whole tree alive. Changes are checked first
// and then handed to the detail functions, so that a refused insertion leaves the tree as it was.
// Nodes taken out of the tree are listed in the holder's orphans until they are linked again or
// their last wrapper goes. The members for scripts turn automation arguments into Node references
// and call the C++ methods, which hold the rules.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// A document is really an xmlDoc, which shares only the leading fields with xmlNode (type,
// children, parent, siblings, doc). Code that reads other fields has to ask this first.
bool IsDocument(const _xmlNode* n) {
  return n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE;
}

// Elements and documents are not among these: their nodeValue is Null and cannot be set, though
// their text can be read.
bool HasValue(const _xmlNode* n) {
  switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ATTRIBUTE_NODE:
      return true;
    default:
      return false;
  }
}

std::string TypeName(const _xmlNode* n) {
  switch (n->type) {
    case XML_ELEMENT_NODE: return "element";
    case XML_ATTRIBUTE_NODE: return "attribute";
    case XML_TEXT_NODE: return "text";
    case XML_CDATA_SECTION_NODE: return "CDATA section";
    case XML_COMMENT_NODE: return "comment";
    case XML_PI_NODE: return "processing instruction";
    case XML_DOCUMENT_NODE: return "document";
    default: return "this type";
  }
}

// Raises the DOM's error when `child` may not go under `parent` before `before`.
void CheckInsert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before) {
  // Nothing is changed in this function, so callers can run it before they touch the tree.
  bool container = parent->type == XML_ELEMENT_NODE || IsDocument(parent) ||
                   parent->type == XML_DOCUMENT_FRAG_NODE;
  if (!container) detail::RaiseDom("A node of type " + TypeName(parent) + " cannot have children.");
  switch (child->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
      break;
    default:
      detail::RaiseDom("A node of type " + TypeName(child) + " cannot be inserted into a tree.");
  }
  // The walk starts at the parent itself, so it catches a node put under itself as well as one put
  // under its own child or grandchild.
  for (xmlNodePtr a = parent; a; a = a->parent)
    if (a == child) detail::RaiseDom("A node cannot be inserted under itself or its descendants.");
  if (before && before->parent != parent)
    detail::RaiseDom("The node to insert before is not a child of this node.");
  if (IsDocument(parent)) {
    // This holds for white space as well; between top level nodes a document keeps no text.
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
      detail::RaiseDom("Text cannot be inserted at the top level of a document.");
    if (child->type == XML_ELEMENT_NODE) {
      xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(parent));
      // The root itself may pass, so that it can be moved within its document, for example behind
      // a comment.
      if (root && root != child) detail::RaiseDom("Only one top level element is allowed in an XML document.");
    }
  }
}

com::ComPtr<Node> NodeOrNull(const com::Variant& v) {
  // An omitted argument, Empty, Null and Nothing all mean "no node", which for insertBefore is the
  // end of the list. Any other value that is not an object is a type mismatch.
  if (v.IsEmpty() || v.IsNull() || v.IsMissing() || v.IsNothing()) return {};
  if (!v.IsObject()) com::RaiseTypeMismatch("msxml");
  return com::ComPtr<Node>(&RequireNode(v.RawDispatch()));
}

}  // namespace

Node::Node(std::shared_ptr<detail::DocHolder> holder, _xmlNode* node)
    : holder_(std::move(holder)), node_(node) {
  // From here on the tree can find this wrapper again. A second wrapper for the same node would
  // overwrite the pointer, so there must be no more than one at a time. Documents are tracked by
  // their holder instead.
  if (!IsDocument(node_)) node_->_private = this;
}

Node::~Node() {
  // A document's tree belongs to the holder and goes with it, not with this object.
  if (IsDocument(node_)) return;
  // Cleared before the subtree is searched for wrappers, so that this one, which is going away, no
  // longer marks the node.
  if (node_->_private == this) node_->_private = nullptr;
  // The last hold on a taken-out subtree: nothing can reach it any more.
  if (!node_->parent && holder_->orphans.count(node_) && !detail::HasWrappers(node_)) {
    // Taken off the list before it is freed, so that the holder is not left with a dangling
    // pointer. The holder itself is still alive here, as members are destroyed after the
    // destructor's body.
    holder_->orphans.erase(node_);
    xmlFreeNode(node_);
  }
}

com::HRESULT Node::QueryExtra(const com::IID& id, void** out) {
  if (id == IID_XmlNode) {
    // The caller gets a reference of its own, as QueryInterface requires. The pointer stored is a
    // plain Node*, and FromDispatch casts it back to just that type.
    AddRef();
    *out = this;
    return com::S_OK;
  }
  return com::Object::QueryExtra(id, out);
}

Node* Node::FromDispatch(com::IDispatch* object) noexcept {
  // An object of another kind does not answer to IID_XmlNode and gives null, so foreign objects
  // are told apart without a cast that could go wrong.
  void* out = nullptr;
  if (!object || com::Failed(object->QueryInterface(IID_XmlNode, &out))) return nullptr;
  auto* node = static_cast<Node*>(out);
  node->Release();  // the caller holds `object`, which keeps the node alive
  return node;
}

// The reference is borrowed: it is valid as long as the caller holds the object passed in.
Node& RequireNode(com::IDispatch* object) {
  Node* n = Node::FromDispatch(object);
  if (!n) com::RaiseTypeMismatch("msxml");
  return *n;
}

// Scripts see one member table for all node types, so getAttribute can be called on a text node;
// the attribute methods refuse that here, at run time.
void Node::RequireElement() const {
  if (node_->type != XML_ELEMENT_NODE) com::Raise(438, "msxml");
}

// ---- reading ----

NodeType Node::Type() const {
  // libxml2's numbers are the DOM's up to 12; its document type node has its own.
  switch (node_->type) {
    case XML_HTML_DOCUMENT_NODE: return NodeType::Document;
    case XML_DTD_NODE: return NodeType::DocumentType;
    default: return static_cast<NodeType>(node_->type);
  }
}

std::string Node::nodeName() const { return detail::QualifiedName(node_); }
std::string Node::baseName() const { return detail::LocalName(node_); }

std::string Node::prefix() const {
  // The type is tested before ns is read, because only elements and attributes have that field in
  // the same place.
  if ((node_->type == XML_ELEMENT_NODE || node_->type == XML_ATTRIBUTE_NODE) && node_->ns &&
      node_->ns->prefix)
    return reinterpret_cast<const char*>(node_->ns->prefix);
  return "";
}

std::string Node::namespaceURI() const {
  if ((node_->type == XML_ELEMENT_NODE || node_->type == XML_ATTRIBUTE_NODE) && node_->ns &&
      node_->ns->href)
    return reinterpret_cast<const char*>(node_->ns->href);
  return "";
}

com::Variant Node::nodeValue() const {
  if (!HasValue(node_)) return com::Variant::Null();
  return com::Variant(detail::Content(node_));
}

void Node::put_nodeValue(const com::Variant& value) {
  // Needed before put_text, which accepts elements and would replace all their children.
  if (!HasValue(node_))
    detail::RaiseDom("The value of a node of type " + TypeName(node_) + " cannot be set.");
  put_text(value.ToString());
}

std::string Node::text() const {
  if (node_->type == XML_DOCUMENT_NODE) {
    // Only the root element counts for a document, so comments and processing instructions beside
    // it do not show up in its text.
    xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(node_));
    return root ? detail::Content(root) : "";
  }
  return detail::Content(node_);
}

void Node::put_text(const std::string& value) {
  // For an element the children are discarded before the new text node is made. Without this early
  // check, a refused value would leave the element empty.
  detail::WholeText(value);  // refused before anything changes
  detail::Touch();
  switch (node_->type) {
    case XML_ELEMENT_NODE: {
      while (node_->children) detail::Discard(node_->children);
      if (!value.empty()) {
        // The text node is made by hand because xmlNodeSetContent would read references in an
        // element's content: "a&amp;b" has to stay seven characters. An empty value adds no node
        // at all.
        xmlNodePtr t = xmlNewDocText(node_->doc, detail::WholeText(value));
        if (!t) throw com::ComError(com::E_OUTOFMEMORY);
        detail::Link(node_, t, nullptr);
      }
      return;
    }
    case XML_ATTRIBUTE_NODE:
      detail::SetAttrValue(reinterpret_cast<xmlAttrPtr>(node_), value);
      return;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
      xmlNodeSetContent(node_, detail::WholeText(value));
      return;
    default:
      detail::RaiseDom("The text of a node of type " + TypeName(node_) + " cannot be set.");
  }
}

std::string Node::xml() const {
  if (!IsDocument(node_)) return detail::Serialize(node_);
  auto* doc = reinterpret_cast<xmlDocPtr>(node_);
  std::string out;
  // The declaration is kept as document data and not as a node, so it is put together here from
  // the version, encoding and standalone values. It appears only if the holder says the document
  // has one.
  if (holder_->declaration) {
    out = "<?xml version=\"";
    out += doc->version ? reinterpret_cast<const char*>(doc->version) : "1.0";
    out += "\"";
    if (doc->encoding) out += std::string(" encoding=\"") + reinterpret_cast<const char*>(doc->encoding) + "\"";
    // Only 1 and 0 stand for a written yes or no; other values mean that the declaration did not
    // say, and nothing is added.
    if (doc->standalone == 1) out += " standalone=\"yes\"";
    if (doc->standalone == 0) out += " standalone=\"no\"";
    out += "?>\r\n";
  }
  // Each top level node ends with a line break, the last one too: a comment and a root element
  // give two lines.
  for (xmlNodePtr c = doc->children; c; c = c->next) out += detail::Serialize(c) + "\r\n";
  return out;
}

com::ComPtr<Node> Node::parentNode() const {
  // In libxml2 an attribute's parent is its element, but in the DOM an attribute has no parent.
  if (node_->type == XML_ATTRIBUTE_NODE) return {};
  return Wrap(node_->parent);
}

com::ComPtr<Node> Node::firstChild() const {
  // libxml2 keeps an attribute's value as child nodes; these are hidden here, and hasChildNodes
  // agrees by returning false.
  return node_->type == XML_ATTRIBUTE_NODE ? com::ComPtr<Node>() : Wrap(node_->children);
}
com::ComPtr<Node> Node::lastChild() const {
  return node_->type == XML_ATTRIBUTE_NODE ? com::ComPtr<Node>() : Wrap(node_->last);
}
com::ComPtr<Node> Node::nextSibling() const {
  // The attributes of an element are chained through next and prev, so without the test one
  // attribute would appear as the sibling of another.
  return node_->type == XML_ATTRIBUTE_NODE ? com::ComPtr<Node>() : Wrap(node_->next);
}
com::ComPtr<Node> Node::previousSibling() const {
  return node_->type == XML_ATTRIBUTE_NODE ? com::ComPtr<Node>() : Wrap(node_->prev);
}

com::ComPtr<Node> Node::ownerDocument() const {
  if (IsDocument(node_)) return {};
  return Wrap(reinterpret_cast<xmlNodePtr>(node_->doc));
}

bool Node::hasChildNodes() const {
  return node_->type != XML_ATTRIBUTE_NODE && node_->children != nullptr;
}

com::ComPtr<NodeList> Node::childNodes() const {
  return NodeList::ChildrenOf(com::ComPtr<Node>(const_cast<Node*>(this)));
}

com::ComPtr<NamedNodeMap> Node::attributes() const {
  // Null for anything but an element, which is how a script can tell it from an element with no
  // attributes.
  if (node_->type != XML_ELEMENT_NODE) return {};
  return com::MakeObject<NamedNodeMap>(com::ComPtr<Node>(const_cast<Node*>(this)));
}

// ---- changing the tree ----

com::ComPtr<Node> Node::AppendChild(Node& child) { return InsertBefore(child, nullptr); }

com::ComPtr<Node> Node::InsertBefore(Node& child, Node* before) {
  // Holds the child while it is moved and is also the return value.
  com::ComPtr<Node> keep(&child);
  xmlNodePtr ref = before ? before->node_ : nullptr;
  if (ref == child.node_) return keep;  // before itself: already in place
  CheckInsert(node_, child.node_, ref);
  detail::Link(node_, child.node_, ref);
  return keep;
}

com::ComPtr<Node> Node::RemoveChild(Node& child) {
  // Without this reference, taking the node out could leave it with no holder, and it would be
  // freed before it is returned.
  com::ComPtr<Node> keep(&child);
  // The type test is needed as well, because an attribute also has this element as its parent.
  if (child.node_->parent != node_ || child.node_->type == XML_ATTRIBUTE_NODE)
    detail::RaiseDom("The node to remove is not a child of this node.");
  detail::Detach(child.node_);
  return keep;
}

com::ComPtr<Node> Node::ReplaceChild(Node& replacement, Node& old) {
  com::ComPtr<Node> keepOld(&old);
  if (old.node_->parent != node_ || old.node_->type == XML_ATTRIBUTE_NODE)
    detail::RaiseDom("The node to replace is not a child of this node.");
  if (&replacement == &old) return keepOld;
  // Take the old node out first, so that swapping the document element passes the checks;
  // put it back if the replacement cannot go there.
  xmlNodePtr next = old.node_->next;
  // The replacement may be the very next sibling. With the children old, replacement, x, the place
  // to insert is then before x, since a node cannot be linked before itself.
  if (next == replacement.node_) next = next->next;
  detail::Detach(old.node_);
  try {
    CheckInsert(node_, replacement.node_, next);
  } catch (...) {
    detail::Link(node_, old.node_, next);
    throw;
  }
  detail::Link(node_, replacement.node_, next);
  return keepOld;
}

com::ComPtr<Node> Node::CloneNode(bool deep) const {
  if (IsDocument(node_)) {
    // The declaration flag and the selection settings live in the holder and not in the libxml2
    // tree, so the copy gets them by hand below.
    xmlDocPtr copy = xmlCopyDoc(reinterpret_cast<xmlDocPtr>(node_), deep ? 1 : 0);
    if (!copy) throw com::ComError(com::E_OUTOFMEMORY);
    auto holder = detail::DocHolder::Own(copy);
    holder->declaration = holder_->declaration;
    holder->selectionLanguage = holder_->selectionLanguage;
    holder->selectionNamespaces = holder_->selectionNamespaces;
    return Wrap(reinterpret_cast<xmlNodePtr>(copy));
  }
  // 2: the node with its attributes and namespaces, without children.
  return detail::WrapNew(xmlDocCopyNode(node_, node_->doc, deep ? 1 : 2));
}

// ---- selection ----

com::ComPtr<NodeList> Node::SelectNodes(const std::string& expression) const {
  std::vector<com::ComPtr<Node>> nodes;
  // The holder goes along because it carries the selection language and the namespace prefixes for
  // the expression. The results are wrapped at once, so each node is held while the list exists.
  for (xmlNodePtr n : detail::EvaluateXPath(node_, *holder_, expression)) nodes.push_back(Wrap(n));
  return com::MakeObject<NodeList>(std::move(nodes));
}

com::ComPtr<Node> Node::SelectSingleNode(const std::string& expression) const {
  // The whole expression is evaluated and the first result taken; no match gives null, not an
  // error.
  auto nodes = detail::EvaluateXPath(node_, *holder_, expression);
  return nodes.empty() ? com::ComPtr<Node>() : Wrap(nodes.front());
}

// ---- attributes ----

std::optional<std::string> Node::Attribute(std::string_view name) const {
  RequireElement();
  if (xmlAttrPtr a = detail::FindAttribute(node_, name))
    return detail::Content(reinterpret_cast<xmlNodePtr>(a));
  // Namespace declarations are kept apart by the parser; the DOM shows them as attributes.
  if (name == "xmlns" || name.starts_with("xmlns:")) {
    // For "xmlns:a" the six characters of "xmlns:" are cut off and "a" is looked up; plain "xmlns"
    // looks for the declaration without a prefix. Only declarations on this element are searched,
    // not those of its ancestors.
    std::string_view prefix = name == "xmlns" ? std::string_view{} : name.substr(6);
    for (xmlNsPtr ns = node_->nsDef; ns; ns = ns->next) {
      std::string_view p = ns->prefix ? reinterpret_cast<const char*>(ns->prefix) : "";
      if (p == prefix) return std::string(reinterpret_cast<const char*>(ns->href));
    }
  }
  // No value is different from an empty one: getAttribute turns this into Null, while an attribute
  // set to "" gives an empty string.
  return std::nullopt;
}

void Node::SetAttribute(std::string_view name, std::string_view value) {
  RequireElement();
  // A string_view need not end in a zero byte, which the libxml2 calls below rely on, so both are
  // copied.
  std::string n(name), v(value);
  detail::WholeText(v);  // refused before the attribute is made
  if (xmlAttrPtr a = detail::FindAttribute(node_, name)) {
    detail::SetAttrValue(a, value);
    return;
  }
  if (name == "xmlns" || name.starts_with("xmlns:")) {
    std::string prefix = name == "xmlns" ? "" : n.substr(6);
    for (xmlNsPtr ns = node_->nsDef; ns; ns = ns->next) {
      std::string p = ns->prefix ? reinterpret_cast<const char*>(ns->prefix) : "";
      if (p == prefix) {
        // The old string is owned by the declaration and freed here. The value already passed
        // WholeText at the top, so the next line does not fail with the old address gone. Every
        // node that points to this declaration takes on the new address.
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(detail::WholeText(v));
        return;
      }
    }
    // This only declares the prefix; the element itself does not move into the namespace.
    xmlNewNs(node_, detail::WholeText(v), prefix.empty() ? nullptr : X(prefix));
    return;
  }
  if (xmlValidateQName(X(n), 0) != 0) detail::RaiseDom("The attribute name is not valid: " + n);
  xmlAttrPtr a = nullptr;
  if (auto colon = n.find(':'); colon != std::string::npos) {
    std::string prefix = n.substr(0, colon), local = n.substr(colon + 1);
    // The prefix is looked up on this element and its ancestors. With "a:b" and a declaration for
    // "a" in scope, the attribute becomes "b" in that namespace; otherwise the fallback below
    // makes one with the plain name "a:b" and no namespace.
    if (xmlNsPtr ns = xmlSearchNs(node_->doc, node_, X(prefix))) a = xmlNewNsProp(node_, ns, X(local), nullptr);
  }
  if (!a) a = xmlNewProp(node_, X(n), nullptr);
  if (!a) throw com::ComError(com::E_OUTOFMEMORY);
  detail::SetAttrValue(a, value);
}

void Node::RemoveAttribute(std::string_view name) {
  RequireElement();
  xmlAttrPtr a = detail::FindAttribute(node_, name);
  // Removing an attribute that is not there does nothing and is not an error.
  if (!a) return;
  auto* n = reinterpret_cast<xmlNodePtr>(a);
  if (n->_private) detail::Detach(n);  // a script holds it: keep it, out of the element
  else xmlRemoveProp(a);
}

com::ComPtr<Node> Node::GetAttributeNode(std::string_view name) const {
  // Unlike Attribute, this does not look among the namespace declarations, which have no attribute
  // node to wrap.
  RequireElement();
  return Wrap(reinterpret_cast<xmlNodePtr>(detail::FindAttribute(node_, name)));
}

com::ComPtr<Node> Node::SetAttributeNode(Node& attr) {
  RequireElement();
  com::ComPtr<Node> keep(&attr);
  xmlNodePtr a = attr.node_;
  if (a->type != XML_ATTRIBUTE_NODE) detail::RaiseDom("Only an attribute node can be set as an attribute.");
  // Already set on this element: nothing is replaced, so null is returned. An attribute of another
  // element has to be removed there first.
  if (a->parent == node_) return {};
  if (a->parent) detail::RaiseDom("The attribute is in use by another element.");
  // An attribute of the same name is taken out first, so the element does not end up with two, and
  // it is returned to the caller.
  com::ComPtr<Node> replaced = GetAttributeNode(detail::QualifiedName(a));
  if (replaced) detail::Detach(replaced->node_);
  detail::Touch();
  // The attribute gets an owner again and must not stay listed as taken out. This comes before the
  // adoption, while the attribute still leads to its old holder.
  detail::HolderOf(a)->orphans.erase(a);
  if (a->doc != node_->doc) {
    xmlDOMWrapAdoptNode(nullptr, a->doc, a, node_->doc, node_, 0);
    // The wrapper has to share the new document's holder, since that is now the one that keeps the
    // node's memory alive.
    detail::NodeAccess::Holder(attr) = holder_;
  }
  auto* prop = reinterpret_cast<xmlAttrPtr>(a);
  // The attribute goes to the end of the element's list by hand, with both directions of the chain
  // set, so the order of the existing attributes stays.
  prop->parent = node_;
  prop->next = nullptr;
  prop->prev = nullptr;
  if (!node_->properties) {
    node_->properties = prop;
  } else {
    xmlAttrPtr last = node_->properties;
    while (last->next) last = last->next;
    last->next = prop;
    prop->prev = last;
  }
  return replaced;
}

// ---- automation ----

com::Variant Node::getAttributeMember(const std::string& name) const {
  auto v = Attribute(name);
  return v ? com::Variant(std::move(*v)) : com::Variant::Null();
}

void Node::setAttributeMember(const std::string& name, const com::Variant& value) {
  SetAttribute(name, value.ToString());
}

void Node::removeAttributeMember(const std::string& name) { RemoveAttribute(name); }

com::ComPtr<Node> Node::getAttributeNodeMember(const std::string& name) const {
  return GetAttributeNode(name);
}

com::ComPtr<Node> Node::appendChildMember(com::IDispatch* child) {
  return AppendChild(RequireNode(child));
}

com::ComPtr<Node> Node::insertBeforeMember(com::IDispatch* child, const com::Variant& before) {
  Node& c = RequireNode(child);
  // Kept in a counted pointer so that the reference node stays alive until the insertion is done.
  com::ComPtr<Node> ref = NodeOrNull(before);
  return InsertBefore(c, ref.get());
}

com::ComPtr<Node> Node::removeChildMember(com::IDispatch* child) {
  return RemoveChild(RequireNode(child));
}

com::ComPtr<Node> Node::replaceChildMember(com::IDispatch* replacement, com::IDispatch* old) {
  return ReplaceChild(RequireNode(replacement), RequireNode(old));
}

com::ComPtr<Node> Node::setAttributeNodeMember(com::IDispatch* attr) {
  return SetAttributeNode(RequireNode(attr));
}

com::ComPtr<Node> Node::cloneNodeMember(const com::Variant& deep) const {
  // Without an argument the copy is shallow.
  return CloneNode(deep.IsMissing() ? false : deep.ToBool());
}

const com::DispatchTable& Node::Members() {
  // One table serves all node types, and Document builds its own on top of it. That is why element
  // members such as tagName and getAttribute are listed here too; tagName is simply nodeName under
  // a second name.
  static const auto table = com::DispatchTable::Build<Node>("IXMLDOMNode")
      .Get("nodeName", &Node::nodeName)
      .Property("nodeValue", &Node::nodeValue, &Node::put_nodeValue)
      .Get("nodeType", &Node::nodeType)
      .Get("parentNode", &Node::parentNode)
      .Get("childNodes", &Node::childNodes)
      .Get("firstChild", &Node::firstChild)
      .Get("lastChild", &Node::lastChild)
      .Get("previousSibling", &Node::previousSibling)
      .Get("nextSibling", &Node::nextSibling)
      .Get("attributes", &Node::attributes)
      .Method("insertBefore", &Node::insertBeforeMember)
      .Method("replaceChild", &Node::replaceChildMember)
      .Method("removeChild", &Node::removeChildMember)
      .Method("appendChild", &Node::appendChildMember)
      .Method("hasChildNodes", &Node::hasChildNodes)
      .Get("ownerDocument", &Node::ownerDocument)
      .Method("cloneNode", &Node::cloneNodeMember)
      .Property("text", &Node::text, &Node::put_text)
      .Get("xml", &Node::xml)
      .Method("selectNodes", &Node::SelectNodes)
      .Method("selectSingleNode", &Node::SelectSingleNode)
      .Get("namespaceURI", &Node::namespaceURI)
      .Get("prefix", &Node::prefix)
      .Get("baseName", &Node::baseName)
      .Get("tagName", &Node::nodeName)
      .Method("getAttribute", &Node::getAttributeMember)
      .Method("setAttribute", &Node::setAttributeMember)
      .Method("removeAttribute", &Node::removeAttributeMember)
      .Method("getAttributeNode", &Node::getAttributeNodeMember)
      .Method("setAttributeNode", &Node::setAttributeNodeMember)
      .Done();
  return table;
}

const com::DispatchTable& Node::Table() const { return Members(); }

namespace detail {

com::ComPtr<Node> NodeAccess::MakeNode(std::shared_ptr<DocHolder> holder, xmlNodePtr node) {
  // The constructor overwrites the node's _private, so this is only for a node that has no wrapper
  // yet.
  return com::ComPtr<Node>(new Node(std::move(holder), node));
}

}  // namespace detail
}  // namespace xml
