// Relationships stored as mirrored row pairs (see Relationships.h). Each write of a pair is one
// transaction; an update rewrites the mirror it finds by the stored roles (a row without its
// mirror stays alone); removing a donor's
// relationships takes every row that names the donor, on either side. A stored relationship is
// marked stored (its id kept, not new, not dirty), so a later save of the same list never asks
// to insert it again; an update or a delete that finds no row has nothing to do and succeeds.
#include "ContactHost.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "contact/Relationships.h"
#include "procedures/text.h"

namespace donors::contact {

using com::Variant;

// ---- the record ----

const com::DispatchTable& Relationship::Table() const {
  using R = Relationship;
  // Built on the first call and shared by all relationships afterwards. The strings are the names
  // late-bound callers use, so renaming one breaks them without a compile error. ObjectType and
  // IsNew have a getter only: a caller can read whether a record is new, but only the C++ code
  // here changes that.
  static const auto t = com::DispatchTable::Build<R>("Relationship")
                            .Get("ObjectType", &R::ObjectType)
                            .Property("IsDirty", &R::GetIsDirty, &R::SetIsDirty)
                            .Get("IsNew", &R::GetIsNew)
                            .Property("id", &R::GetId, &R::SetId)
                            .Property("Notes", &R::GetNotes, &R::SetNotes)
                            .Property("DonorRole", &R::GetDonorRole, &R::SetDonorRole)
                            .Property("DonorRoleType", &R::GetDonorRoleType, &R::SetDonorRoleType)
                            .Property("RelDonorRole", &R::GetRelDonorRole, &R::SetRelDonorRole)
                            .Property("RelDonorRoleType", &R::GetRelDonorRoleType, &R::SetRelDonorRoleType)
                            .Property("RelDonorType", &R::GetRelDonorType, &R::SetRelDonorType)
                            .Property("RelDonorId", &R::GetRelDonorId, &R::SetRelDonorId)
                            .Property("RelDonorRoleId", &R::GetRelDonorRoleId, &R::SetRelDonorRoleId)
                            .Property("RelDonorName", &R::GetRelDonorName, &R::SetRelDonorName)
                            .Property("DonorRoleId", &R::GetDonorRoleId, &R::SetDonorRoleId)
                            .Property("DonorId", &R::GetDonorId, &R::SetDonorId)
                            .Done();
  return t;
}

// ---- reading ----

namespace {

// The rows with the two roles' names and types and the related donor's display and profile.
// With `anyRoles` a row whose role is gone comes too, its role ids read back as Null (RelRoleId,
// OwnRoleId): the donor's list holds it as a blank relationship, as loading it by id answers.
std::string RelationshipQuery(const std::string& where, bool anyRoles = false) {
  // One word decides what happens to a row whose role has been deleted. INNER JOIN drops the row,
  // while LEFT JOIN keeps it with Null in the role's columns. The join to the related donor stays
  // INNER in both cases, so a row whose related donor no longer exists is never returned.
  const std::string join = anyRoles ? " LEFT JOIN " : " INNER JOIN ";
  // DonorRoleId and RelDonorRoleId come from the relationship row and keep their stored numbers
  // even when the role is gone. OwnRoleId and RelRoleId come from the joined role rows and turn
  // Null then, which is how GetRelationships tells the two cases apart. The nested parentheses are
  // the form Access SQL demands when more than two tables are joined.
  return "SELECT DDR.Id, DDR.FKRelatedToId AS RelDonorId, DDR.Notes, DDR.DonorRoleId, DDR.FKDonorId AS DonorId, "
         "DDR.DonorRelatedToRoleId AS RelDonorRoleId, RelRole.[Value] AS RelDonorRole, RelRole.[Type] AS "
         "RelDonorRoleType, OwnRole.[Value] AS DonorRole, OwnRole.[Type] AS DonorRoleType, Rel.Display AS "
         "RelDonorName, Rel.Profile AS RelDonorType, RelRole.Id AS RelRoleId, OwnRole.Id AS OwnRoleId FROM "
         "((donor_donor_relationships DDR" + join + "donor_list_roles RelRole ON DDR.DonorRelatedToRoleId = RelRole.Id)" +
         join + "donor_list_roles OwnRole ON DDR.DonorRoleId = OwnRole.Id) INNER JOIN donor_donors Rel ON "
         "DDR.FKRelatedToId = Rel.Id WHERE " + where;
}

// Builds a record from the current row and does not move the reader. A Null column leaves the
// field at the value the new object started with, so Null notes, for example, raise no conversion
// error. The column names must match the aliases in RelationshipQuery.
com::ComPtr<Relationship> ReadRelationship(ado::RowReader& rows) {
  auto r = com::MakeObject<Relationship>();
  auto whole = [&](const char* c, std::int32_t& out) {
    if (Variant v = rows.Value(c); !v.IsNull()) out = v.ToInt32();
  };
  auto text = [&](const char* c, std::string& out) {
    if (Variant v = rows.Value(c); !v.IsNull()) out = v.ToString();
  };
  whole("Id", r->id);
  whole("DonorId", r->donorId);
  whole("RelDonorId", r->relDonorId);
  text("Notes", r->notes);
  whole("DonorRoleId", r->donorRoleId);
  whole("RelDonorRoleId", r->relDonorRoleId);
  text("RelDonorRole", r->relDonorRole);
  whole("RelDonorRoleType", r->relDonorRoleType);
  text("DonorRole", r->donorRole);
  whole("DonorRoleType", r->donorRoleType);
  text("RelDonorName", r->relDonorName);
  whole("RelDonorType", r->relDonorType);
  // A record that came from the database must count as neither new nor dirty, or
  // UpdateRelationships would insert it again or rewrite it for nothing.
  r->isNew = false;
  r->isDirty = false;
  return r;
}

// The pointer is borrowed: it adds no reference, so the Variant must keep the object alive while
// the pointer is used. A value that holds no object, or an object of another class, raises a type
// mismatch instead of returning null, which is why callers dereference the result at once.
Relationship* AsRelationship(const Variant& v) {
  auto* r = dynamic_cast<Relationship*>(v.Deref().RawDispatch());
  if (!r) com::RaiseTypeMismatch("RelationshipManage");
  return r;
}

// The four values that identify a pair as the database has them now. The record in memory may
// already carry edited roles, and those would not find the stored mirror.
struct StoredRow {
  bool found = false;
  std::int32_t donor = 0, related = 0, role = 0, relatedRole = 0;
};

// A missing row gives found = false and zeros, not an error. Callers must test found before they
// use the numbers.
StoredRow LoadRow(std::int32_t id) {
  StoredRow row;
  ado::RowReader rows(Open("SELECT * FROM donor_donor_relationships WHERE id = " + Id(id)));
  if (!rows.AtEnd()) {
    row.found = true;
    row.donor = rows.Value("FKDonorId").ToInt32();
    row.related = rows.Value("FKRelatedToId").ToInt32();
    row.role = rows.Value("DonorRoleId").ToInt32();
    row.relatedRole = rows.Value("DonorRelatedToRoleId").ToInt32();
  }
  rows.Close();
  return row;
}

// Writes one side of a pair. The caller has to call it a second time with both donors and both
// roles swapped. With donor 5 in role 2 and donor 9 in role 3, the rows are (5, 9, 2, 3) and (9,
// 5, 3, 2).
void InsertRow(std::int32_t donor, std::int32_t related, std::int32_t role, std::int32_t relatedRole,
               const std::string& notes) {
  Execute("INSERT INTO donor_donor_relationships (FKDonorId, FKRelatedToId, DonorRoleId, DonorRelatedToRoleId, Notes) "
          "VALUES (" + Num(Variant(donor)) + ", " + Num(Variant(related)) + ", " + Num(Variant(role)) + ", " +
          Num(Variant(relatedRole)) + ", " + Text(Variant(notes)) + ")");
}

void UpdateRow(std::int32_t id, std::int32_t donor, std::int32_t related, std::int32_t role, std::int32_t relatedRole,
               const std::string& notes) {
  Execute("UPDATE donor_donor_relationships SET FKDonorId = " + Num(Variant(donor)) + ", FKRelatedToId = " +
          Num(Variant(related)) + ", DonorRoleId = " + Num(Variant(role)) + ", DonorRelatedToRoleId = " +
          Num(Variant(relatedRole)) + ", Notes = " + Text(Variant(notes)) + " WHERE id = " + Num(Variant(id)));
}

// Matches by the four values and not by id, so the mirror can be removed without looking up its id
// first. If the same four values are stored more than once, all those rows go.
void DeleteRows(std::int32_t donor, std::int32_t related, std::int32_t role, std::int32_t relatedRole) {
  Execute("DELETE FROM donor_donor_relationships WHERE FKDonorId = " + Num(Variant(donor)) + " AND FKRelatedToId = " +
          Num(Variant(related)) + " AND DonorRoleId = " + Num(Variant(role)) + " AND DonorRelatedToRoleId = " +
          Num(Variant(relatedRole)));
}

void Duplicate() { MsgBox("This relationship already exists", "Duplicate Relationship"); }

}  // namespace

// An id without a row gives a blank Relationship, not Nothing, and so does a row whose role is
// gone, because the query uses its inner joins here. Unlike GetRelationships, this does not filter
// out deleted related donors. A COM error is reported and an empty Variant comes back.
Variant RelationshipManage::GetRelationship(const Variant& RelationshipId) {
  try {
    const std::int32_t id = RelationshipId.Deref().ToInt32();
    ado::RowReader rows(Open(RelationshipQuery("DDR.Id = " + Id(id))));
    com::ComPtr<Relationship> r = rows.AtEnd() ? com::MakeObject<Relationship>() : ReadRelationship(rows);
    rows.Close();
    return Variant(r);
  } catch (const com::ComError& e) {
    ReportUnexpected(e.description());
    return Variant();
  }
}

Variant RelationshipManage::GetRelationships(std::int32_t id) {
  try {
    auto list = NewRelationships();
    const std::string where = "DDR.FKDonorId = " + Id(id) + " AND Rel.Deleted = 0";
    ForEachRow(RelationshipQuery(where, true), [&](ado::RowReader& rows) {
      Variant key(rows.Value("Id").ToInt32());
      const bool rolesFound = !rows.Value("RelRoleId").IsNull() && !rows.Value("OwnRoleId").IsNull();
      // The key is the row's id even when the item is a blank record. A relationship with a
      // missing role thus keeps its place in the list and can still be found by its id.
      list->Add(Variant(rolesFound ? ReadRelationship(rows) : com::MakeObject<Relationship>()), key);
    });
    return Variant(list);
  } catch (const com::ComError& e) {
    ReportUnexpected(e.description());
    return Variant();
  }
}

Variant RelationshipManage::GetNewRelationship() {
  auto r = com::MakeObject<Relationship>();
  // This mark sends the record to Insert when its list is saved, and it keeps a removed record
  // that was never stored from reaching Delete.
  r->isNew = true;
  return Variant(r);
}

// Looks for one exact direction of a pair; swapping both donors and both roles finds the mirror
// instead. The result 0 means not found, and Insert relies on that by using the number as a
// condition. If several rows match, the ordering puts the lowest id first.
std::int32_t RelationshipManage::GetRelationshipId(const Variant& DonorId, const Variant& RelatedDonorId,
                                                   const Variant& DonorRoleId, const Variant& RelatedDonorRoleId) {
  Variant v = Scalar("SELECT id FROM donor_donor_relationships WHERE FKDonorId = " + Num(DonorId.Deref()) +
                     " AND FKRelatedToId = " + Num(RelatedDonorId.Deref()) + " AND DonorRoleId = " +
                     Num(DonorRoleId.Deref()) + " AND DonorRelatedToRoleId = " + Num(RelatedDonorRoleId.Deref()) +
                     " ORDER BY id");
  return v.IsEmpty() || v.IsNull() ? 0 : v.ToInt32();
}

// All four ids must be set, with 0 standing for not chosen. Only the forward direction is checked
// for a duplicate. Each refusal returns false and leaves the record as it was, still marked new if
// it was new, so the user can correct it and save again.
bool RelationshipManage::Insert(Relationship& r, bool displayDuplicate) {
  if (!CheckRight("donors/edit", "add a relationship", "Add Relationship")) return false;
  if (r.donorId == 0 || r.relDonorId == 0 || r.donorRoleId == 0 || r.relDonorRoleId == 0) {
    ReportUser("There was not enough information provided to create this relationship.", 1723);
    return false;
  }
  if (GetRelationshipId(Variant(r.donorId), Variant(r.relDonorId), Variant(r.donorRoleId), Variant(r.relDonorRoleId))) {
    if (displayDuplicate) Duplicate();
    return false;
  }
  const std::string notes = benivo::TrimBlanks(r.notes);
  std::int32_t id = 0;
  InTransaction([&] {
    InsertRow(r.donorId, r.relDonorId, r.donorRoleId, r.relDonorRoleId, notes);
    // The identity has to be read between the two inserts. After the second one it would be the
    // mirror's id, and the record would then point at the other donor's row.
    id = NewIdentity();
    InsertRow(r.relDonorId, r.donorId, r.relDonorRoleId, r.donorRoleId, notes);
  });
  // Set only after the transaction block has finished, so an insert that throws does not leave the
  // record marked as stored.
  r.id = id;
  r.isNew = false;
  r.isDirty = false;
  return true;
}

// Only the roles and the notes can change. Both donors are taken from the stored row, so a
// different DonorId or RelDonorId set on the record is not written.
bool RelationshipManage::Update(Relationship& r) {
  if (!CheckRight("donors/edit", "update a relationship", "Update Relationship")) return false;
  if (r.id == 0 || r.donorRoleId == 0 || r.relDonorRoleId == 0) {
    ReportUser("There was not enough information provided to create this relationship.", 1722);
    return false;
  }
  const StoredRow row = LoadRow(r.id);
  if (!row.found) return true;  // nothing stored to rewrite
  // The mirror must be looked up by the stored values before anything is written. Once the roles
  // are rewritten, the old combination no longer describes the pair. For stored values (5, 9, 2,
  // 3) the search is for (9, 5, 3, 2).
  const std::int32_t mirror =
      GetRelationshipId(Variant(row.related), Variant(row.donor), Variant(row.relatedRole), Variant(row.role));
  // Looks for another row of the same two donors that already has the new roles. The record's own
  // id is left out, otherwise saving a change of notes alone would be refused as a duplicate of
  // itself.
  Variant other = Scalar("SELECT id FROM donor_donor_relationships WHERE FKDonorId = " + Id(row.donor) +
                         " AND FKRelatedToId = " + Id(row.related) + " AND DonorRoleId = " + Id(r.donorRoleId) +
                         " AND DonorRelatedToRoleId = " + Id(r.relDonorRoleId) + " AND id <> " + Id(r.id));
  if (!other.IsEmpty() && !other.IsNull()) {
    Duplicate();
    return false;
  }
  const std::string notes = benivo::TrimBlanks(r.notes);
  InTransaction([&] {
    UpdateRow(r.id, row.donor, row.related, r.donorRoleId, r.relDonorRoleId, notes);
    // No mirror found: the statement names id 0 and changes nothing.
    UpdateRow(mirror, row.related, row.donor, r.relDonorRoleId, r.donorRoleId, notes);
  });
  return true;
}

bool RelationshipManage::Delete(Relationship& r) {
  if (!CheckRight("donors/edit", "delete a relationship", "Delete Relationship")) return false;
  if (r.id == 0) {
    ReportUser("There was not enough information provided to remove this relationship.", 1721);
    return false;
  }
  // The delete works from the stored roles, not from those on the record. A record whose roles
  // were edited but not saved still removes the pair that is really in the table.
  const StoredRow row = LoadRow(r.id);
  if (!row.found) return true;  // nothing left to remove
  InTransaction([&] {
    DeleteRows(row.donor, row.related, row.role, row.relatedRole);
    DeleteRows(row.related, row.donor, row.relatedRole, row.role);
  });
  return true;
}

bool RelationshipManage::InsertRelationship(const Variant& oRelationship, const Variant& DisplayDuplicateMessage) {
  // The argument is optional: left out or Empty, it counts as true and the duplicate box is shown.
  const bool show = DisplayDuplicateMessage.IsMissing() || DisplayDuplicateMessage.Deref().IsEmpty() ||
                    DisplayDuplicateMessage.ToBool();
  return Insert(*AsRelationship(oRelationship), show);
}
bool RelationshipManage::UpdateRelationship(const Variant& oRelationship) {
  return Update(*AsRelationship(oRelationship));
}
bool RelationshipManage::DeleteRelationship(const Variant& oRelationship) {
  return Delete(*AsRelationship(oRelationship));
}

bool RelationshipManage::UpdateRelationships(const Variant& oRelationships) {
  auto* list = dynamic_cast<EntityList*>(oRelationships.Deref().RawDispatch());
  if (!list) com::RaiseTypeMismatch("RelationshipManage.UpdateRelationships");
  bool result = true;
  // An item that is refused returns false without throwing, so the loop goes on and the other
  // items are still saved. The outer transaction lets a thrown error end the whole save and not
  // just one item.
  InTransaction([&] {
    for (const Variant& item : list->Items().Items()) {
      Relationship& r = *AsRelationship(item);
      if (r.isNew)
        result = Insert(r, true) && result;
      else if (r.isDirty)
        result = Update(r) && result;
    }
    for (const Variant& item : list->Deleted().Items()) {
      Relationship& r = *AsRelationship(item);
      // A removed relationship that was never stored has nothing to delete.
      if (!r.isNew) result = Delete(r) && result;
    }
  });
  // Comes after the transaction block, so the page is told to update once the writes are done. It
  // is called even if some items were refused.
  com::Call(Document(), "ForceUpdate");
  return result;
}

bool RelationshipManage::DeleteDonorRelationships(const Variant& DonorId) {
  const Variant& id = DonorId.Deref();
  // A DonorId made only of blanks counts as missing, just like Null, Empty or an omitted argument,
  // so no statement is built from it.
  if (id.IsNull() || id.IsEmpty() || id.IsMissing() || benivo::TrimBlanks(id.ToDisplayString()).empty()) {
    ReportUser("There was not enough information provided to remove the relationships for this donor.", 1720);
    return false;
  }
  const std::string donor = Num(id);
  // Each relationship another donor holds about this one is a delete that needs the edit right:
  // without it, each is refused with its own box and nothing goes.
  if (!IsAllowed("donors/edit")) {
    const std::int32_t held = Scalar("SELECT COUNT(*) FROM donor_donor_relationships WHERE FKRelatedToId = " + donor).ToInt32();
    for (std::int32_t i = 0; i < held; ++i) CheckRight("donors/edit", "delete a relationship", "Delete Relationship");
    return true;
  }
  // One statement for every row naming the donor, its own rows without a mirror too.
  Execute("DELETE FROM donor_donor_relationships WHERE FKDonorId = " + donor + " OR FKRelatedToId = " + donor);
  return true;
}

Variant RelationshipManage::RoleTypeToText(const Variant& roletype) {
  const Variant& t = roletype.Deref();
  // Empty and Null are turned away before the conversion, so neither can be taken for type 0.
  // Numeric text is accepted: "3" gives Family, while 2 has no name here and gives an empty
  // Variant.
  if (!t.IsNumber() && !t.IsString()) return Variant();
  double v = 0;
  try {
    v = t.ToDouble();
  } catch (const com::ComError&) {
    return Variant();  // not a number: no type
  }
  if (v == 0) return Variant("Relationship");
  if (v == 1) return Variant("Work");
  if (v == 3) return Variant("Family");
  return Variant();
}

const com::DispatchTable& RelationshipManage::Table() const {
  using M = RelationshipManage;
  // Shared by all managers and built on the first call. Insert, Update and Delete are missing from
  // it because they take a C++ reference; late-bound callers reach them through the methods that
  // take a Variant.
  static const auto t = com::DispatchTable::Build<M>("RelationshipManage")
                            .Method("GetRelationship", &M::GetRelationship)
                            .Method("GetRelationships", &M::GetRelationships)
                            .Method("GetNewRelationship", &M::GetNewRelationship)
                            .Method("UpdateRelationships", &M::UpdateRelationships)
                            .Method("InsertRelationship", &M::InsertRelationship)
                            .Method("UpdateRelationship", &M::UpdateRelationship)
                            .Method("DeleteRelationship", &M::DeleteRelationship)
                            .Method("DeleteDonorRelationships", &M::DeleteDonorRelationships)
                            .Method("GetRelationshipId", &M::GetRelationshipId)
                            .Method("RoleTypeToText", &M::RoleTypeToText)
                            .Done();
  return t;
}

}  // namespace donors::contact
