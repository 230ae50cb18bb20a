// Saved mailing lists: the record `MailingList` (a row of donor_list_mailinglists), the keyed,
// sortable collection `MailingLists` they travel in, and the list manager `ListManage`, which
// loads lists with their member counts, stores and deletes them with their history entries, and
// keeps the mailing-list columns of a donor's aggregate row ("~12~~15~" and "Board, Spring Gala").
//
// No right is asked here (the mailing-list dialog asks for "mailings/managelists"), and nothing
// refuses a second list of one name: IsDuplicateValue is the test offered to callers, and a
// duplicate key the database refuses is told in a box when the caller asks. A collection save
// clears IsNew and IsDirty of what it wrote, so saving it again writes nothing; a single insert
// or update leaves the list as it was. Deleting a list removes its members, its row and the donors' aggregate texts that named
// it in one transaction; the built-in lists (2, 3, 4, 7, 8 and 1000) are never deleted.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "procedures/ListItems.h"
#include "procedures/keyed_items.h"

namespace donors::mailinglists {

class MailingList : public com::Object {
 public:
  bool isNew = false, isDirty = false, historyRecord = true, isDefault = false, visible = false;
  std::int32_t id = 0, contentType = 0, fkTemplate = 0, emailServiceMode = 0, order = 0, totalCount = 0,
               pagingTotalCount = 0;
  std::string name, description, emailServiceListId, key;

  bool GetIsNew() const { return isNew; }
  void SetIsNew(bool v) { isNew = v; }
  bool GetIsDirty() const { return isDirty; }
  void SetIsDirty(bool v) { isDirty = v; }
  std::int32_t GetId() const { return id; }
  void SetId(std::int32_t v) { id = v; }
  bool GetHistoryRecord() const { return historyRecord; }
  void SetHistoryRecord(bool v) { historyRecord = v; }
  com::Variant HistoryEntry();
  std::int32_t GetContentType() const { return contentType; }
  void SetContentType(std::int32_t v) { contentType = v, isDirty = true; }
  std::string GetName() const { return name; }
  void SetName(const std::string& v) { name = v, isDirty = true; }
  std::string GetDescription() const { return description; }
  void SetDescription(const std::string& v) { description = v, isDirty = true; }
  std::string NameWithEmailService() const;
  std::int32_t GetFKtemplate() const { return fkTemplate; }
  void SetFKtemplate(std::int32_t v) { fkTemplate = v, isDirty = true; }
  std::string GetEmailServiceListId() const { return emailServiceListId; }
  void SetEmailServiceListId(const std::string& v) { emailServiceListId = v, isDirty = true; }
  std::int32_t GetEmailServiceMode() const { return emailServiceMode; }
  void SetEmailServiceMode(std::int32_t v) { emailServiceMode = v, isDirty = true; }
  std::int32_t GetOrder() const { return order; }
  void SetOrder(std::int32_t v) { order = v, isDirty = true; }
  bool GetDefault() const { return isDefault; }
  void SetDefault(bool v) { isDefault = v, isDirty = true; }
  bool GetVisible() const { return visible; }
  void SetVisible(bool v) { visible = v, isDirty = true; }
  std::int32_t GetTotalCount() const { return totalCount; }
  void SetTotalCount(std::int32_t v) { totalCount = v, isDirty = true; }
  std::int32_t GetPagingTotalCount() const { return pagingTotalCount; }
  void SetPagingTotalCount(std::int32_t v) { pagingTotalCount = v, isDirty = true; }
  // The members as merge items, read once (a later page number is ignored) through the mailing
  // manager's GetMailingListItemsComplete.
  com::Variant Contents(const com::Variant& PageNumber);
  bool ContentsLoaded() const { return !contents_.IsEmpty(); }
  bool IsEmailServiceList() const;
  // The collection's key when the list sits in a MailingLists.
  std::string GetKey() const { return key; }
  void SetKey(const std::string& v) { key = v; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingList"; }

 private:
  com::Variant historyEntry_, contents_;
};

// The lists in order, keyed "FK=<id>" (a new list under -1, -2, …), with the removed ones in
// DeletedItems; the members and the sort are those of the core's ListItems.
class MailingLists : public benivo::KeyedItems<benivo::ListItems> {
 public:
  void Add(const com::Variant& oObject, com::Variant& sKey);
  com::Variant ItemByKey(const com::Variant& vntKey) const;
  void Remove(const com::Variant& vntIndexKey, const com::Variant& AddToDeleted) { items_->Remove(vntIndexKey, AddToDeleted); }
  void SortCollection(const com::Variant& InfoValue, com::Variant& PropertyName, com::Variant& KeyField,
                      com::Variant& blnCompareNumeric) {
    items_->SortCollection(InfoValue, PropertyName, KeyField, blnCompareNumeric);
  }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "MailingLists"; }
};

// The built-in lists: donations and pledges to acknowledge, receipts, the two conversion lists
// and the hidden "Donor Letters".
bool IsBuiltInList(std::int32_t id);

class ListManage : public com::Object {
 public:
  com::Variant GetMailingLists(const com::Variant& MailingContentType, const com::Variant& IncludeHidden,
                               const com::Variant& IncludeListTypes, const com::Variant& HistoryRecord);
  com::Variant GetTemplateMailingLists(std::int32_t TemplateId);
  com::Variant GetMailingList(std::int32_t id, const com::Variant& WithCounts);
  com::Variant GetNewList(const std::string& ListType);
  com::Variant GetNew(const std::string& ObjType);
  bool UpdateMailingLists(const com::Variant& vMailingLists);
  std::int32_t InsertMailingList(const com::Variant& oMailingListName, const com::Variant& HandleDuplicate,
                                 const com::Variant& DuplicateMessage);
  bool UpdateMailingList(const com::Variant& oMailingListName, const com::Variant& HandleDuplicate,
                         const com::Variant& DuplicateMessage);
  bool DeleteMailingList(const com::Variant& vMailingList);
  bool IsDuplicateValue(const com::Variant& Value, const com::Variant& Key);
  com::Variant GetDonorMailingLists(const com::Variant& DonorId);
  bool UpdateDonorMailingListsAggregates(std::int32_t DonorId);
  // The aggregate texts of many donors (an array of ids) for a caller that changed their
  // memberships itself, inside the caller's transaction. Errors go to the caller, which rolls
  // its change back.
  void WriteDonorsMailingListsAggregates(const com::Variant& DonorIds);
  // The field items of a pick list (FieldItems.cpp).
  com::Variant GetFieldItems(const std::string& FieldKey, const com::Variant& FieldTable, const com::Variant& IncludeHidden);
  com::Variant GetNewFieldItem(const std::string& FieldKey, const com::Variant& FieldTable);
  void UpdateFieldItems(const com::Variant& FieldItems);
  bool UpdateFieldItem(com::Variant& FieldItem);
  bool DeleteFieldItem(com::Variant& FieldItem);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListManage"; }

  // The two aggregate texts of a donor's lists in order: "~12~~15~" and the names joined by
  // ", " within 255 characters (a name that does not fit is left out).
  static std::pair<std::string, std::string> AggregateTexts(const com::Variant& lists);
  // Writes the donors' aggregate texts (one read of their memberships, one statement per
  // donor); the caller holds the transaction.
  static void WriteAggregates(const std::vector<std::int32_t>& donorIds);
};

}  // namespace donors::mailinglists
