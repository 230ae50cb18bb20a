// Donor groups, memberships and the group aggregates (see Groups.h).
#include <set>

#include "ContactHost.h"
#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "contact/Groups.h"
#include "procedures/common.h"

namespace donors::contact {

using com::Variant;

const com::DispatchTable& Group::Table() const {
  using G = Group;
  static const auto t = com::DispatchTable::Build<G>("Group")
                            .Get("ObjectType", &G::ObjectType)
                            .Property("IsDirty", &G::GetIsDirty, &G::SetIsDirty)
                            .Get("IsNew", &G::GetIsNew)
                            .Property("id", &G::GetId, &G::SetId)
                            .Property("Name", &G::GetName, &G::SetName)
                            .Property("Description", &G::GetDescription, &G::SetDescription)
                            .Property("Order", &G::GetOrder, &G::SetOrder)
                            .Property("Default", &G::GetDefault, &G::SetDefault)
                            .Property("Visible", &G::GetVisible, &G::SetVisible)
                            .Property("DonorCount", &G::GetDonorCount, &G::SetDonorCount)
                            .Property("DonorGroupId", &G::GetDonorGroupId, &G::SetDonorGroupId)
                            .Done();
  return t;
}

namespace {

// Reads an optional argument: a missing or Empty one takes the default given in `omitted`, which
// differs between callers, and any other value is converted to a Boolean.
bool Flag(const Variant& v, bool omitted) {
  const Variant& d = v.Deref();
  if (d.IsMissing() || d.IsEmpty()) return omitted;
  return d.ToBool();
}

// Gives null for an object that is not a Group. The single-group writers turn that into a quiet
// early return, while RequireGroup turns it into a type mismatch error.
Group* AsGroup(const Variant& v) { return dynamic_cast<Group*>(v.Deref().RawDispatch()); }
Group& RequireGroup(const Variant& v) {
  Group* g = AsGroup(v);
  if (!g) com::RaiseTypeMismatch("GroupManage");
  return *g;
}

// The group columns and how many donors belong to it.
const char* kGroupColumns =
    "g.*, (SELECT COUNT(*) FROM donor_donorgroups c WHERE c.FKGroupId = g.id) AS MemberCount";

// Fills a Group from a row selected with kGroupColumns, whose MemberCount alias it needs. A NULL
// column leaves the value a fresh Group starts with.
com::ComPtr<Group> ReadGroup(ado::RowReader& rows, bool isNew) {
  auto g = com::MakeObject<Group>();
  g->id = rows.Value("id").ToInt32();
  if (Variant v = rows.Value("value"); !v.IsNull()) g->name = v.ToString();
  if (Variant v = rows.Value("description"); !v.IsNull()) g->description = v.ToString();
  if (Variant v = rows.Value("default"); !v.IsNull()) g->isDefault = v.ToBool();
  if (Variant v = rows.Value("order"); !v.IsNull()) g->order = v.ToInt32();
  if (Variant v = rows.Value("visible"); !v.IsNull()) g->visible = v.ToBool();
  g->donorCount = rows.Value("MemberCount").ToInt32();
  g->isNew = isNew;
  // A group just read matches its row, so it starts clean; UpdateGroups skips it until something
  // marks it dirty.
  g->isDirty = false;
  return g;
}

// Tells a duplicate key error from other database failures, so that callers can answer it with an
// update, a message of their own or silence.
bool IsDuplicate(const com::ComError& e) {
  return benivo::modCommon::IsDuplicateKeyError(static_cast<std::int32_t>(e.hr()), Variant(false));
}

// The manager is reached late-bound by pages and add-ins' scripts alike: each writer asks for
// its right itself rather than trust its caller to.
bool MayCustomize() { return CheckRight("settings/customize", "change the donor groups", "Change Donor Groups"); }
// Changing who belongs to a group needs the right to edit donors; changing the groups themselves
// needs the one in MayCustomize.
bool MayEdit() { return CheckRight("donors/edit", "change a donor's groups", "Update Donor"); }

// The donor ids are collected in full first, so the caller can run further statements for each
// donor after the rows have been read.
std::vector<std::int32_t> Members(std::int32_t groupId) {
  std::vector<std::int32_t> out;
  ForEachRow("SELECT FKDonorId FROM donor_donorgroups WHERE FKGroupId = " + Id(groupId),
             [&](ado::RowReader& rows) { out.push_back(rows.Value(std::int32_t{0}).ToInt32()); });
  return out;
}

// Shows the caller's own text after the group name if one was given; an omitted or empty text
// brings up the standard wording, where `insert` chooses between "added" and "updated".
void DuplicateBox(const std::string& name, const Variant& message, bool insert) {
  const std::string custom = message.IsMissing() ? std::string() : message.Deref().ToDisplayString();
  MsgBox(custom.empty() ? "The group name '" + name + "' already exists and was not " +
                              (insert ? "added." : "updated.") + "\r\nIt may be hidden or have been added by someone else."
                        : "Group '" + name + "' - " + custom,
         "Duplicate Group");
}

}  // namespace

// The id text holds every group; the name text only the pieces that keep it below 256
// characters (", " before every name after the first), so a long name is skipped and a later,
// shorter one can still follow.
std::pair<std::string, std::string> GroupManage::AggregateTexts(const Variant& groups) {
  std::string ids, names;
  bool first = true;
  com::ForEach(groups, [&](const Variant& g) {
    // Each id has a tilde on both sides, so groups 3 and 12 give "~3~~12~" and a search for "~1~"
    // does not match group 12.
    ids += "~" + std::to_string(com::Get(g, "id").ToInt32()) + "~";
    const std::string piece = (first ? "" : ", ") + com::Get(g, "Name").ToString();
    first = false;
    // The limit counts the separator too: with 250 characters held, a piece of 5 still fits at
    // 255, but one of 6 would make 256 and is left out.
    if (names.size() + piece.size() < 256) names += piece;
  });
  return {ids, names};
}

// Stores both aggregate texts for one donor, replacing what was there. `groups` must be the
// donor's complete list after the change, since nothing is merged with the old texts.
void GroupManage::WriteAggregates(std::int32_t donorId, const Variant& groups, bool tellRefusedInsert) {
  const auto [ids, names] = AggregateTexts(groups);
  const std::string donor = Id(donorId);
  // The row is inserted first: a donor without one gets it in one statement, and a row another
  // program made meanwhile is met as the duplicate it is rather than inserted twice.
  try {
    Execute("INSERT INTO donor_ext_aggregates (FKDonorId, FKGroupIdString, GroupNameString) VALUES (" + donor + ", " +
            Text(Variant(ids)) + ", " + Text(Variant(names)) + ")");
    return;
  } catch (const com::ComError& e) {
    // Only a duplicate falls through to the UPDATE below. Another error is thrown on, which makes
    // the writers' transactions fail as a whole, unless the caller asked to have it reported
    // instead.
    if (!IsDuplicate(e)) {
      if (!tellRefusedInsert) throw;
      ReportUnexpected(e.description());  // told in the database's words; the caller goes on
      return;
    }
  }
  // The donor has its row: only its two group columns change.
  Execute("UPDATE donor_ext_aggregates SET FKGroupIdString= " + Text(Variant(ids)) + ", GroupNameString= " +
          Text(Variant(names)) + " WHERE FKDonorId = " + donor);
}

// Returns a Groups list in display order, with the id breaking ties between equal order numbers. A
// database error is reported to the user and gives Empty rather than a list.
Variant GroupManage::GetGroups(const Variant& DonorId) {
  try {
    // Only a missing donor asks for the whole list; an Empty one is donor 0, who has none.
    const bool forDonor = !DonorId.Deref().IsMissing();
    const std::string sql =
        forDonor ? std::string("SELECT ") + kGroupColumns +
                       " FROM donor_donorgroups dg INNER JOIN donor_list_group g ON g.id = dg.FKGroupId WHERE "
                       "dg.FKDonorId = " + Id(DonorId.Deref().ToInt32()) + " ORDER BY g.[order], g.id"
                 : std::string("SELECT ") + kGroupColumns + " FROM donor_list_group g ORDER BY g.[order], g.id";
    auto list = NewGroups();
    ForEachRow(sql, [&](ado::RowReader& rows) {
      auto g = ReadGroup(rows, false);
      // Add takes its key by reference, so it needs a variable of its own. The stored id as key
      // lets ItemByKey find the group by id.
      Variant key(g->id);
      list->Add(Variant(g), key);
    });
    return Variant(list);
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("GetGroups", e));
    return Variant();
  }
}

// Distinguishes two failures: Nothing means that no group has this id, Empty means that the
// database raised an error, which was already reported.
Variant GroupManage::GetGroup(std::int32_t id, const Variant& SetNew) {
  try {
    ado::RowReader rows(Open(std::string("SELECT ") + kGroupColumns + " FROM donor_list_group g WHERE g.id = " + Id(id)));
    if (rows.AtEnd()) {
      rows.Close();
      return Variant::Nothing();
    }
    // With SetNew the loaded group is marked new, so UpdateGroups would insert it as another group
    // instead of updating its row.
    auto g = ReadGroup(rows, Flag(SetNew, false));
    rows.Close();
    return Variant(g);
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("GetGroup", e));
    return Variant();
  }
}

// Counts memberships at the moment of the call, whereas a Group's DonorCount dates from when it
// was read. Errors are not caught here and reach the caller.
std::int32_t GroupManage::GroupDonorCount(std::int32_t GroupId) {
  Variant v = Scalar("SELECT Count(*) FROM donor_donorgroups WHERE FKGroupId = " + Id(GroupId));
  return v.IsEmpty() ? 0 : v.ToInt32();
}

// Nothing is written yet: the new mark is what later makes UpdateGroups insert the group.
Variant GroupManage::GetNewGroup() {
  auto g = com::MakeObject<Group>();
  g->SetIsNew(true);
  return Variant(g);
}

// Returns the new row's id, or Empty if the argument is not a Group, the right is refused or the
// insert fails.
Variant GroupManage::InsertGroup(const Variant& oGroup, const Variant& HandleDuplicate, const Variant& DuplicateMessage) {
  Group* g = AsGroup(oGroup);
  if (!g || !MayCustomize()) return Variant();
  try {
    std::int32_t id = 0;
    InTransaction([&] {
      // An order of 0 means none was chosen, and the group goes to the end: with four groups
      // stored it gets 5. The number is set on the object itself, before the INSERT below reads
      // it.
      if (g->order == 0) g->SetOrder(Scalar("SELECT COUNT(*) FROM donor_list_group").ToInt32() + 1);
      Execute("INSERT INTO donor_list_group ([value], description, [default], [order], [visible]) VALUES (" +
              Text(Variant(g->name)) + ", " + Text(Variant(g->description)) + ", " + Bool(Variant(g->isDefault)) +
              ", " + Num(Variant(g->order)) + ", " + Bool(Variant(g->visible)) + ")");
      // The identity must be fetched straight after the INSERT and inside the same transaction,
      // before another insert can replace it.
      id = NewIdentity();
    });
    // The group keeps its id and its new mark: a caller that goes on using it stores the id.
    return Variant(id);
  } catch (const com::ComError& e) {
    // The duplicate message appears only when the caller asked for it; with HandleDuplicate
    // omitted, a duplicate is reported like any other error.
    if (IsDuplicate(e) && Flag(HandleDuplicate, false))
      DuplicateBox(g->name, DuplicateMessage, true);
    else
      ReportUnexpected(SourceMessage("InsertGroup", e));
    return Variant();
  }
}

bool GroupManage::UpdateGroup(const Variant& oGroup, const Variant& HandleDuplicate, const Variant& DuplicateMessage,
                              const Variant& UpdateAggregates) {
  Group* g = AsGroup(oGroup);
  if (!g || !MayCustomize()) return false;
  try {
    InTransaction([&] {
      // The stored name has to be read before the UPDATE; afterwards the comparison would set the
      // new name against itself and find no renaming.
      Variant stored = GetGroup(g->id, Variant(false));
      Execute("UPDATE donor_list_group SET [Value]= " + Text(Variant(g->name)) + ", Description= " +
              Text(Variant(g->description)) + ", [Order]= " + Num(Variant(g->order)) + ", [Default]= " +
              Bool(Variant(g->isDefault)) + ", [Visible]= " + Bool(Variant(g->visible)) + " WHERE id = " + Id(g->id));
      // GetGroup may return Nothing or Empty, so the name is read only from a real object.
      // Members' aggregates are rewritten only after a change of name, and UpdateAggregates counts
      // as True when omitted.
      const bool renamed = stored.IsObject() && !stored.IsNothing() && com::Get(stored, "Name").ToString() != g->name;
      if (Flag(UpdateAggregates, true) && renamed)
        for (std::int32_t donor : Members(g->id)) WriteAggregates(donor, GetGroups(Variant(donor)));
    });
    return true;
  } catch (const com::ComError& e) {
    if (IsDuplicate(e) && Flag(HandleDuplicate, false))
      DuplicateBox(g->name, DuplicateMessage, false);
    else
      ReportUnexpected(SourceMessage("UpdateGroup", e));
    return false;
  }
}

// An argument that is not a Group counts as already deleted and gives True; a refused right or a
// database error gives False.
bool GroupManage::DeleteGroup(const Variant& oGroup, const Variant& UpdateAggregates) {
  Group* g = AsGroup(oGroup);
  if (!g) return true;
  if (!MayCustomize()) return false;
  try {
    InTransaction([&] {
      // The members must be listed before their rows go, or there would be no way to tell whose
      // aggregates to rewrite.
      const std::vector<std::int32_t> members = Members(g->id);
      // Memberships go before the group itself, so that no membership row is left pointing at a
      // group that no longer exists.
      Execute("DELETE FROM donor_donorgroups WHERE FKGroupId = " + Id(g->id));
      Execute("DELETE FROM donor_list_group WHERE id = " + Id(g->id));
      // GetGroups runs after both deletes and within the transaction, so each former member's
      // texts are built from the groups that remain.
      if (Flag(UpdateAggregates, true))
        for (std::int32_t donor : members) WriteAggregates(donor, GetGroups(Variant(donor)));
    });
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("DeleteGroup", e));
    return false;
  }
}

Variant GroupManage::InsertDonorGroup(const Variant& oGroup, const Variant& DonorId, const Variant& DisplayDuplicateError,
                                      const Variant& UpdateAggregates) {
  Group* g = AsGroup(oGroup);
  if (!g || !MayEdit()) return Variant();
  // Converted outside the try block: a donor id that is not a number raises to the caller instead
  // of being reported here.
  const std::int32_t donor = DonorId.Deref().ToInt32();
  try {
    std::int32_t id = 0;
    InTransaction([&] {
      Execute("INSERT INTO donor_donorgroups (FKDonorId, FKGroupId) VALUES (" + Id(donor) + ", " + Id(g->id) + ")");
      id = NewIdentity();
      // Read back after the INSERT, so the texts include the new membership and keep the display
      // order of the groups.
      if (Flag(UpdateAggregates, true)) WriteAggregates(donor, GetGroups(Variant(donor)));
    });
    return Variant(id);
  } catch (const com::ComError& e) {
    // Silent only for a duplicate with DisplayDuplicateError passed as False; omitted, it counts
    // as True. The result is Empty in either case, so a caller cannot tell a duplicate from
    // another failure by it.
    if (!(IsDuplicate(e) && !Flag(DisplayDuplicateError, true))) ReportUnexpected(SourceMessage("InsertDonorGroup", e));
    return Variant();
  }
}

// Removes one donor from one group and leaves the group in place. A membership that does not exist
// deletes no row and still gives True.
bool GroupManage::DeleteDonorGroup(const Variant& oGroup, std::int32_t DonorId, const Variant& UpdateAggregates) {
  Group* g = AsGroup(oGroup);
  if (!g) return true;
  if (!MayEdit()) return false;
  try {
    InTransaction([&] {
      Execute("DELETE FROM donor_donorgroups WHERE FKGroupId = " + Id(g->id) + " AND FKDonorId = " + Id(DonorId));
      if (Flag(UpdateAggregates, true)) WriteAggregates(DonorId, GetGroups(Variant(DonorId)));
    });
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("DeleteDonorGroup", e));
    return false;
  }
}

// Takes the donor out of every group. Donor 0 is refused before the right is even asked for.
bool GroupManage::DeleteDonorGroups(std::int32_t DonorId, const Variant& UpdateAggregates) {
  if (DonorId == 0 || !MayEdit()) return false;
  try {
    InTransaction([&] {
      Execute("DELETE FROM donor_donorgroups WHERE FKDonorId = " + Id(DonorId));
      // No group can be left, so an empty list is passed instead of querying again, and both
      // aggregate texts become empty.
      if (Flag(UpdateAggregates, true)) WriteAggregates(DonorId, Variant(NewGroups()));
    });
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("DeleteDonorGroups", e));
    return false;
  }
}

// Saves an edited Groups list: removed groups first, then each remaining one as an insert, an
// update or nothing. No transaction spans the whole list here, so a failure at one group does not
// undo those before it.
bool GroupManage::UpdateGroups(const Variant& oGroups, const Variant& HandleDuplicate, const Variant& DuplicateMessage,
                               const Variant& UpdateAggregates) {
  // Any other collection is refused, because only an EntityList also carries the deleted items.
  auto* list = dynamic_cast<EntityList*>(oGroups.Deref().RawDispatch());
  if (!list) com::RaiseTypeMismatch("GroupManage.UpdateGroups");
  // The deleted items stay, and inserted groups stay marked new: the list is not reloaded.
  bool result = true;
  // The call stands before && so that it runs even after an earlier failure. Deleting first lets a
  // new group take the name of one deleted in the same save.
  for (const Variant& item : list->Deleted().Items()) result = DeleteGroup(item, UpdateAggregates) && result;
  for (const Variant& item : list->Items().Items()) {
    Group& g = RequireGroup(item);
    // New is tested before dirty, since a new group has no row to update whatever its dirty mark
    // says; a group that is neither is skipped.
    if (g.isNew) {
      Variant id = InsertGroup(item, HandleDuplicate, DuplicateMessage);
      // InsertGroup signals failure by an Empty id and has already told the user, so only the
      // overall result changes.
      if (id.IsEmpty() || id.ToInt32() == 0) result = false;
    } else if (g.isDirty) {
      result = UpdateGroup(item, HandleDuplicate, DuplicateMessage, UpdateAggregates) && result;
    }
  }
  // Runs after a partial failure too, since some groups may have been saved by then.
  com::Call(Document(), "ForceUpdate");
  return result;
}

// Makes the donor's memberships match the collection exactly. False means only that the right was
// refused; a database error is raised instead, unlike in the other writers.
bool GroupManage::UpdateDonorGroups(const Variant& oGroups, std::int32_t DonorId) {
  if (!MayEdit()) return false;
  try {
    // Each group once, in the collection's order: a donor is a member of a group at most once.
    std::vector<std::int32_t> wanted;
    std::set<std::int32_t> seen;
    // The ids are gathered before the transaction starts, so an unusable collection fails before
    // any membership is deleted. Groups 4, 2, 4 give 4, 2: the set finds repeats and the vector
    // keeps the order.
    com::ForEach(oGroups.Deref(), [&](const Variant& g) {
      const std::int32_t id = com::Get(g, "id").ToInt32();
      if (seen.insert(id).second) wanted.push_back(id);
    });
    InTransaction([&] {
      // The donor's memberships are replaced: all go, then one row per group of the collection.
      if (DonorId != 0) Execute("DELETE FROM donor_donorgroups WHERE FKDonorId = " + Id(DonorId));
      for (std::int32_t group : wanted)
        Execute("INSERT INTO donor_donorgroups (FKDonorId, FKGroupId) VALUES (" + Id(DonorId) + ", " + Id(group) + ")");
      // The texts are built from the rows just written rather than from the collection passed in,
      // so they follow the stored names and order numbers.
      WriteAggregates(DonorId, GetGroups(Variant(DonorId)));
    });
    return true;
  } catch (const com::ComError& e) {
    com::Raise(1717, "GroupManage.UpdateDonorGroups", SourceMessage("UpdateDonorGroups", e));
  }
}

// Rebuilds the aggregate texts alone and leaves the memberships as they are.
bool GroupManage::UpdateDonorGroupsAggregates(std::int32_t DonorId, const Variant& Groups) {
  try {
    // Only a missing collection is read afresh; anything else given is walked as it is.
    const Variant groups = Groups.Deref().IsMissing() ? GetGroups(Variant(DonorId)) : Groups.Deref();
    // With true as the last argument, a refused INSERT is reported inside WriteAggregates and does
    // not throw, so the result is still True; a failing UPDATE does throw and gives False.
    WriteAggregates(DonorId, groups, true);
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("UpdateDonorGroupsAggregates", e));
    return false;
  }
}

const com::DispatchTable& GroupManage::Table() const {
  using M = GroupManage;
  // Built once and shared by all managers. The quoted names are what late-bound scripts call, so
  // changing one breaks those callers without a compile error.
  static const auto t = com::DispatchTable::Build<M>("GroupManage")
                            .Method("GetGroups", &M::GetGroups)
                            .Method("GetGroup", &M::GetGroup)
                            .Method("GroupDonorCount", &M::GroupDonorCount)
                            .Method("GetNewGroup", &M::GetNewGroup)
                            .Method("InsertGroup", &M::InsertGroup)
                            .Method("InsertDonorGroup", &M::InsertDonorGroup)
                            .Method("UpdateGroup", &M::UpdateGroup)
                            .Method("DeleteGroup", &M::DeleteGroup)
                            .Method("DeleteDonorGroup", &M::DeleteDonorGroup)
                            .Method("DeleteDonorGroups", &M::DeleteDonorGroups)
                            .Method("UpdateGroups", &M::UpdateGroups)
                            .Method("UpdateDonorGroups", &M::UpdateDonorGroups)
                            .Method("UpdateDonorGroupsAggregates", &M::UpdateDonorGroupsAggregates)
                            .Done();
  return t;
}

}  // namespace donors::contact
