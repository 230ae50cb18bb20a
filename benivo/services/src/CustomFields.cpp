// Custom field definitions, the defaults of new donors and gifts, and the field dialogs (see
// CustomFields.h).
#include "services/CustomFields.h"

#include <cctype>

#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "procedures/text.h"
#include "store.h"

namespace benivo {

using com::Variant;

namespace {

// The first argument of each LoadDialog call made by OpenFieldDialog.
constexpr std::int32_t kUiModule = 1;

// The table names that differ between donor and gift fields, so that one reader serves both.
// listPrefix is completed with the field's id: slot 101 of the donor set has its list in
// donor_list_custom101. The names go into statements as they stand, so they must stay constants of
// this file.
struct CustomTables {
  const char* definitions;
  const char* categories;
  const char* listPrefix;
};
constexpr CustomTables kDonorTables{"donor_field_metadata", "donor_field_categories", "donor_list_custom"};
constexpr CustomTables kGiftTables{"donor_field_gifts_metadata", "donor_field_gifts_categories",
                                   "donor_list_gifts_custom"};

// A Null flag reads as false and is never handed to ToBool.
bool Flag(ado::Recordset& rs, std::size_t column) {
  const Variant& v = rs.Value(column);
  return !v.IsNull() && v.ToBool();
}

// The schema lets type, order and FKCategory be NULL; such a row reads as 0 rather than failing
// the whole read, which would take the custom fields off every page that lists them.
std::int32_t Number(ado::Recordset& rs, std::size_t column) {
  const Variant& v = rs.Value(column);
  return v.IsNull() ? 0 : v.ToInt32();
}

// A text column as modCommon.GetItemText reads it: trimmed of blanks (tabs kept), empty for Null.
std::string Text(ado::Recordset& rs, std::size_t column) {
  const Variant& v = rs.Value(column);
  if (v.IsNull() || v.IsEmpty()) return {};
  return TrimBlanks(v.ToString());
}

// An optional flag whose default is True: True when omitted, otherwise the value as a condition
// reads it (Empty and Null are false).
bool FlagOrTrue(const Variant& value) {
  const Variant& v = value.Deref();
  if (v.IsMissing()) return true;
  return !v.IsEmpty() && !v.IsNull() && v.ToBool();
}

// The first visible row of a field's list, by list order: its id (drop list) or its value.
std::string FirstListEntry(const CustomTables& t, std::int32_t slot, bool dropList) {
  // The comparison is unknown for a Null Visible, so SQL leaves such an entry out together with
  // the hidden ones. Order is a reserved word and needs its brackets.
  auto rs = services::OpenRows(std::string("SELECT Top 1 ") + (dropList ? "id" : "[value]") + " FROM " +
                               t.listPrefix + std::to_string(slot) + " WHERE NOT [Visible] = 0 ORDER BY [Order]");
  // An empty list, or a first entry holding Null, answers "0" for a drop list and "" otherwise.
  // ReadDefinitions gives hidden fields the same two values.
  std::string answer = dropList ? "0" : "";
  if (!rs->EOF_() && !rs->Value(0).IsNull()) answer = rs->Value(0).ToString();
  rs->Close();
  return answer;
}

// Builds one SELECT from the options and turns each row into a FieldDefinition, in the order the
// page shows them. Visible list fields cost one more query each, for their first entry. A refused
// condition raises before the database is touched.
com::ComPtr<com::Collection> ReadDefinitions(const CustomTables& t, const Variant& listAll, const std::string& where,
                                             const Variant& useCategoryTable) {
  // Omitted, Empty and false all restrict the answer to visible fields; only a true value lists
  // the hidden ones as well.
  const std::string filter = (listAll.IsMissing() || listAll.IsEmpty() || !listAll.ToBool())
                                 ? " WHERE NOT T1.visible = 0 " : "";
  std::string extra;
  if (!where.empty()) {
    // The condition becomes part of the statement's text, so the check has to come before it is
    // joined on.
    if (!CustomFields::IsAcceptedCondition(where))
      com::Raise(5, "Benivo.CustomFields", "The condition '" + where + "' is not one the definitions accept.");
    // The condition opens the WHERE clause when hidden fields are listed too, and otherwise
    // extends the visibility filter.
    extra = (filter.empty() ? " WHERE " : " AND ") + where;
  }
  // With the join, fields sort by their category's order first, and a field whose FKCategory
  // matches no category row drops out of the answer. Without it no field is dropped for its
  // category, and each one is given category 1.
  const bool joined = FlagOrTrue(useCategoryTable);
  const std::string sql =
      joined ? std::string("SELECT T1.* FROM ") + t.definitions + " AS T1 INNER JOIN " + t.categories +
                   " AS T2 ON T1.FKCategory = T2.Id  " + filter + extra + " ORDER BY T2.[order] ASC, T1.[order] ASC"
             : std::string("SELECT T1.*, 1 AS FKCategory FROM ") + t.definitions + " AS T1  " + filter + extra +
                   " ORDER BY T1.[order] ASC";
  auto result = com::MakeObject<com::Collection>();
  auto rs = services::OpenRows(sql);
  if (!rs->EOF_()) {
    // The select takes every column of the table, so positions depend on the table's layout. They
    // are looked up by name once and then used for every row.
    auto col = [&](const char* name) { return services::ColumnIndex(*rs, name); };
    const std::size_t cCaption = col("caption"), cDescription = col("description"), cSpan = col("columnSpan"),
                      cRequired = col("required"), cVisible = col("visible"), cType = col("type"), cId = col("id"),
                      cOrder = col("order"), cDefault = col("default");
    // Without the category table the constant column comes last (the table's own FKCategory,
    // when it has one, comes first under the same name).
    const std::size_t cCategory = joined ? col("FKCategory") : static_cast<std::size_t>(rs->GetFields()->Count() - 1);
    for (; !rs->EOF_(); rs->MoveNext()) {
      auto d = com::MakeObject<FieldDefinition>();
      d->Caption = Text(*rs, cCaption);
      d->Description = Text(*rs, cDescription);
      d->ColumnSpan = Flag(*rs, cSpan);
      d->Required = Flag(*rs, cRequired);
      d->Visible = Flag(*rs, cVisible);
      d->FieldType = Number(*rs, cType);
      d->id = Number(*rs, cId);
      d->Order = Number(*rs, cOrder);
      d->FKCategory = Number(*rs, cCategory);
      // Visible and id must already be set here, as both steer the choice. For a visible drop list
      // the default is the id of the first entry, so an entry with id 7 gives "7"; an editable
      // list takes the entry's text instead. A hidden list field skips the query, and any other
      // type uses its own default column.
      if (d->FieldType == fieldDropList) d->Default = d->Visible ? FirstListEntry(t, d->id, true) : "0";
      else if (d->FieldType == fieldDropEdit) d->Default = d->Visible ? FirstListEntry(t, d->id, false) : "";
      else d->Default = Text(*rs, cDefault);
      result->Add(Variant(d));
    }
  }
  rs->Close();
  return result;
}

// The value column of a slot, or "" for an id outside the five ranges. `recordSetCase` gives
// the names as the record set is written ("FKcustom…", "custom150"…).
std::string SlotColumn(std::int32_t id, bool recordSetCase) {
  // Slot 7 gives "Custom7" in both spellings, while 105 gives "FKCustom105" or "FKcustom105". An
  // id between the ranges, such as 60, gives the empty name that callers take as a sign to skip
  // the field.
  const std::string n = std::to_string(id);
  if ((id >= 1 && id <= 25) || (id >= 50 && id <= 59)) return "Custom" + n;
  if (id >= 100 && id <= 119) return (recordSetCase ? "FKcustom" : "FKCustom") + n;
  if ((id >= 150 && id <= 159) || (id >= 200 && id <= 209)) return (recordSetCase ? "custom" : "Custom") + n;
  return {};
}

// The definitions of a custom type, read through the services facade as every caller does.
Variant DefinitionsOf(const Variant& donorType) {
  Variant fields = com::Get(com::Get(com::Get(services::App(), "Modules"), "Provider"), "CustomFields");
  // Comparing as a double keeps a fraction such as 2.4 from being rounded into a valid code. 2
  // selects the gift definitions and -1 the donor ones, the same codes FieldDefinition::Update
  // uses.
  const double code = donorType.ToDouble();
  if (code == 2) return com::Call(fields, "Definitions2");
  if (code == -1) return com::Call(fields, "Definitions");
  // Nothing is returned after this line, so the function relies on Raise not coming back.
  com::Raise(91, "Benivo.CustomFields", "The custom type " + donorType.ToString() + " has no custom fields.");
}

// The three members of a definition that the two default setters need, copied out so that they
// need not care what kind of object supplied them.
struct SlotDefault {
  std::int32_t id;
  bool visible;
  std::string value;
};

// Fetches the definitions on every call and copies them in the order they were listed.
std::vector<SlotDefault> Defaults(const Variant& donorType) {
  std::vector<SlotDefault> out;
  for (const Variant& d : com::Items(DefinitionsOf(donorType))) {
    // A FieldDefinition of this library is read directly. Any other object fails the cast and is
    // read by member name through late binding.
    if (auto* def = dynamic_cast<FieldDefinition*>(d.RawDispatch())) {
      out.push_back({def->id, def->Visible, def->Default});
    } else {
      out.push_back({com::Get(d, "id").ToInt32(), com::Get(d, "Visible").ToBool(), com::Get(d, "Default").ToString()});
    }
  }
  return out;
}

// The slots that take a number. Both setters write to them only when the default is numeric, and
// otherwise leave the target as it was.
bool IsNumberRange(std::int32_t id) { return (id >= 100 && id <= 119) || (id >= 150 && id <= 159) || (id >= 200 && id <= 209); }

// Inputs travel to the page by way of the dialog clipboard, and the answer comes back as the
// dialog's ReturnValue. The values must be on the clipboard before LoadDialog runs, or the page
// would open without them.
Variant OpenFieldDialog(const std::vector<std::pair<const char*, Variant>>& inputs, const std::string& page,
                        const Variant& width, const Variant& height) {
  Variant clip = com::Get(com::Get(com::Get(services::App(), "Shell"), "Dialog"), "ClipBoard");
  for (const auto& [key, value] : inputs) com::Put(clip, "Value", std::string(key), value);
  auto context = modQuorvane::GetModuleContext();
  if (!context) com::Raise(91, "Benivo.CustomFields", "The core module has no context to open a dialog in.");
  com::Call(context, "LoadDialog", kUiModule, page, std::string(), width, height);
  Variant dialog = com::Get(com::Get(services::App(), "Shell"), "Dialog");
  // The inputs are removed once LoadDialog has returned, so they do not linger for the next
  // dialog. ReturnValue is read afterwards, so the answer must not depend on the clipboard.
  com::Call(dialog, "ClearClipboard");
  return com::Get(dialog, "ReturnValue");
}

}  // namespace

// ---- the accepted conditions ----

bool CustomFields::IsAcceptedCondition(const std::string& condition) {
  // The condition is scanned once, token by token, and the first token of an unknown kind refuses
  // it. "T1.type IN (3,4) AND T1.id>=100" passes, while "T1.caption = 1" fails because caption is
  // not in this list. Entries must be lower case, since they are compared with lowered text.
  static const char* const kColumns[] = {"id", "type", "required", "visible", "columnspan", "order", "[order]",
                                         "fkcategory"};
  const std::string text = com::ToLower(condition);
  std::size_t i = 0;
  // Stays false for text made only of white space, which is therefore refused rather than appended
  // as an empty condition.
  bool any = false;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    any = true;
    // A minus sign counts only directly before a digit. "- 5", "--" and the point in "1.5" all
    // fall through to the word check below and are refused there.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
      ++i;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
      continue;
    }
    if (c == '(' || c == ')' || c == ',' || c == '=') {
      ++i;
      continue;
    }
    // Takes the second character along for <=, >= and <>, so that each operator is one token.
    if (c == '<' || c == '>') {
      ++i;
      if (i < text.size() && (text[i] == '=' || (c == '<' && text[i] == '>'))) ++i;
      continue;
    }
    // A column must carry the T1 prefix; a bare name ends up in the word check and is refused. The
    // prefix also keeps names such as id and order unambiguous when the category table is joined.
    if (text.compare(i, 3, "t1.") == 0) {
      i += 3;
      std::size_t end = i;
      if (end < text.size() && text[end] == '[') {
        // The name is cut out with both brackets, which is why the list above holds "[order]" in
        // that form. Without a closing bracket there is no name to compare.
        end = text.find(']', end);
        if (end == std::string::npos) return false;
        ++end;
      } else {
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
      }
      const std::string name = text.substr(i, end - i);
      bool known = false;
      // The whole name has to match, so "t1.idx" is not taken for id.
      for (const char* k : kColumns) known = known || name == k;
      if (!known) return false;
      i = end;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
    // A character that no branch handles, such as a quote or a semicolon, leaves this word empty.
    // It then matches no keyword and the scan ends, so the loop cannot stand still on it.
    const std::string word = text.substr(i, end - i);
    if (word != "and" && word != "or" && word != "not" && word != "in") return false;
    i = end;
  }
  return any;
}

// ---- definitions ----

com::ComPtr<com::Collection> CustomFields::Definitions(const Variant& ListAll, const Variant& WhereClause,
                                                       const Variant& UseCategoryTable) {
  // An omitted or Empty clause means no extra condition, and IsAcceptedCondition is then not
  // asked.
  const std::string where = WhereClause.IsMissing() || WhereClause.IsEmpty() ? std::string() : WhereClause.ToString();
  return ReadDefinitions(kDonorTables, ListAll, where, UseCategoryTable);
}

// The gift fields take no condition from the caller; the empty one passed on skips the check.
com::ComPtr<com::Collection> CustomFields::Definitions2(const Variant& ListAll, const Variant& UseCategoryTable) {
  return ReadDefinitions(kGiftTables, ListAll, std::string(), UseCategoryTable);
}

// Writes this object's values to the row with its id and, when that row was hidden until now,
// renumbers the other fields around it. An omitted Reorder counts as true. An id without a row
// raises.
void FieldDefinition::Update(std::int16_t CustomType, const Variant& Reorder) {
  // A code that names no table leaves the statement without one: it fails there, nothing written.
  const char* table = CustomType == -1 ? kDonorTables.definitions : CustomType == 2 ? kGiftTables.definitions : "";
  const bool reorder = FlagOrTrue(Reorder);
  const std::string t = table, key = std::to_string(id);
  // Opened before the first read, so that the renumbering and the field's own row are committed
  // together.
  services::Transaction tx;
  auto row = services::OpenRows("SELECT * FROM " + t + " WHERE id=" + key, 1, 3);
  if (row->EOF_()) {
    row->Close();
    com::Raise(1, "FieldDefinition.Update", "Invalid field id");
  }
  // The object's own Order is kept unless the renumbering below replaces it.
  std::int32_t newOrder = Order;
  // Decided by what the table holds, not by this object's Visible, so it must be read before the
  // new values are written to the row.
  const Variant& storedVisible = row->Collect(Variant("visible"));
  if ((storedVisible.IsNull() || !storedVisible.ToBool()) && reorder) {
    // Gives the rows of a query consecutive numbers from next upwards and returns the first number
    // not used. For an empty result that is the starting number itself.
    auto number = [&](const std::string& sql, std::int32_t next) {
      auto rs = services::OpenRows(sql, 1, 3);
      for (; !rs->EOF_(); rs->MoveNext()) {
        rs->SetCollect(Variant("order"), Variant(next++));
        rs->Update(com::Missing(), com::Missing());
      }
      rs->Close();
      return next;
    };
    // The field goes right after the visible ones, and the hidden ones follow it. With three other
    // visible fields these get 1 to 3, this field gets 4 and the hidden ones start at 5. Its own
    // row is excluded from both passes because it is written separately below.
    newOrder = number("SELECT * FROM " + t + " WHERE NOT [Visible] = 0 AND Id<>" + key + " ORDER BY [Order]", 1);
    number("SELECT * FROM " + t + " WHERE Visible=0 AND Id<>" + key + " ORDER BY [Order]", newOrder + 1);
  }
  // The id only finds the row and is not written back. Order comes from newOrder, which may differ
  // from the object's value.
  row->SetCollect(Variant("caption"), Variant(Caption));
  row->SetCollect(Variant("description"), Variant(Description));
  row->SetCollect(Variant("columnSpan"), Variant(ColumnSpan));
  row->SetCollect(Variant("type"), Variant(FieldType));
  row->SetCollect(Variant("required"), Variant(Required));
  row->SetCollect(Variant("visible"), Variant(Visible));
  row->SetCollect(Variant("order"), Variant(newOrder));
  row->SetCollect(Variant("default"), Variant(Default));
  row->SetCollect(Variant("FKCategory"), Variant(FKCategory));
  row->Update(com::Missing(), com::Missing());
  row->Close();
  tx.Commit();
}

const com::DispatchTable& FieldDefinition::Table() const {
  using F = FieldDefinition;
// Turns one member name into a late-bound property of the same name, expecting a matching pair of
// functions: id needs idGet and idPut.
#define BV_MEMBER(Name) .Property(#Name, &F::Name##Get, &F::Name##Put)
  static const auto table = com::DispatchTable::Build<F>("FieldDefinition")
      BV_MEMBER(id) BV_MEMBER(FieldType) BV_MEMBER(Caption) BV_MEMBER(Description) BV_MEMBER(Required)
      BV_MEMBER(Visible) BV_MEMBER(ColumnSpan) BV_MEMBER(Default) BV_MEMBER(Order) BV_MEMBER(Reserved)
      BV_MEMBER(FKCategory)
      .Method("Update", &F::Update)
      .Done();
#undef BV_MEMBER
  return table;
}

// ---- values of new donors and gifts ----

void CustomFields::GetCustomFieldValues(const Variant& DonorType, Variant& oObject) {
  // Hidden fields and ids without a column are skipped, so whatever the object holds for them
  // stays untouched.
  for (const SlotDefault& d : Defaults(DonorType)) {
    if (!d.visible) continue;
    const std::string name = SlotColumn(d.id, false);
    if (name.empty()) continue;
    const Variant value(d.value);
    // These comparisons rely on SlotColumn having refused the gaps: an id that gets past 25 and is
    // at most 59 must be one of the date slots 50 to 59.
    if (d.id <= 25) {
      com::Put(oObject, name, value);
    } else if (d.id <= 59) {
      // A default that is no date clears the member to Empty, where SetCustomFields writes Null to
      // the record set.
      com::Put(oObject, name, com::IsDate(value) ? Variant(value.ToDate()) : Variant());
    } else if (IsNumberRange(d.id) && com::IsNumeric(value)) {
      // The default's text is put as it is; IsNumeric only decides whether it is put at all.
      com::Put(oObject, name, value);
    }
  }
}

void CustomFields::SetCustomFields(const Variant& DonorType, Variant& ret) {
  // ret(name) = value: the record set's default member, indexed by the field's name.
  auto put = [&ret](const std::string& name, const Variant& value) {
    // The index comes first and the new value last.
    Variant args[2] = {Variant(name), value};
    com::InvokeChecked(com::DispatchOf(ret), com::DISPID_VALUE, com::DISPATCH_PROPERTYPUT, args);
  };
  // Unlike GetCustomFieldValues, this loop does not test visible: each definition it is given is
  // written if its slot has a column.
  for (const SlotDefault& d : Defaults(DonorType)) {
    const std::string name = SlotColumn(d.id, true);
    if (name.empty()) continue;
    const Variant value(d.value);
    if (d.id <= 25) {
      put(name, value);
    } else if (d.id <= 59) {
      put(name, com::IsDate(value) ? Variant(value.ToDate()) : Variant::Null());
    } else if (IsNumberRange(d.id) && com::IsNumeric(value)) {
      put(name, value);
    }
  }
}

// ---- the field dialogs ----

Variant CustomFields::DeleteField(const Variant& CustomType) {
  // Nothing is deleted in this method. It opens the page for the given type and hands the dialog's
  // ReturnValue to the caller.
  return OpenFieldDialog({{"customtype", CustomType}}, "fields-dialog-delete-field.htm", Variant(550), Variant(468));
}

Variant CustomFields::AddField(const Variant& CustomType) {
  return OpenFieldDialog({{"customtype", CustomType}}, "fields-dialog-add-field.htm", Variant(550), Variant(468));
}

// The page needs the field's id as well as the type. Width and height are passed as omitted, so no
// size is set here.
Variant CustomFields::EditField(const Variant& CustomType, const Variant& FieldId) {
  return OpenFieldDialog({{"customtype", CustomType}, {"id", FieldId}}, "fields-dialog-edit-field.htm",
                         com::Missing(), com::Missing());
}

// Late-bound callers find the methods by these strings. DefinitionsOf itself asks for
// "Definitions" and "Definitions2", so a renamed entry would fail only at run time.
const com::DispatchTable& CustomFields::Table() const {
  using C = CustomFields;
  static const auto table = com::DispatchTable::Build<C>("CustomFields")
                                .Method("Definitions", &C::Definitions)
                                .Method("Definitions2", &C::Definitions2)
                                .Method("DeleteField", &C::DeleteField)
                                .Method("AddField", &C::AddField)
                                .Method("EditField", &C::EditField)
                                .Method("GetCustomFieldValues", &C::GetCustomFieldValues)
                                .Method("SetCustomFields", &C::SetCustomFields)
                                .Method("GetNewFieldDefinition", &C::GetNewFieldDefinition)
                                .Done();
  return table;
}

}  // namespace benivo
