// The shared data access of an event's simple parts (see PartRecords.h).
#include "PartRecords.h"

#include <string_view>

#include "com/error.h"
#include "com/late.h"
#include "data/RecordSave.h"
#include "kit/Common.h"
#include "modkit/HostLink.h"
#include "procedures/common.h"
#include "procedures/document_transaction.h"

namespace events::data {

using com::Variant;

namespace {
std::string Lit(const kit::FieldRecord& r, const char* field, std::int32_t kind) { return kit::VToSQL(r.Field(field), kind); }

// `valued`, when given, gets for each row whether a column other than Id held a value.
std::vector<com::ComPtr<kit::FieldRecord>> Load(const PartKind& k, const std::string& sql, std::span<const char* const> columns,
                                                std::vector<bool>* valued = nullptr) {
  // Without a document to read or a mark to work out, no row callback is needed.
  if (!k.readDocument && !valued) return LoadRecords(sql, columns, k.make);
  return LoadRecords(sql, columns, k.make, [&k, columns, valued](kit::FieldRecord& r, const RowValue& row) {
    if (valued) {
      bool any = false;
      for (const char* c : columns)
        if (std::string_view(c) != "Id" && !row(c).IsNull()) any = true;
      // One entry for each row, in row order, so the index in this list matches the index in the
      // loaded records. A row with Id 5 and nulls elsewhere gives false; one further value makes
      // it true.
      valued->push_back(any);
    }
    if (!k.readDocument) return;
    const Variant text = row(k.documentColumn);
    // A NULL document is not handed on, so the record keeps the one it was made with.
    if (!text.IsNull()) k.readDocument(r, text);
  });
}
}  // namespace

// Lists one event's parts in the kind's own order. An event without parts gives an empty list, a
// failure an Empty value.
Variant GetParts(const PartKind& k, const Variant& eventId) {
  try {
    auto list = k.makeList();
    std::vector<bool> valued;
    const auto found = Load(k, std::string("SELECT * FROM ") + k.table + " WHERE FKEventId = " +
                                   kit::VToSQL(eventId, benivo::icFOREIGN_KEY) + " ORDER BY " + k.listOrder,
                            k.listColumns, k.listedChanged ? &valued : nullptr);
    for (std::size_t i = 0; i < found.size(); ++i) {
      const auto& x = found[i];
      // The order of this test matters: the list of marks is filled only for a kind with
      // listedChanged, and is empty for the others, so it must not be indexed first.
      if (k.listedChanged && valued[i]) x->SetIsDirty(Variant(true));
      Variant key(x->Int("Id"));
      list->Add(Variant(x.get()), key);
    }
    return Variant(list.get());
  } catch (const com::ComError& e) {
    ReportFailure(std::string("Get") + k.member + "s", e.description());
    return {};
  }
}

// The kind's defaults are put in before NewRecord takes the record over with the event's id.
Variant NewPart(const PartKind& k, const Variant& eventId) {
  auto x = k.make();
  if (k.defaults) k.defaults(*x);
  return NewRecord(x, "FKEventId", eventId);
}

// Reads the full set of columns, where a list carries only listColumns. Nothing is the answer both
// for an unknown id and for a failure, but only the failure is reported.
Variant GetPart(const PartKind& k, const Variant& id) {
  try {
    const auto found =
        Load(k, std::string("SELECT * FROM ") + k.table + " WHERE Id = " + std::to_string(id.Deref().ToInt32()), k.allColumns);
    return found.empty() ? Variant::Nothing() : Variant(found.front().get());
  } catch (const com::ComError& e) {
    ReportFailure(std::string("Get") + k.member, e.description());
    return Variant::Nothing();
  }
}

// Checks the right, the class and the event id in that order, then describes the save to
// SaveRecord. The kind supplies the table, the columns and the rules, so a change here touches
// every kind of part.
bool UpdatePart(const PartKind& k, const Variant& record, const Variant& validate) {
  const std::string update = std::string("Update") + k.member;
  if (!EditAllowed()) return false;
  // This test protects the cast below, whose result is used without a null check: isKind may
  // accept nothing but objects that are field records.
  if (!k.isKind(record)) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "The " + update + " method requires a valid " + k.className);
    return false;
  }
  auto* x = dynamic_cast<kit::FieldRecord*>(record.Deref().RawDispatch());
  if (x->Int("FKEventId") == 0) {
    com::Call(modkit::Shell(), "ErrorUnexpected", "The " + update + " method requires a valid event id");
    return false;
  }
  // These names live in locals because the save keeps only their character pointers; they have to
  // last until SaveRecord returns.
  const std::string insertMember = std::string("Insert") + k.member, editMember = std::string("Edit") + k.member;
  RecordSave save;
  save.record = x;
  save.eventId = x->Int("FKEventId");
  // A rule that cannot be checked (a code list that does not answer) is the validation's own
  // failure: reported under its name, and nothing is written.
  const std::string validateMember = std::string("Validate") + k.member;
  if (validate.IsMissing() || validate.Deref().ToBool())
    save.validate = [&k, x, &validateMember] {
      try {
        return k.validate(*x);
      } catch (const com::ComError& e) {
        ReportFailure(validateMember, e.description());
        return false;
      }
    };
  save.insertMember = insertMember.c_str();
  save.editMember = editMember.c_str();
  save.updateMember = update.c_str();
  save.insert = [&k, x](const Variant& doc) {
    x->Put("CreateUser", Variant(CurrentUserId()));
    x->Put("CreateDate", Variant(Now()));
    std::string columns = "FKEventId", values = Lit(*x, "FKEventId", benivo::icFOREIGN_KEY);
    // Starts as true for a kind without a document, which switches off both places that could
    // write one.
    bool documentWritten = !k.documentColumn;
    auto writeDocument = [&] {
      columns += std::string(", ") + k.documentColumn;
      values += ", " + kit::VToSQL(Variant(k.writeDocument(*x)), benivo::icSTRING);
      documentWritten = true;
    };
    for (const WrittenColumn& c : k.written) {
      // With written columns A and B and documentInsertedBefore set to B, the insert lists A, the
      // document, then B.
      if (!documentWritten && k.documentInsertedBefore && std::string_view(c.name) == k.documentInsertedBefore)
        writeDocument();
      columns += std::string(", ") + c.name;
      values += ", " + Lit(*x, c.name, c.kind);
    }
    // Catches a kind that names no position, or one that matches no written column: the document
    // then goes last.
    if (!documentWritten) writeDocument();
    com::Call(doc, "Execute",
              std::string("INSERT INTO ") + k.table + " (" + columns + ", CreateUser, CreateDate) VALUES (" + values + ", " +
                  Lit(*x, "CreateUser", benivo::icNUMBER) + ", " + Lit(*x, "CreateDate", benivo::icDATE) + ")");
  };
  save.edit = [&k, x](const Variant& doc) {
    x->Put("LastUpdateUser", Variant(CurrentUserId()));
    x->Put("LastUpdateDate", Variant(Now()));
    std::string sets;
    // The value is read under the member's name even when the update spells the column
    // differently, as with "[Name]" for Name.
    for (const WrittenColumn& c : k.written)
      sets += std::string(c.updated ? c.updated : c.name) + " = " + Lit(*x, c.name, c.kind) + ", ";
    if (k.documentColumn)
      sets += std::string(k.documentColumn) + " = " + kit::VToSQL(Variant(k.writeDocument(*x)), benivo::icSTRING) + ", ";
    com::Call(doc, "Execute",
              std::string("UPDATE ") + k.table + " SET FKEventId = " + Lit(*x, "FKEventId", benivo::icFOREIGN_KEY) + ", " +
                  sets + "LastUpdateUser = " + Lit(*x, "LastUpdateUser", benivo::icNUMBER) +
                  ", LastUpdateDate = " + Lit(*x, "LastUpdateDate", benivo::icDATE) + " WHERE Id = " +
                  std::to_string(x->Int("Id")));
  };
  return SaveRecord(save);
}

// Deletes one part by its own id; the event's id serves only for the lock. The statement's row
// count is not looked at, so a part that is already gone also answers true.
bool DeletePart(const PartKind& k, const Variant& eventId, const Variant& id) {
  if (!EditAllowed()) return false;
  // Taken before the conversion, so the message in the handler can name an id that does not
  // convert.
  const std::string given = id.Deref().ToDisplayString();
  try {
    const std::int32_t n = id.Deref().ToInt32();
    if (n == 0) {
      com::Call(modkit::Shell(), "ErrorUnexpected",
                std::string("Could not delete event ") + k.idWord + " because event " + k.idWord + " id is not valid (" +
                    (k.idKey ? std::string(k.idKey) : std::string(k.idWord) + "id") + "=0)");
      return false;
    }
    // The event's id is read where its lock is taken: an id of 0 is refused whatever it holds.
    const Variant lock = LockEvent(eventId.Deref().ToInt32());
    // The row of the id given, after what goes with it; the event names the lock.
    const Variant doc = Document();
    // The dependent rows go first, while the part they point to still exists, and both deletes
    // share a transaction so that neither is kept without the other. The lock's variable is
    // declared earlier and outlives the transaction.
    benivo::InDocumentTransaction(doc, [&] {
      if (k.dependentTable)
        com::Call(doc, "Execute",
                  std::string("DELETE FROM ") + k.dependentTable + " WHERE " + k.dependentColumn + " = " + std::to_string(n));
      com::Call(doc, "Execute", std::string("DELETE FROM ") + k.table + " WHERE Id = " + std::to_string(n));
    });
    return true;
  } catch (const com::ComError& e) {
    // The caption ends in an open bracket and a label, such as "(expense=", which the id and the
    // closing bracket complete.
    com::Call(modkit::Shell(), "ErrorUnexpected", k.deleteCaption + given + ", err=" + e.description() + ")", std::int32_t{1717});
    return false;
  }
}

}  // namespace events::data
