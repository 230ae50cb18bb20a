// The to-do list: reminders, each a note text with a done flag and a reminder date. A note is
// added, queried and deleted, never changed: its fields can be set only while it is New. Its
// name reports the note; notes loaded by a list query are keyed "1~", "2~"… by their place in
// the reply, the others are held without a key.
#pragma once

#include <optional>
#include <string>

#include "com/variant.h"
#include "tandrel/qcBase.h"
#include "tandrel/qcList.h"
#include "tandrel/simplelists/SimpleList.h"

namespace tandrel {

inline constexpr ListTraits kToDoTraits{"ToDo", 21, 31, false, false};

class ToDo : public qcListObject {
 public:
  ToDo() { HoldNoChildren(); }  // a note has no children collection at all
  const ListTraits& Traits() const override { return kToDoTraits; }

  // The note text is held as the element's name, so a note read as a list element names itself by it.
  std::string Notes() const { return Name(); }
  bool IsDone() const { return isDone_; }
  com::Date ReminderDate() const { return reminderDate_; }
  bool IsActive() const { return isActive_; }
  // Add-only setters: 0x800403EA once the note is no longer New.
  void SetNotes(const std::string& notes);
  void SetIsDone(bool done);
  void SetReminderDate(com::Date date);
  // The name the reply gave, also where the library reads the note as a list element.
  std::string FullName() const override { return storedFullName_; }
  std::string CollectionKey() const override { return key_; }

  // ---- library-internal ----
  void SetIsActive(bool value) { isActive_ = value; }
  void SetCollectionKey(const std::string& key) { key_ = key; }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ToDo"; }

 protected:
  bool ReadField(const std::string& name, const xml::Node& field) override;
  void CheckFields() override;

 private:
  void CheckFieldChange() const;
  std::string storedFullName_, key_;
  bool isActive_ = true, isDone_ = false;
  com::Date reminderDate_{};
};

// Queries and commits as every simple list's, the date span with its dates alone among them.
class ToDoList : public SimpleListBase<ToDo> {
 public:
  ToDoList() : SimpleListBase<ToDo>(kToDoTraits) {}

  // A new note at the end of the list, without a key; master only (errors cleared first).
  com::ComPtr<ToDo> Add(const std::string& Notes = {}, bool IsActive = true, bool IsDone = false,
                        com::Date ReminderDate = {});
  // `DoneStatus`: 1 all, 2 done only, 3 not done only; anything else raises before sending.
  std::int32_t GetByDoneStatus(std::int32_t DoneStatus, std::int32_t MaxReturned = 0, const std::string& sMDBPath = {});

  // library-internal: the first record of each node as notes to add, New, keyed "1~", "2~"…
  // by their place; the list is emptied first.
  void LoadAsNew(const xml::NodeList& nodes) { LoadFromRetList(nodes); }
  // A note stored in the list, by any road, first clears the list's errors.
  void AddObject(const com::ComPtr<qcListObject>& oObject) override {
    Errors()->Clear();
    SimpleListBase<ToDo>::AddObject(oObject);
  }

  const com::DispatchTable& Table() const override;

 protected:
  // A commit is framed, sent and read on the list's own builder, the one its queries use.
  bool CommitsOnQueryBuilder() const override { return true; }
  void Loaded(qcListObject& element, std::size_t position) override;

 private:
  com::ComPtr<ToDo> AddMember(std::optional<std::string> notes, std::optional<bool> active, std::optional<bool> done,
                              std::optional<com::Date> reminder) {
    return Add(notes.value_or(""), active.value_or(true), done.value_or(false), reminder.value_or(com::Date{}));
  }
  std::int32_t GetByDoneStatusMember(std::int32_t status, std::optional<std::int32_t> max,
                                     std::optional<std::string> path) {
    return GetByDoneStatus(status, max.value_or(0), path.value_or(""));
  }
};

}  // namespace tandrel
