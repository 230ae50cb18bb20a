// The core's dialog controllers: each drives one HTML dialog page through a DialogTemplate,
// hands the page its inputs by name and reads the page's outputs when it returns True. They are
// made by the dialogs factory by key (Dialogs.NewDialog) and used by pages, other modules and
// the core itself (the compaction asks CompactDatabaseDialog whether to back up first).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "core/DialogTemplate.h"

namespace benivo {

// What every controller has: the title and heading handed to the page, its template, and the
// two ways of showing the page (Create: modal, top-level; Load: a sub-page of the open dialog).
class CoreDialog : public modkit::CoreDialogController {
 public:
  com::Variant GetTitle() const { return title_; }
  void SetTitle(const com::Variant& v) { title_ = v.Deref(); }
  com::Variant GetHeading() const { return heading_; }
  void SetHeading(const com::Variant& v) { heading_ = v.Deref(); }

  // Title and heading; with Create and Load.
  static const com::DispatchTable& TextMembers();
  static const com::DispatchTable& Members();

 protected:
  com::Variant title_, heading_;
};

// Asks to confirm the compaction of a Jet database and whether to back it up first.
class CompactDatabaseDialog : public CoreDialog {
 public:
  std::string GetBackupPath() const { return backupPath_; }
  void SetBackupPath(const std::string& path) { backupPath_ = path; }
  bool GetBackupDatabase() const { return backupDatabase_; }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 private:
  std::string backupPath_;
  bool backupDatabase_ = false;
};

// The small controllers share a description besides title and heading.
class SmallDialog : public CoreDialog {
 public:
  com::Variant GetDescription() const { return description_; }
  void SetDescription(const com::Variant& v) { description_ = v.Deref(); }
  // Title, heading and description; with Create and Load.
  static const com::DispatchTable& DescribedMembers();
  static const com::DispatchTable& SmallMembers();

 protected:
  // "title", "heading" and "description" (under `descriptionName`), then the page file (none:
  // the caller adds its own inputs and names the page).
  void CommonInputs(const char* page, const char* descriptionName = "description");
  com::Variant description_;
};

class ChooseFolderDialog : public SmallDialog {
 public:
  std::string GetPath() const { return path_; }
  void SetPath(const std::string& p) { path_ = p; }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;
  std::string path_;
};

class ChangeFileStorageDialog : public ChooseFolderDialog {
 public:
  std::string GetStorageFolder() const { return storageFolder_; }
  void SetStorageFolder(const std::string& p) { storageFolder_ = p; }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;

 private:
  std::string storageFolder_;
};

class ProgressBarDialog : public SmallDialog {
 public:
  void SetProgress(const com::Variant& incrementCount, const com::Variant& totalCount,
                   const com::Variant& progressMessage);
  void SetProgressMessage(const com::Variant& progressMessage);
  void SetDescriptionText(const com::Variant& description);
  void EnableProgressBar();
  void DisableProgressBar();
  const com::DispatchTable& Table() const override;

 protected:
  std::optional<std::pair<std::int32_t, std::int32_t>> Size() const override { return {{435, 200}}; }
  void OnHandleInputValues() override { CommonInputs("dialog-progress-bar.htm"); }
};

class SmartImportEditTransaction : public SmallDialog {
 public:
  com::Variant GetTransaction() const { return transaction_; }
  void SetTransaction(const com::Variant& t) { transaction_ = t.Deref(); }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;

 private:
  com::Variant transaction_ = com::Variant::Nothing();  // an object input: Nothing until given
};

class ChangeMyPreferencesDialog : public SmallDialog {
 public:
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override { CommonInputs("dialog-change-my-preferences.htm", "Description"); }
};

// The two dialogs of online social services: a size may be given to Create.
class SocialDialog : public SmallDialog {
 public:
  com::Variant GetIcon() const { return icon_; }
  void SetIcon(const com::Variant& v) { icon_ = v.Deref(); }
  com::Variant CreateSized(const com::Variant& height, const com::Variant& width);

 protected:
  com::Variant icon_;
};

class SocialMessageDialog : public SocialDialog {
 public:
  com::Variant GetMessageLength() const { return messageLength_; }
  void SetMessageLength(const com::Variant& v) { messageLength_ = v.Deref(); }
  com::Variant GetButtonText() const { return buttonText_; }
  void SetButtonText(const com::Variant& v) { buttonText_ = v.Deref(); }
  std::string GetMessage() const { return message_; }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 private:
  com::Variant messageLength_, buttonText_;
  std::string message_;
};

class SocialSearchDialog : public SocialDialog {
 public:
  com::Variant GetSearchValue() const { return searchValue_; }
  void SetSearchValue(const com::Variant& v) { searchValue_ = v.Deref(); }
  com::Variant GetSearchSite() const { return searchSite_; }
  void SetSearchSite(const com::Variant& v) { searchSite_ = v.Deref(); }
  com::Variant GetContent() const { return content_; }
  void SetContent(const com::Variant& v) { content_ = v.Deref(); }
  std::string GetSocialId() const { return socialId_; }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 private:
  com::Variant searchValue_, searchSite_;
  com::Variant content_ = com::Variant::Nothing();  // an object input: Nothing until given
  std::string socialId_;
};

// Names a custom-field category: the page gets the title, heading, action, the category's name
// and id and the category collection, and leaves the name it settled on in "name".
class EditCustomCategoryDialog : public CoreDialog {
 public:
  com::Variant GetAction() const { return action_; }
  void SetAction(const com::Variant& v) { action_ = v.Deref(); }
  std::string GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  std::int32_t GetCategoryId() const { return categoryId_; }
  void SetCategoryId(std::int32_t id) { categoryId_ = id; }
  com::Variant GetCustomFieldCategories() const { return categories_; }
  void SetCustomFieldCategories(const com::Variant& v) { categories_ = v.Deref(); }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;
  void OnHandleReturnValue(com::Variant& returnValue) override;

 private:
  com::Variant action_;
  std::string name_;
  std::int32_t categoryId_ = 0;
  com::Variant categories_ = com::Variant::Nothing();  // an object input: Nothing until given
};

class RequiredFieldsDialog : public SmallDialog {
 public:
  std::string GetMessage() const { return message_; }
  void SetMessage(const std::string& m) { message_ = m; }
  bool GetInDialog() const { return inDialog_; }
  void SetInDialog(const com::Variant& v) { inDialog_ = v.ToBool(); }
  const com::DispatchTable& Table() const override;

 protected:
  void OnHandleInputValues() override;

 private:
  std::string message_;
  bool inDialog_ = false;
};

}  // namespace benivo
