// The grant dialogs' controllers. Each drives one page of the module through the module kit's
// dialog controller: it hands the page its values by name on the dialog clipboard, opens it
// (Create: a window of its own; Load: the next page of the open dialog) and reads the page's
// answers back when it closes with True. They check no rights and touch no table: the pages do
// the work through App.Modules.grants.
// - AddGrantDialog ("addgrant", dialog-new-grant1.htm): names the new grant GrantInfo (required)
//   and saves it.
// - DeleteGrantDialog ("deletegrant", dialog-delete-grant.htm): confirms the delete of GrantId,
//   with or without its notes, tasks, files and gifts.
// - SelectGrantDialog ("selectgrant", dialog-select-grant.htm): one grant of DonorId (required);
//   the picked grant's id into GrantId; a child page's close keeps the dialog open.
// - FindGrantDialog ("findgrant", dialog-grant-find.htm): a grant searched by name, its id into
//   GrantId as the page wrote it; a child page's close with a cookie reads it too and, with a
//   NextPage and a True return, goes on to that page.
// - CustomizeGrantDetailDialog ("customizegrantdetails", dialog-customize-grant-details.htm,
//   375 x 440): hands the page the opener's Settings.
// - EditGrantStatusDialog ("editgrantstatus", dialog-edit-grant-status.htm, 200 x 600): one entry
//   of the status list (Value, Description, Visible, StatusType read back on True).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "com/dispatch.h"
#include "com/variant.h"
#include "modkit/DialogController.h"

namespace grants::module {

// Title, Heading and Description, handed to the page as "title", "heading" and "description".
class GrantDialog : public modkit::DialogController {
 public:
  enum Text { kTitle, kHeading, kDescription };
  template <int T>
  com::Variant GetText() const { return texts_[T]; }
  template <int T>
  void SetText(const com::Variant& v) { texts_[T] = v.Deref(); }
  std::string_view ErrorSource() const override { return "GrantsModule"; }

 protected:
  void TitleInputs();
  template <class D>
  static com::DispatchTable::Builder<D> Titled(const char* name);

 private:
  com::Variant texts_[3];
};

class AddGrantDialog final : public GrantDialog {
 public:
  com::Variant GetGrantInfo() const { return grant_; }
  // Only a grant: anything else is a type mismatch.
  void SetGrantInfo(const com::Variant& v);
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;

 private:
  com::Variant grant_ = com::Variant::Nothing();
};

class DeleteGrantDialog final : public GrantDialog {
 public:
  std::int32_t GetGrantId() const { return grantId_; }
  void SetGrantId(std::int32_t v) { grantId_ = v; }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;

 private:
  std::int32_t grantId_ = 0;
};

class SelectGrantDialog final : public GrantDialog {
 public:
  com::Variant GetDonorId() const { return com::Variant(donorId_); }
  void SetDonorId(const com::Variant& v) { donorId_ = v.Deref().ToInt32(); }
  com::Variant GetGrantId() const { return com::Variant(grantId_); }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;

 private:
  std::int32_t donorId_ = 0, grantId_ = 0;
};

class FindGrantDialog final : public GrantDialog {
 public:
  com::Variant GetNavigateUrl() const { return navigateUrl_; }
  void SetNavigateUrl(const com::Variant& v) { navigateUrl_ = v.Deref(); }
  com::Variant GetNextPage() const { return nextPage_; }
  void SetNextPage(const com::Variant& v) { nextPage_ = v.Deref(); }
  com::Variant GetGrantId() const { return grantId_; }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;

 private:
  com::Variant navigateUrl_, nextPage_, grantId_;
};

class CustomizeGrantDetailDialog final : public GrantDialog {
 public:
  com::Variant GetSettings() const { return settings_; }
  void SetSettings(const com::Variant& v) { settings_ = v.Deref(); }
  const com::DispatchTable& Table() const override;

 protected:
  std::optional<std::pair<std::int32_t, std::int32_t>> Size() const override { return {{440, 375}}; }
  void OnHandleInputValues() override;

 private:
  com::Variant settings_ = com::Variant::Nothing();
};

class EditGrantStatusDialog final : public GrantDialog {
 public:
  com::Variant GetAction() const { return action_; }
  void SetAction(const com::Variant& v) { action_ = v.Deref(); }
  std::string GetValue() const { return value_; }
  void SetValue(const std::string& v) { value_ = v; }
  std::string GetDescriptionText() const { return description_; }
  void SetDescriptionText(const std::string& v) { description_ = v; }
  bool GetVisible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  std::int32_t GetStatusType() const { return statusType_; }
  void SetStatusType(std::int32_t v) { statusType_ = v; }
  bool GetProtected() const { return protected_; }
  void SetProtected(bool v) { protected_ = v; }
  std::int32_t GetEditId() const { return editId_; }
  void SetEditId(std::int32_t v) { editId_ = v; }
  com::Variant GetFieldItems() const { return fieldItems_; }
  // Only the grant lists' collection: anything else is a type mismatch.
  void SetFieldItems(const com::Variant& v);
  const com::DispatchTable& Table() const override;

 protected:
  std::optional<std::pair<std::int32_t, std::int32_t>> Size() const override { return {{600, 200}}; }
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 private:
  com::Variant action_, fieldItems_ = com::Variant::Nothing();
  std::string value_, description_;
  bool visible_ = false, protected_ = false;
  std::int32_t statusType_ = 0, editId_ = 0;
};

}  // namespace grants::module
