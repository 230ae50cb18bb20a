// Data-extension values as list and transaction records and the company answer them: the
// DataExtRet elements of one object for the owners a query names.
#pragma once

#include <string>
#include <vector>

#include "Request.h"

namespace qbxmlrp {

void WriteDataExtRets(RequestContext& ctx, const std::string& objectId, const std::vector<std::string>& ownerIds);

}  // namespace qbxmlrp
