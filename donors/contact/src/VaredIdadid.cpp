// The VaredIdadid events and teams (see VaredIdadid.h).
#include "contact/VaredIdadid.h"

#include "ContactHost.h"
#include "ado/row_reader.h"
#include "procedures/ListItems.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/common.h"

namespace donors::contact {

using com::Variant;

namespace {

// The SQL names that differ between events and teams, so that one set of methods can serve both.
// The strings are joined into statements without quoting, so they must stay fixed constants and
// never come from a caller.
struct Names {
  // Both constants below fill these members by position. A member added in the middle shifts the
  // later strings, and since they all have the same type the compiler does not notice.
  const char *table, *source, *external, *link, *memberTable, *memberKey, *memberFlag;
  const char *externalProperty, *linkProperty, *flagProperty;
};
const Names kEvent = {"varedidadid_events", "eventSource", "eventId", "linkedEventId",
                      "varedidadid_events_participants", "FKEventId", "IsFundraiser",
                      "EventId", "LinkedEventId", "IsFundraiser"};
// The link column means something else here. For a team it is sourceEventId, the column
// GetDonorList filters on when the caller names an event; for an event it is linkedEventId, the
// value that is copied to the gifts.
const Names kTeam = {"varedidadid_teams", "teamSource", "teamId", "sourceEventId", "varedidadid_teams_members",
                     "FKTeamId", "IsCaptain", "TeamId", "SourceEventId", "IsCaptain"};
// Whatever is not Event is treated as Team, and the two Table methods choose the same way. A third
// kind would quietly use the team tables until all of these are extended.
const Names& NamesOf(VaredIdadidKind k) { return k == VaredIdadidKind::Event ? kEvent : kTeam; }

// Reads an optional argument. The second parameter is the answer when the caller left it out, so
// each use states its own default.
bool Flag(const Variant& v, bool omitted) {
  const Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty()) return omitted;
  return d.ToBool();
}
// Turns an omitted, Empty or Null argument into empty text, so the list methods need one test to
// decide whether a filter applies.
std::string TextArg(const Variant& v) {
  const Variant& d = v.Deref();
  return d.IsMissing() || d.IsEmpty() || d.IsNull() ? std::string() : d.ToDisplayString();
}

// Raises a type mismatch for anything that is not one of these items. The reference is borrowed
// from the object in the Variant, so changes made through it, such as the new id after an insert,
// are seen by the caller.
VaredIdadidItem& AsItem(const Variant& v) {
  auto* i = dynamic_cast<VaredIdadidItem*>(v.Deref().RawDispatch());
  if (!i) com::RaiseTypeMismatch("VaredIdadid");
  return *i;
}

}  // namespace

// ---- the record ----

Variant VaredIdadidItem::GetParent() const {
  // The parent is held weakly because the list already holds its items; a strong reference back
  // would form a cycle and neither would be freed. Once the list is gone, the lock fails and the
  // caller gets Nothing.
  auto p = parent_.Lock();
  return p ? Variant(static_cast<com::IDispatch*>(p.get())) : Variant::Nothing();
}
void VaredIdadidItem::SetParent(const Variant& v) {
  auto* o = dynamic_cast<com::Object*>(v.Deref().RawDispatch());
  // Anything that is not a com::Object, including Nothing, clears the parent and raises no error.
  parent_ = o ? com::WeakRef<com::Object>(o) : com::WeakRef<com::Object>();
}

std::string VaredIdadidItem::SortOrder() const {
  // Pads the number so that comparing texts gives numeric order: 7 becomes 000000000000007 and 12
  // becomes 000000000000012. Unpadded, "12" would sort before "7". Fifteen places hold any
  // positive 32-bit value, so the cut removes padding only.
  const std::string digits = "000000000000000" + std::to_string(order);
  return digits.substr(digits.size() - 15);
}

std::string VaredIdadidItem::SortValue() const {
  // Without a parent (or with a direction that is not a number) the list counts as ascending.
  bool ascending = true;
  if (auto* list = dynamic_cast<VaredIdadidList*>(GetParent().RawDispatch())) {
    double d = 0;
    const std::string dir = list->GetDirection();
    // An empty direction, text that is not a number and 0 all mean ascending. Any other number,
    // such as 1, means descending.
    ascending = dir.empty() || !com::ParseNumber(dir, d) || d == 0;
  }
  // The leading digit keeps the default item first in both directions. Ascending, the default gets
  // "0" and the others "1". Descending, it gets "1" and the others "0", so it again comes first
  // when the order is reversed. Within the same digit the name decides.
  return ((isDefault == ascending) ? "0" : "1") + name;
}

const com::DispatchTable& VaredIdadidItem::Table() const {
  using I = VaredIdadidItem;
  // What events and teams share, in their interface order; each then adds its own members.
  static const auto common = com::DispatchTable::Build<I>("VaredIdadidItem")
                                 .Property("Parent", &I::GetParent, &I::SetParent)
                                 .PutRef("Parent", &I::SetParent)
                                 .Get("ObjectType", &I::ObjectType)
                                 .Property("IsDirty", &I::GetIsDirty, &I::SetIsDirty)
                                 .Get("IsNew", &I::GetIsNew)
                                 .Property("id", &I::GetId, &I::SetId)
                                 .Property("Name", &I::GetName, &I::SetName)
                                 .Property("Description", &I::GetDescription, &I::SetDescription)
                                 .Get("SortValue", &I::SortValue)
                                 .Get("SortOrder", &I::SortOrder)
                                 .Property("Order", &I::GetOrder, &I::SetOrder)
                                 .Property("Default", &I::GetDefault, &I::SetDefault)
                                 .Done();
  static const auto events = com::DispatchTable::Build<I>("VaredIdadidEvent")
                                 .Inherit(common)
                                 .Property("Visible", &I::GetVisible, &I::SetVisible)
                                 .Property("Source", &I::GetSource, &I::SetSource)
                                 .Property("EventId", &I::GetExternalId, &I::SetExternalId)
                                 .Property("LinkedEventId", &I::GetLink, &I::SetLink)
                                 .Property("IsFundraiser", &I::GetMemberFlag, &I::SetMemberFlag)
                                 .Done();
  // Events and teams store these values in the same C++ members and differ only in the names
  // callers see. The external id is EventId on an event and TeamId on a team, and the link is
  // LinkedEventId or SourceEventId.
  static const auto teams = com::DispatchTable::Build<I>("VaredIdadidTeam")
                                .Inherit(common)
                                .Property("IsCaptain", &I::GetMemberFlag, &I::SetMemberFlag)
                                .Property("Visible", &I::GetVisible, &I::SetVisible)
                                .Property("Source", &I::GetSource, &I::SetSource)
                                .Property("TeamId", &I::GetExternalId, &I::SetExternalId)
                                .Property("SourceEventId", &I::GetLink, &I::SetLink)
                                .Done();
  // The kind is checked on each call because objects of one C++ class present themselves as two
  // different types.
  return kind_ == VaredIdadidKind::Event ? events : teams;
}

// ---- the collection ----

const com::DispatchTable& VaredIdadidList::Table() const {
  using L = VaredIdadidList;
  // The lambda gives the builder a name, since the helper functions add the shared list members to
  // an existing builder. It still runs only once, when the static table is first needed.
  static const auto t = [] {
    auto b = com::DispatchTable::Build<L>("VaredIdadidList");
    b.Get("ObjectType", &L::ObjectType);
    return CollectionMembers(benivo::KeyedListMembers<L>(b, "NewEnum")).Done();
  }();
  return t;
}

// ---- the manager ----

namespace {

// Reads the columns that both kinds have, using the kind's own names for source, external id and
// link. Apart from the id, a Null column leaves the member at its initial value. The member flag
// is not read here because it belongs to the join table and not to the item's own table.
com::ComPtr<VaredIdadidItem> Read(VaredIdadidKind kind, ado::RowReader& rows) {
  const Names& n = NamesOf(kind);
  auto item = com::MakeObject<VaredIdadidItem>(kind);
  auto text = [&](const char* c, std::string& out) {
    if (Variant v = rows.Value(c); !v.IsNull()) out = v.ToString();
  };
  item->id = rows.Value("Id").ToInt32();
  text("Value", item->name);
  text("Description", item->description);
  if (Variant v = rows.Value("Order"); !v.IsNull()) item->order = v.ToInt32();
  if (Variant v = rows.Value("Default"); !v.IsNull()) item->isDefault = v.ToBool();
  if (Variant v = rows.Value("Visible"); !v.IsNull()) item->visible = v.ToBool();
  text(n.source, item->source);
  text(n.external, item->externalId);
  if (Variant v = rows.Value(n.link); !v.IsNull()) item->link = v.ToInt32();
  // A record just read must be neither new nor dirty. Update returns early for such an item, so
  // saving a whole list writes only what was changed.
  item->isNew = false;
  item->isDirty = false;
  return item;
}

// Gives Nothing if no row matches, and the first row if several do. It catches no errors, so a
// failing query reaches the caller of Get and GetByVaredIdadidId. The item is complete before the
// reader closes, because Read takes its values from the current row.
Variant ReadOne(VaredIdadidKind kind, const std::string& sql) {
  ado::RowReader rows(Open(sql));
  if (rows.AtEnd()) {
    rows.Close();
    return Variant::Nothing();
  }
  Variant item(Read(kind, rows));
  rows.Close();
  return item;
}

bool MayCustomize() { return CheckRight("settings/customize", "change the fundraising lists", "Change Fundraising Lists"); }

}  // namespace

Variant VaredIdadidManage::Get(const Variant& localId) {
  return ReadOne(kind_, std::string("SELECT * FROM ") + NamesOf(kind_).table + " WHERE Id = " + Num(localId.Deref()));
}

// The external id is compared as text and only together with its source, so equal ids from two
// sources stay separate items.
Variant VaredIdadidManage::GetByVaredIdadidId(const Variant& externalId, const Variant& source) {
  const Names& n = NamesOf(kind_);
  return ReadOne(kind_, std::string("SELECT * FROM ") + n.table + " WHERE " + n.external + " = " +
                            Text(Variant(TextArg(externalId))) + " AND " + n.source + " = " + Text(Variant(TextArg(source))));
}

Variant VaredIdadidManage::GetDonorList(const Variant& donorId, const Variant& a, const Variant& b, const Variant& c) {
  const Names& n = NamesOf(kind_);
  const bool team = kind_ == VaredIdadidKind::Team;
  // The meaning of the arguments depends on the kind. Events pass source and includeHidden as a
  // and b, and c is ignored. Teams put an event in front, so source moves to b and includeHidden
  // to c.
  const Variant& source = team ? b : a;
  const Variant& includeHidden = team ? c : b;
  std::string sql = std::string("SELECT ") + n.table + ".*, " + n.memberTable + "." + n.memberFlag + " AS MemberFlag FROM " +
                    n.table + " INNER JOIN " + n.memberTable + " ON " + n.table + ".id = " + n.memberTable + "." +
                    n.memberKey + " WHERE " + n.memberTable + ".FKDonorId = " + Num(donorId.Deref());
  if (!Flag(includeHidden, false)) sql += std::string(" AND ") + n.table + ".visible = " + Bool(Variant(true));
  if (team) {
    double event = 0;
    // Only a number above 0 narrows the teams to one event: "12" adds SourceEventId = 12, while an
    // omitted value, 0 or text that is not a number adds no filter.
    if (com::ParseNumber(TextArg(a), event) && event > 0) sql += " AND SourceEventId = " + Num(Variant(event));
  }
  if (!TextArg(source).empty()) sql += std::string(" AND ") + n.table + "." + n.source + " = " + Text(Variant(TextArg(source)));
  auto list = com::MakeObject<VaredIdadidList>(kind_);
  ForEachRow(sql + " ORDER BY " + n.table + ".[order] ASC", [&](ado::RowReader& rows) {
    auto item = Read(kind_, rows);
    // Comes from the join with the donor's membership row, so it says something about this donor
    // and not about the item in general. The alias gives both kinds one column name to read.
    item->memberFlag = rows.Value("MemberFlag").ToBool();
    Variant key(item->id);
    list->Add(Variant(item), key);
  });
  return Variant(list);
}

Variant VaredIdadidManage::GetList(const Variant& source, const Variant& includeHidden) {
  const Names& n = NamesOf(kind_);
  std::string sql = std::string("SELECT * FROM ") + n.table;
  std::string where;
  // Hidden items are left out unless the caller asks for them. The conditions are collected first,
  // so that WHERE and AND appear only where needed; with a source given and hidden items included,
  // the source test stands alone.
  if (!Flag(includeHidden, false)) where = "visible = " + Bool(Variant(true));
  if (!TextArg(source).empty())
    where += (where.empty() ? "" : " AND ") + std::string(n.source) + " = " + Text(Variant(TextArg(source)));
  if (!where.empty()) sql += " WHERE " + where;
  auto list = com::MakeObject<VaredIdadidList>(kind_);
  ForEachRow(sql + " ORDER BY [order] ASC", [&](ado::RowReader& rows) {
    auto item = Read(kind_, rows);
    // The item needs its list to find the sort direction in SortValue.
    item->SetParent(Variant(list));
    Variant key(item->id);
    list->Add(Variant(item), key);
  });
  return Variant(list);
}

bool VaredIdadidManage::Update(const Variant& v) {
  VaredIdadidItem& item = AsItem(v);
  // Comes before the right check, so unchanged items in a list never bring up a refusal. The
  // result false therefore also means that there was nothing to save.
  if (!item.isNew && !item.isDirty) return false;
  if (!MayCustomize()) return false;
  const Names& n = NamesOf(kind_);
  // A name of blanks only is stored as the empty text, never as NULL.
  const std::string name = benivo::modCommon::VToSQL(Variant(item.name + " "), benivo::icNON_EMPTY_STRING);
  // Both statements use these texts by index, so the order here must match the columns in the
  // INSERT and the UPDATE. [Default] is not among them: a new row gets false, and an update leaves
  // the stored value alone.
  const std::string values[] = {name == "NULL" ? "''" : name, Text(Variant(item.description)), Text(Variant(item.source)),
                                Text(Variant(item.externalId)), Num(Variant(item.link)), Num(Variant(item.order)),
                                Bool(Variant(item.visible))};
  try {
    if (item.isNew) {
      std::int32_t id = 0;
      InTransaction([&] {
        Execute(std::string("INSERT INTO ") + n.table + " ([Value], [Description], [" + n.source + "], [" + n.external +
                "], [" + n.link + "], [Order], [Default], [Visible]) VALUES (" + values[0] + ", " + values[1] + ", " +
                values[2] + ", " + values[3] + ", " + values[4] + ", " + values[5] + ", " + Bool(Variant(false)) + ", " +
                values[6] + ")");
        // Read inside the transaction, right after the insert, so that it is this row's id. It
        // goes to a local first, and the item changes only once the block has finished; after an
        // error the item is still new and can be saved again.
        id = NewIdentity();
      });
      // Stored: no unique index guards the table, so a second save of a record still marked new
      // would store a second copy of it.
      item.id = id;
      item.isNew = false;
    } else {
      Execute(std::string("UPDATE ") + n.table + " SET [Value] = " + values[0] + ", [Description] = " + values[1] +
              ", [" + n.source + "] = " + values[2] + ", [" + n.external + "] = " + values[3] + ", [" + n.link +
              "] = " + values[4] + ", [Order] = " + values[5] + ", [Visible] = " + values[6] + " WHERE Id = " +
              Num(Variant(item.id)));
    }
    return true;
  } catch (const com::ComError& e) {
    // Both kinds of error are shown to the user and end in false instead of an exception, so
    // UpdateList can go on with the next item.
    if (benivo::modCommon::IsDuplicateKeyError(static_cast<std::int32_t>(e.hr()), Variant(false)))
      MsgBox("Item '" + item.name + "' - There was an error saving this item because a duplicate name was found.",
             "Duplicate Name");
    else
      ReportUnexpected("Item could not be added/updated (Item name=" + item.name + ", err=" + e.description() + ")");
    return false;
  }
}

bool VaredIdadidManage::Delete(const Variant& v) {
  VaredIdadidItem& item = AsItem(v);
  // The order of the tests matters: an item that was never stored is turned away before the right
  // is asked for, so the user sees no refusal about something that is not in the table.
  if (item.isNew || !MayCustomize()) return false;
  const Names& n = NamesOf(kind_);
  try {
    // One transaction: a participants' delete that fails must not leave rows naming an event
    // that is gone.
    InTransaction([&] {
      Execute(std::string("DELETE FROM ") + n.table + " WHERE Id = " + Num(Variant(item.id)));
      Execute(std::string("DELETE FROM ") + n.memberTable + " WHERE " + n.memberKey + " = " + Num(Variant(item.id)));
    });
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected("Item could not be deleted (Item name=" + item.name + ", err=" + e.description() + ")");
    return false;
  }
}

// Each item is saved by itself and there is no transaction around the whole list. If one fails,
// its error is shown, the items before it stay stored and the later ones are still tried. The
// results of the single calls are not passed on.
void VaredIdadidManage::UpdateList(const Variant& v) {
  auto* list = dynamic_cast<VaredIdadidList*>(v.Deref().RawDispatch());
  if (!list) com::RaiseTypeMismatch("VaredIdadid");
  // The deleted items stay listed; deleting one again finds no rows.
  for (const Variant& item : list->DeletedItems()->Items()) Delete(item);
  for (const Variant& item : list->Items()->Items()) Update(item);
}

Variant VaredIdadidManage::GetNew() {
  auto item = com::MakeObject<VaredIdadidItem>(kind_);
  // Marks the item for the INSERT branch of Update, and makes Delete ignore it until it has been
  // stored.
  item->isNew = true;
  return Variant(item);
}

// Reads the event by property name, so any object with LinkedEventId, id and Name will do, not
// only an item of this class.
void VaredIdadidManage::UpdateVaredIdadidEventDonations(const Variant& oEvent) {
  const Variant event = oEvent.Deref();
  try {
    // Every gift with a payment from the event takes its link (0 clears the gifts' event).
    const std::string link = Num(com::Get(event, "LinkedEventId"));
    // The payment names the event, but the link belongs on the gift, so the gifts are found
    // through their payments. A gift with two such payments appears twice in the subquery, which
    // does no harm since both rows set the same value.
    const std::string gifts =
        "(SELECT donor_gifts.id FROM donor_gifts INNER JOIN donor_gifts_payments ON donor_gifts_payments.giftid = "
        "donor_gifts.id WHERE donor_gifts_payments.VaredIdadidEventId = " + Num(com::Get(event, "id")) + ") [SQ1]";
    // The two databases write an update over a join differently: SQL Server puts SET before FROM,
    // the other form puts the join before SET. A change to one branch has to be repeated in the
    // other.
    if (IsSqlServer())
      Execute("UPDATE donor_gifts SET donor_gifts.FKEventId = " + link + " FROM donor_gifts INNER JOIN " + gifts +
              " ON SQ1.Id = donor_gifts.Id");
    else
      Execute("UPDATE donor_gifts INNER JOIN " + gifts + " ON SQ1.Id = donor_gifts.Id SET donor_gifts.FKEventId = " + link);
  } catch (const com::ComError& e) {
    ReportUnexpected("Payments could not be updated (Item name=" + com::Get(event, "Name").ToDisplayString() +
                     ", err=" + e.description() + ")");
  }
}

const com::DispatchTable& VaredIdadidManage::Table() const {
  using M = VaredIdadidManage;
  // Both tables lead to the same methods under different names. The donation update is listed for
  // events only, so a late-bound caller cannot reach it on a team manager.
  static const auto events = com::DispatchTable::Build<M>("VaredIdadidEventManage")
                                 .Method("GetVaredIdadidEvent", &M::Get)
                                 .Method("GetVaredIdadidEventByVaredIdadidId", &M::GetByVaredIdadidId)
                                 .Method("GetDonorViravOdirerEziviz", &M::GetDonorList)
                                 .Method("GetViravOdirerEziviz", &M::GetList)
                                 .Method("UpdateViravOdirerEziviz", &M::UpdateList)
                                 .Method("UpdateVaredIdadidEvent", &M::Update)
                                 .Method("DeleteVaredIdadidEvent", &M::Delete)
                                 .Method("GetNewVaredIdadidEvent", &M::GetNew)
                                 .Method("UpdateVaredIdadidEventDonations", &M::UpdateVaredIdadidEventDonations)
                                 .Done();
  static const auto teams = com::DispatchTable::Build<M>("VaredIdadidTeamManage")
                                .Method("GetVaredIdadidTeam", &M::Get)
                                .Method("GetVaredIdadidTeamByVaredIdadidId", &M::GetByVaredIdadidId)
                                .Method("GetDonorVaredIdadidTeams", &M::GetDonorList)
                                .Method("GetVaredIdadidTeams", &M::GetList)
                                .Method("UpdateVaredIdadidTeams", &M::UpdateList)
                                .Method("UpdateVaredIdadidTeam", &M::Update)
                                .Method("DeleteVaredIdadidTeam", &M::Delete)
                                .Method("GetNewVaredIdadidTeam", &M::GetNew)
                                .Done();
  return kind_ == VaredIdadidKind::Event ? events : teams;
}

// The kind is given here once and steers all later calls, so callers need one manager for events
// and another for teams.
com::ComPtr<VaredIdadidManage> NewVaredIdadidEventManage() {
  return com::MakeObject<VaredIdadidManage>(VaredIdadidKind::Event);
}
com::ComPtr<VaredIdadidManage> NewVaredIdadidTeamManage() {
  return com::MakeObject<VaredIdadidManage>(VaredIdadidKind::Team);
}

}  // namespace donors::contact
