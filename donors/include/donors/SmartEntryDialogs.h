// The SmartEntry pages' three dialogs: picking a saved entry to open, saving the current entry
// (how and under which name), and leaving a SmartEntry page. Each controller drives its page
// through the module kit's dialog template, hands the page its inputs by name and, when the
// page closes with True, reads the page's outputs into its members. They write nothing.
#pragma once

#include <cstdint>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "modkit/DialogTemplate.h"

namespace donors {

class SmartEntryDialog : public com::Object, public modkit::DialogTemplateEvents {
 public:
  explicit SmartEntryDialog(const char* page);
  ~SmartEntryDialog() override;

  com::Variant Title() const { return title_; }
  void SetTitle(const com::Variant& v) { title_ = v.Deref(); }
  com::Variant Heading() const { return heading_; }
  void SetHeading(const com::Variant& v) { heading_ = v.Deref(); }
  // Modal: answers the dialog's return value once it has closed.
  com::Variant Create();
  // The next page of the open dialog under the restore point `cookie` ("subdialog" when
  // omitted); answers True at once.
  com::Variant Load(com::Variant& cookie);

  static const com::DispatchTable& Members();

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  virtual void Inputs() {}
  virtual void Outputs() {}
  void Input(const com::Variant& value, const char* name);
  com::Variant Output(const char* name);

 private:
  com::Variant Invoke(bool child, const com::Variant& cookie);
  const char* page_;
  com::Variant title_, heading_;
  com::ComPtr<modkit::CoreDialogTemplate> template_;  // the variant with IsChild, as every donors dialog has
};

class SavedSmartEntryDialog : public SmartEntryDialog {
 public:
  SavedSmartEntryDialog() : SmartEntryDialog("dialog-smartentry-select-saved.htm") {}
  std::int32_t SavedSmartEntryId() const { return savedId_; }
  void SetSavedSmartEntryId(std::int32_t v) { savedId_ = v; }
  std::int32_t SmartEntryId() const { return designId_; }
  void SetSmartEntryId(std::int32_t v) { designId_ = v; }
  const com::DispatchTable& Table() const override;

 protected:
  void Outputs() override;

 private:
  std::int32_t savedId_ = 0, designId_ = 0;
};

// The save and the leave dialogs pass the same fields of the entry being saved.
class EntrySaveDialog : public SmartEntryDialog {
 public:
  using SmartEntryDialog::SmartEntryDialog;
  std::int32_t EntrySaveId() const { return id_; }
  void SetEntrySaveId(std::int32_t v) { id_ = v; }
  std::string EntrySaveName() const { return name_; }
  void SetEntrySaveName(const std::string& v) { name_ = v; }
  bool EntryShared() const { return shared_; }
  void SetEntryShared(bool v) { shared_ = v; }
  bool EntryAllowEdit() const { return allowEdit_; }
  void SetEntryAllowEdit(bool v) { allowEdit_ = v; }
  std::int32_t EntryUserId() const { return userId_; }
  void SetEntryUserId(std::int32_t v) { userId_ = v; }
  std::int32_t SaveAction() const { return saveAction_; }
  static const com::DispatchTable& EntryMembers();

 protected:
  void Inputs() override;
  void Outputs() override;

 private:
  std::int32_t id_ = 0, userId_ = 0, saveAction_ = 0;
  std::string name_;
  bool shared_ = false, allowEdit_ = false;
};

class SaveSmartEntryDialog : public EntrySaveDialog {
 public:
  SaveSmartEntryDialog() : EntrySaveDialog("dialog-smartentry-save.htm") {}
  bool ShowDontSave() const { return showDontSave_; }
  void SetShowDontSave(bool v) { showDontSave_ = v; }
  const com::DispatchTable& Table() const override;

 protected:
  void Inputs() override;

 private:
  bool showDontSave_ = false;
};

class LeaveSmartEntryDialog : public EntrySaveDialog {
 public:
  LeaveSmartEntryDialog() : EntrySaveDialog("dialog-smartentry-leave.htm") {}
  const com::DispatchTable& Table() const override;
};

}  // namespace donors
