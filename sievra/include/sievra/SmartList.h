// One saved smart list (SmartList, a row of donor_saved_lists with its criteria sets), its
// parameter document (SmartListParams, column paramsXML) and the object that turns the list
// view's gestures into host events (SmartListView).
//
// Saving and deleting run in one transaction of the document and check that the signed-in
// user owns the list, or that it is shared with AllowEdit, or that the user may manage every
// list; a list with criteria of a module that is not loaded does not run (ItemList fails).
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"

namespace sievra {

class ListFilterSets;
class SmartList;
class SmartListSettings;

class SmartListParams : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SmartListParams"; }

  // Loads the text (the type's default when blank); a donor list gets its four distances.
  void Init(SmartList& list, const std::string& xml);
  com::Variant Root() const { return root_; }
  com::Variant GetValue(const std::string& path, const com::Variant& name, const com::Variant& defaultValue,
                        const com::Variant& dataType) const;
  void PutValue(const std::string& path, const std::string& name, com::Variant& value, const com::Variant& dataType);
  std::string Xml() const;

 private:
  com::Variant root_;
};

class SmartListView : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SmartListView"; }
  SmartList* list = nullptr;  // not owned: the list owns this object

  void ShowActionMenu(const com::Variant& menu);
  void HandleActionMenu(std::int32_t actionId, std::int32_t position, std::int32_t entityId,
                        const com::Variant& entityObject, const com::Variant& browseList);
  void HandleDefaultAction(std::int32_t position, std::int32_t entityId, const com::Variant& entityObject,
                           const com::Variant& browseList);
};

class SmartList : public com::Object {
 public:
  SmartList();
  ~SmartList() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "SmartList"; }

  // ---- the row ----
  std::int32_t id = 0, owner = 0, fkCategory = 1, lastCount = 0, actionType = 0;
  std::string contentType, name, description, category, query, settingsXml;
  bool published = false, allowEdit = false, shared = false, favorite = false, isDefault = false;
  double created = 0, lastAccessed = 0;
  std::string selectXml = "<select/>", whereXml = "<where/>";
  bool tooComplex = true, designMode = false, historyRecord = true;
  bool isNew = true, ownDirty = true, rightsChecked = false;

  void Load(std::int32_t listId);
  // Loads the list as an unsaved copy: the list, its sets and criteria are new.
  void LoadCopy(std::int32_t listId);
  void ExchangeRecord(const com::Variant& recordset, bool save, bool withCategory);
  void Update();
  void UpdateFilters();
  void Delete();
  bool IsDirty();
  ListFilterSets& FilterSets();
  SmartListParams& Params();
  void SetContentType(const std::string& type);
  bool IsContentTypeAllowed() const;
  bool IsAllowed();
  bool IsValid(com::Variant& invalidInfo);
  // The item list of the list's records, or nothing when the user may not use the list.
  com::Variant ItemList();
  // The ids of the list's records as a subquery ("SELECT listRecords.<record id field> FROM
  // (<the list's statement>) listRecords"), for a statement that works on them all at once;
  // raises when the user may not use the list.
  std::string RecordIdsQuery();
  void DeleteRecord(std::int32_t recordId);
  void DeleteAll();
  // Offers every record of the list to the mailing list; the third and fourth arguments only
  // keep their places for callers.
  void AddToMailingList(const com::Variant& mailingListId, const com::Variant& smartListField, const com::Variant& unused,
                        com::Variant& unusedByRef, const com::Variant& listGuid);
  com::ComPtr<SmartListSettings> Settings(const std::string& key);

 private:
  void WriteHistory(std::int32_t action, const std::string& describe);

  com::ComPtr<ListFilterSets> sets_;
  com::ComPtr<SmartListParams> params_;
  com::ComPtr<SmartListView> view_;
  com::ComPtr<SmartListSettings> settings_;
  com::Variant historyEntry_;
  // The dispatch members.
  std::int32_t GetOwner() const { return owner; }
  void SetOwner(std::int32_t v) { owner = v; ownDirty = true; }
  bool GetPublished() const { return published; }
  void SetPublished(bool v) { published = v; ownDirty = true; }
  bool GetAllowEdit() const { return allowEdit; }
  void SetAllowEdit(bool v) { allowEdit = v; ownDirty = true; }
  bool GetSharedList() const { return shared; }
  void SetSharedList(bool v) { shared = v; ownDirty = true; }
  bool GetFavorite() const { return favorite; }
  void SetFavorite(bool v) { favorite = v; }
  std::int32_t GetFKCategory() const { return fkCategory; }
  void SetFKCategory(std::int32_t v) { fkCategory = v; ownDirty = true; }
  std::string GetName() const { return name; }
  void SetName(const std::string& v) { name = v; ownDirty = true; }
  std::string GetDescription() const { return description; }
  void SetDescription(const std::string& v) { description = v; ownDirty = true; }
  bool GetDefault() const { return isDefault; }
  void SetDefault(bool v) { isDefault = v; ownDirty = true; }
  std::int32_t GetLastCount() const { return lastCount; }
  void SetLastCount(std::int32_t v) { lastCount = v; ownDirty = true; }
  std::string GetSelectXML() const { return selectXml; }
  void SetSelectXML(const std::string& v) { selectXml = v; }
  bool GetTooComplex() const { return tooComplex; }
  void SetTooComplex(bool v) { tooComplex = v; }
  std::int32_t GetActionType() const { return actionType; }
  void SetActionType(std::int32_t v) { actionType = v; }
  bool GetDesignMode() const { return designMode; }
  void SetDesignMode(bool v) { designMode = v; }
  bool GetHistoryRecord() const { return historyRecord; }
  void SetHistoryRecord(bool v) { historyRecord = v; }
  bool GetIsDirtyMember() { return IsDirty(); }
  void SetIsDirtyMember(bool v) { ownDirty = v; }
  com::Variant GetHistoryEntry();
  com::ComPtr<ListFilterSets> GetFilterSets();
  com::ComPtr<SmartListParams> GetParams();
  com::ComPtr<SmartListView> GetListView();
  std::int32_t GetId() const { return id; }
  std::string GetContentType() const { return contentType; }
  std::string GetCategory() const { return category; }
  com::Variant GetCreated() const;
  void SetCreated(const com::Variant& v);
  com::Variant GetLastAccessed() const;
  void SetLastAccessed(const com::Variant& v);
  std::string GetWhereXML() const { return whereXml; }
  std::string GetListType() const { return contentType; }
  void SetListType(const std::string& v) { contentType = v; ownDirty = true; }
  bool IsValidMember(com::Variant& info) { return IsValid(info); }
  bool IsAllowedMember() { return IsAllowed(); }
  com::ComPtr<SmartListSettings> SettingsMember(const com::Variant& key);
  void ApplySettings(const com::Variant& key);
  com::Variant ItemListMember() { return ItemList(); }
};

com::ComPtr<SmartList> AsSmartList(const com::Variant& v);

}  // namespace sievra
