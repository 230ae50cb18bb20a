// The smart entry control's row defaults and donor selection (SmartEntry.h): the design's
// default values written into a row (dates relative to today, amounts and numbers in the
// user's form, drop-down values only when the list has them, multiselect pairs into their
// companion column), and the row's donor picked in the donors module's find dialog or cleared,
// with the donor fields locked or unlocked and the donor's receipt settings brought in.
#include <cmath>

#include "EntryValues.h"
#include "bvcontrols/SmartEntry.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/international.h"

namespace bvcontrols {
namespace {

std::string TextOf(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsNull() || d.IsEmpty() || d.IsMissing() || d.IsObject()) return {};
  return d.ToString();
}

// The value list holds the stored value (compared as variants: "2" equals 2).
bool ListHas(const grid::ValueList& values, const com::Variant& value) {
  for (const grid::ValueItem& item : values.Items()) {
    try {
      if (com::VarCompare(item.value, value, false) == com::VARCMP_EQ) return true;
    } catch (const com::ComError&) {
      // a number against a text that is no number: not equal
    }
  }
  return false;
}

// A date as the user's short date, with the time only when it is not midnight.
std::string DateText(double days) { return com::Variant::FromDate(days).ToString(); }

}  // namespace

void SmartEntry::SetRowDefaults(std::int64_t position, const std::string& group) {
  const std::int32_t rowKey = RecordKey(position);
  Write(position, "donorid", com::Variant(std::int32_t{0}));
  if (allowDonorSelection_) Write(position, "donorname", com::Variant(std::string()));
  const com::Variant fields = com::Call(com::Get(definition_, "documentElement"), "selectSingleNode", "fields");
  const com::Variant nodes = com::Get(fields, "childNodes");
  const std::int32_t count = com::Get(nodes, "length").ToInt32();
  const std::string wantGroup = com::ToLower(group);
  for (std::int32_t i = 0; i < count; ++i) {
    const com::Variant node = com::Call(nodes, "item", i);
    const std::string text = com::Get(com::Call(node, "selectSingleNode", "default"), "text").ToString();
    if (text.empty()) continue;
    const std::string id = com::Call(node, "getAttribute", "id").ToString();
    const com::Variant entry = DictionaryEntry(id);
    const std::string control = com::ToLower(TextOf(com::Call(entry, "getAttribute", "control")));
    bool apply = true;
    com::Variant value(text);
    if (control == "date") {
      const com::Variant date = benivo::modInternational::GetXMLInValue(com::Variant(text), com::Variant(std::int32_t{0}),
                                                                        com::Variant(std::int32_t{7}));
      if (date.vt() == com::VT_DATE) {
        value = com::Variant(DateText(date.RawDate().days));
      } else if (text == "today") {
        value = com::Variant(DateText(std::floor(com::Now())));
      } else if (auto moved = smartentry::RelativeDate(text, std::floor(com::Now()))) {
        value = com::Variant(DateText(*moved));
      } else {
        value = com::Variant(std::string());  // cannot be worked out: the cell is emptied
      }
    } else if (control == "currency" || control == "number" || control == "double") {
      const std::int32_t type = control == "currency" ? 6 : control == "number" ? 3 : 5;
      const com::Variant v = benivo::modInternational::GetXMLInValue(com::Variant(text), com::Variant(std::int32_t{0}),
                                                                     com::Variant(type));
      if (type == 6) value = com::Variant(com::Variant(v.ToCurrency()).ToString());
      else if (type == 3) value = com::Variant(com::Variant(v.ToInt32()).ToString());
      else value = com::Variant(com::Variant(v.ToDouble()).ToString());
    } else if (control == "listdropdown") {
      apply = ListHas(grid_.ColumnAt(ColumnOf(id)).values, value);
    } else if (control == "multiselect") {
      const smartentry::Multiselect picked = smartentry::SplitMultiselect(text);
      const std::string companion = TextOf(com::Call(entry, "getAttribute", "valuesnode"));
      Write(position, companion, com::Variant(picked.ids));
      State(position, ColumnOf(companion)).marker = com::Variant("manual");
      value = com::Variant(picked.names);
    }
    if (!apply) continue;
    if (!group.empty()) {
      const com::Variant fieldGroup = com::Call(entry, "getAttribute", "group");
      if (fieldGroup.IsNull() || fieldGroup.IsEmpty() || com::ToLower(fieldGroup.ToString()) != wantGroup) continue;
    }
    Write(position, id, value);
    State(position, ColumnOf(id)).marker = com::Variant("manual");
  }
  CellsChanged();
  com::Variant key(rowKey);
  Fire("OnSetDefaultValues", com::Ref(key));
}

// ---- donors ----

void SmartEntry::SelectDonor(com::Variant& rowKey) {
  if (!allowDonorSelection_) return;
  const std::int64_t position = RowPosition(rowKey.Deref().ToInt32());
  const com::Variant dialog = com::Call(com::Get(com::Get(com::Get(app_, "Modules"), "donor"), "Dialogs"), "NewDialog", "getdonor");
  com::Put(dialog, "Title", "Find Donor");
  com::Put(dialog, "Heading", "Find a Donor");
  com::Put(dialog, "AllowNew", true);
  com::Put(dialog, "AllowAdvanced", true);
  const com::Variant chosen = com::Call(dialog, "Create");
  if (chosen.IsNull() || chosen.IsEmpty() || !chosen.ToBool()) return;
  SuspendGrid();
  // The grid is resumed whatever happens, so a failing donor lookup never leaves it frozen.
  try {
    const std::string id = TextOf(com::Get(dialog, "DonorId"));
    SetRowDonor(position, id, TextOf(com::Get(dialog, "DonorName")));
    DisableDonorFields(position);
  } catch (...) {
    ResumeGrid();
    throw;
  }
  ResumeGrid();
}

void SmartEntry::SetRowDonor(std::int64_t position, const std::string& donorId, const std::string& donorName) {
  // The id goes in as the text it was handed: the dialog's answer, or "0" when cleared.
  Write(position, "donorid", com::Variant(donorId));
  Write(position, "donorname", com::Variant(donorName));
  if (donorId != "0") {
    const com::Variant donor = com::Call(com::Get(com::Get(com::Get(app_, "Modules"), "donor"), "DonorManage"), "GetDonor", donorId);
    // A design without the receipt columns, or no such donor: the row goes on without them.
    try {
      Write(position, "receipt", com::Get(donor, "ReceiptGifts"));
    } catch (const com::ComError&) {
    }
    try {
      Write(position, "fkreceiptgroup", com::Get(donor, "FKdefaultReceiptGroup"));
    } catch (const com::ComError&) {
    }
  }
  if (ColumnExists("fkrecurringprofileid")) {
    // A recurring profile belongs to the donor: a new donor drops the row's choice.
    Write(position, "fkrecurringprofileid", com::Variant(std::string()));
    Write(position, "fkrecurringprofileidvalue", com::Variant("0"));
  }
  CellsChanged();
}

void SmartEntry::DisableDonorFields(std::int64_t position) {
  const std::size_t n = grid_.ColumnCount();
  for (std::size_t c = currentColumn_ < 0 ? 0 : static_cast<std::size_t>(currentColumn_); c < n; ++c) {
    const grid::Column& column = grid_.ColumnAt(c);
    if (!column.hidden && TextOf(column.tag) != "donor") {
      currentColumn_ = static_cast<std::int32_t>(c);
      break;
    }
  }
  LockDonorFields(position, true);
}

void SmartEntry::EnableDonorFields(std::int64_t position) { LockDonorFields(position, false); }

// The donor fields (tag "donor") of a row emptied, and greyed and locked or back to normal.
void SmartEntry::LockDonorFields(std::int64_t position, bool locked) {
  for (std::size_t c = 0; c < grid_.ColumnCount(); ++c) {
    if (com::ToLower(TextOf(grid_.ColumnAt(c).tag)) != "donor") continue;
    CellState& s = State(position, c);
    s.style = locked ? "Disabled" : "Normal";
    grid_.SetCellValue(position, c, com::Variant(std::string()));
    s.readOnly = locked;
  }
  CellsChanged();
}

void SmartEntry::ClearDonor(com::Variant& rowKey) {
  const std::int64_t position = RowPosition(rowKey.Deref().ToInt32());
  const bool saved = editMode_;
  editMode_ = true;
  // A failure stops here: the cells written so far keep their values, edit mode stays on.
  SetRowDonor(position, "0", std::string());
  EnableDonorFields(position);
  SetRowDefaults(position, "donor");
  editMode_ = saved;
}

// The grid's own event switch has no counterpart here: with redraw off nothing reaches the page.
void SmartEntry::SuspendGrid() {
  savedEditMode_ = editMode_;
  grid_.SetRedraw(false);
  editMode_ = false;
}

void SmartEntry::ResumeGrid() {
  grid_.SetRedraw(true);
  editMode_ = savedEditMode_;
}

}  // namespace bvcontrols
