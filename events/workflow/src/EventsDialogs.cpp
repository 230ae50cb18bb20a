// The table of the events add-in's dialog controllers (see workflow/EventsDialogs.h).
#include "workflow/EventsDialogs.h"

#include <vector>

#include "com/late.h"
#include "com/strings.h"
#include "data/Event.h"
#include "records/Lookups.h"
#include "records/SubRecords.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/text.h"

namespace events::workflow {

namespace {

using kit::ChildPolicy;
using kit::DialogDefinition;
using kit::DialogInput;
using kit::DialogOutput;
using kit::DialogTyped;
using kit::FieldType;

constexpr auto kInt = FieldType::Int32;
constexpr auto kShort = FieldType::Int16;
constexpr auto kBool = FieldType::Bool;
constexpr auto kText = FieldType::Text;

// ---- the event dialogs ----
constexpr DialogInput kAddEventIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                       {"EventInfo", "EventInfo", true, true}};
constexpr const char* kAddEventProps[] = {"Title", "Heading", "Description", "EventInfo"};
// An object property that holds one kind of record.
template <class Record>
bool IsA(const com::Variant& v) {
  return dynamic_cast<Record*>(v.RawDispatch()) != nullptr;
}
// The event handed to the add and copy pages is an event record and nothing else.
constexpr kit::DialogObject kEventInfo[] = {{"EventInfo", IsA<cEvent>}};

constexpr DialogInput kDeleteEventIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                          {"EventId", "eventid", false, true}};
constexpr const char* kDeleteEventProps[] = {"Title", "Heading", "Description", "EventId"};
constexpr DialogTyped kEventIdTyped[] = {{"EventId", kInt}};

constexpr DialogOutput kCopyEventOut[] = {{"event-copy-newid", "NewEventId", kInt}};
constexpr const char* kCopyEventProps[] = {"Title", "Heading", "Description", "EventInfo", "NewEventId"};
constexpr DialogTyped kCopyEventTyped[] = {{"NewEventId", kInt}};

constexpr DialogInput kFindEventIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                        {"NavigateUrl", "navigateurl"}, {"NextPage", "nextpage"}};
constexpr DialogOutput kFindEventOut[] = {{"eventid", "EventId", std::nullopt}};
constexpr const char* kFindEventProps[] = {"Title", "Heading", "Description", "NavigateUrl", "NextPage", "EventId", "DonationType"};
void FindEventCreated(kit::AddinDialog& d) { d.SetProperty("DonationType", com::Variant("event")); }

constexpr DialogInput kCustomizeIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Settings", "settings", true}};
constexpr const char* kCustomizeProps[] = {"Title", "Heading", "Settings"};

constexpr DialogInput kStateIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                    {"DonorId", "donorid", false, true}, {"Unscreened", "unscreened"}};
constexpr DialogOutput kStateOut[] = {{"preassignment", "PreAssignment", std::nullopt}};
constexpr const char* kStateProps[] = {"Title", "Heading", "Description", "DonorId", "Unscreened", "PreAssignment"};
constexpr DialogTyped kDonorIdTyped[] = {{"DonorId", kInt}};

// ---- the lookup lists: category, status and invitation group alike, the location with its contact ----
#define BV_LOOKUP_DIALOG(Name, list, listVar)                                                                       \
  constexpr DialogInput k##Name##In[] = {{"Title", "title"},      {"Heading", "heading"}, {"Name", "name"},         \
                                         {"Description", "description"}, {"Visible", "visible"},                  \
                                         {"Action", "action"},    {list, listVar, true},  {"EditId", "editid"}};    \
  constexpr const char* k##Name##Props[] = {"Title", "Heading", "Name", "Description", "Visible", "Action", list, "EditId"};
BV_LOOKUP_DIALOG(Category, "EventCategories", "eventcategories")
BV_LOOKUP_DIALOG(Status, "EventStatuses", "eventstatuses")
BV_LOOKUP_DIALOG(Group, "EventInvitationGroups", "eventinvitationgroups")
#undef BV_LOOKUP_DIALOG
// A lookup dialog's list is a list of its own kind and nothing else.
template <LookupKind kind>
bool IsListOf(const com::Variant& v) {
  const auto* list = dynamic_cast<LookupList*>(v.RawDispatch());
  return list && list->Kind() == kind;
}
constexpr kit::DialogObject kCategoryList[] = {{"EventCategories", IsListOf<LookupKind::Category>}};
constexpr kit::DialogObject kStatusList[] = {{"EventStatuses", IsListOf<LookupKind::Status>}};
constexpr kit::DialogObject kGroupList[] = {{"EventInvitationGroups", IsListOf<LookupKind::InvitationGroup>}};
constexpr kit::DialogObject kLocationList[] = {{"EventLocations", IsListOf<LookupKind::Location>}};
// The lookup dialogs read their answers straight from the dialog's values: a value the page left
// out reads as the one handed in (or as empty text and False), and a "visible" that is no Boolean,
// an empty text among them, fails the caller's Create.
constexpr DialogOutput kLookupOut[] = {{"name", "Name", kText, true}, {"description", "Description", kText, true},
                                       {"visible", "Visible", kBool, true}};
constexpr DialogTyped kLookupTyped[] = {{"Name", kText}, {"Description", kText}, {"Visible", kBool}, {"EditId", kInt}};
constexpr DialogInput kLocationIn[] = {
    {"Title", "title"},  {"Heading", "heading"}, {"Name", "name"},   {"Description", "description"},
    {"ContactName", "contactname"}, {"Address", "address"}, {"Phone", "phone"}, {"Fax", "fax"},
    {"Email", "email"},  {"Notes", "notes"},     {"Visible", "visible"}, {"Action", "action"},
    {"EventLocations", "eventlocations", true},  {"EditId", "editid"}};
constexpr const char* kLocationProps[] = {"Title", "Heading", "Name", "Description", "ContactName", "Address", "Phone",
                                          "Fax", "Email", "Notes", "Visible", "Action", "EventLocations", "EditId"};
constexpr DialogOutput kLocationOut[] = {{"name", "Name", kText, true},       {"description", "Description", kText, true},
                                         {"contactname", "ContactName", kText, true}, {"address", "Address", kText, true},
                                         {"phone", "Phone", kText, true},     {"fax", "Fax", kText, true},
                                         {"email", "Email", kText, true},     {"notes", "Notes", kText, true},
                                         {"visible", "Visible", kBool, true}};
constexpr DialogTyped kLocationTyped[] = {{"Name", kText}, {"Description", kText}, {"ContactName", kText},
                                          {"Address", kText}, {"Phone", kText}, {"Fax", kText}, {"Email", kText},
                                          {"Notes", kText}, {"Visible", kBool}, {"EditId", kInt}};

// ---- one record edited in place: expense, task, activity, participant ----
#define BV_RECORD_DIALOG(Name, prop, var)                                                                         \
  constexpr DialogInput k##Name##In[] = {{"Title", "title"}, {"Heading", "heading"}, {"Action", "action"},         \
                                         {prop, var, true}};                                                      \
  constexpr DialogOutput k##Name##Out[] = {{var, prop, std::nullopt}};                                            \
  constexpr const char* k##Name##Props[] = {"Title", "Heading", "Action", prop};
BV_RECORD_DIALOG(Expense, "EventExpense", "eventexpense")
BV_RECORD_DIALOG(Task, "EventTask", "eventtask")
BV_RECORD_DIALOG(Activity, "EventActivity", "eventactivity")
BV_RECORD_DIALOG(FieldItems, "ReservationField", "reservationfield")
#undef BV_RECORD_DIALOG

constexpr DialogInput kEditParticipantIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                              {"Action", "action"}, {"EventParticipant", "eventparticipant", true}};
constexpr DialogOutput kEditParticipantOut[] = {{"eventparticipant", "EventParticipant", std::nullopt}};
constexpr const char* kEditParticipantProps[] = {"Title", "Heading", "Description", "Action", "EventParticipant"};

constexpr DialogInput kParticipantsIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                           {"EventId", "eventid"}, {"EventParticipants", "eventparticipants", true}};
constexpr DialogOutput kParticipantsOut[] = {{"eventparticipants", "EventParticipants", std::nullopt}};
constexpr const char* kParticipantsProps[] = {"Title", "Heading", "Description", "EventId", "EventParticipants"};

constexpr DialogInput kAddParticipantsIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                              {"EventId", "EventId"}};
constexpr DialogOutput kAddParticipantsOut[] = {{"SourceType", "SourceType", kShort}, {"SourceId", "SourceId", kInt},
                                                {"eventparticipants", "EventParticipants", std::nullopt}};
constexpr const char* kAddParticipantsProps[] = {"Title", "Heading", "Description", "EventId", "SourceType", "SourceId",
                                                 "EventParticipants"};
constexpr DialogTyped kAddParticipantsTyped[] = {{"EventId", kInt}, {"SourceType", kShort}, {"SourceId", kInt}};

constexpr DialogInput kAddParticipantIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                             {"EventId", "EventId"}, {"EventParticipants", "EventParticipants", true}};
constexpr const char* kAddParticipantProps[] = {"Title", "Heading", "Description", "EventId", "EventParticipants"};

constexpr DialogInput kMessageIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"EventId", "eventid"}, {"Message", "message"}};
constexpr const char* kMessageProps[] = {"Title", "Heading", "EventId", "Message"};
constexpr DialogTyped kMessageTyped[] = {{"EventId", kInt}, {"Message", kText}};

// ---- reservations ----
constexpr DialogInput kDeleteReservationIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                                {"EventId", "eventid", false, true}, {"ReservationId", "reservationid", false, true},
                                                {"DonorId", "donorid", false, true}};
constexpr const char* kDeleteReservationProps[] = {"Title", "Heading", "Description", "EventId", "ReservationId", "DonorId"};
constexpr DialogTyped kDeleteReservationTyped[] = {{"EventId", kInt}, {"ReservationId", kInt}, {"DonorId", kInt}};

constexpr DialogInput kReservationActivityIn[] = {
    {"Title", "title"}, {"Heading", "heading"}, {"Action", "action"}, {"EventId", "eventid"}, {"ReservationId", "reservationid"},
    {"EventReservationActivity", "eventreservationactivity", true},
    {"EventReservationActivities", "eventreservationactivities", true}};
constexpr DialogOutput kReservationActivityOut[] = {{"eventreservationactivity", "EventReservationActivity", std::nullopt}};
constexpr const char* kReservationActivityProps[] = {"Title", "Heading", "Action", "EventId", "ReservationId",
                                                     "EventReservationActivities", "EventReservationActivity"};
constexpr DialogTyped kReservationActivityTyped[] = {{"EventId", kInt}, {"ReservationId", kInt}};
// The booked-activity and payments dialogs hold the reservation's own records: another object is
// a type error, from a caller and from the page's answer alike.
constexpr kit::DialogObject kReservationActivityObjects[] = {
    {"EventReservationActivities", IsA<cEventReservationActivities>},
    {"EventReservationActivity", IsA<cEventReservationActivity>}};

constexpr DialogInput kChooseTypeIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                         {"DefaultChoice", "defaultchoice"}, {"DonorId", "donorid"}};
constexpr const char* kChooseTypeProps[] = {"Title", "Heading", "Description", "DefaultChoice", "DonorId", "DonationType",
                                            "EventId", "EventReservationId"};
constexpr DialogTyped kChooseTypeTyped[] = {{"DefaultChoice", kText}, {"DonorId", kInt}, {"DonationType", kText},
                                            {"EventId", kInt}, {"EventReservationId", kInt}};
// The reservation's id when the page chose a reservation, else the event's.
void ChooseTypeReturned(kit::AddinDialog& d) {
  d.SetProperty("DonationType", d.DialogValue("event-donation-type"));
  if (modkit::Text(d.Property("DonationType")) == "eventreservation")
    d.SetProperty("EventReservationId", d.DialogValue("eventreservationid"));
  else
    d.SetProperty("EventId", d.DialogValue("eventid"));
}

constexpr DialogInput kSelectReservationIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                                {"DonorId", "donorid", false, true}};
constexpr DialogOutput kSelectReservationOut[] = {{"eventreservationid", "EventReservationId", kInt}};
constexpr const char* kSelectReservationProps[] = {"Title", "Heading", "Description", "DonorId", "EventReservationId"};
constexpr DialogTyped kSelectReservationTyped[] = {{"DonorId", kInt}, {"EventReservationId", kInt}};

constexpr DialogInput kPaymentsIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Action", "action"}, {"EventId", "eventid"},
                                       {"EventReservation", "eventreservation", true}};
constexpr DialogOutput kPaymentsOut[] = {{"returnaction", "ReturnAction", kText}};
constexpr const char* kPaymentsProps[] = {"Title", "Heading", "Action", "EventId", "EventReservation", "ReturnAction"};
constexpr DialogTyped kPaymentsTyped[] = {{"EventId", kInt}, {"ReturnAction", kText}};
constexpr kit::DialogObject kPaymentsObjects[] = {{"EventReservation", IsA<cEventReservation>}};

// ---- activity reservation fields ----
constexpr DialogInput kAddFieldIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                       {"EventActivity", "eventactivity", true}};
constexpr DialogOutput kAddFieldOut[] = {{"type", "FieldType", kShort}, {"name", "Name", kText},
                                         {"description", "FieldDescription", kText}, {"defaultvalue", "DefaultValue", kText}};
constexpr const char* kAddFieldProps[] = {"Title", "Heading", "Description", "EventActivity", "FieldType", "Name",
                                          "FieldDescription", "DefaultValue"};
constexpr DialogTyped kAddFieldTyped[] = {{"FieldType", kShort}, {"Name", kText}, {"FieldDescription", kText},
                                          {"DefaultValue", kText}};
constexpr DialogInput kEditFieldIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Description", "description"},
                                        {"ReservationField", "reservationfield", true}};
constexpr const char* kEditFieldProps[] = {"Title", "Heading", "Description", "ReservationField"};

// ---- the mailing ----
constexpr DialogInput kMailingIn[] = {{"Title", "title"}, {"Heading", "heading"}, {"Action", "action"}, {"EventId", "eventid"},
                                      {"InvitationGroups", "invitationgroups", true}};
constexpr DialogOutput kMailingOut[] = {{"choice", "Choice", kInt}, {"participantstatuses", "ParticipantStatuses", kText},
                                        {"reservationsponsorship", "ReservationSponsorship", kBool},
                                        {"reservationnonsponsorship", "ReservationNonSponsorship", kBool},
                                        {"activityids", "ActivityIds", kText}};
constexpr const char* kMailingProps[] = {"Title", "Heading", "Action", "EventId", "InvitationGroups", "Choice",
                                         "ParticipantStatuses", "ReservationSponsorship", "ReservationNonSponsorship",
                                         "ActivityIds"};
constexpr DialogTyped kMailingTyped[] = {{"EventId", kInt}, {"Choice", kInt}, {"ParticipantStatuses", kText},
                                         {"ReservationSponsorship", kBool}, {"ReservationNonSponsorship", kBool},
                                         {"ActivityIds", kText}};
// Every invitation group, hidden ones too, for the page to mark the chosen ones in.
void MailingCreated(kit::AddinDialog& d) {
  d.SetProperty("InvitationGroups",
                com::Call(com::Get(kit::GetEventsServices(), "ListManage"), "GetEventInvitationGroups", true));
}

// What a caller reads but cannot write, per dialog.
constexpr const char* kCopyEventFixed[] = {"NewEventId"};
constexpr const char* kFindEventFixed[] = {"EventId", "DonationType"};
constexpr const char* kAddParticipantsFixed[] = {"SourceType", "SourceId", "EventParticipants"};
constexpr const char* kMailingFixed[] = {"InvitationGroups", "Choice", "ParticipantStatuses", "ReservationSponsorship",
                                         "ReservationNonSponsorship", "ActivityIds"};
constexpr const char* kChooseTypeFixed[] = {"DonationType", "EventId", "EventReservationId"};
constexpr const char* kSelectReservationFixed[] = {"EventReservationId"};
constexpr const char* kPaymentsFixed[] = {"ReturnAction"};
constexpr const char* kAddFieldFixed[] = {"FieldType", "Name", "FieldDescription", "DefaultValue"};

DialogDefinition Fixed(DialogDefinition d, std::span<const char* const> readOnly) {
  d.readOnly = readOnly;
  return d;
}

// The add-field dialog takes the activity to hand to its page and gives it back to no one.
constexpr const char* kAddFieldWriteOnly[] = {"EventActivity"};

DialogDefinition SetOnly(DialogDefinition d, std::span<const char* const> writeOnly) {
  d.writeOnly = writeOnly;
  return d;
}

// The expense, task, activity, participant and reservation dialogs (but the reservation's
// delete) answer their texts (three unless told), then Create and Load, then their own members.
DialogDefinition MethodsAfterTheTexts(DialogDefinition d, std::size_t texts = 3) {
  d.methodsAfter = texts;
  return d;
}

// The reservation's delete dialog answers Create and Load after all its members.
DialogDefinition MethodsLast(DialogDefinition d) {
  d.methodsAfter = kit::kMethodsLast;
  return d;
}

constexpr DialogOutput kNone[] = {{"", "", std::nullopt}};
constexpr std::span<const DialogOutput> kNoOutputs = std::span(kNone).first(0);

const DialogDefinition kDefinitions[] = {
    {"AddEventDialog", "addevent", 468, 550, kAddEventIn, kNoOutputs, kAddEventProps, ChildPolicy::Close, {}, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, false, kEventInfo},
    {"DeleteEventDialog", "deleteevent", 468, 550, kDeleteEventIn, kNoOutputs, kDeleteEventProps, ChildPolicy::Close, kEventIdTyped},
    Fixed({"CopyEventDialog", "copyevent", 468, 550, kAddEventIn, kCopyEventOut, kCopyEventProps, ChildPolicy::Close, kCopyEventTyped,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, kEventInfo}, kCopyEventFixed),
    Fixed({"FindEventDialog", "findevent", 468, 550, kFindEventIn, kFindEventOut, kFindEventProps, ChildPolicy::FindThenGoOn, {},
     nullptr, nullptr, FindEventCreated}, kFindEventFixed),
    {"EditEventCategoryDialog", "editeventcategory", 225, 550, kCategoryIn, kLookupOut, kCategoryProps, ChildPolicy::Close, kLookupTyped,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, kCategoryList},
    {"EditEventStatusDialog", "editeventstatus", 225, 550, kStatusIn, kLookupOut, kStatusProps, ChildPolicy::Close, kLookupTyped,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, kStatusList},
    {"EditEventLocationDialog", "editeventlocation", 460, 550, kLocationIn, kLocationOut, kLocationProps, ChildPolicy::Close, kLocationTyped,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, kLocationList},
    {"EditEventInvitationGroupDialog", "editeventinvitationgroup", 225, 550, kGroupIn, kLookupOut, kGroupProps, ChildPolicy::Close,
     kLookupTyped, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, kGroupList},
    MethodsAfterTheTexts({"EditEventExpenseDialog", "editeventexpense", 468, 550, kExpenseIn, kExpenseOut, kExpenseProps}),
    MethodsAfterTheTexts({"EditEventParticipantDialog", "editeventparticipant", 468, 550, kEditParticipantIn, kEditParticipantOut,
     kEditParticipantProps}, 4),
    MethodsAfterTheTexts({"EditEventParticipantsDialog", "editeventparticipants", 468, 550, kParticipantsIn, kParticipantsOut,
     kParticipantsProps, ChildPolicy::Close, kEventIdTyped}),
    MethodsAfterTheTexts({"DeleteEventParticipantsDialog", "deleteeventparticipants", 225, 550, kParticipantsIn, kParticipantsOut,
     kParticipantsProps, ChildPolicy::Close, kEventIdTyped}),
    MethodsAfterTheTexts({"EditEventActivityDialog", "editeventactivity", 468, 550, kActivityIn, kActivityOut, kActivityProps}),
    MethodsAfterTheTexts({"EditEventTaskDialog", "editeventtask", 468, 550, kTaskIn, kTaskOut, kTaskProps}),
    MethodsLast({"DeleteEventReservationDialog", "deleteeventreservation", 468, 550, kDeleteReservationIn, kNoOutputs,
     kDeleteReservationProps, ChildPolicy::Close, kDeleteReservationTyped}),
    {"EditReservationItemsDialog", "editreservationfielditems", 468, 550, kFieldItemsIn, kFieldItemsOut, kFieldItemsProps},
    {"CustomizeEventDetailsDialog", "customizeeventdetails", 375, 440, kCustomizeIn, kNoOutputs, kCustomizeProps},
    MethodsAfterTheTexts(Fixed({"AddEventParticipantsDialog", "addeventparticipants", 468, 550, kAddParticipantsIn,
     kAddParticipantsOut, kAddParticipantsProps, ChildPolicy::Close, kAddParticipantsTyped}, kAddParticipantsFixed)),
    MethodsAfterTheTexts({"AddEventParticipantDialog", "addeventparticipant", 468, 550, kAddParticipantIn, kParticipantsOut,
     kAddParticipantProps, ChildPolicy::Close, kEventIdTyped}),
    SetOnly(Fixed({"AddEventActivityFieldDialog", "addeventactivityfield", 468, 550, kAddFieldIn, kAddFieldOut, kAddFieldProps,
     ChildPolicy::Close, kAddFieldTyped}, kAddFieldFixed), kAddFieldWriteOnly),
    {"EditEventActivityFieldDialog", "editeventactivityfield", 468, 550, kEditFieldIn, kNoOutputs, kEditFieldProps},
    MethodsAfterTheTexts({"EditReservationActivityDialog", "editeventreservationactivity", 468, 550, kReservationActivityIn,
     kReservationActivityOut, kReservationActivityProps, ChildPolicy::Close, kReservationActivityTyped, nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr, false, kReservationActivityObjects}),
    Fixed({"SendEventMailingDialog", "sendeventmailing", 550, 500, kMailingIn, kMailingOut, kMailingProps, ChildPolicy::Close, kMailingTyped,
     nullptr, nullptr, MailingCreated}, kMailingFixed),
    MethodsAfterTheTexts({"ParticipantMessageDialog", "participantmessage", 200, 500, kMessageIn, kNoOutputs, kMessageProps,
     ChildPolicy::Close, kMessageTyped}, 2),
    MethodsAfterTheTexts(Fixed({"ChooseDonationTypeDialog", "choosedonationtype", 468, 550, kChooseTypeIn, kNoOutputs,
     kChooseTypeProps, ChildPolicy::Close, kChooseTypeTyped, nullptr, nullptr, nullptr, ChooseTypeReturned}, kChooseTypeFixed)),
    MethodsAfterTheTexts(Fixed({"SelectEventReservationDialog", "selecteventreservation", 468, 550, kSelectReservationIn,
     kSelectReservationOut, kSelectReservationProps, ChildPolicy::Close, kSelectReservationTyped}, kSelectReservationFixed)),
    MethodsAfterTheTexts(Fixed({"EditReservationPaymentsDialog", "editeventreservationpayments", 468, 550, kPaymentsIn, kPaymentsOut,
     kPaymentsProps, ChildPolicy::Close, kPaymentsTyped, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false,
     kPaymentsObjects}, kPaymentsFixed)),
};

const DialogDefinition kStateDefinition{"HandleEventsStateDialog", "handleeventstate", 468, 550, kStateIn, kStateOut, kStateProps,
                                        ChildPolicy::StateGoNext, kDonorIdTyped, "screenprofileinline", "Unscreened"};

// The factory's order: the events' own dialogs, with the kit's two among them where the table
// of keys puts them.
const std::vector<const DialogDefinition*>& Ordered() {
  static const std::vector<const DialogDefinition*> ordered = [] {
    std::vector<const DialogDefinition*> v;
    for (const DialogDefinition& d : kDefinitions) {
      if (std::string_view(d.key) == "participantmessage") {
        v.push_back(&kit::ProgressBarDialogDefinition());
        v.push_back(&kit::ProtectedPasswordDialogDefinition());
      }
      v.push_back(&d);
    }
    return v;
  }();
  return ordered;
}

}  // namespace

std::span<const DialogDefinition* const> EventsDialogDefinitions() { return Ordered(); }

const DialogDefinition& HandleEventsStateDialogDefinition() { return kStateDefinition; }

com::Variant NewEventsDialog(const std::string& key) {
  const std::string wanted = com::ToLower(benivo::TrimBlanks(key));
  for (const DialogDefinition* d : Ordered())
    if (wanted == d->key) {
      auto dialog = com::MakeObject<kit::AddinDialog>(*d);
      dialog->Template().OpenWithMissingInput();
      return com::Variant(dialog.get());
    }
  com::Call(modkit::Shell(), "ErrorUnexpected", std::string("A valid dialog key must be provided."));
  return com::Variant();
}

}  // namespace events::workflow
