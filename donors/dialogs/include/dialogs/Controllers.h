// The dialog controllers of the donors module. Each drives one HTML dialog page: its inputs
// go to the page's clipboard under fixed names, its results come back when the page closes
// with True, and some recognise a child step (by its cookie) that their page opened. Pages,
// other modules and the facade (Dialogs.NewDialog) create them; most can also be created by
// ProgID ("DonorsModule.<class>").
#pragma once

#include "dialogs/DonorDialog.h"

namespace donors {

// Adds a donor: the add-donor page, guarded by the right "donors/edit".
class AddDonorDialog : public DonorDialog {
 public:
  enum { kTitle, kHelperLinks, kDonorName, kDonorId, kEntityType };
  AddDonorDialog();
  const com::DispatchTable& Table() const override;

 protected:
  const Refusal* RightRequired() const override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
};

// Changes a donor between individual and organisation.
class ConvertEntityTypeDialog : public DonorDialog {
 public:
  enum { kTitle, kHeading, kDonorId, kEntityType };
  ConvertEntityTypeDialog();
  const com::DispatchTable& Table() const override;

 protected:
  std::pair<std::int32_t, std::int32_t> Size() const override { return {550, 270}; }
  void OnHandleInputValues() override;
};

class DialogCustomizeHistory : public DonorDialog {
 public:
  enum { kShowTab };
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
};

class TaskTypeDialog : public DonorDialog {
 public:
  enum { kTitle, kHeading, kTaskType };
  TaskTypeDialog();
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
};

// Picks several groups or mailing lists; Ids and Names carry the selection in and out.
class GetMultiDialog : public DonorDialog {
 public:
  enum { kTitle, kHeading, kDialogType, kIds, kNames };
  GetMultiDialog();
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
};

class DonorMapDialog : public DonorDialog {
 public:
  enum { kTitle, kHeading, kMode, kId, kAddressId };
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
};

class SocialProfileDialog : public DonorDialog {
 public:
  enum { kTitle, kHeading, kSocialType, kSocialText, kSocialObject };
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
};

class SocialWriterDialog : public DonorDialog {
 public:
  enum { kTitle, kHeading };
  const com::DispatchTable& Table() const override;

 protected:
  std::pair<std::int32_t, std::int32_t> Size() const override { return {610, 350}; }
  void OnHandleInputValues() override;
};

class DialogDonationColumns : public DonorDialog {
 public:
  enum { kSettingsKey, kXmlPath };
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
};

// The find-donor dialog, with its add-donor child step ("adddonor").
class GetDonorDialog : public DonorDialog {
 public:
  enum {
    kTitle, kHeading, kDescription, kAllowNew, kForceAdvanced, kAllowAdvanced, kShowAll, kGetType,
    kFilterList, kSearchField, kSearchString, kDonorId, kDonorName, kEntityType
  };
  static constexpr const char* kSearchPage = "..\\donor\\dialog-getdonor1.htm";
  static constexpr const char* kResultsPage = "..\\donor\\dialog-getdonor2.htm";
  GetDonorDialog();
  const com::DispatchTable& Table() const override;

 protected:
  void BeforeLoad(const com::Variant& cookie) override;
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;
};

// Prepares a new action (meeting, task, note or file) for the action page, which saves it.
class AddActionDialog : public DonorDialog {
 public:
  enum { kTitle, kHeading, kActionGroup, kDonorId, kGrantId, kPaymentId, kOnDate, kOnTime, kTaskType, kActionId };
  AddActionDialog();
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;
};

// Opens a saved action on its page for editing.
class EditActionDialog : public DonorDialog {
 public:
  enum { kTitle, kHeading, kActionId, kDonorId };
  EditActionDialog();
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;

 private:
  std::string group_;
};

// The follow-ups of a donor or of a day; its add-action and edit-action steps come back to it.
class FollowupsDialog : public DonorDialog {
 public:
  enum { kDonorId, kOnDate };
  static constexpr const char* kPage = "dialog-followups.htm";
  FollowupsDialog();
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnDialogChildComplete(com::Variant& child, const com::Variant& cookie, com::Variant& allowClose) override;
};

// Records a finished mailing as a note assigned to the user and the selected recipients.
class RecordMailingDialog : public DonorDialog {
 public:
  enum { kMailingProcess };
  RecordMailingDialog();
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
};

// Asks for the e-mail service's account name and password. The two values pass through the
// shared clipboard, so they are taken off it as soon as they are read, confirmed or not.
class EmailServicePasswordDialog : public DonorDialog {
 public:
  enum { kTitle, kHeading, kString1, kString2, kStartpage };
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
};

}  // namespace donors
