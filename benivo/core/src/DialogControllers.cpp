// The dialog controllers: their inputs, outputs, pages and sizes.
#include "core/DialogControllers.h"

#include "com/error.h"
#include "com/late.h"

namespace benivo {

using com::Variant;

const com::DispatchTable& CoreDialog::TextMembers() {
  using D = CoreDialog;
  static const auto table = com::DispatchTable::Build<D>("CoreDialog")
      .Property("Title", &D::GetTitle, &D::SetTitle)
      .PutRef("Title", &D::SetTitle)
      .Property("Heading", &D::GetHeading, &D::SetHeading)
      .PutRef("Heading", &D::SetHeading)
      .Done();
  return table;
}

const com::DispatchTable& CoreDialog::Members() {
  using D = CoreDialog;
  static const auto table = com::DispatchTable::Build<D>("CoreDialog")
      .Inherit(TextMembers())
      .Method("Create", &D::Create)
      .Method("Load", &D::Load)
      .Done();
  return table;
}

// ---- compact database ----

const com::DispatchTable& CompactDatabaseDialog::Table() const {
  using D = CompactDatabaseDialog;
  static const auto table = com::DispatchTable::Build<D>("CompactDatabaseDialog")
      .Inherit(CoreDialog::Members())
      .Property("BackupPath", &D::GetBackupPath, &D::SetBackupPath)
      .Get("BackupDatabase", &D::GetBackupDatabase)
      .Done();
  return table;
}

void CompactDatabaseDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(Variant(backupPath_), "backuppath", "backuppath");
  template_->SetContentFile("dialog-compact-database.htm");
}

void CompactDatabaseDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!IsTrueReturn(returnValue)) return;
  // A page that goes ahead without saying whether to back up is a type mismatch: the flag keeps
  // its value.
  backupDatabase_ = Output("backupdatabase").ToBool();
}

// ---- the small dialogs ----

const com::DispatchTable& SmallDialog::DescribedMembers() {
  using D = SmallDialog;
  static const auto table = com::DispatchTable::Build<D>("SmallDialog")
      .Inherit(CoreDialog::TextMembers())
      .Property("Description", &D::GetDescription, &D::SetDescription)
      .PutRef("Description", &D::SetDescription)
      .Done();
  return table;
}

const com::DispatchTable& SmallDialog::SmallMembers() {
  using D = SmallDialog;
  static const auto table = com::DispatchTable::Build<D>("SmallDialog")
      .Inherit(DescribedMembers())
      .Method("Create", &D::Create)
      .Method("Load", &D::Load)
      .Done();
  return table;
}

void SmallDialog::CommonInputs(const char* page, const char* descriptionName) {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(description_, "Description", descriptionName);
  if (page) template_->SetContentFile(page);
}

const com::DispatchTable& ChooseFolderDialog::Table() const {
  using D = ChooseFolderDialog;
  static const auto table = com::DispatchTable::Build<D>("ChooseFolderDialog")
      .Inherit(SmallDialog::SmallMembers())
      .Property("Path", &D::GetPath, &D::SetPath)
      .Done();
  return table;
}

void ChooseFolderDialog::OnHandleInputValues() {
  CommonInputs(nullptr);
  Input(Variant(path_), "Path", "path");
  template_->SetContentFile("dialog-choose-folder.htm");
}

void ChooseFolderDialog::OnHandleReturnValue(Variant& returnValue) {
  if (IsTrueReturn(returnValue)) path_ = Output("path").ToDisplayString();
}

const com::DispatchTable& ChangeFileStorageDialog::Table() const {
  using D = ChangeFileStorageDialog;
  static const auto table = com::DispatchTable::Build<D>("ChangeFileStorageDialog")
      .Inherit(SmallDialog::SmallMembers())
      .Property("Path", &D::GetPath, &D::SetPath)
      .Property("StorageFolder", &D::GetStorageFolder, &D::SetStorageFolder)
      .Done();
  return table;
}

void ChangeFileStorageDialog::OnHandleInputValues() {
  CommonInputs(nullptr);
  Input(Variant(path_), "Path", "path");
  Input(Variant(storageFolder_), "StorageFolder", "storagefolder");
  template_->SetContentFile("dialog-change-storage-folder.htm");
}

const com::DispatchTable& ProgressBarDialog::Table() const {
  using D = ProgressBarDialog;
  static const auto table = com::DispatchTable::Build<D>("ProgressBarDialog")
      .Inherit(SmallDialog::SmallMembers())
      .Method("SetProgress", &D::SetProgress)
      .Method("SetProgressMessage", &D::SetProgressMessage)
      .Method("SetDescription", &D::SetDescriptionText)
      .Method("EnableProgressBar", &D::EnableProgressBar)
      .Method("DisableProgressBar", &D::DisableProgressBar)
      .Done();
  return table;
}

namespace {
Variant PageScript() { return com::Get(ShellDialog(), "Script"); }
}  // namespace

void ProgressBarDialog::SetProgress(const Variant& incrementCount, const Variant& totalCount,
                                    const Variant& progressMessage) {
  com::Call(PageScript(), "SetProgress", incrementCount.Deref(), totalCount.Deref(), progressMessage.Deref());
}
void ProgressBarDialog::SetProgressMessage(const Variant& progressMessage) {
  com::Call(PageScript(), "SetProgressMessage", progressMessage.Deref());
}
void ProgressBarDialog::SetDescriptionText(const Variant& description) {
  com::Call(PageScript(), "SetDescription", description.Deref());
}
void ProgressBarDialog::EnableProgressBar() { com::Call(PageScript(), "EnableProgressBar"); }
void ProgressBarDialog::DisableProgressBar() { com::Call(PageScript(), "DisableProgressBar"); }

const com::DispatchTable& SmartImportEditTransaction::Table() const {
  using D = SmartImportEditTransaction;
  static const auto table = com::DispatchTable::Build<D>("SmartImportEditTransaction")
      .Inherit(SmallDialog::SmallMembers())
      .Get("Transaction", &D::GetTransaction)
      .PutRef("Transaction", &D::SetTransaction)
      .Done();
  return table;
}

void SmartImportEditTransaction::OnHandleInputValues() {
  CommonInputs(nullptr);
  InputByRef(transaction_, "Transaction", "transaction");
  template_->SetContentFile("dialog-edit-transaction.htm");
}

const com::DispatchTable& ChangeMyPreferencesDialog::Table() const {
  static const auto table = com::DispatchTable::Build<ChangeMyPreferencesDialog>("ChangeMyPreferencesDialog")
      .Inherit(SmallDialog::SmallMembers())
      .Done();
  return table;
}

Variant SocialDialog::CreateSized(const Variant& height, const Variant& width) {
  auto given = [](const Variant& v) { return !v.IsMissing() && !v.IsEmpty(); };
  return Invoke(false, com::Missing(), given(height) ? height.Deref() : Variant(std::int32_t{350}),
                given(width) ? width.Deref() : Variant(std::int32_t{450}));
}

const com::DispatchTable& SocialMessageDialog::Table() const {
  using D = SocialMessageDialog;
  static const auto table = com::DispatchTable::Build<D>("SocialMessageDialog")
      .Inherit(SmallDialog::DescribedMembers())
      .Property("MessageLength", &D::GetMessageLength, &D::SetMessageLength)
      .Property("Icon", &D::GetIcon, &D::SetIcon)
      .Property("ButtonText", &D::GetButtonText, &D::SetButtonText)
      .Method("Create", &D::CreateSized)
      .Method("Load", &D::Load)
      .Get("Message", &D::GetMessage)
      .Done();
  return table;
}

void SocialMessageDialog::OnHandleInputValues() {
  CommonInputs(nullptr);
  Input(messageLength_, "MessageLength", "messagelength");
  Input(icon_, "Icon", "icon");
  Input(buttonText_, "ButtonText", "buttontext");
  template_->SetContentFile("dialog-social-message.htm");
}

void SocialMessageDialog::OnHandleReturnValue(Variant& returnValue) {
  if (IsTrueReturn(returnValue)) message_ = Output("message").ToDisplayString();
}

const com::DispatchTable& SocialSearchDialog::Table() const {
  using D = SocialSearchDialog;
  static const auto table = com::DispatchTable::Build<D>("SocialSearchDialog")
      .Inherit(SmallDialog::DescribedMembers())
      .Property("SearchValue", &D::GetSearchValue, &D::SetSearchValue)
      .Property("SearchSite", &D::GetSearchSite, &D::SetSearchSite)
      .Property("Icon", &D::GetIcon, &D::SetIcon)
      .Get("m_Content", &D::GetContent)
      .PutRef("m_Content", &D::SetContent)
      .Method("Create", &D::CreateSized)
      .Method("Load", &D::Load)
      .Get("SocialId", &D::GetSocialId)
      .PutRef("Content", &D::SetContent)
      .Done();
  return table;
}

void SocialSearchDialog::OnHandleInputValues() {
  CommonInputs(nullptr);
  Input(searchValue_, "SearchValue", "searchvalue");
  Input(searchSite_, "SearchSite", "searchsite");
  InputByRef(content_, "Content", "content");
  Input(icon_, "Icon", "icon");
  template_->SetContentFile("dialog-social-search.htm");
}

void SocialSearchDialog::OnHandleReturnValue(Variant& returnValue) {
  if (IsTrueReturn(returnValue)) socialId_ = Output("socialid").ToDisplayString();
}

// ---- custom-field category ----

const com::DispatchTable& EditCustomCategoryDialog::Table() const {
  using D = EditCustomCategoryDialog;
  static const auto table = com::DispatchTable::Build<D>("EditCustomCategoryDialog")
      .Inherit(TextMembers())
      .Property("Action", &D::GetAction, &D::SetAction)
      .PutRef("Action", &D::SetAction)
      .Method("Create", &D::Create)
      .Method("Load", &D::Load)
      .Property("Name", &D::GetName, &D::SetName)
      .Property("CategoryId", &D::GetCategoryId, &D::SetCategoryId)
      .Get("CustomFieldCategories", &D::GetCustomFieldCategories)
      .PutRef("CustomFieldCategories", &D::SetCustomFieldCategories)
      .Done();
  return table;
}

void EditCustomCategoryDialog::OnHandleInputValues() {
  Input(title_, "Title", "title");
  Input(heading_, "Heading", "heading");
  Input(action_, "Action", "action");
  Input(Variant(name_), "Name", "name");
  Input(Variant(categoryId_), "CategoryId", "categoryid");
  InputByRef(categories_, "CustomFieldCategories", "customfieldcategories");
  template_->SetContentFile("dialog-edit-customfield-category.htm");
}

void EditCustomCategoryDialog::OnHandleReturnValue(Variant& returnValue) {
  if (IsTrueReturn(returnValue)) name_ = Output("name").ToDisplayString();
}

const com::DispatchTable& RequiredFieldsDialog::Table() const {
  using D = RequiredFieldsDialog;
  static const auto table = com::DispatchTable::Build<D>("RequiredFieldsDialog")
      .Inherit(SmallDialog::SmallMembers())
      .Property("Message", &D::GetMessage, &D::SetMessage)
      .Property("InDialog", &D::GetInDialog, &D::SetInDialog)
      .Done();
  return table;
}

void RequiredFieldsDialog::OnHandleInputValues() {
  CommonInputs(nullptr);
  Input(Variant(message_), "Message", "message");
  Input(Variant(inDialog_), "InDialog", "InDialog");
  template_->SetContentFile("../provider/dialog-required-fields.htm");
}

}  // namespace benivo
