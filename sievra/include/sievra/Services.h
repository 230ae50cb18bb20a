// The module's services object (Services, App.Modules.Sievra) and what it hands out: the
// dialogs (Dialogs and the three dialog controllers), the list builder (ListBuilder), the
// browse lists (BrowseList, ManageBrowseList); the catalogue and the schema have headers of
// their own.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "com/collection.h"
#include "com/dispatch.h"
#include "modkit/DialogTemplate.h"

namespace sievra {

// Hands out the module's working objects and keeps references to them. A caller starts at
// Services, takes the dialogs, list manager, schema or browse lists from it, and works on those
// objects directly. ListBuilder guards a single run, whose state sits in its ListBuilderContext,
// and ManageBrowseList holds the browse lists that callers find again by key. DialogController
// joins a dialog template to its inputs and result: the caller sets the inputs, and the template
// calls back into the controller.
class ListManager;
class Schema;
class ListBuilderContext;

class BrowseList : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BrowseList"; }
  std::int32_t position = 0;
  std::string key, listType;
  // Keeps the order in which ids are browsed, which held_ cannot give. Both must hold the same
  // ids: one put straight into this vector is unknown to held_, so the duplicate test would not
  // see it.
  std::vector<std::int32_t> ids;

  void Add(const com::Variant& id);
  void Remove(std::int32_t index);
  com::Variant Item(const com::Variant& index) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(ids.size()); }
  // Empties the ids only; position, key and listType keep their values, so a list that stood at
  // position 7 still says 7 afterwards.
  void RemoveAll() {
    ids.clear();
    // Must go together with ids: an id left here would count as a duplicate and could not be added
    // to the emptied list again.
    held_.clear();
  }

 private:
  // The ids of `ids`, for the duplicate test of Add: a list view adds every row of its list.
  std::unordered_set<std::int32_t> held_;
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  std::int32_t GetPosition() const { return position; }
  void SetPosition(std::int32_t v) { position = v; }
  std::string GetKey() const { return key; }
  void SetKey(const std::string& v) { key = v; }
  std::string GetListType() const { return listType; }
  void SetListType(const std::string& v) { listType = v; }
};

class ManageBrowseList : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ManageBrowseList"; }
  com::ComPtr<BrowseList> GetNewBrowseList(const com::Variant& key, const com::Variant& listType);
  com::ComPtr<BrowseList> GetBrowseList(const com::Variant& key);
  void Browse(const com::Variant& list, const com::Variant& position, const std::string& navigateUrl);

 private:
  // These references keep a browse list alive between the page that fills it and the page that
  // asks for it. The vector does not make keys unique by itself, and a list's key can change after
  // it is stored.
  std::vector<com::ComPtr<BrowseList>> registry_;
};

// A dialog controller over the module kit's template: its page, its inputs and what it does
// with the answer.
class DialogController : public com::Object, public modkit::DialogTemplateEvents {
 public:
  // Chosen once in the constructor and held in kind_; one class serves the three dialogs, so a new
  // kind needs its case wherever kind_ is tested.
  enum class Kind { Copy, ReportOpen, ViewCriteria };
  explicit DialogController(Kind kind);
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override;

  // One set of fields for all three kinds, so a given dialog need not use each of them. newListId
  // has a getter but no setter among the accessors: it carries a result out, while the others are
  // inputs.
  com::Variant title, heading, fromName, fromId, newListId, isList, reportIdType, reportId, listId;
  com::Variant Create();
  com::Variant Load(const com::Variant& cookie);
  void OnHandleInputValues() override;
  // `returnValue` comes by reference, so the controller can replace the answer before the dialog's
  // caller gets it.
  void OnHandleReturnValue(com::Variant& returnValue) override;

 private:
  com::Variant GetTitle() const { return title; }
  // Deref() stores the value behind a by-reference argument, so the field does not depend on the
  // caller's variable later. The other setters do the same; a direct write to the public field
  // skips this step.
  void SetTitle(const com::Variant& v) { title = v.Deref(); }
  com::Variant GetHeading() const { return heading; }
  void SetHeading(const com::Variant& v) { heading = v.Deref(); }
  com::Variant GetFromName() const { return fromName; }
  void SetFromName(const com::Variant& v) { fromName = v.Deref(); }
  com::Variant GetFromId() const { return fromId; }
  void SetFromId(const com::Variant& v) { fromId = v.Deref(); }
  com::Variant GetIsList() const { return isList; }
  void SetIsList(const com::Variant& v) { isList = v.Deref(); }
  com::Variant GetReportIdType() const { return reportIdType; }
  void SetReportIdType(const com::Variant& v) { reportIdType = v.Deref(); }
  com::Variant GetReportId() const { return reportId; }
  void SetReportId(const com::Variant& v) { reportId = v.Deref(); }
  com::Variant GetListId() const { return listId; }
  void SetListId(const com::Variant& v) { listId = v.Deref(); }
  com::Variant GetNewListId() const { return newListId; }
  Kind kind_;
  com::ComPtr<modkit::DialogTemplate> template_;
};

class Dialogs : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Dialogs"; }
  com::Variant NewDialog(const std::string& dialogClass);
  com::Variant DeletePersonalList(const com::Variant& listId);
  com::Variant RenamePersonalList(const com::Variant& listId);
  com::Variant CustomizeListFavorites(const std::string& listName, const com::Variant& contentType);
};

class ListBuilder : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListBuilder"; }
  com::ComPtr<ListBuilderContext> Context();
  bool InProcess();
  bool CreateList();
  bool CreateNamedList(const std::string& identifier);
  void EditList(std::int32_t id);
  void EditNamedList(const std::string& identifier);

 private:
  // Returns nothing, so a refusal can reach the caller only as a raised error; code after the call
  // may take it that no run is in process.
  void RefuseWhenBusy();
  com::ComPtr<ListBuilderContext> context_;
};

class Services : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Services"; }
  com::ComPtr<Dialogs> GetDialogs();
  com::ComPtr<ListManager> GetListManager();
  com::ComPtr<Schema> GetSchema();
  com::ComPtr<ManageBrowseList> GetManageBrowseList();
  // The template list id of a content type, or an empty value when it has none.
  com::Variant GetSmartListTemplate(const com::Variant& type);

 private:
  // The browse list registry and the merged schema live inside these objects, so replacing one of
  // them drops its state for later callers, while a caller that still holds the old object goes on
  // using it.
  com::ComPtr<Dialogs> dialogs_;
  com::ComPtr<ListManager> manager_;
  com::ComPtr<Schema> schema_;
  com::ComPtr<ManageBrowseList> browse_;
};

}  // namespace sievra
