// The report's table columns (see reports/Columns.h).
#include "reports/Columns.h"

#include "com/enum.h"
#include "com/error.h"
#include "com/strings.h"
#include "host.h"

namespace reports {

// Keeps the report's table columns in order and publishes both the single column and the list to
// scripts through dispatch tables. Add is the way in and turns away a field already in the list;
// Item and Remove share Position, which turns a script's index into an offset in items_. A column
// with an empty Operation is open to everyone, otherwise the host decides by that operation's
// name.
bool Column::IsAllowed() const { return Operation.empty() || host::IsAllowed(Operation); }

// The table is built on the first call and shared by all columns, so it may hold nothing that
// belongs to one instance.
const com::DispatchTable& Column::Table() const {
  static const auto table = [] {
    auto b = com::DispatchTable::Build<Column>("Column");
    REPORTS_FIELD(b, Column, "Caption", Caption);
    REPORTS_FIELD(b, Column, "Field", Field);
    REPORTS_FIELD(b, Column, "Width", Width);
    REPORTS_FIELD(b, Column, "Visible", Visible);
    REPORTS_FIELD(b, Column, "Control", Control);
    REPORTS_FIELD(b, Column, "Source", Source);
    REPORTS_FIELD(b, Column, "DataType", DataType);
    REPORTS_FIELD(b, Column, "SortOrder", SortOrder);
    REPORTS_FIELD(b, Column, "Key", Key);
    REPORTS_FIELD(b, Column, "Total", Total);
    REPORTS_FIELD(b, Column, "TotalAlignment", TotalAlignment);
    REPORTS_FIELD(b, Column, "Operation", Operation);
    REPORTS_FIELD(b, Column, "ModuleId", ModuleId);
    b.Method("IsAllowed", &Column::IsAllowed);
    return b.Done();
  }();
  return table;
}

com::ComPtr<Column> Columns::Add(const std::string& caption, const std::string& field, std::int32_t width, bool visible,
                                 const std::string& source, std::int32_t control, std::int32_t dataType,
                                 std::int32_t sortOrder, const std::string& key, const std::string& total,
                                 const std::string& totalAlignment, const std::string& moduleId,
                                 const std::string& operation) {
  // The check ignores case and comes before anything is made: with "Amount" in the list, adding
  // "amount" raises 1717 and leaves the list as it was.
  if (Find(field))
    com::Raise(1717, "Columns.Add", "The field '" + field + "' has already been added to the Columns collection.");
  auto c = com::MakeObject<Column>();
  c->Caption = caption;
  c->Field = field;
  c->Width = width;
  c->Visible = visible;
  c->Source = source;
  c->Control = control;
  c->DataType = dataType;
  c->SortOrder = sortOrder;
  c->Key = key;
  c->Total = total;
  c->TotalAlignment = totalAlignment;
  c->ModuleId = moduleId;
  c->Operation = operation;
  items_.push_back(c);
  // The caller gets the same object the list holds, so later changes to it show in the list.
  return c;
}

com::ComPtr<Column> Columns::AddMember(const std::string& caption, const std::string& field, const com::Variant& width,
                                       const com::Variant& visible, const com::Variant& source,
                                       const com::Variant& control, const com::Variant& dataType,
                                       const com::Variant& sortOrder, const com::Variant& key,
                                       const com::Variant& total, const com::Variant& totalAlignment,
                                       const std::optional<std::string>& moduleId,
                                       const std::optional<std::string>& operation) {
  // The script's arguments are converted before Add runs, so a width that is no number fails
  // without touching the list. An omitted module id or operation becomes "".
  return Add(caption, field, width.Deref().ToInt32(), visible.Deref().ToBool(), host::Text(source),
             control.Deref().ToInt32(), dataType.Deref().ToInt32(), sortOrder.Deref().ToInt32(), host::Text(key),
             host::Text(total), host::Text(totalAlignment), moduleId.value_or(""), operation.value_or(""));
}

// The pointer is borrowed from items_, and null means no such field; don't keep it past the
// column's removal.
Column* Columns::Find(const std::string& field) const {
  for (const auto& c : items_)
    if (com::EqualsNoCase(c->Field, field)) return c.get();
  return nullptr;
}

std::size_t Columns::Position(const com::Variant& index) const {
  const com::Variant& i = index.Deref();
  // A string is looked up as a field name even if it looks like a number: "2" means the field
  // called 2, not the second column.
  if (i.IsString()) {
    for (std::size_t at = 0; at < items_.size(); ++at)
      if (com::EqualsNoCase(items_[at]->Field, i.ToString())) return at;
    com::Raise(5, "Columns", "Invalid procedure call or argument");
  }
  const std::int32_t n = i.ToInt32();
  // Numbers count from 1. With three columns, 3 gives offset 2, while 0 and 4 raise error 9; the
  // test is made while n is still signed.
  if (n < 1 || n > Count()) com::Raise(9, "Columns", "Subscript out of range");
  return static_cast<std::size_t>(n - 1);
}

com::Variant Columns::Item(const com::Variant& index) {
  return com::Variant(static_cast<com::IDispatch*>(items_[Position(index)].get()));
}

// Position raises for an unknown field or number before erase is reached.
void Columns::Remove(const com::Variant& index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Position(index))); }

void Columns::RemoveAll() {
  while (!items_.empty()) items_.erase(items_.begin());
}

com::ComPtr<com::IEnumVARIANT> Columns::NewEnum() const {
  // The enumerator works on a copy of the list, so a loop that adds or removes columns still
  // visits those present when it began.
  std::vector<com::Variant> copy;
  for (const auto& c : items_) copy.emplace_back(com::ComPtr<com::IDispatch>(c));
  return com::MakeSnapshotEnum(std::move(copy));
}

const com::DispatchTable& Columns::Table() const {
  // Item is the default member, so a script can index the collection directly.
  static const auto table = com::DispatchTable::Build<Columns>("Columns")
                                .Method("Add", &Columns::AddMember)
                                .Method("Item", &Columns::Item, com::DISPID_VALUE)
                                .Get("Count", &Columns::Count)
                                .Method("Remove", &Columns::Remove)
                                .Method("RemoveAll", &Columns::RemoveAll)
                                .NewEnum(&Columns::NewEnum)
                                .Get("NewEnum", &Columns::NewEnum)
                                .Done();
  return table;
}

}  // namespace reports
