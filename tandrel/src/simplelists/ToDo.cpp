#include "com/dispatch.h"
#include "com/error.h"
#include "com/strings.h"
#include "tandrel/Conversions.h"
#include "tandrel/Errors.h"
#include "tandrel/Gates.h"
#include "tandrel/simplelists/ToDoList.h"
#include "tandrel/simplelists/SimpleListOrder.h"
#include "tandrel/xmlBldr.h"

namespace tandrel {

namespace {
constexpr std::int32_t kErrNotesNull = static_cast<std::int32_t>(0x800409C4u);
constexpr std::int32_t kErrNotesTooLong = static_cast<std::int32_t>(0x800409C5u);
// Counted in UTF-16 units. The number is repeated in the error text in CheckFields, so the two
// have to change together.
constexpr std::size_t kNotesLimit = 4095;

// Codes 1 to 3 have a text; anything else, zero included, raises, so no request goes out with an
// invented status.
std::string DoneStatusText(std::int32_t status) {
  switch (status) {
    case 1: return "All";
    case 2: return "DoneOnly";
    case 3: return "NotDoneOnly";
    default: RaiseLibraryError("TypeCodes", "Unknown Code");
  }
}
}  // namespace

void ToDo::CheckFieldChange() const {
  if (state_ != qoObjectStateNew) com::Raise(kErrFieldNotModifiable, "ToDo", "Field cannot be modified");
}

// The guard runs before SetName, so a refused change leaves the stored text as it was.
void ToDo::SetNotes(const std::string& notes) {
  CheckFieldChange();
  SetName(notes);
}

void ToDo::SetIsDone(bool done) {
  CheckFieldChange();
  isDone_ = done;
}

void ToDo::SetReminderDate(com::Date date) {
  CheckFieldChange();
  reminderDate_ = date;
}

bool ToDo::ReadField(const std::string& name, const xml::Node& field) {
  std::string text = field.text();
  // The XML names cross over here: Notes becomes the element's name, while the XML's own Name is
  // kept as the stored full name.
  if (name == "Notes") SetName(text);
  else if (name == "Name") storedFullName_ = text;
  else if (name == "IsActive") isActive_ = XmlToBool(text);
  else if (name == "IsDone") isDone_ = XmlToBool(text);
  else if (name == "ReminderDate") reminderDate_ = XmlToDate(text);
  else if (name == "UserData") SetUserData(com::Variant(text));
  else if (name == "ParentRef" || name == "Sublevel" || name == "FullName") TraceUnknownField("ToDo", "Unknown Field: " + name);
  else return false;
  return true;
}

void ToDo::CheckFields() {
  // Empty and too long exclude each other, so a note gets at most one of these errors. A text of
  // 4095 units passes and one of 4096 does not.
  if (Notes().empty()) Errors()->Add(kErrNotesNull, "Notes", "Notes cannot be null");
  else if (com::Utf16Length(Notes()) > kNotesLimit)
    Errors()->Add(kErrNotesTooLong, "Notes", "Notes cannot exceed 4095 characters");
}

std::int32_t ToDo::XMLInsert(xmlBldr& b) {
  if (!Notes().empty()) b.CreateElement("Notes", Notes());
  b.CreateElement("IsActive", BoolToXml(isActive_));
  b.CreateElement("IsDone", BoolToXml(isDone_));
  // A day count of zero means no reminder, and the element is left out of the add request. The
  // query answer writes ReminderDate in either case.
  if (reminderDate_.days != 0) b.CreateElement("ReminderDate", DateToXml(reminderDate_));
  return 0;
}

// Every field is written, empty or not, so an answer has the same elements for each note;
// XMLInsert leaves out what is unset.
std::int32_t ToDo::XMLQueryRs(xmlBldr& b) {
  WriteAnswerIdentity(b);
  b.CreateElement("Notes", Notes());
  b.CreateElement("IsActive", BoolToXml(isActive_));
  b.CreateElement("IsDone", BoolToXml(isDone_));
  b.CreateElement("ReminderDate", DateToXml(reminderDate_));
  WriteUserData(b);
  return 0;
}

// There is no modify request for a note: asking for one is refused like the other simple lists.
std::int32_t ToDo::XMLModify(xmlBldr&) { Refuse("Modify not allowed"); }

const com::DispatchTable& ToDo::Table() const {
  using T = ToDo;
  // Name and Notes are both answered by Notes, but only Notes can be set.
  static const auto table =
      SimpleListInOrder("ToDo", com::DispatchTable::Build<T>("ToDo")
                                .Get("Name", &T::Notes)
                                .Get("FullName", &T::FullName)
                                .Get("IsActive", &T::IsActive)
                                .Property("Notes", &T::Notes, &T::SetNotes)
                                .Property("IsDone", &T::IsDone, &T::SetIsDone)
                                .Property("ReminderDate", &T::ReminderDate, &T::SetReminderDate)
                                .Inherit(qcListObject::Members())
                                .Done(),
                        SimpleListOrder::ToDoElement);
  return table;
}

com::ComPtr<ToDo> ToDoList::Add(const std::string& Notes, bool IsActive, bool IsDone, com::Date ReminderDate) {
  // Errors are cleared before RequireMaster, so a refusal there does not leave messages from an
  // earlier call. The note is created after that check.
  Errors()->Clear();
  RequireMaster();
  auto note = com::MakeObject<ToDo>();
  note->SetNotes(Notes);
  note->SetIsActive(IsActive);
  note->SetIsDone(IsDone);
  note->SetReminderDate(ReminderDate);
  // The setters come before this call because they need the New state.
  AddNew(note);
  return note;
}

void ToDoList::Loaded(qcListObject& element, std::size_t position) {
  static_cast<ToDo&>(element).SetCollectionKey(std::to_string(position) + "~");
}

std::int32_t ToDoList::GetByDoneStatus(std::int32_t DoneStatus, std::int32_t MaxReturned, const std::string& sMDBPath) {
  // An unknown status raises while the request is written: the list's errors are cleared by
  // then, and nothing is sent.
  return QueryWith(
      [&](xmlBldr& b) {
        // A limit of zero or less writes no element, so the query then carries no MaxReturned.
        b.WriteMaxReturned(MaxReturned);
        // A status of 2 writes DoneOnly as the element's text.
        b.CreateElement("DoneStatus", DoneStatusText(DoneStatus));
      },
      sMDBPath);
}

const com::DispatchTable& ToDoList::Table() const {
  using C = ToDoList;
  static const auto table =
      SimpleListInOrder("ToDoList", com::DispatchTable::Build<C>("ToDoList")
                                .Method("Add", &C::AddMember)
                                .Method("GetByDoneStatus", &C::GetByDoneStatusMember)
                                .Inherit(qcList::ListMembers())
                                .Done(),
                        SimpleListOrder::ToDoListList);
  return table;
}

}  // namespace tandrel
