// The lists the responder keeps (accounts, classes, customers, vendors, employees, other
// names): one table of kinds from which their add, modify and query descriptions, their
// statements and their returned records all come, and the look-up of references to them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Request.h"

namespace qbxmlrp {

struct ListField {
  std::string path;    // "BillAddress/Addr1"
  std::string column;  // its column
  std::string form;    // its value form in the descriptions
  bool required = false;  // on add
  bool secret = false;    // stored protected, answered masked
};

struct ListKind {
  std::string name;   // "Customer": CustomerAddRq, CustomerRet, the event type
  std::string table;
  bool hasName = true;       // an employee's name is made of its first and last names
  bool hierarchical = true;  // ParentRef, FullName, Sublevel
  bool nameList = false;     // shares its names with the other name lists
  std::string balance;       // "account", "entity" or ""
  std::vector<ListField> fields;
  std::string queryFilters;  // extra query filters after the common ones
};

const std::vector<ListKind>& ListKindTable();
const ListKind* FindListKind(std::string_view name);

// The ListID of the record of `kind` a reference names (its ListID first, then its full
// name), or nullopt.
std::optional<std::string> Resolve(CompanyFile& company, const ListKind& kind, const Ref& ref);
// The ListID of any name list's record a reference names.
std::optional<std::string> ResolveEntity(CompanyFile& company, const Ref& ref);
// "ListID" or "FullName" text of a reference, for messages.
std::string RefText(const Ref& ref);

}  // namespace qbxmlrp
