// The bond between libxml2's trees and the automation nodes: who owns a libxml2 document,
// which Node stands for which libxml2 node, and the tree changes that keep both right when
// nodes are taken out, put back or carried into another document. Private to the layer.
//
// Invariants:
//  - every xmlDoc's _private is its DocHolder; every other node's _private is its Node
//    wrapper or null (attribute children are never wrapped);
//  - a wrapper holds the DocHolder of its node's current document;
//  - a subtree taken out of its tree is an orphan of its document's holder, freed with the
//    holder, or as soon as it has no wrapper left.
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "com/object.h"
#include "com/variant.h"
#include "xml/document.h"
#include "xml/node.h"

namespace xml::detail {

class DocHolder : public std::enable_shared_from_this<DocHolder> {
 public:
  // Takes ownership of `doc`.
  static std::shared_ptr<DocHolder> Own(xmlDocPtr doc);
  ~DocHolder();

  xmlDocPtr doc = nullptr;
  std::unordered_set<xmlNodePtr> orphans;
  Document* documentObject = nullptr;  // the Document standing for `doc`, if any
  bool declaration = false;            // the source began with an XML declaration
  // Selection settings, carried from one load to the next.
  std::string selectionLanguage = "XPath";
  std::string selectionNamespaces;

 private:
  DocHolder() = default;
};

// A new empty document (no dictionary, so nodes may move between documents).
std::shared_ptr<DocHolder> NewEmptyDocument();
std::shared_ptr<DocHolder> HolderOf(xmlNodePtr node);

// The wrapper of `node` (made on first request); null for null.
com::ComPtr<Node> Wrap(xmlNodePtr node);
// A node just made and not in any tree: recorded as an orphan and wrapped.
com::ComPtr<Node> WrapNew(xmlNodePtr node);

// Structural changes bump this, so live lists know their cached position is stale.
std::uint64_t TreeVersion() noexcept;
void Touch() noexcept;

// Takes `node` out of its tree; its namespace references stay valid; it becomes an orphan.
void Detach(xmlNodePtr node);
// Puts `node` (already checked to be allowed there) under `parent` before `before` (null:
// at the end), carrying it over from another document when needed.
void Link(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before);
// Removes `node` for good: freed when nothing wraps a node of it, else kept as an orphan.
void Discard(xmlNodePtr node);
// Whether a node of the subtree (attributes included) has a wrapper.
bool HasWrappers(xmlNodePtr node);

// Names and text as the DOM shows them.
std::string QualifiedName(xmlNodePtr node);
std::string LocalName(xmlNodePtr node);
std::string Content(xmlNodePtr node);
// Replaces the value of attribute `attr` with the literal text `value`.
void SetAttrValue(xmlAttrPtr attr, std::string_view value);
// The attribute with qualified name `name`, or null.
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view name);
// Serialization of one node, UTF-8, without declaration.
std::string Serialize(xmlNodePtr node);

// `text` without the spaces and line ends at its end (libxml2's messages end in "\n").
std::string TrimEnd(std::string text);
// A path as written on Windows, with "/" for every "\".
std::string SlashPath(std::string path);

// Raises the DOM error `description` (E_FAIL with the text, as MSXML reports them).
[[noreturn]] void RaiseDom(const std::string& description);
// `text` as the document's text, whole: raises a DOM error for a NUL character, which no XML
// document can hold (libxml2 would end the text there, keeping a shorter one).
const xmlChar* WholeText(const std::string& text);

struct NodeAccess {
  static std::shared_ptr<DocHolder>& Holder(Node& n) { return n.holder_; }
  static com::ComPtr<Node> MakeNode(std::shared_ptr<DocHolder> holder, xmlNodePtr node);
  static com::ComPtr<Node> MakeDocument(std::shared_ptr<DocHolder> holder);
};

}  // namespace xml::detail
