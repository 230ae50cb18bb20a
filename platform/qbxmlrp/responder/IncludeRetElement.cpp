/*
 * Cuts each record of an answer down to the named child elements by parsing the body, dropping the
 * others and writing the records out again.
 */
#include "IncludeRetElement.h"

#include <set>

#include "xml/document.h"
#include "xml/node.h"

namespace qbxmlrp {

std::string KeepIncludedElements(const std::string& body, const std::vector<std::string>& names) {
  if (names.empty() || body.empty()) return body;
  const std::set<std::string> keep(names.begin(), names.end());
  auto doc = com::MakeObject<xml::Document>();
  // Several records side by side have no single root, so one is put around them; a body that still
  // does not parse goes back unchanged.
  if (!doc->LoadXml("<r>" + body + "</r>")) return body;
  std::string out;
  for (auto record = doc->documentElement()->firstChild(); record; record = record->nextSibling()) {
    if (record->Type() != xml::NodeType::Element) continue;
    // Collected first and removed afterwards, since the walk needs each child's link to its next
    // sibling.
    std::vector<com::ComPtr<xml::Node>> dropped;
    for (auto c = record->firstChild(); c; c = c->nextSibling())
      if (c->Type() == xml::NodeType::Element && !keep.count(c->baseName())) dropped.push_back(c);
    for (auto& c : dropped) record->RemoveChild(*c);
    out += record->xml();
  }
  return out;
}

}  // namespace qbxmlrp
