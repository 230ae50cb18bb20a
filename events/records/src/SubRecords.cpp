// The records of an event's parts and their lists (see records/SubRecords.h).
#include "records/SubRecords.h"

#include <set>

#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "kit/Common.h"

namespace events {

namespace {

using com::Variant;
using kit::FieldDef;
using kit::FieldType;

// Holds the parts of an event as records whose values are described by field tables, and the lists
// that total them. Child collections are created or loaded on first read and then kept, while a
// failed load of reservations, lines or groups is not kept, so a later read tries again. An
// activity and a reservation line also compare a text fingerprint of their children with the one
// taken when they were last clean, which reveals edits made inside a child. Totals read their
// items by member name, and those about sponsorship share loaded activities through the outermost
// ActivityLookup alive. Each dispatch table is built once, with computed members given slots
// relative to a named stored field.
constexpr bool kTracked = true, kUntracked = false, kReadOnly = true;

// Adds the four audit entries to a field table, tracked or not as the argument says. Only the
// activity table passes kTracked. The expansion ends without a comma, so it stands last in each
// list.
#define BV_AUDIT(tracked)                                                                       \
  {"CreateUser", FieldType::Int32, tracked}, {"CreateDate", FieldType::Date, tracked},          \
      {"LastUpdateUser", FieldType::Int32, tracked}, { "LastUpdateDate", FieldType::Date, tracked }

constexpr FieldDef kExpenseFields[] = {{"Id", FieldType::Int32, kUntracked, kReadOnly},
                                        {"FKEventId", FieldType::Int32},
                                        {"ExpenseDate", FieldType::Date},
                                        {"Description", FieldType::Text},
                                        {"Amount", FieldType::Currency},
                                        BV_AUDIT(kUntracked)};
// QuantityAvailable and FKAppealId are also anchors: cEventActivity::Table finds the slots of its
// computed members by these names. Renaming either means changing it there too.
constexpr FieldDef kActivityFields[] = {{"Id", FieldType::Int32, kUntracked, kReadOnly},
                                         {"FKEventId", FieldType::Int32},
                                         {"Name", FieldType::Text},
                                         {"Description", FieldType::Text},
                                         {"ListPrice", FieldType::Currency},
                                         {"Cost", FieldType::Currency},
                                         {"QuantityAvailable", FieldType::Int32},
                                         {"Sponsorship", FieldType::Bool},
                                         {"QuantityType", FieldType::Int16},
                                         {"FKFundId", FieldType::Int32},
                                         {"FKCampaignId", FieldType::Int32},
                                         {"FKAppealId", FieldType::Int32},
                                         BV_AUDIT(kTracked)};
// Nothing here is tracked. A change to one of these values is noticed by the owning activity,
// whose fingerprint includes all four.
constexpr FieldDef kFieldFields[] = {{"FieldType", FieldType::Int16, kUntracked},
                                      {"Name", FieldType::Text, kUntracked},
                                      {"Description", FieldType::Text, kUntracked},
                                      {"DefaultValue", FieldType::Text, kUntracked}};
// Both values go into the fingerprint of the field that owns the item, so an edited item shows up
// as a change of the activity.
constexpr FieldDef kItemFields[] = {{"Name", FieldType::Text, kUntracked}, {"Visible", FieldType::Bool, kUntracked}};
// The reservation line that holds the answers compares all three values in its own fingerprint,
// which is why they need no tracking here.
constexpr FieldDef kAnswerFields[] = {{"FieldType", FieldType::Int16, kUntracked},
                                       {"Name", FieldType::Text, kUntracked},
                                       {"Value", FieldType::Text, kUntracked}};
// EventName and EventFKStatusId are shown with a reservation, never stored.
constexpr FieldDef kReservationFields[] = {{"Id", FieldType::Int32, kUntracked, kReadOnly},
                                            {"FKEventId", FieldType::Int32, kUntracked},
                                            {"EventName", FieldType::Text, kUntracked},
                                            {"EventFKStatusId", FieldType::Int32, kUntracked},
                                            {"FKdonorId", FieldType::Int32},
                                            {"ReservationDate", FieldType::Date},
                                            {"Description", FieldType::Text},
                                            {"AmountPaid", FieldType::Currency},
                                            BV_AUDIT(kUntracked)};
// A line's donor, names and existence come with it from the reservation and the activity.
// Its reservation, activity, price and quantity are tracked as its notes are (and an answer
// edited in place marks it too, ChildrenChanged): the data access writes a stored line only
// when it is dirty, so a changed price or quantity alone would otherwise be lost while the
// save reports success.
constexpr FieldDef kLineFields[] = {{"Id", FieldType::Int32, kUntracked},
                                     {"FKReservationId", FieldType::Int32},
                                     {"FKdonorId", FieldType::Int32, kUntracked},
                                     {"DonorName", FieldType::Text, kUntracked},
                                     {"DonorExists", FieldType::Bool, kUntracked},
                                     {"FKActivityId", FieldType::Int32},
                                     {"ActivityName", FieldType::Text, kUntracked},
                                     {"Price", FieldType::Currency},
                                     {"Quantity", FieldType::Int32},
                                     {"Notes", FieldType::Text},
                                     BV_AUDIT(kUntracked)};
// The groups' display text and the donor's name are loaded with a participant, never stored.
// Notes is tracked: the data access writes a stored participant's row only when it changed, so
// an edit of the notes alone would otherwise be lost.
constexpr FieldDef kParticipantFields[] = {{"Id", FieldType::Int32},
                                            {"FKEventId", FieldType::Int32, kUntracked},
                                            {"FKdonorId", FieldType::Int32},
                                            {"Status", FieldType::Int16},
                                            {"Notes", FieldType::Text},
                                            {"Attended", FieldType::Bool},
                                            {"InvitationGroupsString", FieldType::Text, kUntracked},
                                            {"ParticipantName", FieldType::Text, kUntracked, kReadOnly},
                                            {"IsSelected", FieldType::Bool},
                                            BV_AUDIT(kUntracked)};
// A membership row has no key of its own: its Id is its invitation group.
constexpr FieldDef kGroupFields[] = {{"ObjectType", FieldType::Text, kUntracked},
                                      {"Id", FieldType::Int32, kUntracked, kReadOnly, 4},
                                      {"FKEventId", FieldType::Int32},
                                      {"FKdonorId", FieldType::Int32},
                                      {"FKInvitationGroupId", FieldType::Int32},
                                      {"Name", FieldType::Text}};
constexpr FieldDef kTaskFields[] = {{"Id", FieldType::Int32, kUntracked, kReadOnly},
                                     {"FKEventId", FieldType::Int32},
                                     {"Name", FieldType::Text},
                                     {"Notes", FieldType::Text},
                                     {"DueDateTime", FieldType::Date},
                                     {"Completed", FieldType::Bool},
                                     {"FKAssignedToId", FieldType::Int32},
                                     BV_AUDIT(kUntracked)};
#undef BV_AUDIT

// The service is asked for on each call and not kept here.
com::Variant EventsManage() { return com::Get(kit::GetEventsServices(), "EventsManage"); }

// Callers often pass the pointer of a ComPtr that ends with the same statement, so they rely on
// the Variant to hold a reference of its own.
Variant Obj(com::IDispatch* p) { return Variant(p); }

// Gives the object in the Variant as a T without taking ownership, so the pointer is good only
// while something else holds the object.
template <class T>
T* As(const Variant& v) {
  auto* p = dynamic_cast<T*>(v.Deref().RawDispatch());
  // The cast gives null both for no object and for an object of another class, and both raise
  // error 13, a type mismatch.
  if (!p) com::Raise(13);
  return p;
}

// A held object collection, or a new empty one (a value that is no collection: type mismatch).
com::ComPtr<com::Collection> CollectionOf(const Variant& v) {
  // The cast asks for com::Collection itself, so another class that merely behaves like a
  // collection is refused with error 13. The result refers to the caller's own collection, not to
  // a copy of it.
  auto* c = dynamic_cast<com::Collection*>(v.Deref().RawDispatch());
  if (!c) com::Raise(13);
  return com::ComPtr<com::Collection>(c);
}

// Multiplies through Variant arithmetic and converts the product back to Currency, so 12.50 times
// 3 gives 37.50.
com::Currency Times(com::Currency price, std::int32_t quantity) {
  return com::VarMul(Variant(price), Variant(quantity)).ToCurrency();
}

// The second amount stays a Variant so that a value read by name can be added as it is. The sum
// goes back to Currency after each step, which keeps a running total in that type.
com::Currency Plus(com::Currency a, const Variant& b) { return com::VarAdd(Variant(a), b).ToCurrency(); }

// Serves records that have only stored fields and the common state members. Each T gets its own
// static table, so the name counts only on the first call for that T.
template <class T>
const com::DispatchTable& StateTable(const char* name) {
  static const auto t = com::DispatchTable::Build<T>(name).Inherit(kit::FieldRecord::StateMembers()).Done();
  return t;
}

}  // namespace

// ---- expenses ----

cEventExpense::cEventExpense() : FieldRecord("cEventExpense", kExpenseFields) {}
const com::DispatchTable& cEventExpense::Table() const { return StateTable<cEventExpense>("cEventExpense"); }

// Amounts of 10.00 and 2.50 give 12.50, and an empty list gives 0.
com::Currency cEventExpenses::Total() const {
  com::Currency sum{0};
  for (const Variant& e : View()) sum = Plus(sum, com::Get(e, "Amount"));
  return sum;
}

const com::DispatchTable& cEventExpenses::Table() const {
  // Total stands between the enumerator and DeletedItems.
  static const auto t = [] {
    auto b = com::DispatchTable::Build<cEventExpenses>("cEventExpenses");
    AddMembers(b, kit::kAllMembers | kit::kNewEnumName, [](auto& own) { own.Get("Total", &cEventExpenses::Total); });
    return b.Done();
  }();
  return t;
}

// ---- reservation fields ----

cEventActivityReservationItem::cEventActivityReservationItem()
    : FieldRecord("cEventActivityReservationItem", kItemFields) {}
const com::DispatchTable& cEventActivityReservationItem::Table() const {
  static const auto t = com::DispatchTable::Build<cEventActivityReservationItem>("cEventActivityReservationItem").Done();
  return t;
}

cEventReservationActivityField::cEventReservationActivityField()
    : FieldRecord("cEventReservationActivityField", kAnswerFields) {}
const com::DispatchTable& cEventReservationActivityField::Table() const {
  static const auto t =
      com::DispatchTable::Build<cEventReservationActivityField>("cEventReservationActivityField").Done();
  return t;
}

cEventActivityReservationField::cEventActivityReservationField()
    : FieldRecord("cEventActivityReservationField", kFieldFields) {}

// Creates the collection on first use, so callers never get null. Code that must not create it,
// such as Fingerprint, tests listItems_ directly.
com::ComPtr<com::Collection> cEventActivityReservationField::ListItems() {
  if (!listItems_) listItems_ = com::MakeObject<com::Collection>();
  return listItems_;
}

// The field shares the caller's collection from here on, so items added to it later through either
// side belong to this field as well.
void cEventActivityReservationField::SetListItems(const Variant& items) { listItems_ = CollectionOf(items); }

// Duplicate is written only when the name is already taken, and then nothing is added. Otherwise
// it keeps the value the caller gave it, so the caller must start it as false. Adding Red twice
// leaves one item and sets Duplicate on the second call.
void cEventActivityReservationField::AddListItem(const Variant& Name, const Variant& Visible, Variant& Duplicate) {
  auto item = com::MakeObject<cEventActivityReservationItem>();
  item->Put("Name", Name);
  item->Put("Visible", Visible);
  // The name is read back after Put has stored it, so that the key is the same text as the item's
  // Name.
  const std::string name = item->Text("Name");
  if (ListItems()->Exists(name)) {
    Duplicate.Deref() = Variant(true);
    return;
  }
  // The Exists check above went through ListItems, so listItems_ can't be null here.
  listItems_->Add(Obj(item.get()), name);
}

// A type of 5, like any other number not listed, gives an empty text.
std::string cEventActivityReservationField::FieldTypeString() const {
  switch (Int("FieldType")) {
    case 1: return "Textbox";
    case 2: return "Dropdown List";
    case 3: return "Dropdown Edit";
    case 4: return "Date";
    case 6: return "Checkbox";
    default: return "";
  }
}

// Master must be of this same class, or error 13 is raised before anything changes. The items are
// made anew rather than shared, so a later edit of an item here leaves the master's item alone.
void cEventActivityReservationField::CopyFrom(const Variant& Master) {
  auto* master = As<cEventActivityReservationField>(Master);
  for (const char* name : {"FieldType", "Name", "Description", "DefaultValue"}) Store(name, master->Field(name));
  // A new collection replaces the old one instead of the old one being emptied, because
  // SetListItems may have left it shared with a caller.
  listItems_ = com::MakeObject<com::Collection>();
  for (const Variant& from : master->ListItems()->Items()) {
    auto item = com::MakeObject<cEventActivityReservationItem>();
    item->Store("Name", com::Get(from, "Name"));
    item->Store("Visible", com::Get(from, "Visible"));
    listItems_->Add(Obj(item.get()), item->Text("Name"));
  }
}

// Joins the values and the items into one text that differs when one of them, or the order of the
// items, differs. Type 2 named Size with items S shown and L hidden gives 2, Size, two empty
// texts, then S+ and L-. The control characters between the parts keep a Name of ab with a
// Description of c apart from a and bc.
std::string cEventActivityReservationField::Fingerprint() {
  std::string text = std::to_string(Int("FieldType")) + '\x1f' + Text("Name") + '\x1f' + Text("Description") + '\x1f' +
                     Text("DefaultValue");
  // No collection and an empty one give the same text, so a mere read of ListItems, which creates
  // one, does not count as a change.
  if (listItems_)
    for (const Variant& item : listItems_->Items())
      text += '\x1e' + com::Get(item, "Name").ToDisplayString() + (com::Get(item, "Visible").ToBool() ? "+" : "-");
  return text;
}

const com::DispatchTable& cEventActivityReservationField::Table() const {
  using F = cEventActivityReservationField;
  // The field's own members follow its stored values.
  const auto After = [](int place) { return SlotAfter(kFieldFields, "DefaultValue", place); };
  // ListItems is registered for plain assignment and for assignment by reference, both in the same
  // slot and with the same setter, so a script may use either form.
  static const auto t = com::DispatchTable::Build<F>("cEventActivityReservationField")
                            .Property("ListItems", &F::ListItems, &F::SetListItems, After(1))
                            .PutRef("ListItems", &F::SetListItems, After(1))
                            .Method("AddListItem", &F::AddListItem, After(2))
                            .Get("FieldTypeString", &F::FieldTypeString, After(3))
                            .Method("CopyFrom", &F::CopyFrom, After(4))
                            .Done();
  return t;
}

// ---- activities ----

cEventActivity::cEventActivity() : FieldRecord("cEventActivity", kActivityFields) {}

std::int32_t cEventActivity::QuantityInUse(const Variant& ReservationActivityId, const Variant& ReservationId) {
  const bool byLine = !ReservationActivityId.Deref().IsMissing(), byReservation = !ReservationId.Deref().IsMissing();
  std::int32_t sum = 0;
  com::ForEach(Reservations(), [&](const Variant& line) {
    // Only a comparison that comes out equal skips the line; every other outcome lets its quantity
    // count.
    if (byLine && com::VarCompare(com::Get(line, "Id"), ReservationActivityId.Deref()) == com::VARCMP_EQ) return;
    if (!byLine && byReservation &&
        com::VarCompare(com::Get(line, "FKReservationId"), ReservationId.Deref()) == com::VARCMP_EQ)
      return;
    sum += com::Get(line, "Quantity").ToInt32();
  });
  return sum;
}

com::ComPtr<com::Collection> cEventActivity::ReservationFields() {
  if (!fields_) fields_ = com::MakeObject<com::Collection>();
  return fields_;
}

// The activity is marked dirty here because a new collection with the same content has the same
// fingerprint, and ChildrenChanged would report nothing.
void cEventActivity::SetReservationFields(const Variant& fields) {
  fields_ = CollectionOf(fields);
  MarkDirty();
}

// Closes each field's text with its own separator, so that the end of one field can't run into the
// start of the next. It reads fields_ directly and therefore creates nothing.
std::string cEventActivity::FieldsFingerprint() const {
  std::string text;
  if (fields_)
    for (const Variant& f : fields_->Items()) {
      // A field of the expected class contributes all its values and items. For any other object
      // only the Name is compared, so other edits to it go unnoticed here.
      auto* field = dynamic_cast<cEventActivityReservationField*>(f.RawDispatch());
      text += (field ? field->Fingerprint() : com::Get(f, "Name").ToDisplayString()) + '\x1d';
    }
  return text;
}

// Compares content rather than counting edits: a field renamed and then named back reads as
// unchanged.
bool cEventActivity::ChildrenChanged() const { return FieldsFingerprint() != cleanFields_; }
// The children as they stand at this call become the baseline, so fields loaded from storage have
// to be in place before it.
void cEventActivity::ChildrenCleaned() { cleanFields_ = FieldsFingerprint(); }

// Fields named Size and Color give "Size, Color".
std::string cEventActivity::ReservationFieldSummary() {
  std::string text;
  for (const Variant& f : ReservationFields()->Items()) text += com::Get(f, "Name").ToDisplayString() + ", ";
  // Each name was followed by a separator, so the last one is cut off. With no fields the text is
  // empty and there is nothing to cut.
  if (text.ends_with(", ")) text.resize(text.size() - 2);
  return text;
}

// Loads the lines by the activity's Id on first read and returns the same collection afterwards.
// After a failed load the caller gets an empty list that is not kept, so loops still work, the
// next read loads again, and anything added to that list is not seen by later reads.
Variant cEventActivity::Reservations() {
  if (!reservations_.IsObject()) {
    Variant loaded = com::Call(EventsManage(), "GetEventActivityReservations", Int("Id"));
    if (loaded.IsObject() && !loaded.IsNothing()) reservations_ = loaded;
    else return Obj(com::MakeObject<cEventReservationActivities>().get());
  }
  return reservations_;
}

const com::DispatchTable& cEventActivity::Table() const {
  using A = cEventActivity;
  // QuantityInUse follows QuantityAvailable; the fields and the reservations follow the appeal.
  const auto After = [](const char* field, int place) { return SlotAfter(kActivityFields, field, place); };
  // The members placed after FKAppealId take places 1 to 4 in a fixed order. A new one goes after
  // place 4, since putting it earlier would move the slots of those behind it.
  static const auto t = com::DispatchTable::Build<A>("cEventActivity")
                            .Inherit(StateMembers())
                            .Get("QuantityInUse", &A::QuantityInUse, After("QuantityAvailable", 1))
                            .Property("ReservationFields", &A::ReservationFields, &A::SetReservationFields,
                                      After("FKAppealId", 1))
                            .PutRef("ReservationFields", &A::SetReservationFields, After("FKAppealId", 1))
                            .Get("ReservationFieldSummary", &A::ReservationFieldSummary, After("FKAppealId", 2))
                            .Get("ReservationsLoaded", &A::ReservationsLoaded, After("FKAppealId", 3))
                            .Get("Reservations", &A::Reservations, After("FKAppealId", 4))
                            .Done();
  return t;
}

// Multiplies by the quantity available, not by what has been booked: 50 places at 20.00 and 5 at
// 10.00 give 1050.00.
com::Currency cEventActivities::PotentialRevenue() const {
  com::Currency sum{0};
  for (const Variant& a : View())
    sum = Plus(sum, Variant(Times(com::Get(a, "ListPrice").ToCurrency(), com::Get(a, "QuantityAvailable").ToInt32())));
  return sum;
}

const com::DispatchTable& cEventActivities::Table() const {
  static const auto t = com::DispatchTable::Build<cEventActivities>("cEventActivities")
                            .Inherit(Members())
                            .Get("PotentialRevenue", &cEventActivities::PotentialRevenue)
                            .Done();
  return t;
}

// ---- reservations ----

cEventReservation::cEventReservation() : FieldRecord("cEventReservation", kReservationFields) {}

// Works as cEventActivity::Reservations does, but loads by the reservation's Id. The totals of
// cEventReservations come through here, so the first of them may cause one load for each
// reservation.
Variant cEventReservation::Activities() {
  if (!activities_.IsObject()) {
    Variant loaded = com::Call(EventsManage(), "GetEventReservationActivities", Int("Id"));
    if (!loaded.IsObject() || loaded.IsNothing()) return Obj(com::MakeObject<cEventReservationActivities>().get());
    activities_ = loaded;
  }
  return activities_;
}

// Finds the donations linked to this reservation through the Donation module, latest ActualDate
// first. Once an object is held, later reads return it without another search.
Variant cEventReservation::Payments() {
  if (!payments_.IsObject()) {
    const Variant donations = com::Get(com::Get(com::Get(kit::RequireApplication(), "Modules"), "Donation"), "Donations");
    Variant criteria = com::Call(donations, "GetNewDonationCriteria");
    // Int makes the Id a number before it goes into the condition text, so no free text can reach
    // the query from here.
    com::Put(criteria, "CustomWhere", "FKReservationId = " + kit::VToSQL(Variant(Int("Id")), 3));
    com::Put(criteria, "CustomOrderBy", "ActualDate DESC");
    payments_ = com::Call(donations, "GetDonationsBySearch", criteria, true);
  }
  return payments_;
}

// The sum starts as an Empty Variant, so a reservation without donations gives Empty rather than a
// currency 0. TotalPaid can still add it, because Empty counts as zero in Variant addition.
Variant cEventReservation::DonationPaymentsAmount() {
  Variant sum;
  com::ForEach(Payments(), [&](const Variant& gift) { sum = com::VarAdd(sum, com::Get(gift, "DonationAmount")); });
  return sum;
}

// An AmountPaid of 100.00 with donations of 25.00 and 50.00 gives 175.00.
Variant cEventReservation::TotalPaid() { return com::VarAdd(Field("AmountPaid"), DonationPaymentsAmount()); }

const com::DispatchTable& cEventReservation::Table() const {
  using R = cEventReservation;
  // The activities and payments follow the amount paid directly.
  const auto After = [](int place) { return SlotAfter(kReservationFields, "AmountPaid", place); };
  static const auto t = com::DispatchTable::Build<R>("cEventReservation")
                            .Inherit(StateMembers())
                            .Get("ActivitiesLoaded", &R::ActivitiesLoaded, After(1))
                            .Get("Activities", &R::Activities, After(2))
                            .Method("ResetPayments", &R::ResetPayments, After(3))
                            .Get("Payments", &R::Payments, After(4))
                            .Get("DonationPaymentsAmount", &R::DonationPaymentsAmount, After(5))
                            .Get("TotalPaid", &R::TotalPaid, After(6))
                            .Done();
  return t;
}

namespace {
// Passes each reservation's Activities to lineTotal and adds up the results. Activities is read by
// name, so lines not loaded yet are loaded on the way.
template <class F>
com::Currency SumOverActivities(std::span<const Variant> reservations, F lineTotal) {
  com::Currency sum{0};
  for (const Variant& r : reservations) sum = Plus(sum, Variant(lineTotal(com::Get(r, "Activities"))));
  return sum;
}
}  // namespace

com::Currency cEventReservations::TotalExpected() const {
  return SumOverActivities(View(), [](const Variant& a) { return com::Get(a, "TotalExpected").ToCurrency(); });
}

// Adds only the AmountPaid of each reservation and does not load donations. A reservation with
// 100.00 paid directly and 75.00 in donations adds 100.00 here, while its own TotalPaid is 175.00.
com::Currency cEventReservations::TotalPaid() const {
  com::Currency sum{0};
  for (const Variant& r : View()) sum = Plus(sum, com::Get(r, "AmountPaid"));
  return sum;
}

com::Currency cEventReservations::TotalSponsorship() const {
  // Nothing below uses this variable by name, but it has to stay: while it lives, the look-up made
  // inside each reservation's TotalSponsorship forwards to it. Without it, an activity booked in
  // ten reservations would be loaded ten times.
  ActivityLookup activities;  // shared by every reservation's lines
  return SumOverActivities(View(), [](const Variant& a) { return com::Get(a, "TotalSponsorship").ToCurrency(); });
}

// Counts different activities, not lines: lines for activities 4, 4 and 9 give 2.
std::int32_t cEventReservations::TotalActivities() const {
  std::set<std::int32_t> ids;
  for (const Variant& r : View())
    com::ForEach(com::Get(r, "Activities"), [&](const Variant& line) { ids.insert(com::Get(line, "FKActivityId").ToInt32()); });
  return static_cast<std::int32_t>(ids.size());
}

const com::DispatchTable& cEventReservations::Table() const {
  using R = cEventReservations;
  static const auto t = com::DispatchTable::Build<R>("cEventReservations")
                            .Inherit(Members())
                            .Get("TotalExpected", &R::TotalExpected)
                            .Get("TotalPaid", &R::TotalPaid)
                            .Get("TotalSponsorship", &R::TotalSponsorship)
                            .Get("TotalActivities", &R::TotalActivities)
                            .Done();
  return t;
}

// ---- booked activities ----

namespace {
ActivityLookup* currentLookup = nullptr;  // the outermost look-up alive (the UI thread's only)
}

// A look-up made while another is alive remembers that one and forwards to it. With none alive, it
// becomes the outermost and holds the cache. Look-ups must end in the reverse order of their
// creation, as local variables do, or outer_ would point to one that is gone.
ActivityLookup::ActivityLookup() : outer_(currentLookup) {
  if (!outer_) currentLookup = this;
}

// Only the outermost clears the pointer, so the end of a nested look-up leaves the cache in use.
ActivityLookup::~ActivityLookup() {
  if (currentLookup == this) currentLookup = nullptr;
}

// Loads an activity at most once while the outermost look-up lives. An answer without an object is
// kept too, so a missing activity is not asked for again. The cache ends with that look-up, so the
// next total reads fresh data.
Variant ActivityLookup::Find(std::int32_t activityId) {
  if (outer_) return outer_->Find(activityId);
  auto it = found_.find(activityId);
  if (it == found_.end()) it = found_.emplace(activityId, com::Call(EventsManage(), "GetEventActivity", activityId)).first;
  return it->second;
}

namespace {
bool Found(const Variant& v) { return v.IsObject() && !v.IsNothing(); }
// A missing activity and an Empty or Null flag all count as not sponsored, and they are tested
// first so that ToBool only sees a real value.
bool SponsorshipOf(const Variant& activity) {
  if (!Found(activity)) return false;
  const Variant flag = com::Get(activity, "Sponsorship");
  return !flag.IsEmpty() && !flag.IsNull() && flag.ToBool();
}
}  // namespace

cEventReservationActivity::cEventReservationActivity() : FieldRecord("cEventReservationActivity", kLineFields) {}

com::ComPtr<com::Collection> cEventReservationActivity::ReservationFieldValues() {
  if (!values_) values_ = com::MakeObject<com::Collection>();
  return values_;
}

// As with an activity's fields, the line is marked dirty directly, because answers with equal
// content would not change the fingerprint.
void cEventReservationActivity::SetReservationFieldValues(const Variant& values) {
  values_ = CollectionOf(values);
  MarkDirty();
}

// Reads the answers by member name, so any object with Name, FieldType and Value will do. One
// separator stands between the values and another ends each answer.
std::string cEventReservationActivity::ValuesFingerprint() const {
  std::string text;
  if (values_)
    for (const Variant& v : values_->Items())
      text += com::Get(v, "Name").ToDisplayString() + '\x1f' + com::Get(v, "FieldType").ToDisplayString() + '\x1f' +
              com::Get(v, "Value").ToDisplayString() + '\x1e';
  return text;
}

bool cEventReservationActivity::ChildrenChanged() const { return ValuesFingerprint() != cleanValues_; }
void cEventReservationActivity::ChildrenCleaned() { cleanValues_ = ValuesFingerprint(); }

// A value set on the line wins. Without one, the activity's flag is read on each call and not
// stored, so a later change to the activity shows here.
bool cEventReservationActivity::GetSponsorship() {
  if (sponsorship_) return *sponsorship_;
  // Inside a running total this joins the outer look-up. On its own it lives for one call only.
  ActivityLookup activities;
  return SponsorshipOf(activities.Find(Int("FKActivityId")));
}

// From this call on the line no longer asks its activity. The value converts before it is stored,
// so a failed conversion leaves the earlier state.
void cEventReservationActivity::SetSponsorship(const Variant& value) { sponsorship_ = value.Deref().ToBool(); }

// Copies the listed values, the Id among them, and then the answers. ActivityName, the audit
// values and a sponsorship set on the line are not in the list, so this line keeps its own.
void cEventReservationActivity::CopyFrom(const Variant& Master) {
  auto* master = As<cEventReservationActivity>(Master);
  for (const char* name : {"Id", "FKReservationId", "FKdonorId", "DonorName", "DonorExists", "FKActivityId", "Price",
                           "Quantity", "Notes"})
    Put(name, master->Field(name));
  // The copies are gathered aside and put in place only at the end, so an error while copying an
  // answer leaves the old answers as they were.
  auto values = com::MakeObject<com::Collection>();
  for (const Variant& from : master->ReservationFieldValues()->Items()) {
    auto copy = com::MakeObject<cEventReservationActivityField>();
    for (const char* name : {"Name", "FieldType", "Value"}) copy->Store(name, com::Get(from, name));
    // Answers are keyed by Name, so the names within one line need to be different.
    values->Add(Obj(copy.get()), copy->Text("Name"));
  }
  SetReservationFieldValues(Obj(values.get()));
}

const com::DispatchTable& cEventReservationActivity::Table() const {
  using L = cEventReservationActivity;
  // The answers follow the quantity; the sponsorship and CopyFrom close the interface.
  const auto After = [](const char* field, int place) { return SlotAfter(kLineFields, field, place); };
  static const auto t = com::DispatchTable::Build<L>("cEventReservationActivity")
                            .Inherit(StateMembers())
                            .Property("ReservationFieldValues", &L::ReservationFieldValues,
                                      &L::SetReservationFieldValues, After("Quantity", 1))
                            .PutRef("ReservationFieldValues", &L::SetReservationFieldValues, After("Quantity", 1))
                            .Property("Sponsorship", &L::GetSponsorship, &L::SetSponsorship, After("LastUpdateDate", 1))
                            .Method("CopyFrom", &L::CopyFrom, After("LastUpdateDate", 2))
                            .Done();
  return t;
}

// Uses the price held on the line, not the activity's ListPrice: 2 at 25.00 and 3 at 10.00 give
// 80.00.
com::Currency cEventReservationActivities::TotalExpected() const {
  com::Currency sum{0};
  for (const Variant& l : View())
    sum = Plus(sum, Variant(Times(com::Get(l, "Price").ToCurrency(), com::Get(l, "Quantity").ToInt32())));
  return sum;
}

// Adds only the lines whose activity carries the flag. If just the first line of 2 at 25.00 and 3
// at 10.00 is for a sponsorship, the result is 50.00. A value set through SetSponsorship on a line
// has no effect here.
com::Currency cEventReservationActivities::TotalSponsorship() const {
  ActivityLookup activities;
  com::Currency sum{0};
  for (const Variant& l : View())
    if (SponsorshipOf(activities.Find(com::Get(l, "FKActivityId").ToInt32())))
      sum = Plus(sum, Variant(Times(com::Get(l, "Price").ToCurrency(), com::Get(l, "Quantity").ToInt32())));
  return sum;
}

// Gives one entry for each line, in the order of View. A line whose activity isn't found gets an
// empty optional instead of being left out, so positions still match. The name comes from the
// activity itself, not from the line's stored ActivityName.
std::vector<std::optional<std::string>> cEventReservationActivities::Texts() const {
  ActivityLookup activities;
  std::vector<std::optional<std::string>> texts;
  for (const Variant& l : View()) {
    const Variant activity = activities.Find(com::Get(l, "FKActivityId").ToInt32());
    texts.push_back(Found(activity) ? std::optional(com::Get(activity, "Name").ToDisplayString()) : std::nullopt);
  }
  return texts;
}

const com::DispatchTable& cEventReservationActivities::Table() const {
  using R = cEventReservationActivities;
  static const auto t = com::DispatchTable::Build<R>("cEventReservationActivities")
                            .Inherit(Members())
                            .Get("TotalExpected", &R::TotalExpected)
                            .Get("TotalSponsorship", &R::TotalSponsorship)
                            .Done();
  return t;
}

// ---- participants ----

cEventParticipant::cEventParticipant() : FieldRecord("cEventParticipant", kParticipantFields) {}

// Status 0 and every number outside 1 to 3 read as Not Invited, which agrees with the range
// TotalInvited counts.
std::string cEventParticipant::StatusText() const {
  switch (Int("Status")) {
    case 1: return "Invited";
    case 2: return "Accepted";
    case 3: return "Declined";
    default: return "Not Invited";
  }
}

// Loads by event and donor rather than by the participant's Id, so both must be set before a
// stored participant's groups are first read. The result of a failed load is returned as it came,
// so callers must test it before use.
Variant cEventParticipant::InvitationGroups() {
  if (groups_.IsObject()) return groups_;
  // A new participant has no stored memberships, so it starts with an empty list that is kept at
  // once, without a load.
  if (IsNew()) {
    groups_ = Obj(com::MakeObject<cEventParticipantGroups>().get());
    return groups_;
  }
  Variant loaded = com::Call(EventsManage(), "GetEventParticipantInvitationGroups", Int("FKEventId"), Int("FKdonorId"));
  // A load the data access reported as failed holds nothing, so the next read tries again.
  if (loaded.IsObject() && !loaded.IsNothing()) groups_ = loaded;
  return loaded;
}

// The values are converted before the try block, so an id that is no number still raises an error
// to the caller. The event and the donor come from the participant, which keeps the membership
// tied to it.
void cEventParticipant::AddInvitationGroup(const Variant& InvitationGroupId, const Variant& Name) {
  auto group = com::MakeObject<cEventParticipantGroup>();
  group->Put("FKInvitationGroupId", InvitationGroupId);
  group->Put("FKEventId", Field("FKEventId"));
  group->Put("FKdonorId", Field("FKdonorId"));
  group->Put("Name", Name.Deref().IsMissing() ? Variant("") : Name);
  // Past the conversions nothing is reported: a failed load was reported by the data access,
  // and a group the participant already has (loaded or added) stays the one it has. A group id
  // of 0 is no group of the list: each is added under a fresh key.
  try {
    // For a stored participant this first loads the groups it already has. Without that, the check
    // below could miss a stored membership and add it again.
    Variant groups = InvitationGroups();
    if (!groups.IsObject() || groups.IsNothing()) return;
    // The list is null when the loaded object is of another class. The check for an existing group
    // is then skipped, and the group goes straight to Add.
    auto* list = dynamic_cast<cEventParticipantGroups*>(groups.RawDispatch());
    const std::int32_t id = group->Int("FKInvitationGroupId");
    if (id != 0 && list && list->Contains(id)) return;
    // Add takes the key by reference, so it needs a variable of its own.
    Variant key(id);
    com::Call(groups, "Add", Obj(group.get()), com::Variant::ByRef(key));
  } catch (const com::ComError&) {
  }
}

const com::DispatchTable& cEventParticipant::Table() const {
  using P = cEventParticipant;
  // StatusText follows Status, the groups follow Attended, AddInvitationGroup closes the interface.
  const auto After = [](const char* field, int place) { return SlotAfter(kParticipantFields, field, place); };
  static const auto t = com::DispatchTable::Build<P>("cEventParticipant")
                            .Inherit(StateMembers())
                            .Get("StatusText", &P::StatusText, After("Status", 1))
                            .Get("InvitationGroupsLoaded", &P::InvitationGroupsLoaded, After("Attended", 1))
                            .Get("InvitationGroups", &P::InvitationGroups, After("Attended", 2))
                            .Method("AddInvitationGroup", &P::AddInvitationGroup, After("LastUpdateDate", 1))
                            .Done();
  return t;
}

// Applies the test to one field of each participant. The test is a plain function pointer, so the
// lambdas passed in can't capture anything.
std::int32_t cEventParticipants::CountWhere(const char* field, bool (*test)(const Variant&)) const {
  std::int32_t n = 0;
  for (const Variant& p : View()) {
    // A participant of this class is read directly, and any other object is read by member name.
    auto* r = dynamic_cast<cEventParticipant*>(p.RawDispatch());
    if (test(r ? r->Field(field) : com::Get(p, field))) ++n;
  }
  return n;
}

std::int32_t cEventParticipants::TotalAttended() const {
  return CountWhere("Attended", [](const Variant& v) { return v.ToBool(); });
}
// Accepted and declined participants were invited too, so they count here: statuses 0, 1, 2 and 3
// give 3 invited, 1 accepted and 1 declined.
std::int32_t cEventParticipants::TotalInvited() const {
  return CountWhere("Status", [](const Variant& v) { return v.ToInt32() >= 1 && v.ToInt32() <= 3; });
}
std::int32_t cEventParticipants::TotalDeclined() const {
  return CountWhere("Status", [](const Variant& v) { return v.ToInt32() == 3; });
}
std::int32_t cEventParticipants::TotalAccepted() const {
  return CountWhere("Status", [](const Variant& v) { return v.ToInt32() == 2; });
}

const com::DispatchTable& cEventParticipants::Table() const {
  using P = cEventParticipants;
  static const auto t = com::DispatchTable::Build<P>("cEventParticipants")
                            .Inherit(Members())
                            .Get("TotalAttended", &P::TotalAttended)
                            .Get("TotalInvited", &P::TotalInvited)
                            .Get("TotalDeclined", &P::TotalDeclined)
                            .Get("TotalAccepted", &P::TotalAccepted)
                            .Done();
  return t;
}

// The 4 in the Id entry of kGroupFields is the position of FKInvitationGroupId, counted from zero.
// A field inserted before it makes Id answer another value unless the number is changed too. Id
// itself is read-only, which is why AddInvitationGroup writes FKInvitationGroupId.
cEventParticipantGroup::cEventParticipantGroup() : FieldRecord("cEventParticipantGroup", kGroupFields) {}
const com::DispatchTable& cEventParticipantGroup::Table() const {
  static const auto t = com::DispatchTable::Build<cEventParticipantGroup>("cEventParticipantGroup").Done();
  return t;
}

// Searches item by item on the group id instead of using the key, because a group with id 0 is
// stored under a key that isn't its id.
bool cEventParticipantGroups::Contains(std::int32_t GroupId) const {
  for (const Variant& g : View())
    if (com::Get(g, "FKInvitationGroupId").ToInt32() == GroupId) return true;
  return false;
}

const com::DispatchTable& cEventParticipantGroups::Table() const {
  static const auto t = com::DispatchTable::Build<cEventParticipantGroups>("cEventParticipantGroups")
                            .Inherit(Members())
                            .Method("Contains", &cEventParticipantGroups::Contains)
                            .Done();
  return t;
}

// ---- tasks ----

cEventTask::cEventTask() : FieldRecord("cEventTask", kTaskFields) {}
// A task has no computed members, so the shared table with the common state members is enough.
const com::DispatchTable& cEventTask::Table() const { return StateTable<cEventTask>("cEventTask"); }
const com::DispatchTable& cEventTasks::Table() const { return kit::PlainCollectionTable<cEventTasks>("cEventTasks"); }

}  // namespace events
