// The memberships module's dialog factory and its dialogs' tables (see mshipsmodule/Dialogs.h).
#include "mshipsmodule/Dialogs.h"

#include <array>

#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "mailinglists/FieldItems.h"
#include "memberships/Levels.h"
#include "memberships/Membership.h"
#include "modkit/HostLink.h"
#include "procedures/text.h"

namespace memberships {

using com::Variant;
using events::kit::AddinDialog;
using events::kit::ChildPolicy;
using events::kit::DialogDefinition;
using events::kit::DialogInput;
using events::kit::DialogObject;
using events::kit::DialogOutput;
using events::kit::DialogTyped;
using events::kit::FieldType;

namespace {

// Class check for an object property, used as a plain function in the object tables below. A value
// without an object gives a null pointer, and the cast of null is null, so the answer is false.
template <class T>
bool IsA(const Variant& v) {
  return dynamic_cast<T*>(v.RawDispatch()) != nullptr;
}
// The lists' entries come as a field-item collection.
bool IsList(const Variant& v) { return IsA<donors::mailinglists::cFieldItems>(v); }

// Rows shared by several tables, each a property name and then the name the page reads it by. They
// are macros because one constexpr array cannot be spliced into the initialiser of another.
#define BV_TEXTS {"Title", "title"}, {"Heading", "heading"}, {"Description", "description"}
// The same three properties for the property lists. Keep the names in step with the first texts of
// BV_TEXTS.
#define BV_TEXT_NAMES "Title", "Heading", "Description"

// ---- one membership ----
constexpr DialogObject kMembershipInfo[] = {{"MembershipInfo", IsA<cMembership>}};
// The first flag after the two names marks a row that carries an object, the second one the opener
// has to fill. MembershipInfo is both; the id rows further down set only the second.
constexpr DialogInput kAddInputs[] = {BV_TEXTS, {"MembershipInfo", "MembershipInfo", true, true}};
constexpr const char* kAddProperties[] = {BV_TEXT_NAMES, "MembershipInfo"};

// A renewal, or a donor's first membership, takes the second page.
std::string AddPage(const AddinDialog& d) {
  // MembershipInfo must be set before the page is chosen, since both the donor and the source of a
  // renewal are read from it.
  const Variant info = d.Property("MembershipInfo");
  const std::int32_t donorId = com::Get(info, "FKDonorId").ToInt32();
  // The donor comes late bound through the host's modules, so this module needs no donor header.
  // It is loaded for a renewal as well, so a renewal also fails when its donor cannot be read.
  const Variant donor = com::Call(com::Get(com::Get(modkit::Modules(), "donor"), "DonorManage"), "GetDonor", donorId);
  const Variant from = com::Get(info, "FromMembershipId");
  // Empty and Null are ruled out first, so only a real value is converted. 0 counts as no source,
  // the same as Empty.
  const bool renewal = !from.IsEmpty() && !from.IsNull() && from.ToInt32() != 0;
  // A donor that could not be loaded fails the read of its memberships (91 for Nothing).
  const bool hasAny = com::Get(com::Get(donor, "Memberships"), "Count").ToInt32() > 0;
  // A donor with two memberships and no source gets page 1. With FromMembershipId 12 the same
  // donor gets page 2, as does a donor whose count is 0.
  return !renewal && hasAny ? "dialog-new-membership1.htm" : "dialog-new-membership2.htm";
}

// The id only goes in: the definition has no outputs, so the opener gets nothing back from the
// page but how the dialog closed.
constexpr DialogInput kDeleteInputs[] = {BV_TEXTS, {"MembershipId", "membershipid", false, true}};
constexpr const char* kDeleteProperties[] = {BV_TEXT_NAMES, "MembershipId"};
// Gives the id property its type. Names here must match the property list, as the tables are tied
// together by name alone.
constexpr DialogTyped kMembershipIdTyped[] = {{"MembershipId", FieldType::Int32}};

// Both memberships are checked against the same class, so a list or an id put in their place does
// not pass.
constexpr DialogObject kActivateObjects[] = {{"ActivatingMembership", IsA<cMembership>},
                                             {"DeactivatingMembership", IsA<cMembership>}};
// The two statuses and the date are not handed to the page. They exist only as answers, so an
// opener that has defaults for them cannot pass them this way.
constexpr DialogInput kActivateInputs[] = {{"Title", "title"},
                                           {"Heading", "heading"},
                                           {"Action", "action"},
                                           {"DeactivatingMembership", "deactivatingmembership", true},
                                           {"ActivatingMembership", "activatingmembership", true}};
// Read from the clipboard as written: a key the page left is Empty (0 for the statuses), and the
// inactive date is what the page wrote, text or date.
constexpr DialogOutput kActivateOutputs[] = {{"activestatusid", "ActiveStatusId", FieldType::Int32, true},
                                             {"inactivestatusid", "InactiveStatusId", FieldType::Int32, true},
                                             {"inactivedate", "InactiveDate", std::nullopt, true}};
// The order counts: the definition says methodsAfter 3, which places Create and Load right after
// Title, Heading and Action. A name added among the first three moves them.
constexpr const char* kActivateProperties[] = {"Title", "Heading", "Action", "ActiveStatusId", "InactiveStatusId",
                                               "InactiveDate", "ActivatingMembership", "DeactivatingMembership"};
// InactiveDate is left out on purpose of matching its output row, which names no type either: it
// stays text or date, as the page wrote it.
constexpr DialogTyped kActivateTyped[] = {{"ActiveStatusId", FieldType::Int32}, {"InactiveStatusId", FieldType::Int32}};

// Settings is handed over as an object, yet the definition names no class for it and no outputs.
// What the page changes can reach the opener only through that object.
constexpr DialogInput kCustomizeInputs[] = {{"Title", "title"}, {"Heading", "heading"}, {"Settings", "settings", true}};
constexpr const char* kCustomizeProperties[] = {"Title", "Heading", "Settings"};

constexpr DialogInput kSelectInputs[] = {BV_TEXTS, {"DonorId", "donorid", false, true}};
// The last flag, which has the other dialogs' answers read as written, is not set in this row.
constexpr DialogOutput kSelectOutputs[] = {{"membershipid", "MembershipId", FieldType::Int32}};
constexpr const char* kSelectProperties[] = {BV_TEXT_NAMES, "DonorId", "MembershipId"};
// Both ids are typed, the one handed in and the one that comes back.
constexpr DialogTyped kSelectTyped[] = {{"DonorId", FieldType::Int32}, {"MembershipId", FieldType::Int32}};
// The chosen membership: callers only read it.
constexpr const char* kChosenMembership[] = {"MembershipId"};

// NextPage is where the dialog goes on to under the FindThenGoOn policy of its definition, so it
// belongs to this dialog alone.
constexpr DialogInput kFindInputs[] = {BV_TEXTS, {"NavigateUrl", "navigateurl"}, {"NextPage", "nextpage", false, false, "nextpage"}};
// The membership id exactly as the page wrote it: Empty when it wrote none.
constexpr DialogOutput kFindOutputs[] = {{"membershipid", "MembershipId", std::nullopt, true}};
// There is no type table to go with this list: MembershipId has to stay Empty when the page wrote
// none, and a caller must not count on a number.
constexpr const char* kFindProperties[] = {BV_TEXT_NAMES, "NavigateUrl", "NextPage", "MembershipId"};

// ---- one entry of a list ----
#define BV_ENTRY_HEAD {"Title", "title"}, {"Heading", "heading"}, {"Value", "value"}, {"Description", "description"}, {"Visible", "visible"}
// A dialog's own input rows go between BV_ENTRY_HEAD and this tail. FieldItems is the one object
// among the shared rows.
#define BV_ENTRY_TAIL {"Protected", "protected"}, {"Action", "action"}, {"FieldItems", "fielditems", true}, {"EditId", "editid"}
// An entry's answers are read from the dialog's clipboard as written: a key the page left
// holds what the inputs handed over (Empty when nothing), and a value that does not convert
// raises out of the closing of the dialog.
#define BV_ENTRY_OUT {"value", "Value", FieldType::Text, true}, {"description", "Description", FieldType::Text, true}, \
                     {"visible", "Visible", FieldType::Bool, true}
// Covers the typed properties that the status, benefit and program dialogs share. FieldItems is
// missing because it is an object, checked by the object tables instead.
#define BV_ENTRY_TYPED {"Value", FieldType::Text}, {"Description", FieldType::Text}, {"Visible", FieldType::Bool}, \
                       {"Protected", FieldType::Bool}, {"EditId", FieldType::Int32}
// The entry's name is the property `value`, in lower case, as the entry dialogs' interface
// spells it; the entry's own fields come between the visibility and the protection flag.
#define BV_ENTRY_NAMES_HEAD "Title", "Heading", "Action", "value", "Description", "Visible"
// Action is not repeated here: the names carry it in the head, while the input rows carry it in
// the tail. The two orders differ, so one cannot be copied from the other.
#define BV_ENTRY_NAMES_TAIL "Protected", "FieldItems", "EditId"

// Shared by the status and benefit dialogs. Programs and levels have collection classes of their
// own and need their own tables.
constexpr DialogObject kListItems[] = {{"FieldItems", IsList}};

// The pattern of the three entry dialogs: shared head, own fields, shared tail. A new field needs
// a row in the inputs, outputs, types and names, or it is lost at one of those steps.
constexpr DialogInput kStatusInputs[] = {BV_ENTRY_HEAD, {"StatusType", "statustype"}, BV_ENTRY_TAIL};
constexpr DialogOutput kStatusOutputs[] = {BV_ENTRY_OUT, {"statustype", "StatusType", FieldType::Int32, true}};
constexpr DialogTyped kStatusTyped[] = {BV_ENTRY_TYPED, {"StatusType", FieldType::Int32}};
constexpr const char* kStatusProperties[] = {BV_ENTRY_NAMES_HEAD, "StatusType", BV_ENTRY_NAMES_TAIL};

constexpr DialogInput kBenefitInputs[] = {BV_ENTRY_HEAD, {"Cost", "cost"}, BV_ENTRY_TAIL};
// The cost is read as Currency, like the level's dues, so an amount is not carried as a binary
// fraction.
constexpr DialogOutput kBenefitOutputs[] = {BV_ENTRY_OUT, {"cost", "Cost", FieldType::Currency, true}};
constexpr DialogTyped kBenefitTyped[] = {BV_ENTRY_TYPED, {"Cost", FieldType::Currency}};
constexpr const char* kBenefitProperties[] = {BV_ENTRY_NAMES_HEAD, "Cost", BV_ENTRY_NAMES_TAIL};

// The property has the same name as in the other entry dialogs but takes a cPrograms, so a plain
// field-item list is refused here.
constexpr DialogObject kProgramItems[] = {{"FieldItems", IsA<cPrograms>}};
// The three ids go to the page under lower-case names, unlike the keys its answers are read from.
constexpr DialogInput kProgramInputs[] = {BV_ENTRY_HEAD, {"FKFund", "fkfund"}, {"FKCampaign", "fkcampaign"},
                                          {"FKAppeal", "fkappeal"}, BV_ENTRY_TAIL};
// The page answers the fund, campaign and appeal under capitalised keys.
constexpr DialogOutput kProgramOutputs[] = {BV_ENTRY_OUT,
                                            {"FKFund", "FKFund", FieldType::Int32, true},
                                            {"FKCampaign", "FKCampaign", FieldType::Int32, true},
                                            {"FKAppeal", "FKAppeal", FieldType::Int32, true}};
constexpr DialogTyped kProgramTyped[] = {BV_ENTRY_TYPED,
                                         {"FKFund", FieldType::Int32},
                                         {"FKCampaign", FieldType::Int32},
                                         {"FKAppeal", FieldType::Int32}};
constexpr const char* kProgramProperties[] = {BV_ENTRY_NAMES_HEAD, "FKFund", "FKCampaign", "FKAppeal",
                                              BV_ENTRY_NAMES_TAIL};

// A level needs two collections: the levels it belongs among, and its benefits, which are a plain
// list of entries.
constexpr DialogObject kLevelObjects[] = {{"Levels", IsA<cLevels>}, {"Benefits", IsList}};
// Written out in full because the shared rows do not fit: the level's own fields come between the
// value and the description, which BV_ENTRY_HEAD keeps together, and Levels stands in the place of
// FieldItems.
constexpr DialogInput kLevelInputs[] = {{"Title", "title"},
                                        {"Heading", "heading"},
                                        {"Value", "value"},
                                        {"FKProgram", "fkprogram"},
                                        {"Dues", "dues"},
                                        {"Units", "units"},
                                        {"Duration", "duration"},
                                        {"Start", "start"},
                                        {"Description", "description"},
                                        {"Visible", "visible"},
                                        {"Protected", "protected"},
                                        {"Action", "action"},
                                        {"Levels", "levels", true},
                                        {"Benefits", "benefits", true},
                                        {"EditId", "editid"}};
// Read as the page left them, as an entry's answers are.
constexpr DialogOutput kLevelOutputs[] = {{"value", "Value", FieldType::Text, true},
                                          {"FKProgram", "FKProgram", FieldType::Int32, true},
                                          {"Dues", "Dues", FieldType::Currency, true},
                                          {"Units", "Units", FieldType::Int32, true},
                                          {"Duration", "Duration", FieldType::Int32, true},
                                          {"Start", "Start", FieldType::Int32, true},
                                          {"description", "Description", FieldType::Text, true},
                                          {"visible", "Visible", FieldType::Bool, true}};
// Levels and Benefits have no type here because they are objects. Benefits is also absent from the
// outputs above, as ReturnBenefits brings it back.
constexpr DialogTyped kLevelTyped[] = {{"Value", FieldType::Text},       {"FKProgram", FieldType::Int32},
                                       {"Dues", FieldType::Currency},    {"Units", FieldType::Int32},
                                       {"Duration", FieldType::Int32},   {"Start", FieldType::Int32},
                                       {"Description", FieldType::Text}, {"Visible", FieldType::Bool},
                                       {"Protected", FieldType::Bool},   {"EditId", FieldType::Int32}};
// Action comes third here, though it is near the end of the input rows, and the name is again the
// lower-case value.
constexpr const char* kLevelProperties[] = {"Title",   "Heading",     "Action",  "value",     "FKProgram", "Dues",
                                            "Units",   "Duration",    "Start",   "Description", "Visible", "Protected",
                                            "Levels",  "Benefits",    "EditId"};

// Read last, after the visibility: the page's "benefits" entry, the opener's collection handed
// over (the page changes it in place) or another list, or Nothing, the page left there. An entry
// the page removed, or anything but a list, fails the read.
void ReturnBenefits(AddinDialog& d) {
  const Variant answer = com::Call(com::Get(AddinDialog::HostDialog(), "ClipBoard"), "Value", std::string("benefits"));
  // This turns away what is no object at all, such as a text or the Empty of a removed entry;
  // Nothing passes. An object of another class passes too and is left to the IsList check that
  // kLevelObjects names for the property.
  if (!answer.IsObject()) com::RaiseTypeMismatch("EditMshipLevelDialog");
  d.SetProperty("Benefits", answer);
}

// The size of the dialogs that hold a full page. The status, benefit and program dialogs are lower
// and wider and give their own numbers.
constexpr std::int16_t kHeight = 468, kWidth = 550;

// The activation and benefit dialogs list Create and Load after their title, heading and action.
const std::array<DialogDefinition, 10> kDefinitions = {{
    {.className = "AddMshipDialog", .key = "addmembership", .height = kHeight, .width = kWidth, .inputs = kAddInputs,
     .outputs = {}, .properties = kAddProperties, .content = AddPage, .modulePage = true, .objects = kMembershipInfo},
    {.className = "DeleteMshipDialog", .key = "dialog-delete-membership.htm", .height = kHeight, .width = kWidth,
     .inputs = kDeleteInputs, .outputs = {}, .properties = kDeleteProperties, .typed = kMembershipIdTyped, .modulePage = true},
    {.className = "EditMshipStatusDialog", .key = "dialog-edit-membership-status.htm", .height = 200, .width = 600,
     .inputs = kStatusInputs, .outputs = kStatusOutputs, .properties = kStatusProperties, .typed = kStatusTyped,
     .modulePage = true, .objects = kListItems},
    {.className = "EditMshipProgramDialog", .key = "dialog-edit-membership-program.htm", .height = 225, .width = 600,
     .inputs = kProgramInputs, .outputs = kProgramOutputs, .properties = kProgramProperties, .typed = kProgramTyped,
     .modulePage = true, .objects = kProgramItems},
    {.className = "EditMshipLevelDialog", .key = "dialog-edit-membership-level.htm", .height = kHeight, .width = kWidth,
     .inputs = kLevelInputs, .outputs = kLevelOutputs, .properties = kLevelProperties, .typed = kLevelTyped,
     .returned = ReturnBenefits, .modulePage = true, .objects = kLevelObjects},
    {.className = "EditMshipBenefitDialog", .key = "dialog-edit-membership-benefit.htm", .height = 200, .width = 600,
     .inputs = kBenefitInputs, .outputs = kBenefitOutputs, .properties = kBenefitProperties, .typed = kBenefitTyped,
     .modulePage = true, .objects = kListItems, .methodsAfter = 3},
    {.className = "CustomizeMshipDetailDialog", .key = "dialog-customize-membership-details.htm", .height = kHeight,
     .width = kWidth, .inputs = kCustomizeInputs, .outputs = {}, .properties = kCustomizeProperties, .modulePage = true},
    {.className = "SelectMshipDialog", .key = "../memberships/dialog-select-membership.htm", .height = kHeight,
     .width = kWidth, .inputs = kSelectInputs, .outputs = kSelectOutputs, .properties = kSelectProperties,
     .child = ChildPolicy::StayOpen, .typed = kSelectTyped, .modulePage = true, .readOnly = kChosenMembership},
    {.className = "FindMshipDialog", .key = "dialog-membership-find.htm", .height = kHeight, .width = kWidth,
     .inputs = kFindInputs, .outputs = kFindOutputs, .properties = kFindProperties, .child = ChildPolicy::FindThenGoOn,
     .modulePage = true, .readOnly = kChosenMembership},
    {.className = "ActivateMshipDialog", .key = "dialog-activate-membership.htm", .height = kHeight, .width = kWidth,
     .inputs = kActivateInputs, .outputs = kActivateOutputs, .properties = kActivateProperties, .typed = kActivateTyped,
     .modulePage = true, .objects = kActivateObjects, .methodsAfter = 3},
}};

// The factory's keys, in the order of the definitions above.
constexpr const char* kKeys[] = {"addmembership",        "deletemembership",         "editmembershipstatus",
                                 "editmembershipprogram", "editmembershiplevel",     "editmembershipbenefit",
                                 "customizemembershipdetails", "selectmembership",   "findmembership",
                                 "activatemembership"};

}  // namespace

// Expects a key already trimmed and in lower case, as NewDialog makes it: "DeleteMembership" finds
// nothing. The result points into a constant table, so it stays valid for the whole run and the
// caller must not free it.
const DialogDefinition* Dialogs::Find(const std::string& key) {
  // The place in kKeys picks the definition: "editmembershiplevel" is at 4 in both. Add, remove or
  // move an entry in both tables together, since the loop runs to the size of kDefinitions and a
  // shorter kKeys would be read past its end. A definition's own key is not compared here; for
  // most dialogs it is the page's file name.
  for (std::size_t i = 0; i < kDefinitions.size(); ++i)
    if (key == kKeys[i]) return &kDefinitions[i];
  return nullptr;
}

Variant Dialogs::NewDialog(Variant& DialogClass) {
  // A late-bound caller may pass its variable by reference, so the value behind it is looked at.
  const Variant& d = DialogClass.Deref();
  // "  AddMembership " becomes "addmembership". Empty, Null and a missing argument become an empty
  // text, which matches no key and so ends in the same error as an unknown one.
  const std::string key =
      com::ToLower(benivo::TrimBlanks(d.IsEmpty() || d.IsNull() || d.IsMissing() ? "" : d.ToDisplayString()));
  // Each call makes a controller of its own, so two openers never share values. The controller is
  // built over the constant definition, which outlives it.
  if (const DialogDefinition* definition = Find(key)) return Variant(com::MakeObject<AddinDialog>(*definition).get());
  static const char* const kNoKey = "A valid dialog key must be provided.";
  // The user is told first, because the raise below leaves the method. Both use the same text, so
  // what is shown and what the caller catches agree.
  com::Call(modkit::Shell(), "ErrorUnexpected", kNoKey);
  // Must not return: no value is given after it.
  com::Raise(5, "Dialogs", kNoKey);
}

const com::DispatchTable& Dialogs::Table() const {
  // Built on the first call and then shared by all factories. Only NewDialog can be reached by
  // name; Find is for C++ callers.
  static const auto t = com::DispatchTable::Build<Dialogs>("Dialogs").Method("NewDialog", &Dialogs::NewDialog).Done();
  return t;
}

}  // namespace memberships
