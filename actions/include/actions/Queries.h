// The statements of the four queries, the open-tasks widget's list and the reminder check, as
// texts in the open document's dialect (SQL Server when `sqlServer`, else Jet), and their runs
// on the open document. Every value enters through the core's SQL literal helper or as a whole
// number. In a Group or SearchString pattern "*" becomes "%", "%" and "_" keep their meaning
// as wildcards, and a "[" is bracketed so that it matches itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "actions/Records.h"
#include "com/collection.h"

namespace actions::queries {

struct Dialect {
  bool sqlServer = false;
  bool grantsLoaded = false;
};

// GetAssignments; `conflicts` is set to the number of EntityId, UserId and IsUser given when more
// than one of them is (each is reported once; the statement carries all their conditions).
std::string AssignmentsSql(const ActionCriteria* c, const std::string& sortDirection, bool includeDeleted, Dialect d,
                           int* conflicts = nullptr);
std::string ByUserSql(const com::Variant& userId, const ActionCriteria* c, Dialect d);
std::string ByEntitySql(const com::Variant& entityId, const ActionCriteria* c, const com::Variant& grantId,
                        const com::Variant& paymentId, const com::Variant& giftId, Dialect d);
std::string ActionsSql(const ActionCriteria* c, Dialect d);
// The open tasks of `userId` for a widget view (100 to 103) on the day `today` (an OLE day).
std::string WidgetSql(std::int32_t view, std::int32_t userId, double today, Dialect d);

// The dialect of the open document and whether the grants module is loaded.
Dialect CurrentDialect();

// The runs: collections of Assignment (keyed by assignment id for GetAssignments) and Action.
com::ComPtr<com::Collection> GetAssignments(const ActionCriteria* c, const std::string& sortDirection,
                                            bool includeDeleted);
com::ComPtr<com::Collection> GetEntityAssignmentsByUser(const com::Variant& userId, const ActionCriteria* c);
com::ComPtr<com::Collection> GetEntityAssignmentsByEntity(const com::Variant& entityId, const ActionCriteria* c,
                                                          const com::Variant& grantId, const com::Variant& paymentId,
                                                          const com::Variant& giftId);
com::ComPtr<com::Collection> GetActions(const ActionCriteria* c);

// The Assignment objects of a collection the queries answered.
std::vector<com::ComPtr<Assignment>> AssignmentsOf(const com::Collection& c);

}  // namespace actions::queries
