// Column's properties and its two checks against the host (see Column.h).
#include "utilities/Column.h"

#include "com/late.h"
#include "procedures/accessors.h"

namespace benivo {

// Answers the two checks by asking the host application's objects by name, and publishes the
// column's members for late-bound callers. Each check looks at its own text first: when that is
// empty the answer is True and the application is not reached for at all. Otherwise the text is
// passed to the host's object and its answer, turned into a Boolean, is returned.
com::Variant Column::IsAllowed() {
  if (Operation_.empty()) return com::Variant(true);
  com::Variant security = com::Get(RequireApplication(), "Security");
  return com::Variant(com::Call(security, "IsAllowed", Operation_).ToBool());
}

com::Variant Column::IsModuleLoaded() {
  // A column tied to no module passes here, before the application is needed.
  if (ModuleId_.empty()) return com::Variant(true);
  com::Variant modules = com::Get(RequireApplication(), "Modules");
  return com::Variant(com::Call(modules, "IsModuleLoaded", ModuleId_).ToBool());
}

const com::DispatchTable& Column::Table() const {
  // Built on the first call and then shared by all columns, since it holds only names and member
  // pointers and no column's values. The properties stand in the slot order of the header, so a
  // new one must keep that order.
  static const auto table = com::DispatchTable::Build<Column>("Column")
      .Property("Caption", &Column::GetCaption, &Column::SetCaption)
      .Property("BaseCaption", &Column::GetBaseCaption, &Column::SetBaseCaption)
      .Property("field", &Column::Getfield, &Column::Setfield)
      .Property("Width", &Column::GetWidth, &Column::SetWidth)
      .Property("Visible", &Column::GetVisible, &Column::SetVisible)
      .Property("Control", &Column::GetControl, &Column::SetControl)
      .Property("Source", &Column::GetSource, &Column::SetSource)
      .Property("DataType", &Column::GetDataType, &Column::SetDataType)
      .Property("SortOrder", &Column::GetSortOrder, &Column::SetSortOrder)
      .Property("Key", &Column::GetKey, &Column::SetKey)
      .Property("Total", &Column::GetTotal, &Column::SetTotal)
      .Property("TotalAlignment", &Column::GetTotalAlignment, &Column::SetTotalAlignment)
      .Property("Editable", &Column::GetEditable, &Column::SetEditable)
      .Property("Operation", &Column::GetOperation, &Column::SetOperation)
      .Property("ModuleId", &Column::GetModuleId, &Column::SetModuleId)
      .Method("IsAllowed", &Column::IsAllowed)
      .Method("IsModuleLoaded", &Column::IsModuleLoaded)
      .Done();
  return table;
}

}  // namespace benivo
