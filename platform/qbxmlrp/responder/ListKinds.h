// The lists the responder keeps (accounts, classes, customers, vendors, employees, other
// names): one table of kinds from which their add, modify and query descriptions, their
// statements and their returned records all come, and the look-up of references to them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Request.h"

namespace qbxmlrp {
class Kinds;
}

namespace qbxmlrp {

struct ListField {
  std::string path;    // "BillAddress/Addr1"
  std::string column;  // its column
  std::string form;    // its value form in the descriptions
  bool required = false;  // on add
  bool secret = false;    // stored protected, answered masked
  // A kept aggregate (form "kept"): the `path` elements of an add, or the `modElement` ones of a
  // modify (which replace what was kept), kept whole and answered as `retElement` elements
  // after the other fields. Its description is the kind's add and modify tail.
  std::string modElement{}, retElement{};
  // Where the field appears: an opening balance only in the add, a price level's type only in
  // the answer.
  bool inAdd = true, inMod = true, answered = true;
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

  // What the smaller lists vary (the first lists keep the defaults).
  std::string nameElement = "Name";  // the element holding the record's name ("Initial"); "" for none
  bool uniqueNames = true;           // a second record of the name is refused (3100)
  bool addable = true, modifiable = true;
  bool ownTable = false;                // its table is made from its fields when missing
  std::vector<std::string> nameShared{};  // the other kinds whose names its names must differ from
  std::string addLine{};                // the add aggregate's description when not the usual one
  std::string addTail{}, modTail{};     // described after the fields, kept nowhere
  // Checks and completes an add's or modify's values in field order (references looked up);
  // a status refuses the request.
  std::function<std::optional<Status>(RequestContext&, std::vector<std::optional<std::string>>&)> complete{};
  // The kind's own query filters as SQL conditions over its columns, each with its values.
  using Filter =
      std::function<void(const xml::Node& rq, std::vector<std::pair<std::string, std::vector<std::string>>>& conditions)>;
  Filter filter{};
};

// The smaller lists' kinds (simple lists, terms, tax codes, price levels, payroll items,
// currencies), appended to the table.
void AddSimpleListKinds(std::vector<ListKind>& table);
// Makes the tables of the kinds that own one where the company file lacks them, and the
// records a new company starts with in lists that have no add request.
void EnsureListTables(CompanyFile& company);
// The records of several kinds answered by one query, in name order (the entity and terms
// queries).
Status UnionQuery(RequestContext& ctx, const std::vector<const ListKind*>& kinds);
// TermsQueryRq: both kinds of terms together.
void AddTermsKinds(Kinds& kinds);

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
