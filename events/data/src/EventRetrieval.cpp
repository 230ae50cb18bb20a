// Retrieval of events and the validity of an action on one (see data/EventsManage.h).
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "data/EventsManage.h"
#include "data/RecordSave.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"

namespace events {

using com::Variant;

// ValidAction does the work here: it gets the verbs an event allows and two callbacks, one that
// loads an existing event and one that makes a blank one. The loader goes by name through the
// events services' EventsManage and not through this object, so GetEvent must stay in the dispatch
// table under that name.
bool EventsManage::IsValidEventAction(const Variant& EventId, const Variant& Action, Variant& errormessage,
                                      Variant& EventObject) {
  static constexpr data::ActionVerb kVerbs[] = {
      {EventsActions::Create, "Create"}, {EventsActions::Edit, "Edit"}, {EventsActions::View, "View"}, {EventsActions::Delete, "Delete"}, {EventsActions::Copy, "Copy"}};
  return data::ValidAction(
      "event", kVerbs, EventId, Action,
      [](std::int32_t id) { return com::Call(com::Get(kit::GetEventsServices(), "EventsManage"), "GetEvent", id); },
      [this] { return GetNewEvent(); }, errormessage, EventObject);
}

// Both start values mean no restriction to SearchSql: a MaxRows of 0 adds no TOP and an empty
// SearchString adds no LIKE. GetEvents relies on this to list every event.
Variant EventsManage::GetNewEventsCriteria() {
  auto c = com::MakeObject<cEventsCriteria>();
  c->Field("SearchString") = Variant(std::string());
  c->Field("MaxRows") = Variant(std::int32_t{0});
  return Variant(c.get());
}

Variant EventsManage::GetNewEvent() {
  auto e = com::MakeObject<cEvent>();
  // A fund id of 0 stands for no fund, and Validate skips it. The campaign and appeal ids of 1 are
  // looked up in their code lists like chosen ones.
  e->Put("FKFundId", Variant(std::int32_t{0}));
  e->Put("FKCampaignId", Variant(std::int32_t{1}));
  e->Put("FKAppealId", Variant(std::int32_t{1}));
  // The two marks are set after the fields, so a blank event leaves here as new and unchanged
  // whatever filling it did to them.
  e->SetIsNew(Variant(true));
  e->SetIsDirty(Variant(false));
  return Variant(e.get());
}

// A search by id that takes the first hit. Nothing means that no event has the id; an Empty value
// means that the retrieval failed and was reported.
Variant EventsManage::GetEvent(const Variant& EventId) {
  // The id is kept as text before it is converted, so the failure message can show a value that is
  // no number.
  const std::string given = EventId.Deref().ToDisplayString();
  try {
    const std::int32_t id = EventId.Deref().ToInt32();
    if (id < 1)
      com::Call(modkit::Shell(), "ErrorUnexpected",
                "Could not retrieve event because event id is not valid (eventid=" + given + ")");
    const Variant criteria = GetNewEventsCriteria();
    dynamic_cast<cEventsCriteria&>(*criteria.RawDispatch()).Field("EventId") = Variant(id);
    Variant found = GetEventsBySearch(criteria);
    auto* events = dynamic_cast<cEvents*>(found.Deref().RawDispatch());
    if (!events || events->View().empty()) return Variant::Nothing();
    return events->View().front();
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected",
              "GetEvent could not be executed (eventid=" + given + ", err=" + e.description() + ")", std::int32_t{1717});
    return {};
  }
}

Variant EventsManage::GetEvents() {
  try {
    return GetEventsBySearch(GetNewEventsCriteria());
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "GetEvents could not be executed err=" + e.description() + ")",
              std::int32_t{1717});
    return {};
  }
}

// Selects just the key column and looks whether a first row is there; an answer without a
// recordset counts as no record.
bool EventsManage::RecordExists(const std::string& table, const std::string& keyField, std::int32_t id) {
  ado::RowReader rows(
      com::Call(data::Document(), "GetDataSet", "SELECT " + keyField + " FROM " + table + " WHERE " + keyField + "=" + std::to_string(id)));
  return rows.HasRecordset() && !rows.AtEnd();
}

}  // namespace events
