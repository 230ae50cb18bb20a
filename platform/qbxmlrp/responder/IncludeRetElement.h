// `IncludeRetElement` on every query: the records of a query's answer keep only the elements
// the request named (a kind that already chose them loses nothing more).
#pragma once

#include <string>
#include <vector>

namespace qbxmlrp {

std::string KeepIncludedElements(const std::string& body, const std::vector<std::string>& names);

}  // namespace qbxmlrp
