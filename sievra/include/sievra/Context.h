// The state of one run of the list builder (ListBuilderContext): the list being built, in
// design mode, where to return, the titles, the builder's dialogs and the end of the run;
// and the typed value macros of criterion descriptions ("#DATE#3/7/2025#/DATE#" and the like).
#pragma once

#include <string>

#include "com/dispatch.h"

namespace sievra {

class SmartList;

// The description with its date, currency and number macros shown in the user's locale.
std::string ReplaceDescriptionMacros(const std::string& text);
// A value as a macro of its type (7 date, 5 double, 6 currency); other types unchanged.
std::string CreateDescriptionMacro(const std::string& value, std::int16_t dataType);

class ListBuilderContext : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ListBuilderContext"; }

  std::string returnTask, returnTaskArgs, title, subTitle, identifier, originTask;
  bool editing = false, fromBatchUpdates = false;

  bool InProcess() const { return static_cast<bool>(list_); }
  com::ComPtr<SmartList> Current() const;
  void SetList(com::ComPtr<SmartList> list);
  void ResetContext();
  void DetectBatchUpdates();
  void Done(const com::Variant& cancelling);
  bool ClearList(const com::Variant& checkModified);
  // The builder's pages are being left for `url`: another of its pages keeps the run; any other
  // page ends it (asking first when the list has unsaved changes) and answers whether the
  // navigation may go on. The history is left as it is: the shell is moving through it.
  bool LeaveTo(const std::string& url);

 private:
  std::string GetReturnTask() const { return returnTask; }
  void SetReturnTask(const std::string& v) { returnTask = v; }
  std::string GetReturnTaskArgs() const { return returnTaskArgs; }
  void SetReturnTaskArgs(const std::string& v) { returnTaskArgs = v; }
  std::string GetTitle() const { return title; }
  void SetTitle(const std::string& v) { title = v; }
  std::string GetSubTitle() const { return subTitle; }
  void SetSubTitle(const std::string& v) { subTitle = v; }
  bool GetEditing() const { return editing; }
  void SetEditing(bool v) { editing = v; }
  com::Variant CurrentList() const;
  bool Named() const { return !identifier.empty(); }
  std::string Identifier() const { return identifier; }
  void SetContentType(const std::string& type);
  void SetEditList(const com::Variant& list);
  com::Variant ModifyCriteriaSet(const com::Variant& list, const com::Variant& setId);
  bool AddListFilterFromDialog(const com::Variant& list, const com::Variant& setId, const com::Variant& setType);
  bool AddListFilter(const com::Variant& list, const com::Variant& setId, const com::Variant& setType);
  bool EditListFilterFromDialog(const com::Variant& list, std::int32_t setId, std::int32_t filterId);
  bool EditListFilter(const com::Variant& list, std::int32_t setId, std::int32_t filterId);
  bool SaveListDialog(const com::Variant& list, com::Variant& id);
  std::string ReplaceMacros(const std::string& text) const { return ReplaceDescriptionMacros(text); }
  std::string CreateMacro(const std::string& value, std::int16_t type) const { return CreateDescriptionMacro(value, type); }

  // Whether the list may be left: unchanged, or the user agrees to lose its changes.
  bool MayLeaveUnsaved() const;

  com::ComPtr<SmartList> list_;
};

}  // namespace sievra
