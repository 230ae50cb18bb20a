// Reading a tree through views: libxml2's nodes directly, with the names and texts the DOM
// members give.
#include "xml/node_view.h"

#include "tree.h"

namespace xml {
namespace {

std::string_view Chars(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// A node whose text is its own content and has no children to walk.
bool IsLeafText(xmlNodePtr n) { return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE; }

}  // namespace

NodeType NodeView::Type() const {
  switch (node_->type) {
    case XML_HTML_DOCUMENT_NODE: return NodeType::Document;
    case XML_DTD_NODE: return NodeType::DocumentType;
    default: return static_cast<NodeType>(node_->type);
  }
}

bool NodeView::IsElement() const { return node_ && node_->type == XML_ELEMENT_NODE; }

bool NodeView::NameIs(std::string_view qualified) const {
  if (!node_ || (node_->type != XML_ELEMENT_NODE && node_->type != XML_ATTRIBUTE_NODE)) return false;
  const std::string_view name = Chars(node_->name);
  if (!node_->ns || !node_->ns->prefix) return name == qualified;
  const std::string_view prefix = Chars(node_->ns->prefix);
  return qualified.size() == prefix.size() + 1 + name.size() && qualified.starts_with(prefix) &&
         qualified[prefix.size()] == ':' && qualified.ends_with(name);
}

std::string NodeView::Name() const { return detail::QualifiedName(node_); }

NodeView NodeView::FirstChild() const {
  return NodeView(node_->type == XML_ATTRIBUTE_NODE ? nullptr : node_->children);
}

NodeView NodeView::Next() const { return NodeView(node_->type == XML_ATTRIBUTE_NODE ? nullptr : node_->next); }

NodeView NodeView::FirstElement() const {
  NodeView c = FirstChild();
  while (c && !c.IsElement()) c = c.Next();
  return c;
}

NodeView NodeView::NextElement() const {
  NodeView c = Next();
  while (c && !c.IsElement()) c = c.Next();
  return c;
}

NodeView NodeView::Child(std::string_view qualified) const {
  for (NodeView c = FirstElement(); c; c = c.NextElement())
    if (c.NameIs(qualified)) return c;
  return {};
}

bool NodeView::HasElementChildren() const { return bool(FirstElement()); }

std::string NodeView::Text() const {
  // An element of one text node, the usual leaf, is read without a copy of libxml2's own.
  if (node_->type == XML_ELEMENT_NODE) {
    xmlNodePtr c = node_->children;
    if (!c) return {};
    if (!c->next && IsLeafText(c)) return std::string(Chars(c->content));
  }
  if (IsLeafText(node_)) return std::string(Chars(node_->content));
  return NodeView::Wrap()->text();
}

bool NodeView::TextIsBlank() const {
  auto blank = [](std::string_view t) { return t.find_first_not_of(" \t\r\n") == std::string_view::npos; };
  if (IsLeafText(node_)) return blank(Chars(node_->content));
  return blank(Text());
}

std::optional<std::string> NodeView::Attribute(std::string_view qualified) const {
  if (node_->type == XML_ELEMENT_NODE && !node_->nsDef) {
    for (xmlAttrPtr a = node_->properties; a; a = a->next) {
      if (!NodeView(reinterpret_cast<xmlNodePtr>(a)).NameIs(qualified)) continue;
      xmlNodePtr t = a->children;
      if (!t) return std::string();
      if (!t->next && t->type == XML_TEXT_NODE) return std::string(Chars(t->content));
      return detail::Content(reinterpret_cast<xmlNodePtr>(a));
    }
    return std::nullopt;
  }
  return NodeView::Wrap()->Attribute(qualified);
}

com::ComPtr<Node> NodeView::Wrap() const { return detail::Wrap(node_); }

}  // namespace xml
