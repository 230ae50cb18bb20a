// The small controllers: inputs in the order their pages expect, the page, and the results
// they read back when the page closes with True.
#include "Members.h"
#include "com/error.h"
#include "com/late.h"
#include "dialogs/Controllers.h"
#include "DialogHost.h"

namespace donors {

using com::Variant;
namespace m = members;

// ---- add donor ----

AddDonorDialog::AddDonorDialog() {
  P(kHelperLinks) = Variant(false);
  P(kDonorName) = Variant(std::string());
  P(kDonorId) = Variant(std::int32_t{0});
  P(kEntityType) = Variant(std::int32_t{0});
}

const com::DispatchTable& AddDonorDialog::Table() const {
  using D = AddDonorDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("AddDonorDialog");
    m::Variant<D, kTitle>(b, "Title");
    m::Bool<D, kHelperLinks>(b, "HelperLinks");
    m::ShowMembers(b);
    m::ReadOnly<D, kDonorId>(b, "DonorId");
    m::Text<D, kDonorName>(b, "DonorName");
    m::ReadOnly<D, kEntityType>(b, "EntityType");
    return b.Done();
  }();
  return table;
}

const DonorDialog::Refusal* AddDonorDialog::RightRequired() const {
  static const Refusal refusal{"donors/edit", "Not Authorized To Add Donor",
                               "Based on your current security settings, you are not authorized to add a donor.  "
                               "Contact your database administrator"};
  return &refusal;
}

void AddDonorDialog::OnHandleInputValues() {
  Input(kTitle, "Title", "title");
  Input(kHelperLinks, "HelperLinks", "helper-links");
  Input(kDonorName, "DonorName", "donorname");
  SetPage("dialog-new1.htm");
}

void AddDonorDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!IsTrueReturn(returnValue)) return;
  P(kDonorId) = Variant(Direct("donorId").ToInt32());
  P(kDonorName) = Variant(Direct("donorName").ToString());
  P(kEntityType) = Variant(Direct("donor-entitytype").ToInt32());
}

// ---- convert entity type ----

ConvertEntityTypeDialog::ConvertEntityTypeDialog() {
  P(kDonorId) = Variant(std::int32_t{0});
  P(kEntityType) = Variant(std::int32_t{0});
}

const com::DispatchTable& ConvertEntityTypeDialog::Table() const {
  using D = ConvertEntityTypeDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("ConvertEntityTypeDialog");
    m::Variant<D, kTitle>(b, "Title");
    m::Variant<D, kHeading>(b, "Heading");
    m::Int32<D, kDonorId>(b, "DonorId");
    m::Int32<D, kEntityType>(b, "EntityType");
    m::ShowMembers(b);
    return b.Done();
  }();
  return table;
}

void ConvertEntityTypeDialog::OnHandleInputValues() {
  Input(kTitle, "Title", "title");
  Input(kHeading, "Heading", "heading");
  Input(kDonorId, "DonorId", "donorid");
  SetPage("..\\donor\\dialog-convert-entitytype.htm");
}

// ---- history columns ----

const com::DispatchTable& DialogCustomizeHistory::Table() const {
  using D = DialogCustomizeHistory;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("DialogCustomizeHistory");
    m::Variant<D, kShowTab>(b, "ShowTab");
    m::ShowMembers(b);
    return b.Done();
  }();
  return table;
}

void DialogCustomizeHistory::OnHandleInputValues() {
  Input(kShowTab, "ShowTab", "showtab");
  SetPage("dialog-history-customize.htm");
}

// ---- task type ----

TaskTypeDialog::TaskTypeDialog() { P(kTaskType) = Variant(std::string()); }

const com::DispatchTable& TaskTypeDialog::Table() const {
  using D = TaskTypeDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("TaskTypeDialog");
    m::Variant<D, kTitle>(b, "Title");
    m::Variant<D, kHeading>(b, "Heading");
    m::ShowMembers(b);
    m::ReadOnly<D, kTaskType>(b, "TaskType");
    return b.Done();
  }();
  return table;
}

void TaskTypeDialog::OnHandleInputValues() {
  Input(kTitle, "Title", "title");
  Input(kHeading, "Heading", "heading");
  SetPage("dialog-task-type.htm");
}

void TaskTypeDialog::OnHandleReturnValue(Variant& returnValue) {
  if (IsTrueReturn(returnValue)) P(kTaskType) = Variant(WithDefault("tasktype").ToString());
}

// ---- several groups or mailing lists ----

GetMultiDialog::GetMultiDialog() {
  P(kIds) = Variant(std::string());
  P(kNames) = Variant(std::string());
}

const com::DispatchTable& GetMultiDialog::Table() const {
  using D = GetMultiDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("GetMultiDialog");
    m::Variant<D, kTitle>(b, "Title");
    m::Variant<D, kHeading>(b, "Heading");
    m::Variant<D, kDialogType>(b, "DialogType");
    m::ShowMembers(b);
    m::Text<D, kIds>(b, "Ids");
    m::Text<D, kNames>(b, "Names");
    return b.Done();
  }();
  return table;
}

void GetMultiDialog::OnHandleInputValues() {
  Input(kTitle, "Title", "title");
  Input(kHeading, "Heading", "heading");
  Input(kIds, "Ids", "ids");
  Input(kNames, "Names", "names");
  // The type word is compared exactly: "Group" is not a type.
  const Variant& type = Value(kDialogType);
  const std::string word = type.IsString() ? type.RawString() : std::string();
  if (type.IsString() && word == "group") SetPage("dialog-select-groups.htm");
  else if (type.IsString() && word == "mailinglist") SetPage("dialog-select-mailinglists.htm");
  else FailDialog("Multi type not permitted: " + (type.IsNull() ? std::string() : type.ToDisplayString()));
}

void GetMultiDialog::OnHandleReturnValue(Variant& returnValue) {
  if (!IsTrueReturn(returnValue)) return;
  P(kIds) = Variant(WithDefault("ids").ToString());
  P(kNames) = Variant(WithDefault("names").ToString());
}

// ---- donor map ----

const com::DispatchTable& DonorMapDialog::Table() const {
  using D = DonorMapDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("DonorMapDialog");
    m::Variant<D, kTitle>(b, "Title");
    m::Variant<D, kHeading>(b, "Heading");
    m::ShowMembers(b);
    m::Variant<D, kId>(b, "id");
    m::Variant<D, kMode>(b, "Mode");
    m::Variant<D, kAddressId>(b, "AddressId");
    return b.Done();
  }();
  return table;
}

void DonorMapDialog::OnHandleInputValues() {
  Input(kTitle, "Title", "title");
  Input(kHeading, "Heading", "heading");
  Input(kMode, "Mode", "mode");
  Input(kId, "id", "id");
  Input(kAddressId, "AddressId", "addressid");
  SetPage("dialog-map-donors.htm");
}

// ---- social profile and writer ----

const com::DispatchTable& SocialProfileDialog::Table() const {
  using D = SocialProfileDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("SocialProfileDialog");
    m::Variant<D, kTitle>(b, "Title");
    m::Variant<D, kHeading>(b, "Heading");
    m::Variant<D, kSocialType>(b, "SocialType");
    m::Variant<D, kSocialText>(b, "SocialText");
    m::Variant<D, kSocialObject>(b, "SocialObject");
    m::ShowMembers(b);
    return b.Done();
  }();
  return table;
}

void SocialProfileDialog::OnHandleInputValues() {
  Input(kTitle, "Title", "title");
  Input(kHeading, "Heading", "heading");
  Input(kSocialType, "SocialType", "socialtype");
  Input(kSocialText, "SocialText", "socialtext");
  InputByRef(Value(kSocialObject), "SocialObject", "socialobject");
  SetPage("dialog-social-profile.htm");
}

const com::DispatchTable& SocialWriterDialog::Table() const {
  using D = SocialWriterDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("SocialWriterDialog");
    m::Variant<D, kTitle>(b, "Title");
    m::Variant<D, kHeading>(b, "Heading");
    m::ShowMembers(b);
    return b.Done();
  }();
  return table;
}

void SocialWriterDialog::OnHandleInputValues() {
  Input(kTitle, "Title", "title");
  Input(kHeading, "Heading", "heading");
  SetPage("dialog-social-writer.htm");
}

// ---- donation columns of the donor page ----

const com::DispatchTable& DialogDonationColumns::Table() const {
  using D = DialogDonationColumns;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("DialogDonationColumns");
    m::Variant<D, kSettingsKey>(b, "SettingsKey");
    m::Variant<D, kXmlPath>(b, "XmlPath");
    m::ShowMembers(b);
    return b.Done();
  }();
  return table;
}

void DialogDonationColumns::OnHandleInputValues() {
  Input(kSettingsKey, "SettingsKey", "settingskey");
  Input(kXmlPath, "XmlPath", "xmlpath");
  SetPage("dialog-donor-donation-customize.htm");
}

// ---- e-mail service password ----

const com::DispatchTable& EmailServicePasswordDialog::Table() const {
  using D = EmailServicePasswordDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("EmailServicePasswordDialog");
    m::Variant<D, kTitle>(b, "Title");
    m::Variant<D, kHeading>(b, "Heading");
    m::Variant<D, kString1>(b, "String1");
    m::Variant<D, kString2>(b, "String2");
    m::Variant<D, kStartpage>(b, "Startpage");
    m::ShowMembers(b);
    return b.Done();
  }();
  return table;
}

void EmailServicePasswordDialog::OnHandleInputValues() {
  Input(kTitle, "Title", "title");
  Input(kHeading, "Heading", "heading");
  Input(kString1, "String1", "string1");
  Input(kString2, "String2", "string2");
  // A caller's start page replaces the account page; it must be a page of this module. It
  // chooses the page and is not one of the page's values.
  const Variant& start = P(kStartpage);
  const std::string page = start.IsEmpty() || start.IsNull() ? std::string() : start.ToDisplayString();
  if (!page.empty() && !IsModulePageName(page)) FailDialog("The page \"" + page + "\" is not a page of this module.");
  SetPage(page.empty() ? "dialog-emailservice-password.htm" : page);
}

void EmailServicePasswordDialog::OnHandleReturnValue(Variant& returnValue) {
  if (IsTrueReturn(returnValue)) {
    P(kString1) = WithDefault("string1");
    P(kString2) = WithDefault("string2");
  }
  // Whatever the answer, the account and password leave the shared clipboard now: a child
  // step's clipboard is not emptied when it closes, and other dialogs read the same store.
  dialoghost::Store("string1", Variant());
  dialoghost::Store("string2", Variant());
}

}  // namespace donors
