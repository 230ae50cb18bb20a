// The relationship roles (see Relationships.h): read in list order in one statement, written
// role by role; no right is checked. A stored role keeps its new mark (saving its list again
// inserts it again, which the unique name refuses); a role is deleted together with the
// relationships that use it, in one transaction.
#include "ContactHost.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "contact/Relationships.h"

namespace donors::contact {

using com::Variant;

// Turns rows of donor_list_roles into role objects and writes changed ones back, with a failure
// reported and answered by an empty or False result instead of being passed on. Readers build each
// role through one row reader, which leaves it neither dirty nor, unless asked, new. Those two
// marks then steer the list save: a new role is inserted, one that is merely dirty is updated, the
// rest are skipped. The single-role writers look at neither mark and write what they are given.
// Each works on its own, so a list save can succeed for some roles and fail for others.
const com::DispatchTable& RelationshipRole::Table() const {
  using R = RelationshipRole;
  static const auto t = com::DispatchTable::Build<R>("RelationshipRole")
                            .Get("ObjectType", &R::ObjectType)
                            .Property("IsDirty", &R::GetIsDirty, &R::SetIsDirty)
                            .Property("IsNew", &R::GetIsNew, &R::SetIsNew)
                            .Property("id", &R::GetId, &R::SetId)
                            .Property("roletype", &R::GetRoletype, &R::SetRoletype)
                            .Property("Name", &R::GetName, &R::SetName)
                            .Property("Description", &R::GetDescription, &R::SetDescription)
                            .Property("Order", &R::GetOrder, &R::SetOrder)
                            .Property("Default", &R::GetDefault, &R::SetDefault)
                            .Property("Visible", &R::GetVisible, &R::SetVisible)
                            .Done();
  return t;
}

namespace {

// A column that is Null leaves the field at the value a fresh role starts with, so a row without
// an order or a type still loads. The id has no such fallback.
com::ComPtr<RelationshipRole> ReadRole(ado::RowReader& rows, bool isNew) {
  auto r = com::MakeObject<RelationshipRole>();
  r->id = rows.Value("id").ToInt32();
  if (Variant v = rows.Value("type"); !v.IsNull()) r->roletype = v.ToInt32();
  if (Variant v = rows.Value("value"); !v.IsNull()) r->name = v.ToString();
  if (Variant v = rows.Value("description"); !v.IsNull()) r->description = v.ToString();
  if (Variant v = rows.Value("default"); !v.IsNull()) r->isDefault = v.ToBool();
  if (Variant v = rows.Value("order"); !v.IsNull()) r->order = v.ToInt32();
  if (Variant v = rows.Value("visible"); !v.IsNull()) r->visible = v.ToBool();
  r->isNew = isNew;
  // Cleared last, so that a role just loaded counts as unchanged and a list save passes over it
  // until a setter is used.
  r->isDirty = false;
  return r;
}

// Nothing, or an object of another class, gives a null cast and raises a type mismatch. The
// reference returned is borrowed from the Variant, which must outlive its use.
RelationshipRole& AsRole(const Variant& v) {
  auto* r = dynamic_cast<RelationshipRole*>(v.Deref().RawDispatch());
  if (!r) com::RaiseTypeMismatch("AttributeManage");
  return *r;
}

}  // namespace

// The key is compared without regard to case, so "Role" and "role" both work; another key gets
// Nothing. No row is written here: the role gets its id when InsertRole stores it.
Variant AttributeManage::GetNewAttribute(const Variant& vKey) {
  if (com::ToLower(vKey.Deref().ToDisplayString()) != "role") return Variant::Nothing();
  auto r = com::MakeObject<RelationshipRole>();
  r->SetVisible(Variant(true));
  r->isNew = true;
  return Variant(r);
}

Variant AttributeManage::GetRoles(const Variant& Visible, const Variant& roletype) {
  try {
    std::string sql = "SELECT * FROM donor_list_roles";
    std::string where;
    // The type passes through ToInt32 before it joins the SQL, so no caller text reaches the
    // statement. With roletype 2 and Visible omitted the condition becomes "[type] = 2 AND visible
    // <> 0"; with roletype omitted and Visible False there is no WHERE at all.
    if (!roletype.IsMissing() && !roletype.Deref().IsEmpty()) where = "[type] = " + Id(roletype.Deref().ToInt32());
    // Visible roles only unless asked for all (Visible False); omitted, Visible is True.
    if (Visible.IsMissing() || Visible.Deref().IsEmpty() || Visible.Deref().ToBool())
      where += (where.empty() ? "" : " AND ") + std::string("visible <> 0");
    if (!where.empty()) sql += " WHERE " + where;
    auto list = NewRelationshipRoles();
    ForEachRow(sql + " ORDER BY [order]", [&](ado::RowReader& rows) {
      auto r = ReadRole(rows, false);
      // The list is keyed by the row's id, while its sequence comes from the ORDER BY.
      Variant key(r->id);
      list->Add(Variant(r), key);
    });
    return Variant(list);
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("GetRoles", e));
    return Variant();
  }
}

// Nothing means that no row has this id; an empty Variant means that the read failed and was
// reported. SetNew True hands back the stored role marked new, which makes a later UpdateRoles
// insert it as another row instead of updating it.
Variant AttributeManage::GetRole(std::int32_t id, const Variant& SetNew) {
  try {
    ado::RowReader rows(Open("SELECT * FROM donor_list_roles WHERE id = " + Id(id)));
    if (rows.AtEnd()) {
      rows.Close();
      return Variant::Nothing();
    }
    auto r = ReadRole(rows, !SetNew.IsMissing() && !SetNew.Deref().IsEmpty() && SetNew.Deref().ToBool());
    rows.Close();
    return Variant(r);
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("GetRole", e));
    return Variant();
  }
}

bool AttributeManage::InsertRole(const Variant& vRole) {
  try {
    RelationshipRole& r = AsRole(vRole);
    // Kept outside the transaction, so the role takes its id after the insert has gone through;
    // when the insert throws, the role keeps the id it had.
    std::int32_t id = 0;
    InTransaction([&] {
      Execute("INSERT INTO donor_list_roles ([value], [description], [order], [type], visible) VALUES (" +
              Text(Variant(r.name)) + ", " + Text(Variant(r.description)) + ", " + Num(Variant(r.order)) + ", " +
              Num(Variant(r.roletype)) + ", " + Bool(Variant(r.visible)) + ")");
      // Must follow the INSERT directly and inside the same transaction, since it asks for the
      // identity that statement produced.
      id = NewIdentity();
    });
    r.SetId(Variant(id));  // which marks it dirty; it stays new
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("InsertRole", e));
    return false;
  }
}

// The row is found by the role's id, and its dirty mark is left set, so a second save of the same
// list writes the row again.
bool AttributeManage::UpdateRole(const Variant& vRole) {
  try {
    RelationshipRole& r = AsRole(vRole);
    Execute("UPDATE donor_list_roles SET [value] = " + Text(Variant(r.name)) + ", [description] = " +
            Text(Variant(r.description)) + ", [order] = " + Num(Variant(r.order)) + ", [type] = " +
            Num(Variant(r.roletype)) + ", visible = " + Bool(Variant(r.visible)) + " WHERE id = " + Num(Variant(r.id)));
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("UpdateRole", e));
    return false;
  }
}

bool AttributeManage::DeleteRole(const Variant& vRole) {
  try {
    RelationshipRole& r = AsRole(vRole);
    const std::string id = Num(Variant(r.id));
    // Both rows of each relationship that uses the role go (the mirror names it on the other side).
    const std::string uses = "donor_donor_relationships WHERE DonorRoleId = " + id + " OR DonorRelatedToRoleId = " + id;
    // The relationships go first, so that no statement leaves rows naming a role that is already
    // gone; if the role's own DELETE fails, the transaction takes back the first one too.
    InTransaction([&] {
      Execute("DELETE FROM " + uses);
      Execute("DELETE FROM donor_list_roles WHERE id = " + id);
    });
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("DeleteRole", e));
    return false;
  }
}

bool AttributeManage::UpdateRoles(const Variant& vRoles) {
  // Each write tells its own failure; the answers are not looked at, and the flags and the
  // deleted items stay as they are. A failure of the save itself is told too, and the answer
  // stays True.
  try {
    auto* list = dynamic_cast<EntityList*>(vRoles.Deref().RawDispatch());
    if (!list) com::RaiseTypeMismatch("AttributeManage");
    // Deletions run before inserts, so a new role can take the name of one removed in the same
    // save.
    for (const Variant& item : list->Deleted().Items()) DeleteRole(item);
    for (const Variant& item : list->Items().Items()) {
      // An item that is not a role raises here and ends the loop: later items are not written and
      // ForceUpdate is not reached, but rows already written stay, as no transaction spans the
      // list.
      RelationshipRole& r = AsRole(item);
      // New is tested before dirty, because a role can be both and must then be inserted, not
      // updated.
      if (r.isNew)
        InsertRole(item);
      else if (r.isDirty)
        UpdateRole(item);
    }
    com::Call(Document(), "ForceUpdate");
  } catch (const com::ComError& e) {
    ReportUnexpected(SourceMessage("UpdateRoles", e));
  }
  return true;
}

const com::DispatchTable& AttributeManage::Table() const {
  using M = AttributeManage;
  static const auto t = com::DispatchTable::Build<M>("AttributeManage")
                            .Method("GetNewAttribute", &M::GetNewAttribute)
                            .Method("GetRoles", &M::GetRoles)
                            .Method("GetRole", &M::GetRole)
                            .Method("UpdateRoles", &M::UpdateRoles)
                            .Method("UpdateRole", &M::UpdateRole)
                            .Method("InsertRole", &M::InsertRole)
                            .Method("DeleteRole", &M::DeleteRole)
                            .Done();
  return t;
}

}  // namespace donors::contact
