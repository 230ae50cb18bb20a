// XPath 1.0 evaluation for selectNodes and selectSingleNode. Private to the layer.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace xml::detail {

class DocHolder;

// The nodes `expression` selects from `context`, in document order, with the prefixes of
// the document's SelectionNamespaces. Raises an error for an invalid expression or one that
// does not give a node set.
std::vector<xmlNodePtr> EvaluateXPath(xmlNodePtr context, const DocHolder& settings,
                                      const std::string& expression);

}  // namespace xml::detail
