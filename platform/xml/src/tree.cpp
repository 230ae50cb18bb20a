// Ownership and tree surgery over libxml2. Nodes are linked by hand rather than with
// xmlAddChild and friends, because those merge adjacent text nodes and free the one added,
// which would pull a node out from under a script that holds it.
#include "tree.h"

#include <libxml/xmlsave.h>

#include <atomic>

#include "com/error.h"
#include "com/strings.h"

namespace xml::detail {
namespace {

std::atomic<std::uint64_t> gVersion{1};

const char* Chars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

template <class F>
void ForEachInSubtree(xmlNodePtr node, F&& f) {
  f(node);
  if (node->type == XML_ELEMENT_NODE)
    for (xmlAttrPtr a = node->properties; a; a = a->next) f(reinterpret_cast<xmlNodePtr>(a));
  if (node->type == XML_ATTRIBUTE_NODE || node->type == XML_ENTITY_REF_NODE) return;
  for (xmlNodePtr c = node->children; c; c = c->next) ForEachInSubtree(c, f);
}

// Points the wrappers of `node`'s subtree at the holder of the document it now belongs to.
void Rehome(xmlNodePtr node, const std::shared_ptr<DocHolder>& to) {
  ForEachInSubtree(node, [&](xmlNodePtr n) {
    if (n->_private) NodeAccess::Holder(*static_cast<Node*>(n->_private)) = to;
  });
}

}  // namespace

std::shared_ptr<DocHolder> DocHolder::Own(xmlDocPtr doc) {
  std::shared_ptr<DocHolder> h(new DocHolder());
  h->doc = doc;
  doc->_private = h.get();
  return h;
}

DocHolder::~DocHolder() {
  for (xmlNodePtr n : orphans) xmlFreeNode(n);
  if (doc) xmlFreeDoc(doc);
}

std::shared_ptr<DocHolder> NewEmptyDocument() {
  xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (!doc) throw com::ComError(com::E_OUTOFMEMORY);
  return DocHolder::Own(doc);
}

std::shared_ptr<DocHolder> HolderOf(xmlNodePtr node) {
  xmlDocPtr doc = node->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(node) : node->doc;
  return static_cast<DocHolder*>(doc->_private)->shared_from_this();
}

com::ComPtr<Node> Wrap(xmlNodePtr node) {
  if (!node) return {};
  if (node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE) {
    auto holder = HolderOf(node);
    if (holder->documentObject) return com::ComPtr<Node>(holder->documentObject);
    return NodeAccess::MakeDocument(holder);
  }
  if (node->_private) return com::ComPtr<Node>(static_cast<Node*>(node->_private));
  return NodeAccess::MakeNode(HolderOf(node), node);
}

com::ComPtr<Node> WrapNew(xmlNodePtr node) {
  if (!node) throw com::ComError(com::E_OUTOFMEMORY);
  HolderOf(node)->orphans.insert(node);
  return Wrap(node);
}

std::uint64_t TreeVersion() noexcept { return gVersion.load(std::memory_order_relaxed); }
void Touch() noexcept { gVersion.fetch_add(1, std::memory_order_relaxed); }

void Detach(xmlNodePtr node) {
  if (!node->parent) return;
  Touch();
  // The namespace-aware removal knows only element content; anything else is just unlinked.
  if (node->type == XML_ATTRIBUTE_NODE || xmlDOMWrapRemoveNode(nullptr, node->doc, node, 0) != 0 ||
      node->parent)
    xmlUnlinkNode(node);
  HolderOf(node)->orphans.insert(node);
}

void Link(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before) {
  Touch();
  if (node->parent) {
    xmlUnlinkNode(node);
  } else {
    HolderOf(node)->orphans.erase(node);
  }
  xmlDocPtr target = parent->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(parent) : parent->doc;
  if (node->doc != target) {
    xmlDOMWrapAdoptNode(nullptr, node->doc, node, target, parent, 0);
    Rehome(node, HolderOf(parent));
  }
  node->parent = parent;
  node->next = before;
  node->prev = before ? before->prev : parent->last;
  if (node->prev) node->prev->next = node;
  else parent->children = node;
  if (before) before->prev = node;
  else parent->last = node;
  if (node->type == XML_ELEMENT_NODE) xmlDOMWrapReconcileNamespaces(nullptr, node, 0);
}

bool HasWrappers(xmlNodePtr node) {
  bool found = false;
  ForEachInSubtree(node, [&](xmlNodePtr n) { found |= n->_private != nullptr; });
  return found;
}

void Discard(xmlNodePtr node) {
  Detach(node);
  if (!HasWrappers(node)) {
    HolderOf(node)->orphans.erase(node);
    xmlFreeNode(node);
  }
}

std::string LocalName(xmlNodePtr node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
      std::string name = node->name ? Chars(node->name) : "";
      if (!node->ns) {
        // A prefixed name made without a namespace ("p:x" from createElement).
        if (auto colon = name.find(':'); colon != std::string::npos) return name.substr(colon + 1);
      }
      return name;
    }
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
    case XML_DTD_NODE:
      return node->name ? Chars(node->name) : "";
    default:
      return "";
  }
}

std::string QualifiedName(xmlNodePtr node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
      std::string name = node->name ? Chars(node->name) : "";
      if (node->ns && node->ns->prefix) return std::string(Chars(node->ns->prefix)) + ":" + name;
      return name;
    }
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return node->name ? Chars(node->name) : "";
  }
}

std::string Content(xmlNodePtr node) {
  xmlChar* c = xmlNodeGetContent(node);
  std::string out = c ? Chars(c) : "";
  xmlFree(c);
  return out;
}

void SetAttrValue(xmlAttrPtr attr, std::string_view value) {
  std::string v(value);
  xmlNodePtr text = xmlNewDocText(attr->doc, WholeText(v));
  if (!text) throw com::ComError(com::E_OUTOFMEMORY);
  if (attr->children) xmlFreeNodeList(attr->children);
  text->parent = reinterpret_cast<xmlNodePtr>(attr);
  attr->children = attr->last = text;
}

xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view name) {
  for (xmlAttrPtr a = element->properties; a; a = a->next)
    if (QualifiedName(reinterpret_cast<xmlNodePtr>(a)) == name) return a;
  return nullptr;
}

std::string Serialize(xmlNodePtr node) {
  if (node->type == XML_ATTRIBUTE_NODE) {
    // An attribute alone: name="value", as the attribute node's xml shows it.
    const std::string escaped = com::EscapeMarkup(
        Content(node), {.apostrophe = com::MarkupEscape::Apostrophe::Kept, .greaterThan = false});
    return QualifiedName(node) + "=\"" + escaped + "\"";
  }
  xmlBufferPtr buf = xmlBufferCreate();
  if (!buf) throw com::ComError(com::E_OUTOFMEMORY);
  xmlSaveCtxtPtr ctxt = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
  xmlSaveTree(ctxt, node);
  xmlSaveClose(ctxt);
  std::string out(Chars(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return out;
}

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

std::string SlashPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

void RaiseDom(const std::string& description) {
  throw com::ComError(com::E_FAIL, "msxml", description);
}

const xmlChar* WholeText(const std::string& text) {
  if (text.find('\0') != std::string::npos)
    RaiseDom("The text holds a NUL character (code 0), which an XML document cannot hold.");
  return reinterpret_cast<const xmlChar*>(text.c_str());
}

}  // namespace xml::detail
