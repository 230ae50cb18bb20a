// The action dialogs: a new action prepared for its page (its kind, first values and
// assignees), a saved action opened for editing, and the follow-ups page that both return
// to. The action pages save the actions themselves; these controllers write nothing.
#include <cmath>
#include <set>
#include <string>

#include "DialogHost.h"
#include "Members.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/late.h"
#include "com/strings.h"
#include "dialogs/Controllers.h"

namespace donors {

using com::Variant;
namespace m = members;

namespace {

// One row of the table that drives a new action: the group words a caller may use, and what
// AddActionDialog does for them. The title, the group and the date are written to the new action
// under the row's values, and dateField names the property that receives the computed time.
// assignUser decides between making the current user an assignee and publishing a task type to the
// page.
struct NewActionKind {
  const char* words[3];
  const char* maker;  // the actions module's member that makes it
  const char* title;
  const char* group;
  const char* dateField;
  bool assignUser;
  const char* page;
};

// The words are in capitals because NewKindOf compares them with the upper-cased group; unused
// places hold nullptr. The word and the stored group can differ: "event" makes an action with the
// group "Meeting", "follow-up" one with the group "Task".
constexpr NewActionKind kNewKinds[] = {
    {{"EVENT", "APPOINTMENT", "MEETING"}, "NewEvent", "New meeting", "Meeting", "StartTime", true, "dialog-appointment.htm"},
    {{"FILE", nullptr, nullptr}, "NewFile", "", "File", "CreatedTime", true, "dialog-file.htm"},
    {{"NOTE", nullptr, nullptr}, "NewNote", "New note", "Note", "CreatedTime", true, "dialog-note.htm"},
    {{"FOLLOW-UP", "TASK", nullptr}, "NewTask", "New Task", "Task", "DueTime", false, "dialog-followup.htm"},
};

struct EditPage {
  const char* word;
  const char* page;
};
// Holds each group that kNewKinds writes to an action, so an action made here can be opened again,
// and "MAILING" besides. A group added to kNewKinds needs a row here too, or editing such an
// action ends in FailDialog.
constexpr EditPage kEditPages[] = {
    {"EVENT", "dialog-appointment.htm"}, {"MEETING", "dialog-appointment.htm"}, {"FILE", "dialog-file.htm"},
    {"NOTE", "dialog-note.htm"},         {"FOLLOW-UP", "dialog-followup.htm"},  {"TASK", "dialog-followup.htm"},
    {"MAILING", "dialog-mailing-record.htm"},
};

// Null is answered with empty text before any conversion. Both lookups then refuse it like an
// unknown word, since no row has an empty word.
std::string GroupText(const Variant& group) { return group.IsNull() ? std::string() : group.ToDisplayString(); }

// Matches without regard to case, so "Meeting" and "MEETING" find the same row. The reference
// points into a constant table and stays valid after the call. FailDialog does not return, so no
// result is needed after the loop.
const NewActionKind& NewKindOf(const Variant& group) {
  const std::string word = com::ToUpper(GroupText(group));
  for (const auto& kind : kNewKinds)
    for (const char* w : kind.words)
      if (w && word == w) return kind;
  FailDialog("Action group not permitted: " + GroupText(group));
}

// Takes text that GroupText has already prepared and matches it in capitals, as NewKindOf does,
// but against the pages for saved actions.
const char* EditPageOf(const std::string& group) {
  const std::string word = com::ToUpper(group);
  for (const auto& entry : kEditPages)
    if (word == entry.word) return entry.page;
  FailDialog("Action group not permitted: " + group);
}

// The day of `onDate` at the time of day of `onTime` (08:00 without one); the zero date
// without a day.
com::Date ActionTime(const Variant& onDate, const Variant& onTime) {
  // Only the day counts here, not the time: with a time but no day the result is still the zero
  // date.
  if (onDate.IsEmpty()) return com::Date{0};
  // Automation dates count days, with the time of day as the fraction. A day of 45000.75 with a
  // time of 0.5 gives 45000 + 0.5 = 45000.5; without a time it gives 45000.333, which is 08:00.
  const double day = std::trunc(onDate.ToDate().days);
  double time = 8.0 / 24.0;
  if (!onTime.IsEmpty()) {
    const double t = onTime.ToDate().days;
    // Drops any day that came along with the time. The absolute value is needed because a time
    // before the zero date has a negative number: -1.25 gives 0.25, which is 06:00.
    time = std::fabs(t - std::trunc(t));
  }
  // An automation date before 1899 keeps its time of day as a positive fraction.
  return com::Date{day < 0 ? day - time : day + time};
}

// IsUser tells users and donors apart, since both are named by a plain id. It is set before the
// assignee joins the collection, so the collection never receives one without its kind.
void AddAssignee(const Variant& action, const Variant& entityId, bool isUser) {
  Variant assignee = com::Call(dialoghost::Actions(), "NewAssignee", entityId.Deref());
  com::Put(assignee, "IsUser", isUser);
  com::Call(com::Get(action, "Assignees"), "Add", assignee);
}

// The donor a child step picked becomes a non-user assignee of the action on the clipboard,
// unless one with that id is there already. Only a picker closed with True picked anyone.
void AttachPickedDonor(const Variant& child) {
  // The host's return value at this point is the child's answer, so this must run before the
  // dialog moves to another page.
  if (!IsTrueReturn(dialoghost::ReturnValue())) return;
  const Variant action = dialoghost::Read("action");
  const Variant donorId = com::Get(child, "DonorId");
  Variant assignees = com::Get(action, "Assignees");
  bool present = false;
  com::ForEach(assignees, [&](const Variant& a) {
    // Users are skipped, so a user with id 7 does not keep donor 7 from being added. ForEach
    // visits the remaining items after a match; the test of present spares them the late-bound
    // reads.
    if (!present && !com::Get(a, "IsUser").ToBool() && com::Get(a, "EntityId").ToInt32() == donorId.ToInt32())
      present = true;
  });
  if (!present) AddAssignee(action, donorId, false);
}

// The match is exact, including case. Testing for a string first lets a cookie of another type
// count as no match.
bool IsCookie(const Variant& cookie, const char* name) { return cookie.IsString() && cookie.RawString() == name; }

}  // namespace

// ---- add action ----

AddActionDialog::AddActionDialog() {
  // Empty text matches no kind, so a caller must set ActionGroup before the page opens or the
  // dialog fails. The properties not set here start as Empty, which OnHandleInputValues reads as
  // not given.
  P(kActionGroup) = Variant(std::string());
  P(kTaskType) = Variant("donor");
  P(kActionId) = Variant(std::int32_t{0});
}

const com::DispatchTable& AddActionDialog::Table() const {
  using D = AddActionDialog;
  // Built on the first call and then shared by all instances; the table describes the class and
  // holds no property values.
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("AddActionDialog");
    m::Variant<D, kTitle>(b, "Title");
    m::Variant<D, kHeading>(b, "Heading");
    m::Text<D, kActionGroup>(b, "ActionGroup");
    m::Variant<D, kDonorId>(b, "DonorId");
    m::Variant<D, kGrantId>(b, "GrantId");
    m::Variant<D, kPaymentId>(b, "PaymentId");
    m::Variant<D, kOnDate>(b, "OnDate");
    m::Variant<D, kOnTime>(b, "OnTime");
    m::Variant<D, kTaskType>(b, "TaskType");
    m::ShowMembers(b);
    // Read-only because it is a result: OnHandleReturnValue fills it once the page has closed with
    // True.
    m::ReadOnly<D, kActionId>(b, "ActionId");
    return b.Done();
  }();
  return table;
}

// Prepares the action in memory and leaves it on the clipboard for the page. The group chooses the
// maker, the first values, the assignees and the page, all from one row of kNewKinds.
void AddActionDialog::OnHandleInputValues() {
  Input(kActionGroup, "ActionGroup", "actiongroup");
  Input(kTitle, "Title", "title");
  Input(kHeading, "Heading", "heading");
  // The time and the kind are worked out before an action is made, so a date that does not convert
  // or a group that is not permitted stops the dialog with no action on the clipboard.
  const com::Date when = ActionTime(Value(kOnDate), Value(kOnTime));
  const NewActionKind& kind = NewKindOf(Value(kActionGroup));
  Variant action = com::Call(dialoghost::Actions(), kind.maker);
  // Stored by reference, so the values and assignees added below reach the same action object that
  // the page reads.
  dialoghost::StoreRef("action", action);
  com::Put(action, "Title", std::string(kind.title));
  com::Put(action, "Group", std::string(kind.group));
  com::Put(action, kind.dateField, Variant(when));
  // The links are written only when given; otherwise the action keeps what its maker set.
  if (!Value(kGrantId).IsEmpty()) com::Put(action, "GrantId", Value(kGrantId));
  if (!Value(kPaymentId).IsEmpty()) com::Put(action, "PaymentId", Value(kPaymentId));
  // Follow-ups are the one kind without assignUser. They get the task type for their page and no
  // user as assignee, so without a DonorId they start with no assignee added here.
  if (!kind.assignUser) dialoghost::Store("tasktype", Value(kTaskType));
  if (kind.assignUser) AddAssignee(action, dialoghost::CurrentUserId(), true);
  if (!Value(kDonorId).IsEmpty()) AddAssignee(action, Value(kDonorId), false);
  // The pages are shared with EditActionDialog, which stores True under the same name.
  dialoghost::Store("editing", Variant(false));
  SetPage(kind.page);
}

void AddActionDialog::OnHandleReturnValue(Variant& returnValue) {
  // Any other answer leaves ActionId as it was, which is 0 on a new controller, so a caller can
  // tell that nothing was saved.
  if (IsTrueReturn(returnValue)) P(kActionId) = Variant(Direct("actionid").ToInt32());
}

// Runs when a child step closes and handles only the donor picker. The action page is shown again
// whatever the picker's answer was; AttachPickedDonor alone decides whether a donor is added.
void AddActionDialog::OnDialogChildComplete(Variant& child, const Variant& cookie, Variant& allowClose) {
  if (!IsCookie(cookie, "attachdonor")) return;
  AttachPickedDonor(child);
  // The child step works on the same host clipboard and may have written these names itself, so
  // the page's inputs are stored again before it is shown.
  dialoghost::Store("title", Value(kTitle));
  dialoghost::Store("heading", Value(kHeading));
  dialoghost::Store("actiongroup", Value(kActionGroup));
  com::Call(dialoghost::Dialog(), "GoNext", std::string(NewKindOf(Value(kActionGroup)).page));
  // Keeps the window open, as it now shows the action page again and should not close along with
  // the child step.
  allowClose = Variant(false);
}

// ---- edit action ----

EditActionDialog::EditActionDialog() { P(kActionId) = Variant(std::int32_t{0}); }

const com::DispatchTable& EditActionDialog::Table() const {
  using D = EditActionDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("EditActionDialog");
    m::Variant<D, kTitle>(b, "Title");
    m::Variant<D, kHeading>(b, "Heading");
    // Int32 uses the typed setter, so the id is held as a number when it is passed on to
    // GetActionFromActionId.
    m::Int32<D, kActionId>(b, "ActionId");
    m::Variant<D, kDonorId>(b, "DonorId");
    m::ShowMembers(b);
    return b.Done();
  }();
  return table;
}

// Loads the saved action and picks the page from the action's own group, not from anything the
// caller says.
void EditActionDialog::OnHandleInputValues() {
  Input(kActionId, "ActionId", "actionid");
  Input(kTitle, "Title", "title");
  Input(kHeading, "Heading", "heading");
  Variant action = com::Call(dialoghost::Actions(), "GetActionFromActionId", Value(kActionId));
  dialoghost::StoreRef("action", action);
  // Kept for OnDialogChildComplete, which must find the same page again and so relies on this
  // method having run first.
  group_ = GroupText(com::Get(action, "Group"));
  // Looked up before "editing" is stored and the page is set, so a group without an edit page
  // fails here and no page is chosen.
  const char* page = EditPageOf(group_);
  dialoghost::Store("editing", Variant(true));
  SetPage(page);
}

// Works like the handler of AddActionDialog, but restores the action's id in place of a group and
// takes the page from group_.
void EditActionDialog::OnDialogChildComplete(Variant& child, const Variant& cookie, Variant& allowClose) {
  if (!IsCookie(cookie, "attachdonor")) return;
  AttachPickedDonor(child);
  dialoghost::Store("title", Value(kTitle));
  dialoghost::Store("heading", Value(kHeading));
  dialoghost::Store("actionid", Value(kActionId));
  com::Call(dialoghost::Dialog(), "GoNext", std::string(EditPageOf(group_)));
  allowClose = Variant(false);
}

// ---- follow-ups ----

FollowupsDialog::FollowupsDialog() {
  // The zero date stands for no date; OnHandleInputValues tests for exactly that value.
  P(kOnDate) = Variant(com::Date{0});
  SetPage(kPage);
}

const com::DispatchTable& FollowupsDialog::Table() const {
  using D = FollowupsDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("FollowupsDialog");
    m::Variant<D, kDonorId>(b, "DonorId");
    m::Date<D, kOnDate>(b, "OnDate");
    m::ShowMembers(b);
    return b.Done();
  }();
  return table;
}

void FollowupsDialog::OnHandleInputValues() {
  Input(kDonorId, "DonorId", "donorid");
  Input(kOnDate, "OnDate", "ondate");
  // One of the two is enough. A date counts as missing when its number is 0, and a donor only when
  // it is Empty, so a DonorId of 0 passes this test.
  if (Value(kDonorId).IsEmpty() && Value(kOnDate).ToDate().days == 0)
    FailDialog("You must provide either a DonorId or an OnDate");
}

void FollowupsDialog::OnDialogChildComplete(Variant&, const Variant& cookie, Variant& allowClose) {
  // Either child may have changed what the list shows, so the page is loaded again without looking
  // at the child's answer.
  if (!IsCookie(cookie, "editaction") && !IsCookie(cookie, "addaction")) return;
  com::Call(dialoghost::Dialog(), "GoNext", std::string(kPage));
  allowClose = Variant(false);
}

// ---- record a mailing ----

RecordMailingDialog::RecordMailingDialog() { SetPage("dialog-mailing-record.htm"); }

const com::DispatchTable& RecordMailingDialog::Table() const {
  using D = RecordMailingDialog;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<D>("RecordMailingDialog");
    m::Variant<D, kMailingProcess>(b, "MailingProcess");
    m::ShowMembers(b);
    return b.Done();
  }();
  return table;
}

void RecordMailingDialog::OnHandleInputValues() {
  // MailingProcess must hold an object, as everything below is read from it by member name.
  const Variant& process = Value(kMailingProcess);
  InputValue(com::Get(process, "SourceId"), "ListId", "list-id", true);
  InputValue(com::Get(process, "SourceType"), "ListType", "list-type", true);
  // The same text goes to the page and, as Reference, into the note.
  const Variant templateText = com::Get(com::Get(process, "Template"), "Content");
  InputValue(templateText, "TemplateText", "template-text", true);
  Variant note = com::Call(dialoghost::Actions(), "NewNote");
  com::Put(note, "Group", std::string("Mailing"));
  AddAssignee(note, dialoghost::CurrentUserId(), true);
  com::Put(note, "Reference", templateText);
  com::Put(note, "CreatedTime", Variant(com::Date{com::Now()}));
  com::Put(note, "ChangedTime", Variant(com::Date{com::Now()}));
  // The recipients are donors: an item of a gift mailing names its record, its merge data the
  // donor (once however many of the donor's gifts the mailing holds).
  std::set<std::string> donors;
  com::ForEach(com::Get(process, "Items"), [&](const Variant& item) {
    // Only items that are both visible and active become assignees.
    if (!com::Get(item, "Visible").ToBool() || !com::Get(item, "Active").ToBool()) return;
    Variant key(std::string("donorid"));
    double donor = 0;
    // A merge value that is a number above 0 wins; otherwise the item's own entity id is used.
    // With "17" as the merge value the donor is 17, whatever record FKEntityId names.
    const Variant id = com::ParseNumber(com::Call(item, "Info", key).ToDisplayString(), donor) && donor > 0
                           ? Variant(static_cast<std::int32_t>(donor))
                           : com::Get(item, "FKEntityId");
    // insert reports whether the id is new. Three gifts of donor 17 give the key "17" three times
    // and one assignee. Using the display text as key lets ids from both sources compare equal.
    if (donors.insert(id.ToDisplayString()).second) AddAssignee(note, id, false);
  });
  InputValue(com::Get(process, "Name"), "ListName", "list-name");
  InputByRef(note, "Action", "action");
}

}  // namespace donors
