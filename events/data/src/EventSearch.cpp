// The event search (see data/EventsManage.h).
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"

namespace events {

using com::Variant;

namespace {

// The flag is shared by all the conditions of one statement: the first gets WHERE, the later ones
// AND, whichever of them are present.
void AppendWhereOrAnd(std::string& where, bool& started) {
  where += started ? " AND " : " WHERE ";
  started = true;
}

// The columns a loaded event takes from its row, in the order they are read.
constexpr const char* kLoadedColumns[] = {"Id", "Name",          "Description",     "FKLocationId",   "StartDateTime",
                                          "EndDateTime",   "RSVPDateTime",    "MaxCapacity",    "MinCapacity",
                                          "FKCategoryId",  "FKStatusId",      "FKCoordinatorId", "RevenueGoal",
                                          "AttendanceGoal", "FKFundId",       "FKCampaignId",   "FKAppealId",
                                          "Notes",         "CreateUser",      "CreateDate",     "LastUpdateUser",
                                          "LastUpdateDate"};

}  // namespace

// Turns the criteria into one SELECT whose conditions must all hold. With MaxRows 10 and
// FKStatusId 3 as the only criteria set, it starts with SELECT TOP 10 and has the single condition
// on FKStatusId.
std::string EventsManage::SearchSql(const cEventsCriteria& c) {
  // Empty, 0 and negative numbers all mean no limit. With a limit, CustomOrderBy decides which
  // rows are kept; without an order the database is free to choose.
  const std::int32_t maxRows = c.Field("MaxRows").IsEmpty() ? 0 : c.Field("MaxRows").ToInt32();
  std::string sql = maxRows > 0 ? "SELECT TOP " + std::to_string(maxRows) + " * FROM events_event_info "
                                : std::string("SELECT  * FROM events_event_info ");
  std::string where;
  bool started = false;
  // Pairs a criterion with its column, since the names can differ: EventId is matched against Id.
  struct Condition {
    const char* field;
    const char* column;
    std::int32_t kind;
  };
  static constexpr Condition kConditions[] = {
      {"EventId", "Id", benivo::icFOREIGN_KEY},
      {"FKLocationId", "FKLocationId", benivo::icNUMBER},
      {"FKCategoryId", "FKCategoryId", benivo::icNUMBER},
      {"FKStatusId", "FKStatusId", benivo::icNUMBER},
      {"FKCoordinatorId", "FKCoordinatorId", benivo::icNUMBER},
      {"FKFundId", "FKFundId", benivo::icFOREIGN_KEY},
      {"FKCampaignId", "FKCampaignId", benivo::icFOREIGN_KEY},
      {"FKAppealId", "FKAppealId", benivo::icFOREIGN_KEY},
  };
  for (const Condition& k : kConditions) {
    const Variant& v = c.Field(k.field);
    // Only an Empty criterion is left out. A 0 is a value that was set, so it does add a
    // condition.
    if (v.IsEmpty()) continue;
    AppendWhereOrAnd(where, started);
    // An id of 0 is NULL, which nothing equals: a fund id 0 matches no event.
    where += std::string(k.column) + " = " + kit::VToSQL(v, k.kind);
  }
  const Variant& search = c.Field("SearchString");
  if (!search.IsEmpty() && !search.ToDisplayString().empty()) {
    AppendWhereOrAnd(where, started);
    where += "Name LIKE " + kit::VToSQL(Variant(kit::LikeWords(search.ToDisplayString())), benivo::icSTRING);
  }
  // The module's own SQL (never page or user input), added as it stands.
  const Variant& custom = c.Field("CustomWhere");
  if (!custom.IsEmpty() && !custom.ToDisplayString().empty()) {
    // The text joins the other conditions without parentheses. AND binds tighter than OR, so a
    // text with an OR in it has to bring its own.
    AppendWhereOrAnd(where, started);
    where += custom.ToDisplayString();
  }
  std::string order;
  const Variant& orderBy = c.Field("CustomOrderBy");
  // The criterion holds just the columns and directions; the keywords are added here, after the
  // conditions, where SQL expects them.
  if (!orderBy.IsEmpty() && !orderBy.ToDisplayString().empty()) order = " ORDER BY " + orderBy.ToDisplayString();
  return sql + where + order;
}

// A search that matches nothing gives an empty collection, which GetEvent reads as no such event.
// An Empty answer is kept for a missing criteria object or a failure, both reported here.
Variant EventsManage::GetEventsBySearch(const Variant& SearchClass) {
  const Variant& arg = SearchClass.Deref();
  if (arg.IsNothing()) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "The GetEventsBySearch method requires a valid search class");
    return {};
  }
  try {
    auto* criteria = arg.IsObject() ? dynamic_cast<cEventsCriteria*>(arg.RawDispatch()) : nullptr;
    // Raised inside the try, so a wrong class is reported by the same handler as a failed query.
    if (!criteria) com::RaiseTypeMismatch("EventsManage");
    auto events = com::MakeObject<cEvents>();
    // The factory supplies a fresh cEvent for LoadRecords to fill, so the collection holds full
    // events and not plain field records.
    for (const auto& e : data::LoadRecords(SearchSql(*criteria), kLoadedColumns,
                                           [] { return com::ComPtr<kit::FieldRecord>(com::MakeObject<cEvent>().get()); })) {
      // The key is the id as text, "12" for event 12, whereas GetParts keys its lists by the
      // number.
      Variant k(std::to_string(e->Int("Id")));
      events->Add(Variant(e.get()), k);
    }
    return Variant(events.get());
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "GetEventsBySearch could not be executed err=" + e.description() + ")",
              std::int32_t{1717});
    return {};
  }
}

}  // namespace events
