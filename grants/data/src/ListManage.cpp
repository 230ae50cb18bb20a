// The grants' list manager (see grantsdata/ListManage.h).
#include "grantsdata/ListManage.h"

#include "ado/row_reader.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "kit/Common.h"
#include "kit/DataAccess.h"
#include "mailinglists/FieldItems.h"
#include "mailinglists/MailingLists.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/text.h"

namespace grants {

using com::Variant;
namespace kit = events::kit;
using donors::mailinglists::cFieldItem;
using donors::mailinglists::cFieldItems;
using donors::mailinglists::FieldTableOf;

namespace {

// Missing, Empty and Null all read as false, so a caller who leaves out IncludeHidden gets the
// visible entries only. ToBool runs only on a value that is there.
bool Flag(const Variant& v) {
  const Variant& d = v.Deref();
  return !d.IsMissing() && !d.IsEmpty() && !d.IsNull() && d.ToBool();
}

// The list's own table; a different table named by the caller is refused.
std::string ListTable(const std::string& key, const Variant& given) {
  // The name returned goes into the SQL text as it stands, not as a literal, so a table that comes
  // from a caller or from an item has to pass through here before a statement is built.
  return donors::mailinglists::OwnTableOnly(key, given, FieldTableOf(key));
}

// The methods below use the two as a pair: AsItem's pointer may be null and is tested in the
// handlers to word the message, while RequireItem runs inside the try, so what it raises is
// reported there.
cFieldItem* AsItem(const Variant& v) { return donors::mailinglists::AsFieldItem(v); }
cFieldItem& RequireItem(const Variant& v) { return donors::mailinglists::RequireFieldItem(v); }

// Num, Txt and Yes turn values into SQL literals. The ids joined in with std::to_string need none
// of them, since a 32-bit integer gives only digits and perhaps a minus sign.
std::string Num(const Variant& v) { return kit::VToSQL(v, benivo::icNUMBER); }
std::string Txt(const Variant& v) { return kit::VToSQL(v, benivo::icSTRING); }
std::string Yes(bool v) { return kit::VToSQL(Variant(v), benivo::icBOOLEAN); }

// A stored 16-bit column (an entry's order, a status's type) as the item holds it. A value
// outside 16 bits (a database edited by hand, an import) fails the read with error 6 and says
// which entry, rather than wrap to another number.
std::int16_t Short(const Variant& v, const char* column, ado::RowReader& rows, const char* idColumn) {
  // The number is read at 64 bits so that the range test sees it whole: 32767 passes and 40000
  // raises, where a direct cast to 16 bits would give -25536.
  const std::int64_t n = v.ToInt64();
  // The entry named in the message is the reader's current row, so the reader must still stand on
  // the row the value came from. The list reads have no handler of their own: one such entry ends
  // the whole read.
  if (n < -32768 || n > 32767)
    com::Raise(6, "ListManage", std::string("The ") + column + " " + std::to_string(n) + " of the list entry " +
                                    rows.Value(idColumn).ToString() + " is outside -32,768 to 32,767.");
  return static_cast<std::int16_t>(n);
}

// The entries of these two lists are donors, found by FKDonorId rather than by a row Id, which is
// why they need their own read, update and delete. The comparison is exact, case included.
bool IsDonorList(const std::string& key) { return key == "grantmanager" || key == "grantwriter"; }

// An entry of a donor-valued list from its row (donor id as Id, the donor's name as Value).
com::ComPtr<cFieldItem> DonorItem(ado::RowReader& rows, const std::string& key, const std::string& table) {
  auto item = com::MakeObject<cFieldItem>();
  item->objectKey = key, item->objectTable = table;
  // The id is the donor's, not the list row's; UpdateFieldDonor and DeleteFieldDonor put it back
  // into their WHERE on the donor column.
  item->id = rows.Value("FKDonorId").ToInt32();
  // A null column is skipped, here and in the lines below, so the item keeps the value it was
  // created with.
  if (Variant v = rows.Value("Display"); !v.IsNull()) item->value = v.ToString();
  if (Variant v = rows.Value("Description"); !v.IsNull()) item->description = v.ToString();
  if (Variant v = rows.Value("Order"); !v.IsNull()) item->order = Short(v, "order", rows, "FKDonorId");
  if (Variant v = rows.Value("Visible"); !v.IsNull()) item->visible = v.ToBool();
  // An item fresh from the database counts as stored and unchanged. UpdateFieldDonor then writes
  // nothing for it until something marks it dirty.
  item->isNew = false, item->isDirty = false;
  return item;
}

// The inner join drops an entry whose donor row is gone: the list leaves it out and FieldDonor
// answers Nothing for it. The text ends in a blank so that callers can append their WHERE or ORDER
// BY.
std::string DonorListSql(const std::string& table) {
  return "SELECT T1.*, dd.Display FROM " + table + " T1 INNER JOIN donor_donors dd ON T1.FKDonorId = dd.Id ";
}

}  // namespace

ListManage::ListManage() : plain_(com::MakeObject<donors::mailinglists::ListManage>()) {}
ListManage::~ListManage() = default;

// This and the next three methods pass straight through to plain_; only the status and donor lists
// have code of their own here.
Variant ListManage::GetFieldItems(const std::string& FieldKey, const Variant& FieldTable, const Variant& IncludeHidden) {
  return plain_->GetFieldItems(FieldKey, FieldTable, IncludeHidden);
}
Variant ListManage::GetNewFieldItem(const std::string& FieldKey, const Variant& FieldTable) {
  return plain_->GetNewFieldItem(FieldKey, FieldTable);
}
bool ListManage::UpdateFieldItem(Variant& FieldItem) { return plain_->UpdateFieldItem(FieldItem); }
bool ListManage::DeleteFieldItem(Variant& FieldItem) { return plain_->DeleteFieldItem(FieldItem); }

// Each item is routed by its own ObjectKey. The Boolean answers are not looked at, since False
// also stands for an unchanged item; a status or donor entry that fails is told by its own method
// and the loop goes on. An error that a method lets through, such as one from the donor lock
// request, ends the loop.
void ListManage::UpdateFieldItems(const Variant& FieldItems) {
  // Deletions first, so a name removed and added again does not meet itself in the unique index.
  com::ForEach(com::Get(FieldItems, "DeletedItems"), [&](const Variant& item) {
    // The callback's item is const while the delete methods take a Variant&, so a local one is
    // passed.
    Variant ref(item);
    // A grantstatus entry is deleted as a plain item; only the donor lists need a delete by donor
    // id.
    if (IsDonorList(com::Get(item, "ObjectKey").ToString())) DeleteFieldDonor(ref);
    else DeleteFieldItem(ref);
  });
  com::ForEach(com::Get(FieldItems, "Items"), [&](const Variant& item) {
    Variant ref(item);
    const std::string key = com::Get(item, "ObjectKey").ToString();
    // Statuses go apart from the plain items because their table also has the StatusType column,
    // which UpdateGrantStatus writes.
    if (key == "grantstatus") UpdateGrantStatus(ref);
    else if (IsDonorList(key)) UpdateFieldDonor(ref);
    else UpdateFieldItem(ref);
  });
}

Variant ListManage::GetGrantStatuses(const std::string& FieldKey, const Variant& FieldTable, const Variant& IncludeHidden) {
  const std::string table = ListTable(FieldKey, FieldTable);
  auto items = com::MakeObject<cFieldItems>();
  ado::RowReader rows(com::Call(kit::Document(), "GetDataSet",
                                "SELECT * FROM " + table + (Flag(IncludeHidden) ? "" : " WHERE visible = " + Yes(true)) +
                                    " ORDER BY [order] ASC"));
  // HasRecordset is asked before AtEnd, so a query that gives no recordset ends in an empty
  // collection.
  for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
    auto item = com::MakeObject<cFieldItem>();
    item->objectKey = FieldKey, item->objectTable = table;
    item->id = rows.Value("Id").ToInt32();
    if (Variant v = rows.Value("Value"); !v.IsNull()) item->value = v.ToString();
    if (Variant v = rows.Value("Description"); !v.IsNull()) item->description = v.ToString();
    if (Variant v = rows.Value("Order"); !v.IsNull()) item->order = Short(v, "order", rows, "Id");
    if (Variant v = rows.Value("Default"); !v.IsNull()) item->isDefault = v.ToBool();
    if (Variant v = rows.Value("Visible"); !v.IsNull()) item->visible = v.ToBool();
    // The status type travels in itemType, and UpdateGrantStatus writes it back from there.
    if (Variant v = rows.Value("StatusType"); !v.IsNull()) item->itemType = Short(v, "status type", rows, "Id");
    item->isNew = false, item->isDirty = false;
    item->parent = items;
    // The entry is filed under its id as text: the status with Id 12 gets the key "12".
    Variant key(std::to_string(item->id));
    items->Add(Variant(item), key);
  }
  return Variant(items);
}

bool ListManage::UpdateGrantStatus(Variant& FieldItem) {
  // Taken outside the try because the handler needs it for the item's name; it is null when the
  // argument is no field item, and the name is then left empty.
  cFieldItem* item = AsItem(FieldItem);
  try {
    cFieldItem& f = RequireItem(FieldItem);
    // An unchanged item answers False without a message, so False alone does not mean that the
    // save failed.
    if (!f.isNew && !f.isDirty) return false;
    const std::string table = ListTable(f.objectKey, Variant(f.objectTable));
    // Only the stored value is trimmed; f.value itself stays as the caller set it.
    const std::string value = Txt(Variant(benivo::TrimBlanks(f.value + " ")));
    const Variant doc = kit::Document();
    // A new status is stored with [Default] false whatever the item says, and the update leaves
    // the column out, so editing a status keeps the default mark its row has.
    if (f.isNew)
      com::Call(doc, "Execute",
                "INSERT INTO " + table + " ([Value], [Description], [Order], [Default], [Visible], [StatusType]) VALUES (" +
                    value + ", " + Txt(Variant(f.description)) + ", " + Num(Variant(f.order)) + ", " + Yes(false) + ", " +
                    Yes(f.visible) + ", " + Num(Variant(f.itemType)) + ")");
    else
      com::Call(doc, "Execute",
                "UPDATE " + table + " SET [Value] = " + value + ", [Description] = " + Txt(Variant(f.description)) +
                    ", [Order] = " + Num(Variant(f.order)) + ", [Visible] = " + Yes(f.visible) +
                    ", [StatusType] = " + Num(Variant(f.itemType)) + " WHERE Id = " + std::to_string(f.id));
    return true;
  } catch (const com::ComError& e) {
    const std::string name = item ? item->value : std::string();
    // A name already in the list is something the user can put right, so it gets a plain message
    // naming the item; other errors go to the unexpected-error report with their description.
    if (benivo::modCommon::IsDuplicateKeyError(e.number(), Variant(false)))
      com::Call(modkit::Shell(), "MsgBox",
                "Item '" + benivo::TrimBlanks(name) + "' - There was an error saving this item because a duplicate name was found.",
                "Duplicate Name");
    else
      com::Call(modkit::Shell(), "ErrorUnexpected",
                "Item could not be added/updated (Item name=" + name + ", err=" + e.description() + ")", std::int32_t{1717});
    return false;
  }
}

Variant ListManage::GetFieldDonors(const std::string& FieldKey, const Variant& FieldTable, const Variant& IncludeHidden) {
  const std::string table = ListTable(FieldKey, FieldTable);
  auto items = com::MakeObject<cFieldItems>();
  ado::RowReader rows(com::Call(kit::Document(), "GetDataSet",
                                DonorListSql(table) + (Flag(IncludeHidden) ? "" : " WHERE visible = " + Yes(true)) +
                                    " ORDER BY [order] ASC"));
  for (; rows.HasRecordset() && !rows.AtEnd(); rows.MoveNext()) {
    // DonorItem leaves the parent unset, so it is set here; FieldDonor returns its single item
    // without one.
    auto item = DonorItem(rows, FieldKey, table);
    item->parent = items;
    Variant key(std::to_string(item->id));
    items->Add(Variant(item), key);
  }
  return Variant(items);
}

// There is no filter on visible, so a hidden entry is found too. The grant validation relies on
// this lookup for its manager and writer: a grant may keep a manager who has since been hidden,
// but not one whose entry is gone.
Variant ListManage::FieldDonor(std::int32_t id, const std::string& key) {
  const std::string table = FieldTableOf(key);
  ado::RowReader rows(com::Call(kit::Document(), "GetDataSet",
                                DonorListSql(table) + " WHERE FKDonorId = " + kit::VToSQL(Variant(id), benivo::icFOREIGN_KEY)));
  // No match answers Nothing rather than Empty, and callers test for it with IsNothing.
  if (!rows.HasRecordset() || rows.AtEnd()) return Variant::Nothing();
  return Variant(DonorItem(rows, key, table));
}

Variant ListManage::GetFieldDonor(const Variant& Id, const std::string& FieldKey, const Variant& FieldTable) {
  // Called only for its refusal of a foreign table; the name is dropped because FieldDonor finds
  // the table from the key itself.
  ListTable(FieldKey, FieldTable);
  const Variant& d = Id.Deref();
  // An id that is Empty, Null or missing is looked up as 0.
  return FieldDonor(d.IsEmpty() || d.IsNull() || d.IsMissing() ? 0 : d.ToInt32(), FieldKey);
}

bool ListManage::UpdateFieldDonor(Variant& FieldItem) {
  cFieldItem* item = AsItem(FieldItem);
  bool locking = false;  // an error of the lock request itself is the caller's
  try {
    cFieldItem& f = RequireItem(FieldItem);
    if (!f.isNew && !f.isDirty) return false;
    const std::string table = ListTable(f.objectKey, Variant(f.objectTable));
    const Variant doc = kit::Document();
    if (f.isNew) {
      // The donor's lock is held while the entry is added; when another user holds it, the
      // document says so and the entry is still added (the donor's own row is not written).
      locking = true;
      // The lock lives to the end of this block, so it covers both the donor lookup and the
      // insert.
      const Variant lock = kit::GetLock("donor", f.id);
      // From here on errors are reported by the handler below instead of being passed to the
      // caller.
      locking = false;
      const Variant donor =
          com::Call(com::Get(com::Get(modkit::Modules(), "donor"), "DonorManage"), "GetSmallDonor", f.id);
      // A donor who no longer exists is not added: the answer is False, without a message.
      if (!donor.IsObject() || donor.IsNothing()) return false;
      com::Call(doc, "Execute",
                "INSERT INTO " + table + " ([FKDonorId], [Description], [Order], [Visible]) VALUES (" + std::to_string(f.id) +
                    ", " + Txt(Variant(f.description)) + ", " + Num(Variant(f.order)) + ", " + Yes(f.visible) + ")");
      return true;
    }
    // The row is found by its donor id, which is not among the columns set. Putting another donor
    // in its place therefore takes a delete and an insert.
    com::Call(doc, "Execute",
              "UPDATE " + table + " SET [Description] = " + Txt(Variant(f.description)) + ", [Order] = " +
                  Num(Variant(f.order)) + ", [Visible] = " + Yes(f.visible) + " WHERE FKDonorId = " + std::to_string(f.id));
    return true;
  } catch (const com::ComError& e) {
    // The bare throw passes the same error on, without a report here, so the caller sees the
    // lock's own number and description.
    if (locking) throw;
    com::Call(modkit::Shell(), "ErrorUnexpected",
              "Donor could not be added/updated (Donor name=" + (item ? item->value : std::string()) + ", err=" +
                  e.description() + ")",
              std::int32_t{1717});
    return false;
  }
}

bool ListManage::DeleteFieldDonor(Variant& FieldItem) {
  cFieldItem* item = AsItem(FieldItem);
  try {
    cFieldItem& f = RequireItem(FieldItem);
    // A new item has no row yet, so there is nothing to delete; the answer is False, without a
    // message.
    if (f.isNew) return false;
    // ListTable is called inside the try, so a refused table is reported below like a failed
    // delete.
    com::Call(kit::Document(), "Execute",
              "DELETE FROM " + ListTable(f.objectKey, Variant(f.objectTable)) + " WHERE FkDonorId = " + std::to_string(f.id));
    return true;
  } catch (const com::ComError& e) {
    com::Call(modkit::Shell(), "ErrorUnexpected",
              "Donor could not be deleted (Donor name=" + (item ? item->value : std::string()) + ", err=" + e.description() + ")",
              std::int32_t{1717});
    return false;
  }
}

const com::DispatchTable& ListManage::Table() const {
  using L = ListManage;
  // Built once, on the first call, and shared by all instances. FieldDonor is not in it, so
  // callers that go by name reach that lookup through GetFieldDonor.
  static const auto t = com::DispatchTable::Build<L>("ListManage")
                            .Method("GetFieldItems", &L::GetFieldItems)
                            .Method("GetNewFieldItem", &L::GetNewFieldItem)
                            .Method("UpdateFieldItems", &L::UpdateFieldItems)
                            .Method("UpdateFieldItem", &L::UpdateFieldItem)
                            .Method("DeleteFieldItem", &L::DeleteFieldItem)
                            .Method("GetGrantStatuses", &L::GetGrantStatuses)
                            .Method("UpdateGrantStatus", &L::UpdateGrantStatus)
                            .Method("GetFieldDonors", &L::GetFieldDonors)
                            .Method("GetFieldDonor", &L::GetFieldDonor)
                            .Method("UpdateFieldDonor", &L::UpdateFieldDonor)
                            .Method("DeleteFieldDonor", &L::DeleteFieldDonor)
                            .Done();
  return t;
}

}  // namespace grants
