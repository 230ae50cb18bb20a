// The criterion editor (QueryBuilderDetails.h).
#include "Helpers.h"
#include "bvcontrols/QueryBuilderDetails.h"
#include "bvcontrols/DropdownControl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "procedures/date_presets.h"
#include "procedures/international.h"
#include "procedures/text.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "grid/grid.h"

namespace bvcontrols {
namespace {

using com::Variant;
using detail::Given;
using detail::IsSet;
using detail::Split;
using detail::Trim;

// Both compare links show this caption while no field is picked. Whether a field is picked is
// decided by compareField_ being empty or not, never by comparing this text.
constexpr const char* kSelectField = "Select a field to compare";

// The search resumes behind the inserted text, so a replacement that contains the pattern cannot
// loop: doubling the quote in a"b gives a""b and stops. An empty pattern would match at each
// position, hence the early return.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}


// Null, Empty and a missing argument all read as empty text, so callers need no test of their own.
// Other values go through ToString, whose ComError passes on to the caller; the list loader
// catches it for a single row.
std::string Text(const Variant& v) {
  if (v.IsNull() || v.IsEmpty() || v.IsMissing()) return {};
  return v.ToString();
}

// An XPath string literal for any text (apostrophes and quotes included).
std::string XPathLiteral(const std::string& s) {
  if (s.find('\'') == std::string::npos) return "'" + s + "'";
  if (s.find('"') == std::string::npos) return "\"" + s + "\"";
  // XPath 1.0 has no escape inside a literal, so text holding both kinds of quote is cut at the
  // apostrophes and joined again: a'b"c becomes concat('a',"'",'b"c').
  std::string out = "concat(";
  const auto parts = Split(s, '\'');
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ",\"'\",";
    out += "'" + parts[i] + "'";
  }
  return out + ")";
}

// A number as plain decimal text with a point (the locale-neutral form).
std::string USNumber(double v) {
  // to_chars ignores the locale and writes the shortest text that reads back as the same double.
  // That takes far fewer than 64 characters, so the buffer cannot run out.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A number as the stored context writes it: "." before decimals, no grouping, at most 15
// significant digits.
std::string ContextNumber(double v) { return benivo::modInternational::DoubleToString(v); }

// The amount or number a box holds, when the whole text is one, read as the user's regional
// settings write it ("$1,250.50", "£12.50", "1.250,50 €", "-3", "12").
std::optional<double> NumberIn(const std::string& text) {
  // The tests run from cheap to strict: blank text, then the placing of the thousands marks, then
  // the parse. The last test also turns away infinity and NaN, which would defeat the comparisons
  // of bounds in InputProblem.
  if (Trim(text).empty()) return std::nullopt;
  if (!com::ThousandsMarksInPlace(text)) return std::nullopt;
  double v = 0;
  if (!com::ParseNumber(text, v) || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The numeric value of an amount entry: 0 when it holds no number.
double AmountOf(const std::string& text) { return NumberIn(text).value_or(0); }

// How the user types a day, in words and by example ("day/month/year, such as 15/3/2024").
std::string DateFormHint() {
  // The words follow the regional order letter by letter, with the separator put before every part
  // but the first: D, M, Y with a slash gives day/month/year.
  const com::RegionalSettings& r = com::Regional();
  std::string words;
  for (char part : r.dateOrder)
    words += (words.empty() ? "" : r.dateSeparator) + std::string(part == 'M' ? "month" : part == 'D' ? "day" : "year");
  // The example day is 15, which cannot be a month, so the sample date shows the order of its
  // parts without doubt.
  com::DateParts p;
  p.year = 2024, p.month = 3, p.day = 15;
  double days = 0;
  com::DateFromParts(p, days);
  return words + ", such as " + com::FormatDate(com::Date{days});
}

// The result is a day count whose fraction may carry a time of day, so code that counts whole days
// has to floor it first. Blank text and text that does not convert both give nullopt, not an
// error.
std::optional<double> DateOf(const std::string& text) {
  if (Trim(text).empty()) return std::nullopt;
  try {
    return Variant(text).ToDate().days;
  } catch (const com::ComError&) {
    return std::nullopt;
  }
}

// Used by SetContext for operator codes, option indexes and flags. The conversion's own error is
// replaced by error 13 with the offending text in it, so that the caller sees which part of the
// context was bad.
std::int32_t WholeNumber(const std::string& text) {
  try {
    return Variant(text).ToInt32();
  } catch (const com::ComError&) {
    throw com::ComError(com::HResultFromErrorNumber(13), "QueryBuilderDetails.SetContext",
                        "Type mismatch: '" + text + "' is not a number.");
  }
}

// Being marked noreturn, it lets SetContext index the parts straight after the count test. The
// count has to be tested first, since indexing a vector past its end is not checked.
[[noreturn]] void MissingPart() {
  throw com::ComError(com::HResultFromErrorNumber(9), "QueryBuilderDetails.SetContext",
                      "Subscript out of range: the context lacks a part its criterion needs.");
}

// Sets a flag for the life of a scope, so a failure half-way never leaves it set.
class FlagScope {
 public:
  // The destructor writes false and does not bring back the former value. When two scopes on one
  // flag are nested, the end of the inner one therefore clears the flag for the outer one as well.
  explicit FlagScope(bool& f) : f_(f) { f_ = true; }
  ~FlagScope() { f_ = false; }

 private:
  // Held by reference, so the flag has to outlive the scope. The uses below pass members of the
  // editor, which do.
  bool& f_;
};

}  // namespace

// Built on the first call and shared by all category objects from then on. The names are those by
// which late-bound callers reach the fields, so renaming one breaks such callers without a compile
// error.
const com::DispatchTable& QueryBuilderCategory::Table() const {
  static const auto table = com::DispatchTable::Build<QueryBuilderCategory>("QueryBuilderCategory")
      .Property("Id", &QueryBuilderCategory::GetId, &QueryBuilderCategory::SetId)
      .Property("Name", &QueryBuilderCategory::GetName, &QueryBuilderCategory::SetName)
      .Property("DetailsType", &QueryBuilderCategory::GetDetailsType, &QueryBuilderCategory::SetDetailsType)
      .Property("DetailsSubType", &QueryBuilderCategory::GetDetailsSubType, &QueryBuilderCategory::SetDetailsSubType)
      .Property("Details", &QueryBuilderCategory::GetDetails, &QueryBuilderCategory::SetDetails)
      .Property("Description", &QueryBuilderCategory::GetDescription, &QueryBuilderCategory::SetDescription)
      .Property("DescriptionDefault", &QueryBuilderCategory::GetDescriptionDefault, &QueryBuilderCategory::SetDescriptionDefault)
      .Property("Sql", &QueryBuilderCategory::GetSql, &QueryBuilderCategory::SetSql)
      .Property("SqlDefault", &QueryBuilderCategory::GetSqlDefault, &QueryBuilderCategory::SetSqlDefault)
      .Property("SqlBase", &QueryBuilderCategory::GetSqlBase, &QueryBuilderCategory::SetSqlBase)
      .Property("ModuleId", &QueryBuilderCategory::GetModuleId, &QueryBuilderCategory::SetModuleId)
      .Property("ModuleDisplay", &QueryBuilderCategory::GetModuleDisplay, &QueryBuilderCategory::SetModuleDisplay)
      .Done();
  return table;
}

// Creates the controls that Render sends and that Select accepts. Select throws for an index that
// is not in its group, so an option has to be entered here before input or a stored context can
// name it.
QueryBuilderDetails::QueryBuilderDetails() {
  for (const char* group : {"CurrencyRadio", "NumberRadio"}) {
    ui_.options[group][0].caption = "Is less than";
    ui_.options[group][1].caption = "Is greater than";
    ui_.options[group][2].caption = "Is between";
    // "Is equal to" has index 5 while 3 and 4 stay unused. The index is not the operator code of
    // the stored context: GetContext writes this option as 6 for a typed value and as 5 for a
    // compared field.
    ui_.options[group][5].caption = "Is equal to";
  }
  // The date group counts differently from the amount and number groups: "Is between" is index 3
  // here and 2 there. Code that tests for a range has to use the index of its own group.
  const char* dates[] = {"Is equal to", "Is less than", "Is greater than", "Is between"};
  for (int i = 0; i < 4; ++i) ui_.options["DateRadio"][i].caption = dates[i];
  // operator[] alone creates the two options. Their captions come later from the category's
  // details, in LoadCategoryDetails.
  ui_.options["YesNoRadio1"][0];
  ui_.options["YesNoRadio1"][1];
  for (const char* e : {"CurrencyEdit1", "CurrencyEdit2", "NumberEdit1", "NumberEdit2", "DateEdit1", "DateEdit2", "MatchEdit"})
    ui_.entries[e];
  ui_.entries["UnitNumber"].text = "0";
  ui_.labels["lblCurrencyFieldCompareLink"].caption = kSelectField;
  ui_.labels["lblNumberFieldCompareLink"].caption = kSelectField;
  for (const char* l : {"CurrencyLabel", "NumberLabel", "DateLabel"}) ui_.labels[l].caption = "__";
  ui_.labels["UnitNumberLabel"];
  // The buttons are kept among the labels. For a label the selected flag means that it is shown,
  // and Render sends it to the page under that name.
  ui_.labels["GoButton"].caption = "Go";
  ui_.labels["ListAll"].caption = "Check All";
  ui_.labels["ListNone"].caption = "Uncheck All";
  ui_.checkIgnoreYear.caption = "Do not include year in the date comparison";
}

QueryBuilderDetails::~QueryBuilderDetails() = default;

// Render does nothing while the control is not attached. State set before that time is kept in ui_
// and goes out whole with the first drawing that is let through.
void QueryBuilderDetails::OnAttach() {
  backColor_ = ColorParam(*this, "BackColor", SystemColor(5));
  Render();
}

// Makes a category on first use, so the other methods need no null test. SetCategory and
// ClearCategory put another object in its place, so a reference taken from here must not be used
// after either of them has run.
QueryBuilderCategory& QueryBuilderDetails::Category() {
  if (!category_) category_ = com::MakeObject<QueryBuilderCategory>();
  return *category_;
}

// The new state is sent to the page before the event is raised, so a handler runs after the
// drawing it reacts to. Code that must not raise the event calls Render alone.
void QueryBuilderDetails::Changed() {
  Render();
  Fire("Changed");
}

// The title is left out of the call altogether when there is none, which leaves the choice of a
// default to the shell.
void QueryBuilderDetails::Message(const std::string& text, const char* title) {
  Variant shell = com::Get(app_, "Shell");
  if (title) com::Call(shell, "MsgBox", text, title);
  else com::Call(shell, "MsgBox", text);
}

// ---- set-up ----

void QueryBuilderDetails::Initialize(const Variant& app, const Variant& listType) {
  // Has to run before a category is loaded: the list query, the presets, the messages and the
  // compare menu all go through app_ or schemaDom_. Deref keeps the object itself and not a
  // reference to the caller's variable.
  app_ = app.Deref();
  listType_ = Text(listType);
  // The schema document is looked up once and kept. A failure along this chain goes to the caller,
  // with app_ and listType_ already replaced.
  schemaDom_ = com::Get(com::Get(com::Get(com::Get(app_, "Modules"), "Sievra"), "Schema"), "Dom");
  suppressDateEvents_ = suppressUnitEvents_ = false;
  unitRangeApplied_ = false;
  ShowDetailsPanel();
  Render();
}

void QueryBuilderDetails::SetCategory(const Variant& category) {
  // The element is read into a new category object, which replaces the current one after all parts
  // are read. An unsuitable argument is answered with a message box and leaves the current
  // category as it was.
  const Variant el = category.Deref();
  // Taking the argument as an element fails as the language fails it: a value that is no object
  // is "Object required", an object that is no element "Type mismatch".
  if (!IsSet(el) || !com::HasMember(el, "getAttribute")) {
    Message(std::string("Invalid argument passed to SetDetailCategory(): ") +
            (IsSet(el) ? "Type mismatch" : "Object required"));
    return;
  }
  auto cat = com::MakeObject<QueryBuilderCategory>();
  // A child element's text; `present` tells whether the element is there.
  auto child = [&](const char* name, bool& present) {
    // One flag serves all the reads below, so it is reset at the start of each read; otherwise a
    // part that fails would pass for present because of the one before it.
    present = false;
    try {
      Variant node = com::Call(el, "selectSingleNode", name);
      if (IsSet(node)) {
        present = true;
        return Text(com::Get(node, "text"));
      }
    } catch (const com::ComError&) {
      // a part the element lacks stays empty
    }
    return std::string();
  };
  auto attr = [&](const char* name, bool& present) {
    present = false;
    try {
      Variant a = com::Call(el, "getAttribute", name);
      // getAttribute answers Null for an attribute the element lacks, which tells it apart from
      // one that is there but empty.
      present = !a.IsNull();
      return Text(a);
    } catch (const com::ComError&) {
      return std::string();
    }
  };
  bool p = false;
  cat->Id = attr("id", p);
  cat->Description = child("description", p);
  cat->Name = child("name", p);
  cat->Details = child("details", p);
  cat->DetailsType = com::ToLower(attr("type", p));
  // The optional parts are assigned just when they are there, so an absent one leaves the category
  // object's own default. The initializer runs before the condition, so p already belongs to this
  // read.
  if (std::string s = com::ToLower(attr("subtype", p)); p) cat->DetailsSubType = s;
  cat->Sql = child("sql", p);
  if (std::string s = child("sql-default", p); p) cat->SqlDefault = s;
  if (std::string s = child("sql-base", p); p) cat->SqlBase = s;
  if (std::string s = child("description-default", p); p) cat->DescriptionDefault = s;
  if (std::string s = attr("moduleid", p); p) cat->ModuleId = s;
  if (std::string s = attr("moduledisplay", p); p) cat->ModuleDisplay = s;
  // The swap has to come before the next two calls, since both read the category through
  // Category().
  category_ = cat;
  ShowDetailsPanel();
  LoadCategoryDetails();
  Changed();
}

// Puts in a new object instead of emptying the old one, then runs the same steps as SetCategory,
// so that the panel and the controls follow.
void QueryBuilderDetails::ClearCategory() {
  category_ = com::MakeObject<QueryBuilderCategory>();
  ShowDetailsPanel();
  LoadCategoryDetails();
  Changed();
}

// A type that is not known leaves the panel name empty. The types number and double share one
// panel and differ in the decimals: 0 for number, 2 for double. The comparison is case-sensitive
// and relies on SetCategory having lowered the type.
void QueryBuilderDetails::ShowDetailsPanel() {
  const std::string& t = Category().DetailsType;
  ui_.panel.clear();
  if (t == "list" || t == "currency" || t == "date" || t == "match" || t == "bool") ui_.panel = t;
  if (t == "number" || t == "double") {
    ui_.panel = "number";
    ui_.numberDecimals = t == "double" ? 2 : 0;
  }
}

// Uses find because operator[] would add the missing option. A group or index that does not exist
// counts as not selected.
bool QueryBuilderDetails::Selected(const char* group, int index) const {
  auto g = ui_.options.find(group);
  if (g == ui_.options.end()) return false;
  auto o = g->second.find(index);
  return o != g->second.end() && o->second.selected;
}

// The index is tested before anything changes, so a bad one leaves the selection as it was. The
// handler runs after all flags are set, and so sees the new choice; it ends in Changed, so a
// selection made from code can raise the event too.
void QueryBuilderDetails::Select(const char* group, int index) {
  auto& g = ui_.options[group];
  if (!g.count(index)) throw com::ComError(com::HResultFromErrorNumber(340), "QueryBuilderDetails",
                                           std::string("The option group ") + group + " has no element " + std::to_string(index) + ".");
  const bool was = g[index].selected;
  for (auto& [i, o] : g) o.selected = i == index;
  if (!was) OptionClicked(group);
}

// What Details means depends on the type: a list of pairs or a data set for list, the starting
// text for amounts and numbers, the two captions for bool.
void QueryBuilderDetails::LoadCategoryDetails() {
  QueryBuilderCategory& c = Category();
  const std::string& t = c.DetailsType;
  if (t == "list") {
    ui_.list.clear();
    ui_.listSelected = -1;
    if (c.DetailsSubType == "array") {
      // Parts come in pairs of value and text: 1;Red;2;Blue gives Red with value 1 and Blue with
      // value 2. The test on i + 1 drops a last value that has no text.
      const auto parts = c.Details.empty() ? std::vector<std::string>{} : Split(c.Details, ';');
      for (std::size_t i = 0; i + 1 < parts.size(); i += 2) ui_.list.push_back({parts[i + 1], Variant(parts[i]), false, false});
    } else {
      try {
        // Any other subtype takes Details as the source of a data set. Column 0 is the stored
        // value and column 1 the shown text; a set with one column shows its value.
        Variant rs = com::Call(com::Get(app_, "Document"), "GetDataSet", c.Details);
        const std::int32_t fields = com::Get(com::Get(rs, "Fields"), "Count").ToInt32();
        while (!com::Get(rs, "EOF").ToBool()) {
          Variant f = com::Get(rs, "Fields");
          const Variant value = com::Get(com::Get(f, "Item", std::int32_t{0}), "Value");
          const Variant shown = fields > 1 ? com::Get(com::Get(f, "Item", std::int32_t{1}), "Value") : value;
          std::string text;
          try {
            text = Text(shown);
          } catch (const com::ComError&) {
            text.clear();  // a display text that is not text is skipped
          }
          if (!text.empty()) ui_.list.push_back({text, value, false, false});
          // Reached for skipped rows too. Without the move the loop would stay on the same row and
          // not end.
          com::Call(rs, "MoveNext");
        }
      } catch (const com::ComError& e) {
        // A failure part of the way through is reported, and the rows read before it stay in the
        // list.
        com::Call(com::Get(app_, "Shell"), "ErrorUnexpected",
                  "Query for detail failed to execute (" + c.Details + "). Error: " + e.description());
      }
    }
    ui_.labels["ListAll"].enabled = ui_.labels["ListNone"].enabled = !ui_.list.empty();
  } else if (t == "currency") {
    Select("CurrencyRadio", 5);
    E("CurrencyEdit1") = {c.Details, true, true};
    // Select runs the handler that switches the second box off just when option 5 was not selected
    // yet. Switching it off here covers the case where it already was.
    E("CurrencyEdit2").enabled = false;
    ui_.labels["CurrencyLabel"].enabled = false;
  } else if (t == "number" || t == "double") {
    Select("NumberRadio", 5);
    E("NumberEdit1") = {c.Details, true, true};
    E("NumberEdit2").enabled = false;
    ui_.labels["NumberLabel"].enabled = false;
  } else if (t == "date") {
    E("DateEdit1").text = c.Details;
    // No date option is chosen and the boxes are shut until PresetSelected or SetContext picks the
    // entry for custom dates, which opens them.
    for (auto& [i, o] : ui_.options["DateRadio"]) o.selected = o.enabled = false;
    E("DateEdit1").enabled = E("DateEdit2").enabled = false;
    E("DateEdit1").text = E("DateEdit2").text = "";
    ui_.labels["DateLabel"].enabled = false;
    // Clearing a ticked box from code counts as the user's click, which tells the page.
    if (ui_.checkIgnoreYear.selected) {
      ui_.checkIgnoreYear.selected = false;
      Changed();
    }
    FillPresets();
  } else if (t == "bool") {
    // Without captions the two options keep their former text and selection.
    if (Trim(c.Details).empty()) return;
    const auto parts = Split(c.Details, ';');
    // Yes;No captions option 0 with Yes and option 1 with No. Further parts are ignored, since the
    // group has no more than these two options.
    for (std::size_t i = 0; i < parts.size() && i < 2; ++i) R("YesNoRadio1", static_cast<int>(i)).caption = parts[i];
    Select("YesNoRadio1", 0);
    R("YesNoRadio1", 1).selected = false;
  }
}

// DatePresets receives true for document type 1 and false for any other. A provider that cannot
// answer counts as type 0, so the list is filled in either case.
void QueryBuilderDetails::FillPresets() {
  std::int32_t type = 0;
  try {
    type = com::Call(com::Get(app_, "Provider"), "GetDocumentType").ToInt32();
  } catch (const com::ComError&) {
    type = 0;
  }
  ui_.presets.clear();
  // The order of this list matters beyond its display: PresetAllowsIgnoreYear and
  // LoadDateRangeFromSelection test curSel against fixed positions. A preset added or moved in the
  // middle needs those numbers changed as well.
  for (const benivo::DatePreset& p : benivo::DatePresets(type == 1)) ui_.presets.emplace_back(p.caption, p.itemData);
  ui_.curSel = 0;
  E("UnitNumber").visible = E("UnitNumber").enabled = false;
  ui_.labels["UnitNumberLabel"] = {false, true, ""};
  ui_.labels["UnitNumberLabel"].enabled = false;
  ui_.labels["GoButton"].enabled = false;
}

// ---- input events ----

void QueryBuilderDetails::OptionClicked(const std::string& group) {
  // "Is between" opens the second box and shuts the compare link, since a comparison with a field
  // has one side and no range. A field picked before is dropped for the same reason; GetContext
  // has field codes for less, greater and equal alone.
  if (group == "CurrencyRadio" || group == "NumberRadio") {
    const bool currency = group == "CurrencyRadio";
    const bool between = Selected(group.c_str(), 2);
    E(currency ? "CurrencyEdit2" : "NumberEdit2").enabled = between;
    ui_.labels[currency ? "CurrencyLabel" : "NumberLabel"].enabled = between;
    ui_.labels[currency ? "lblCurrencyFieldCompareLink" : "lblNumberFieldCompareLink"].enabled = !between;
    if (between) ClearCompareField();
  } else if (group == "DateRadio") {
    const bool between = Selected("DateRadio", 3);
    E("DateEdit2").enabled = between;
    ui_.labels["DateLabel"].enabled = between;
  }
  Changed();
}

// A typed value and a compared field exclude each other, so typing in an amount or number box
// drops the field. The flag holds this back while the editor itself writes the boxes.
void QueryBuilderDetails::EditChanged() {
  if (suppressEditEvents_) return;
  ClearCompareField();
  Changed();
}

// The menu is created on first opening, so it may not exist yet. Emptying compareField_ is what
// turns the criterion back to the typed value; the captions just follow.
void QueryBuilderDetails::ClearCompareField() {
  if (IsSet(menu_)) com::Call(menu_, "Reset");
  ui_.labels["lblCurrencyFieldCompareLink"].caption = kSelectField;
  ui_.labels["lblNumberFieldCompareLink"].caption = kSelectField;
  compareField_.clear();
}

// All input of the page comes in here, told apart by control name. Option groups are looked up
// first, by their key in ui_.options, so a new group needs no branch of its own.
void QueryBuilderDetails::UserInput(const std::string& name, const Variant& index, const Variant& value) {
  const int i = index.IsMissing() || index.IsEmpty() || index.IsNull() ? 0 : index.ToInt32();
  if (ui_.options.count(name)) {
    // The user's click runs the group's handler whether or not the button was selected already;
    // a selection from code runs it only for a button that was not.
    auto& group = ui_.options[name];
    const bool already = group.count(i) && group[i].selected;
    Select(name.c_str(), i);
    if (already) OptionClicked(name);
  } else if (name == "CurrencyEdit1" || name == "CurrencyEdit2" || name == "NumberEdit1" || name == "NumberEdit2") {
    // The text is stored as typed, good or bad. InputProblem judges it later, so the user can pass
    // through unfinished text such as a lone minus sign.
    E(name.c_str()).text = Text(value);
    EditChanged();
  } else if (name == "DateEdit1" || name == "DateEdit2") {
    E(name.c_str()).text = Text(value);
    if (!suppressDateEvents_) Changed();
  } else if (name == "DateEdit1Blur" || name == "DateEdit2Blur") {
    // A date box being left tells the page always, whether or not its text changed.
    Changed();
  } else if (name == "MatchEdit") {
    // The box refuses what would break the stored criterion or its pattern.
    std::string t;
    // The colon separates the parts of the stored context, and the percent sign is the pattern
    // character that GetFormattedSql makes out of an asterisk. Typing a:b% leaves ab.
    for (char ch : Text(value))
      if (ch != '%' && ch != ':' && ch != '"') t += ch;
    // The cut comes after the filtering, so refused characters do not use up the 50. The count is
    // in char units of the string.
    E("MatchEdit").text = t.substr(0, 50);
    Changed();
  } else if (name == "UnitNumber") {
    // Keeps the first five digits and drops everything else: 1a2-3 becomes 123. The largest count
    // is thus 99999, which fits the 32-bit conversions that read it.
    std::string digits;
    for (char ch : Text(value))
      if (ch >= '0' && ch <= '9' && digits.size() < 5) digits += ch;
    E("UnitNumber").text = digits;
    if (!changingPreset_ && !suppressUnitEvents_) {
      // A new count makes the dates worked out for the old one stale. They are emptied and the
      // range is marked as not applied, so IsComplete answers false until Go has been clicked.
      unitRangeApplied_ = false;
      ui_.labels["GoButton"].enabled = true;
      ResetDates();
      Changed();
    }
  } else if (name == "CheckIgnoreYear") {
    ui_.checkIgnoreYear.selected = value.ToBool();
    Changed();
  } else if (name == "CheckIgnoreYearBlur") {
    Changed();
  } else if (name == "Combobox1") {
    PresetSelected(i);
  } else if (name == "GoButton") {
    GoButton_OnClick();
  } else if (name == "ListList") {
    // The index is the item and the value is the column. A missing column counts as 0, the one
    // ListItemClick acts on.
    ListItemClick(i, value.IsMissing() ? 0 : value.ToInt32());
  } else if (name == "ListListSelect") {
    // A position outside the list is ignored and the former selection stays. Render suffices here,
    // because selecting an item does not alter the criterion.
    if (i >= 0 && static_cast<std::size_t>(i) < ui_.list.size()) ui_.listSelected = i;
    Render();
  } else if (name == "ListAll") {
    CheckAll(true);
  } else if (name == "ListNone") {
    CheckAll(false);
  } else if (name == "key") {
    KeyPress(i);
  } else if (name == "lblCurrencyFieldCompareLink") {
    OpenFieldMenu("currency", "");
  } else if (name == "lblNumberFieldCompareLink") {
    // Whole and decimal fields can be compared with one another, so each of the two types is
    // passed together with the other. Empty types make FillFieldMenu return at once, with nothing
    // added to the menu.
    const std::string& t = Category().DetailsType;
    if (t == "number") OpenFieldMenu("number", "double");
    else if (t == "double") OpenFieldMenu("double", "number");
    else OpenFieldMenu("", "");
  } else {
    throw com::ComError(com::E_INVALIDARG, "QueryBuilderDetails.UserInput", "The editor has no control '" + name + "'.");
  }
}

void QueryBuilderDetails::SetMaxChecked(const Variant& v) {
  // The range is tested before the cast, because casting a double outside the int32 range is
  // undefined. Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. So -2147483648.5
  // still fits, while 2147483647.5 would round up out of range. Written as a negation, the test
  // also refuses NaN.
  const double d = v.ToDouble();
  if (!(d >= -2147483648.5 && d < 2147483647.5))
    throw com::ComError(com::HResultFromErrorNumber(6), "QueryBuilderDetails.MaxChecked", "Overflow");
  maxChecked_ = static_cast<std::int32_t>(com::RoundHalfEven(d));
}

// ---- checked list ----

std::int32_t QueryBuilderDetails::GetCheckedCount(const std::vector<QueryListItem>& list) {
  // Counted anew for each call, so there is no running total that the different ways of checking
  // items would have to keep in step.
  std::int32_t n = 0;
  for (const auto& item : list) n += item.checked ? 1 : 0;
  return n;
}

void QueryBuilderDetails::ListItemClick(int item, int column) {
  if (column != 0 || item < 0 || static_cast<std::size_t>(item) >= ui_.list.size()) return;
  QueryListItem& it = ui_.list[static_cast<std::size_t>(item)];
  // The lock is tested before the limit, since a locked item may not be unchecked either. Locks
  // come from checking or restoring a whole list that is longer than the limit.
  if (it.locked) {
    Message("The maximum amount of individual items that can be selected is " + std::to_string(maxChecked_) +
            ".     \r\n\r\nClick 'Uncheck All' to make individual selections");
    return;
  }
  if (!it.checked) {
    // A limit of 0 means no limit for single clicks. With a limit of 3 and three items checked a
    // fourth is refused, while unchecking stays possible because this test is on the checking
    // side.
    if (maxChecked_ != 0 && GetCheckedCount(ui_.list) >= maxChecked_) {
      Message("You may only select a maximum of " + std::to_string(maxChecked_) + " individual items.     ");
      return;
    }
    it.checked = true;
  } else {
    it.checked = false;
  }
  Changed();
}

void QueryBuilderDetails::CheckAll(bool check) {
  const auto n = static_cast<std::int64_t>(ui_.list.size());
  // A list longer than the limit (0 included) checked as a whole is locked, so that no single
  // item can be unchecked until the whole list is unchecked again.
  const bool beyond = n > maxChecked_;
  for (auto& item : ui_.list) {
    // Check All is not stopped by the limit. With 10 items and a limit of 3 all 10 are checked and
    // locked; with 2 items both are checked and stay free. Uncheck All passes false to both flags
    // and so lifts the locks too.
    item.checked = check;
    if (beyond) item.locked = check;
  }
  Changed();
}

void QueryBuilderDetails::KeyPress(int code) {
  // At the limit every key is answered with the message, the space bar included.
  if (maxChecked_ != 0 && GetCheckedCount(ui_.list) >= maxChecked_) {
    Message("You may only select a maximum of " + std::to_string(maxChecked_) + " items");
    return;
  }
  if (code != 32) return;
  // The space bar toggles the selected item; with none selected it changes nothing, and the
  // editor still reports the key as a change.
  if (ui_.listSelected >= 0 && static_cast<std::size_t>(ui_.listSelected) < ui_.list.size()) {
    QueryListItem& it = ui_.list[static_cast<std::size_t>(ui_.listSelected)];
    it.checked = !it.checked;
  }
  Changed();
}

// ---- field-compare menu ----

void QueryBuilderDetails::EnsureMenu() {
  // One menu serves all openings and is emptied and refilled each time. The callback holds a bare
  // this, so it must not be raised after the editor is gone.
  if (!IsSet(menu_)) menu_ = detail::CreateFlatmenu(app_, [this](std::int32_t id) { FieldMenuClick(id); }, menuSink_);
}

void QueryBuilderDetails::FillFieldMenu(const std::string& type1, const std::string& type2) {
  if (type1.empty()) return;
  // A category marked compare="no" (its field is tested in a subquery) is no field to compare with.
  const std::string typeTest =
      "(@type=" + XPathLiteral(type1) + " or @type=" + XPathLiteral(type2) + ") and not(@compare='no')";
  // The query for the groups is repeated in FieldMenuClick and has to give the same nodes in the
  // same order there, because the item numbers are positions in these results.
  const std::string base = "/builder/action[@type='0']/type[@id=" + XPathLiteral(listType_) + "]";
  Variant groups = com::Call(schemaDom_, "selectNodes", base + "/groups/group");
  const std::int32_t ng = com::Get(groups, "length").ToInt32();
  for (std::int32_t g = 0; g < ng; ++g) {
    // An item number is (g + 1) * 1000 + j: the sixth category of the third group, g = 2 and j =
    // 5, gets 3005. Numbers thus stay above 0, and a group has room for 1000 categories before it
    // runs into the next one's numbers.
    const std::int32_t baseId = (g + 1) * 1000;
    Variant group = com::Call(groups, "item", g);
    const std::string op = Text(com::Call(group, "getAttribute", "operation"));
    // A group without an operation is open to everyone; one with an operation is shown when the
    // security object allows it. A skipped group still uses up its g, so the numbers of the others
    // do not shift.
    if (!op.empty() && !com::Call(com::Get(app_, "Security"), "IsAllowed", op).ToBool()) continue;
    const std::string id = Text(com::Call(group, "getAttribute", "id"));
    if (id.empty()) continue;
    Variant sub = com::Call(app_, "CreateObject", "QUORVANE.FlatMenu.1");
    std::string path;
    if (id == "custom" || id == "customgift")
      path = "/builder/action[@type='common']/type[@id='common' and @name='common']/category[@group=" + XPathLiteral(id) +
             " and " + typeTest + "]";
    else
      path = base + "/category[@group=" + XPathLiteral(id) + " and " + typeTest + "]";
    Variant cats = com::Call(schemaDom_, "selectNodes", path);
    const std::int32_t nc = com::Get(cats, "length").ToInt32();
    int items = 0;
    for (std::int32_t j = 0; j < nc; ++j) {
      Variant cat = com::Call(cats, "item", j);
      // The category being edited is not offered for comparison with itself.
      if (Text(com::Call(cat, "getAttribute", "id")) == Category().Id) continue;  // keeps its number
      Variant name = com::Call(cat, "selectSingleNode", "name");
      com::Call(sub, "AppendItem", std::int32_t{0}, IsSet(name) ? Text(com::Get(name, "text")) : std::string(), baseId + j);
      ++items;
    }
    // The submenu is attached after its items are known, so a group without a fitting category
    // does not show up as an empty entry.
    if (items) com::Call(menu_, "AppendPopup", std::int32_t{0}, Text(com::Call(group, "getAttribute", "name")), sub);
  }
}

// Opening the menu already drops the field picked earlier, so closing it without a choice leaves
// the typed value in force. Both branches reset the menu; without that, each opening would add the
// groups once more.
void QueryBuilderDetails::OpenFieldMenu(const std::string& type1, const std::string& type2) {
  EnsureMenu();
  if (!compareField_.empty()) ClearCompareField();
  else com::Call(menu_, "Reset");
  FillFieldMenu(type1, type2);
  ShowFieldMenu();
}

void QueryBuilderDetails::ShowFieldMenu() {
  // The menu opens at the pointer. Testing the sink before using the answer of Track keeps one
  // choice from being handled twice, by the callback and again here.
  const win::POINT pt = PointerPosition();
  const Variant chosen = com::Call(menu_, "Track", std::int32_t{pt.x}, std::int32_t{pt.y});
  // A menu that raises no Click to this editor answers its choice from Track.
  if (!menuSink_.Connected() && !chosen.IsEmpty()) FieldMenuClick(chosen.ToInt32());
}

void QueryBuilderDetails::FieldMenuClick(std::int32_t id) {
  const std::string t = Category().DetailsType;
  const std::string other = t == "number" ? "double" : t == "double" ? "number" : "";
  if (id > 0) {
    // Undoes the numbering of FillFieldMenu: 3005 gives g = 3005 / 1000 - 1 = 2 and j = 3005 -
    // 3000 = 5.
    const std::int32_t g = id / 1000 - 1, j = id - (g + 1) * 1000;
    Variant groups = com::Call(schemaDom_, "selectNodes",
                               "/builder/action[@type='0']/type[@id=" + XPathLiteral(listType_) + "]/groups/group");
    Variant group = com::Call(groups, "item", g);
    if (IsSet(group)) {
      const std::string groupName = Text(com::Call(group, "getAttribute", "name"));
      const std::string groupId = Text(com::Call(group, "getAttribute", "id"));
      const std::string typeTest =
          "(@type=" + XPathLiteral(t) + " or @type=" + XPathLiteral(other) + ") and not(@compare='no')";
      // The menu listed the shared custom groups from the common type; the pick reads them there too.
      const std::string path =
          groupId == "custom" || groupId == "customgift"
              ? "/builder/action[@type='common']/type[@id='common' and @name='common']/category[@group=" +
                    XPathLiteral(groupId) + " and " + typeTest + "]"
              : "/builder/action[@type='0']/type[@id=" + XPathLiteral(listType_) + "]/category[@group=" +
                    XPathLiteral(groupId) + " and " + typeTest + "]";
      // The path, with its type test, has to match the one that filled the menu; a looser or
      // tighter test would make position j name another category.
      Variant cat = com::Call(com::Call(schemaDom_, "selectNodes", path), "item", j);
      if (IsSet(cat)) {
        Variant name = com::Call(cat, "selectSingleNode", "name");
        // The form of group, then >, then name is relied on by GetFormattedDescription, which
        // takes what follows the first > as the field's name.
        const std::string caption = groupName + " > " + (IsSet(name) ? Text(com::Get(name, "text")) : std::string());
        {
          FlagScope quiet(suppressEditEvents_);
          if (t == "currency") {
            ui_.labels["lblCurrencyFieldCompareLink"].caption = caption;
            // The boxes get 0 as a filler while a field is compared. The checks and the context go
            // by compareField_ then and do not read these texts.
            E("CurrencyEdit1").text = E("CurrencyEdit2").text = "0";
          } else {
            ui_.labels["lblNumberFieldCompareLink"].caption = caption;
            E("NumberEdit1").text = E("NumberEdit2").text = "0";
          }
        }
        Variant sql = com::Call(cat, "selectSingleNode", "sql");
        // The three parts, SQL, category id and module id, are what GetContext puts behind
        // fieldcompare in the stored context. SetCompareField builds the same form.
        compareField_ = (IsSet(sql) ? Text(com::Get(sql, "text")) : std::string()) + ":" +
                        Text(com::Call(cat, "getAttribute", "id")) + ":" + Text(com::Call(cat, "getAttribute", "moduleid"));
      }
    }
  }
  // Runs for a dismissed menu or a category that was not found as well, since opening the menu may
  // have dropped the earlier field.
  Changed();
}

void QueryBuilderDetails::SetCompareField(const std::string& sql, const std::string& categoryId) {
  // The field is looked for under the current list type first and then under the common type. The
  // caption and compareField_ are set after all lookups, so an error from here leaves both as they
  // were.
  Variant node = com::Call(schemaDom_, "selectSingleNode",
                           "/builder/action/type[@id=" + XPathLiteral(listType_) + "]/category[@id=" + XPathLiteral(categoryId) + "]");
  if (!IsSet(node))
    node = com::Call(schemaDom_, "selectSingleNode", "/builder/action/type[@id='common']/category[@id=" + XPathLiteral(categoryId) + "]");
  if (!IsSet(node))
    throw com::ComError(com::HResultFromErrorNumber(91), "QueryBuilderDetails.SetContext",
                        "The compared field '" + categoryId + "' is not in the builder schema.");
  Variant nameNode = com::Call(node, "selectSingleNode", "name");
  if (!IsSet(nameNode))
    throw com::ComError(com::HResultFromErrorNumber(91), "QueryBuilderDetails.SetContext",
                        "The compared field '" + categoryId + "' has no name in the builder schema.");
  const std::string fieldName = Text(com::Get(nameNode, "text"));
  // A missing group attribute comes back as Null and is refused here. Text would turn it into an
  // empty id, and the next lookup would fail with a less exact message.
  const Variant group = com::Call(node, "getAttribute", "group");
  if (group.IsNull())
    throw com::ComError(com::HResultFromErrorNumber(94), "QueryBuilderDetails.SetContext", "Invalid use of Null: the field has no group.");
  Variant groupNode = com::Call(schemaDom_, "selectSingleNode",
                                "/builder/action[@type='0']/type[@id=" + XPathLiteral(listType_) + "]/groups/group[@id=" +
                                    XPathLiteral(Text(group)) + "]");
  if (!IsSet(groupNode))
    throw com::ComError(com::HResultFromErrorNumber(91), "QueryBuilderDetails.SetContext",
                        "The group of the compared field is not in the builder schema.");
  std::string moduleId;
  try {
    moduleId = Text(com::Call(node, "getAttribute", "moduleid"));
  } catch (const com::ComError&) {
    moduleId.clear();  // a field without a module
  }
  const std::string caption = Text(com::Call(groupNode, "getAttribute", "name")) + " > " + fieldName;
  ui_.labels[Category().DetailsType == "currency" ? "lblCurrencyFieldCompareLink" : "lblNumberFieldCompareLink"].caption = caption;
  // The SQL text is the one from the stored context, while the module id is read afresh from the
  // schema.
  compareField_ = sql + ":" + categoryId + ":" + moduleId;
}

// ---- dates and presets ----

std::string QueryBuilderDetails::ItemData() const {
  // The definition behind the selected preset: 999 stands for dates the user enters, and a text of
  // three parts split by colons carries the SQL of its two bounds. A position outside the list
  // gives an empty text, which matches neither form.
  if (ui_.curSel < 0 || static_cast<std::size_t>(ui_.curSel) >= ui_.presets.size()) return {};
  return ui_.presets[static_cast<std::size_t>(ui_.curSel)].second;
}

bool QueryBuilderDetails::HasUnitValue(std::string* unitName) const {
  // A preset needs a count when its definition holds the placeholder. Finding it also proves that
  // curSel is a valid position, because ItemData is empty otherwise; the caption can therefore be
  // indexed without another test.
  const bool unit = com::ToUpper(ItemData()).find("{XUNITVALUE}") != std::string::npos;
  if (unitName) {
    unitName->clear();
    if (unit) {
      const std::string caption = com::ToUpper(ui_.presets[static_cast<std::size_t>(ui_.curSel)].first);
      // The order of the tests matters: a caption with FISCAL YEAR in it also contains YEAR, so
      // the longer name has to be tried first. A caption that names no unit leaves the unit empty.
      if (caption.find("DAY") != std::string::npos) *unitName = "Day";
      else if (caption.find("WEEK") != std::string::npos) *unitName = "Week";
      else if (caption.find("MONTH") != std::string::npos) *unitName = "Month";
      else if (caption.find("FISCAL YEAR") != std::string::npos) *unitName = "Fiscal Year";
      else if (caption.find("YEAR") != std::string::npos) *unitName = "Year";
    }
  }
  return unit;
}

bool QueryBuilderDetails::PresetAllowsIgnoreYear() const {
  // These are positions in the preset list, not codes from the definitions, so they hold just as
  // long as the order of DatePresets does.
  static const std::unordered_set<int> years = {0, 2, 6, 7, 13, 14, 19, 23, 26, 29, 33, 34, 38, 39, 43, 44, 48, 49};
  return !years.count(ui_.curSel);
}

bool QueryBuilderDetails::RangeAllowsIgnoreYear() const {
  if (!PresetAllowsIgnoreYear()) return false;
  // The method is const and cannot use operator[], so it counts on the constructor having created
  // both entries; the iterators are used without a test.
  auto a = ui_.entries.find("DateEdit1"), b = ui_.entries.find("DateEdit2");
  const auto d1 = DateOf(a->second.text), d2 = DateOf(b->second.text);
  // A span of 365 days or more takes in the whole calendar, so leaving out the year would no
  // longer narrow anything. From 1 January to 31 December 2023 is 364 and passes; to 1 January
  // 2024 is 365 and does not. When a date is missing the span is not tested.
  if (d1 && d2 && std::floor(*d2) - std::floor(*d1) >= 365) return false;
  return true;
}

void QueryBuilderDetails::PresetSelected(int position) {
  // A position outside the list changes nothing and raises no event.
  if (position < 0 || static_cast<std::size_t>(position) >= ui_.presets.size()) return;
  ui_.curSel = position;
  ui_.checkIgnoreYear.selected = false;
  auto& radios = ui_.options["DateRadio"];
  if (ItemData() == "999") {
    // With custom dates the first box and the options open and "Is equal to" is chosen. The second
    // box stays shut until its handler sees "Is between".
    E("DateEdit1").enabled = true;
    E("DateEdit2").enabled = false;
    for (auto& [i, o] : radios) o.enabled = true;
    Select("DateRadio", 0);
    ui_.checkIgnoreYear.enabled = true;
  } else {
    E("DateEdit1").enabled = E("DateEdit2").enabled = false;
    for (auto& [i, o] : radios) o.enabled = o.selected = false;
    ui_.checkIgnoreYear.enabled = PresetAllowsIgnoreYear();
  }
  {
    // While this flag is set, UserInput stores a changed count but does not treat it as the
    // user's, so resetting the box does not empty the dates or enable Go.
    FlagScope preset(changingPreset_);
    E("UnitNumber").text = "0";
    std::string unit;
    if (HasUnitValue(&unit)) {
      ui_.labels["UnitNumberLabel"] = {false, true, "Number of " + com::ToLower(unit) + "s:"};
      ui_.labels["UnitNumberLabel"].enabled = true;
      E("UnitNumber").visible = E("UnitNumber").enabled = true;
      ui_.labels["GoButton"].selected = true;  // shown
      ui_.focus = "UnitNumber";  // a count that cannot take the focus is simply not focused
      E("UnitNumber").backColor = kNeedCount;
    } else {
      ui_.labels["UnitNumberLabel"] = {false, false, ""};
      E("UnitNumber").visible = E("UnitNumber").enabled = false;
      ui_.labels["GoButton"].selected = false;
    }
    // Pending events run while changingPreset_ is still set, so a count event among them is
    // harmless. Go is disabled after this call, because such an event must not leave it enabled.
    com::Call(com::Get(app_, "Shell"), "DoEvents");
    ui_.labels["GoButton"].enabled = false;
    unitRangeApplied_ = false;
  }
  // A preset with a count finds 0 here and ends with empty dates, waiting for Go. A preset without
  // one gets its dates at once.
  LoadDateRangeFromSelection();
  Changed();
}

// The provider writes the literal, so quoting and date form follow the database in use. Callers
// here pass code 3 with the unit count and code 1 with dates.
com::Variant QueryBuilderDetails::ValueToSql(const Variant& value, std::int32_t code) {
  return com::Call(com::Get(app_, "Provider"), "VToSQL", value, code);
}

// Lets the database work out a date expression and reads the first field of the result. The flag
// is set on failure and not cleared on success, so the caller has to start it at false. A Null
// result is empty text and no failure.
std::string QueryBuilderDetails::EvaluateDate(const std::string& sql, bool& failed) {
  try {
    Variant rs = com::Call(com::Get(app_, "Document"), "Execute", sql);
    const Variant v = com::Get(com::Get(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value");
    return Text(v);
  } catch (const com::ComError&) {
    failed = true;
    return {};
  }
}

void QueryBuilderDetails::LoadDateRangeFromSelection() {
  const bool unit = HasUnitValue(nullptr);
  std::int64_t count = 0;
  if (unit) {
    try {
      count = Variant(E("UnitNumber").text).ToInt32();
    } catch (const com::ComError&) {
      count = 0;
    }
    // A count of 0, a negative one or one that does not convert empties both dates and ends here,
    // leaving unitRangeApplied_ as the caller set it.
    if (count <= 0) {
      ResetDates();
      return;
    }
  }
  const int p = ui_.curSel;
  const auto parts = Split(ItemData(), ':');
  std::string fromSql, toSql;
  // The parts are the leading code, the expression for the first date and the one for the second.
  // The definition 999 is a single part, so both SQL texts stay empty and both boxes are cleared
  // below.
  if (parts.size() == 3) {
    Variant fiscalMonth, fiscalDay;
    auto prepare = [&](const std::string& expr) {
      std::string sql = "SELECT " + expr;
      if (sql.find("{XUNITVALUE}") != std::string::npos)
        sql = ReplaceAll(sql, "{XUNITVALUE}", ValueToSql(Variant(static_cast<std::int32_t>(count)), 3).ToString());
      if (sql.find("FISCALYEAR") != std::string::npos) {
        // The fiscal year's start is fetched when a macro first needs it and, once found, serves
        // the second expression too. Presets without the macro cost no lookup.
        if (fiscalMonth.IsEmpty()) {
          Variant defaults = com::Get(com::Get(com::Get(app_, "Modules"), "Provider"), "DefaultValues");
          fiscalMonth = com::Get(com::Call(defaults, "GetDefaultValueByKey", std::int32_t{-2}, "fiscalmonth"), "defaultvalue");
          fiscalDay = com::Get(com::Call(defaults, "GetDefaultValueByKey", std::int32_t{-2}, "fiscalday"), "defaultvalue");
        }
        sql = com::Call(com::Get(app_, "Provider"), "ReplaceFiscalYearMacros", sql, fiscalMonth, fiscalDay).ToString();
      }
      return sql;
    };
    // By position in the preset list, 0 has no dates at all, while 2 and 45 to 49 have an end but
    // no start. These numbers move with the list, as those in PresetAllowsIgnoreYear do.
    if (p != 0 && p != 2 && !(p >= 45 && p <= 49)) fromSql = prepare(parts[1]);
    if (p != 0) toSql = prepare(parts[2]);
  }
  bool failed = false;
  {
    FlagScope quiet(suppressDateEvents_);
    if (!fromSql.empty()) {
      bool f = false;
      const std::string d = EvaluateDate(fromSql, f);
      // When an expression cannot be evaluated the box keeps its former text, and the other bound
      // is still tried.
      if (f) failed = true;
      else E("DateEdit1").text = d;
    } else {
      E("DateEdit1").text.clear();
    }
    if (!toSql.empty()) {
      bool f = false;
      const std::string d = EvaluateDate(toSql, f);
      if (f) failed = true;
      else E("DateEdit2").text = d;
    } else {
      E("DateEdit2").text.clear();
    }
  }
  // What follows concerns the count alone; for a preset without one, the dates are filled and the
  // work is done.
  if (!unit) return;
  if (failed) {
    unitRangeApplied_ = false;
    E("UnitNumber").backColor = kNeedCount;
    Message("The number entered is not valid and the from and to dates cannot be determined.", "Invalid Number");
  } else {
    unitRangeApplied_ = true;
    // How far the range reaches depends on the count, so whether the year may be ignored can be
    // told no sooner than here. With 30 days the box opens; with 400 days it is cleared and shut.
    if (!RangeAllowsIgnoreYear()) {
      ui_.checkIgnoreYear.selected = false;
      ui_.checkIgnoreYear.enabled = false;
    } else {
      ui_.checkIgnoreYear.enabled = true;
    }
    E("UnitNumber").backColor = kCountApplied;
  }
}

void QueryBuilderDetails::GoButton_OnClick() {
  // Go shuts as soon as it is clicked and opens again when the user edits the count, so the same
  // count is not applied twice.
  ui_.labels["GoButton"].enabled = false;
  std::int64_t n = 0;
  try {
    n = E("UnitNumber").text.empty() ? 0 : Variant(E("UnitNumber").text).ToInt32();
  } catch (const com::ComError&) {
    n = 0;
  }
  if (n != 0) LoadDateRangeFromSelection();
  else unitRangeApplied_ = false;
  Changed();
}

// Empties the boxes without raising Changed; callers that need the event raise it themselves when
// they are done.
void QueryBuilderDetails::ResetDates() {
  FlagScope quiet(suppressDateEvents_);
  E("DateEdit1").text.clear();
  E("DateEdit2").text.clear();
}

// ---- what the user must still set ----

std::string QueryBuilderDetails::InputProblem() {
  // Gives the first problem as a sentence for the user, or an empty text when there is none. It
  // looks closer than IsComplete, which accepts any text in an amount or number box.
  const QueryBuilderCategory& c = Category();
  const std::string& t = c.DetailsType;
  const std::string name = c.Name.empty() ? std::string("this criterion") : c.Name;
  if (t.empty()) return "Choose a criterion from the list.";
  if (t == "currency" || t == "number" || t == "double") {
    const bool currency = t == "currency";
    // With a compared field the boxes hold fillers, so there is nothing in them to judge.
    if (!compareField_.empty()) return {};
    const char* what = currency ? "amount" : "number";
    const char* example = currency ? "250 or 1,250.50" : t == "double" ? "12 or 2.5" : "12";
    const bool between = Selected(currency ? "CurrencyRadio" : "NumberRadio", 2);
    std::optional<double> bounds[2];
    // The second box is looked at for "Is between" alone; otherwise it is disabled and its text
    // has no say.
    for (int i = 0; i < (between ? 2 : 1); ++i) {
      const std::string& text = E(currency ? (i ? "CurrencyEdit2" : "CurrencyEdit1") : (i ? "NumberEdit2" : "NumberEdit1")).text;
      if (Trim(text).empty())
        return std::string("Enter ") + (i ? "the second " : between ? "the first " : "the ") + what + " for " + name + ".";
      bounds[i] = NumberIn(text);
      if (!bounds[i]) return "\"" + text + "\" is not " + (currency ? "an amount" : "a number") + ". Enter " +
                             (currency ? "an amount" : "a number") + " such as " + example + ".";
      // Applies to the type number and not to double: 2.5 is refused for the first and accepted
      // for the second.
      if (t == "number" && *bounds[i] != std::floor(*bounds[i]))
        return "\"" + text + "\" is not a whole number. Enter a whole number such as 12.";
    }
    // Both bounds hold a value here, since the loop returns at the first one that does not. Equal
    // bounds pass.
    if (between && *bounds[0] > *bounds[1]) return std::string("The first ") + what + " is larger than the second: enter the smaller one first.";
    return {};
  }
  if (t == "date") {
    if (ItemData() == "999") {
      const bool between = Selected("DateRadio", 3);
      std::optional<double> d[2];
      for (int i = 0; i < (between ? 2 : 1); ++i) {
        const std::string& text = E(i ? "DateEdit2" : "DateEdit1").text;
        if (Trim(text).empty()) return std::string("Enter ") + (i ? "the second date" : between ? "the first date" : "a date") + " for " + name + ".";
        d[i] = DateOf(text);
        if (!d[i]) return "\"" + text + "\" is not a date. Enter a date as " + DateFormHint() + ".";
      }
      if (between && *d[0] > *d[1]) return "The first date is later than the second: enter the earlier date first.";
      return {};
    }
    std::string unit;
    // A typed count is not enough: the dates exist after Go has worked them out, and
    // unitRangeApplied_ records that.
    if (HasUnitValue(&unit) && !unitRangeApplied_)
      return "Enter the number of " + com::ToLower(unit) + "s (a whole number above 0) and click Go.";
    return {};
  }
  if (t == "list" && ui_.list.empty()) return name + " has no items to choose from.";
  // An empty text would match every record that has the field at all: say what to type.
  if (t == "match" && Trim(E("MatchEdit").text).empty())
    return "Enter what " + name + " should match, such as " + (c.Details.empty() ? std::string("Smi*") : c.Details) + ".";
  // Reached by bool, by unknown types, and by list and match once their own tests have passed.
  // IsComplete decides for them.
  return IsComplete().ToBool() ? std::string() : "Complete " + name + " first.";
}

// ---- reading the criterion back ----

std::string QueryBuilderDetails::DoDoubleQuotes(const std::string& text) const {
  // The blanks come off after the doubling; tabs and line ends are text and stay.
  return benivo::TrimBlanks(ReplaceAll(text, "\"", "\"\""));
}

com::Variant QueryBuilderDetails::GetCategoryId() { return Variant(Category().Id); }
com::Variant QueryBuilderDetails::GetCategoryModuleId() { return Variant(Category().ModuleId); }
com::Variant QueryBuilderDetails::GetCategoryModuleDisplay() { return Variant(Category().ModuleDisplay); }

// Writes the criterion as parts split by colons, with the category id first, in the order that
// SetContext reads. A change to either method needs the same change in the other, or stored
// contexts no longer restore.
com::Variant QueryBuilderDetails::GetContext() {
  const QueryBuilderCategory& c = Category();
  std::string s = c.Id;
  const std::string& t = c.DetailsType;
  if (t == "list") {
    std::size_t n = 0;
    for (const auto& item : ui_.list) {
      if (!item.checked) continue;
      s += ":" + Text(item.value);
      ++n;
    }
    // In category 12 with values 3 and 7 checked out of more, the text is 12:3:7; with everything
    // checked it is 12:all. An empty list also counts as all, because 0 equals 0.
    if (n == ui_.list.size()) s = c.Id + ":all";
  } else if (t == "currency" || t == "number" || t == "double") {
    const bool currency = t == "currency";
    const char* g = currency ? "CurrencyRadio" : "NumberRadio";
    const bool s0 = Selected(g, 0), s1 = Selected(g, 1), s2 = Selected(g, 2), s5 = Selected(g, 5);
    if (compareField_.empty()) {
      if (!(s0 || s1 || s2 || s5)) return Variant(s);
      // Typed values use the codes 0, 1, 2 and 6, and compared fields use 3, 4 and 5 below, so the
      // code alone tells the operator and the kind. An amount equal to 250 in category 12, with
      // the second box empty, gives 12:6:250:0.
      const int code = s0 ? 0 : s1 ? 1 : s2 ? 2 : 6;
      if (currency)
        s += ":" + std::to_string(code) + ":" + ContextNumber(AmountOf(E("CurrencyEdit1").text)) + ":" +
             ContextNumber(AmountOf(E("CurrencyEdit2").text));
      else
        s += ":" + std::to_string(code) + ":" + E("NumberEdit1").text + ":" + E("NumberEdit2").text;
    } else {
      // "Is between" has no form with a compared field, so the context is then the bare category
      // id.
      if (!(s0 || s1 || s5)) return Variant(s);
      const int code = s0 ? 3 : s1 ? 4 : 5;
      s += ":" + std::to_string(code) + ":fieldcompare:" + compareField_;
    }
  } else if (t == "date") {
    if (ItemData() == "999") {
      const int code = Selected("DateRadio", 0) ? 0 : Selected("DateRadio", 1) ? 1 : Selected("DateRadio", 2) ? 2 : 3;
      s += ":" + std::to_string(code) + ":";
      auto date = [&](const char* entry) {
        const auto d = DateOf(E(entry).text);
        // An entry that is no date stops the whole call. A caller that wants no error asks
        // IsComplete first.
        if (!d) throw com::ComError(com::HResultFromErrorNumber(13), "QueryBuilderDetails.GetContext",
                                    "Type mismatch: '" + E(entry).text + "' is not a date.");
        return benivo::modInternational::DateToUSString(com::Date{*d});
      };
      if (Selected("DateRadio", 3)) s += date("DateEdit1") + ":" + date("DateEdit2");
      else s += date("DateEdit1") + ":";
    } else {
      s += ":" + ItemData();
    }
    // A single custom date is followed by an empty part, as in 12:0:DATE::0:0. That keeps the year
    // flag at part 4 and the count at part 5 for custom dates and for presets of three parts
    // alike.
    s += std::string(":") + (ui_.checkIgnoreYear.selected ? "1" : "0");
    s += HasUnitValue(nullptr) ? ":" + E("UnitNumber").text : std::string(":0");
  } else if (t == "match") {
    s += ":" + E("MatchEdit").text;
  } else if (t == "bool") {
    // With neither option selected, nothing follows the category id.
    if (Selected("YesNoRadio1", 0)) s += ":0";
    else if (Selected("YesNoRadio1", 1)) s += ":1";
  }
  return Variant(s);
}

// Restores what GetContext wrote into the category already set. Part 0, the category id, is not
// compared with the current one, so the caller has to set the matching category first.
void QueryBuilderDetails::SetContext(const Variant& context) {
  const auto el = Split(Text(context), ':');
  // k is the number of parts behind the category id, and so also the highest valid index. The
  // subtraction needs at least one part.
  const std::size_t k = el.size() - 1;
  const std::string t = Category().DetailsType;
  if (t == "list") {
    if (k < 1) return;
    if (el[1] == "all") {
      const auto n = static_cast<std::int64_t>(ui_.list.size());
      for (auto& item : ui_.list) {
        item.checked = true;
        if (n > maxChecked_) item.locked = true;  // a limit of 0 locks any list; a restore unlocks none
      }
      Render();
      return;
    }
    // Items are matched by the text of their values, so a number in the list and its digits in the
    // context are equal. Items not named keep their state; the method checks and does not uncheck.
    std::unordered_set<std::string> wanted(el.begin() + 1, el.end());
    for (auto& item : ui_.list)
      if (wanted.count(Text(item.value))) item.checked = true;
    Render();
    return;
  }
  if (t == "currency" || t == "number" || t == "double") {
    // Everything is checked before anything changes: a bad context leaves the panel as it was.
    if (k < 3) MissingPart();
    const std::int32_t code = WholeNumber(el[1]);
    if (code < 0 || code > 6) throw com::ComError(com::HResultFromErrorNumber(340), "QueryBuilderDetails.SetContext",
                                                  "The operator code " + el[1] + " names no option.");
    const bool compare = el[2] == "fieldcompare";
    if (compare && k < 4) MissingPart();
    // Turns the stored code into an option index: 3 and 4 are less and greater with a compared
    // field, and 6 is equal with a typed value. So 6 gives index 5, and 5, equal with a field,
    // stays 5.
    const int index = code == 3 ? 0 : code == 4 ? 1 : code == 6 ? 5 : code;
    if (index == 3 || index == 4) throw com::ComError(com::HResultFromErrorNumber(340), "QueryBuilderDetails.SetContext",
                                                      "The operator code " + el[1] + " names no option.");
    const bool currency = t == "currency";
    // Amounts are read as the context wrote them ("." before decimals; "$" and "," pass).
    std::optional<double> amount1, amount2;
    // Both amounts are converted before Select, so that an error in the conversion comes while the
    // panel is still untouched.
    if (currency && !compare) {
      amount1 = benivo::modInternational::USStringToDouble(el[2]);
      amount2 = benivo::modInternational::USStringToDouble(el[3]);
    }
    // Has to come before the texts and the compared field are set: when it newly selects "Is
    // between", its handler clears the compared field.
    Select(currency ? "CurrencyRadio" : "NumberRadio", index);
    const char* e1 = currency ? "CurrencyEdit1" : "NumberEdit1";
    const char* e2 = currency ? "CurrencyEdit2" : "NumberEdit2";
    if (compare) {
      {
        FlagScope quiet(suppressEditEvents_);
        E(e1).text = E(e2).text = "0";
      }
      // Parts 3 and 4 are the field's SQL and category id. The module id behind them is not read,
      // because SetCompareField takes it from the schema.
      SetCompareField(el[3], el[4]);
    } else if (currency) {
      E(e1).text = ContextNumber(*amount1);
      E(e2).text = ContextNumber(*amount2);
    } else {
      E(e1).text = el[2];
      E(e2).text = el[3];
    }
    Render();
    return;
  }
  if (t == "date") {
    // A preset names its definition's three parts; custom dates name one date, two when between.
    if (k < 2) MissingPart();
    // A first part of 5 marks a preset definition. Custom dates use 0 to 3 there, which are the
    // indexes of the date options.
    const bool preset = el[1] == "5";
    std::optional<double> d1, d2;
    std::int32_t code = 0;
    if (!preset) {
      code = WholeNumber(el[1]);
      if (code < 0 || code > 3) throw com::ComError(com::HResultFromErrorNumber(340), "QueryBuilderDetails.SetContext",
                                                    "The operator code " + el[1] + " names no option.");
      if (code == 3 && k < 3) MissingPart();
      // The dates are read from their stored form before any control changes, so a bad date leaves
      // the panel alone.
      d1 = benivo::modInternational::USStringToDate(el[2]).days;
      if (code == 3) d2 = benivo::modInternational::USStringToDate(el[3]).days;
    } else if (k < 3) {
      MissingPart();
    }
    // Called for its error alone: a flag that is no number is refused before anything changes, and
    // the value is read again further down.
    if (k >= 4) WholeNumber(el[4]);
    FlagScope dates(suppressDateEvents_);
    if (preset) {
      // The preset is found by its whole definition and not by its position, so stored contexts
      // survive a new order of the list. If the definition is not found, curSel stays where it
      // was.
      const std::string def = el[1] + ":" + el[2] + ":" + el[3];
      for (std::size_t i = 0; i < ui_.presets.size(); ++i)
        if (ui_.presets[i].second == def) ui_.curSel = static_cast<int>(i);
    } else {
      for (std::size_t i = 0; i < ui_.presets.size(); ++i)
        if (ui_.presets[i].second == "999") ui_.curSel = static_cast<int>(i);
      // Opens the controls as PresetSelected does for custom dates. Select then runs the handler,
      // which opens the second box for a range.
      for (auto& [i, o] : ui_.options["DateRadio"]) o.enabled = true;
      E("DateEdit1").enabled = true;
      Select("DateRadio", code);
      // The stored text has a fixed form; the box gets the date as Variant writes it, which is the
      // form that DateOf reads back.
      E("DateEdit1").text = Variant::FromDate(*d1).ToString();
      E("DateEdit2").text = d2 ? Variant::FromDate(*d2).ToString() : std::string();
    }
    ui_.checkIgnoreYear.selected = k >= 4 && WholeNumber(el[4]) == 1;
    {
      FlagScope units(suppressUnitEvents_);
      // The count has to be in its box before the dates are loaded, because
      // LoadDateRangeFromSelection reads it from there.
      if (HasUnitValue(nullptr) && k >= 5) E("UnitNumber").text = el[5];
      // The dates of a preset are not stored but worked out again, so a preset relative to today
      // moves on with the calendar.
      if (preset) LoadDateRangeFromSelection();
    }
    ui_.labels["GoButton"].enabled = false;
    Render();
    return;
  }
  if (t == "match") {
    // One part is enough for the text, because UserInput keeps colons out of the box.
    E("MatchEdit").text = k >= 1 ? el[1] : std::string();
  } else if (t == "bool") {
    if (k < 1) MissingPart();
    // The group has the options 0 and 1; Select throws for any other number.
    Select("YesNoRadio1", WholeNumber(el[1]));
  }
  Render();
}

// The chain is followed anew on each call, so a builder that has been replaced in the meantime is
// picked up.
com::Variant QueryBuilderDetails::Builder() {
  return com::Get(com::Get(com::Get(com::Get(com::Get(app_, "Modules"), "Sievra"), "ListManager"), "Builder"), "Context");
}

com::Variant QueryBuilderDetails::GetFormattedDescription() {
  Variant builder = Builder();
  const QueryBuilderCategory& c = Category();
  const std::string& t = c.DetailsType;
  // Puts the phrase into each %s of the category's description. A description without that mark
  // comes back unchanged, whatever was chosen.
  auto tmpl = [&](const std::string& x) { return ReplaceAll(c.Description, "%s", x); };
  // Values are wrapped in a macro made by the builder, with 6 for amounts, 5 for numbers and 7 for
  // dates, so their final form can be settled later than here.
  auto macro = [&](const std::string& value, std::int32_t type) {
    return com::Call(builder, "CreateDescriptionMacro", value, type).ToString();
  };
  std::string d;
  if (t == "list") {
    std::string s;
    std::size_t n = 0;
    for (const auto& item : ui_.list) {
      if (!item.checked) continue;
      // Checked items are joined as 'Red' or 'Blue'; when the whole list is checked, *ALL* takes
      // the place of the names.
      if (!s.empty()) s += " or ";
      s += "'" + item.text + "'";
      ++n;
    }
    if (n > 0) d = tmpl(n == ui_.list.size() ? std::string("*ALL*") : s);
    else d = Trim(c.DescriptionDefault).empty() ? tmpl("blank") : c.DescriptionDefault;
  } else if (t == "currency" || t == "number" || t == "double") {
    const bool currency = t == "currency";
    const char* g = currency ? "CurrencyRadio" : "NumberRadio";
    const std::string v1 = E(currency ? "CurrencyEdit1" : "NumberEdit1").text;
    const std::string v2 = E(currency ? "CurrencyEdit2" : "NumberEdit2").text;
    const std::int32_t type = currency ? 6 : 5;
    std::string field = ui_.labels[currency ? "lblCurrencyFieldCompareLink" : "lblNumberFieldCompareLink"].caption;
    // Takes the field's name out of the link caption: Gifts > Last Amount becomes last amount.
    // With no field picked the result is the invitation text, which the lambda below then leaves
    // unused.
    const auto gt = field.find('>');
    field = com::ToLower(Trim(gt == std::string::npos ? field : field.substr(gt + 1)));
    auto value = [&](const std::string& phrase) {
      return phrase + (compareField_.empty() ? macro(v1, type) : field);
    };
    std::string s;
    if (Selected(g, 0)) s = value("is less than ");
    else if (Selected(g, 1)) s = value("is greater than ");
    else if (Selected(g, 2)) s = "is between " + macro(v1, type) + " and " + macro(v2, type);
    else s = value("is equal to ");
    d = tmpl(s);
  } else if (t == "date") {
    if (ItemData() == "999") {
      const std::string m1 = macro(E("DateEdit1").text, 7);
      std::string s;
      if (Selected("DateRadio", 0)) s = "is on " + m1;
      else if (Selected("DateRadio", 1)) s = "is before " + m1;
      else if (Selected("DateRadio", 2)) s = "is after " + m1;
      else s = "is between " + m1 + " and " + macro(E("DateEdit2").text, 7);
      d = tmpl(s);
    } else {
      d = tmpl("is '" + (ui_.curSel >= 0 ? ui_.presets[static_cast<std::size_t>(ui_.curSel)].first : std::string()) + "'");
      std::string unit;
      if (HasUnitValue(&unit)) {
        std::int64_t n = 0;
        try {
          n = Variant(E("UnitNumber").text).ToInt32();
        } catch (const com::ComError&) {
          n = 0;
        }
        // The count is added with a simple plural: (1 day) but (30 days). Text that holds no
        // number counts as 0 and reads as a plural.
        d += " (" + std::to_string(n) + " " + com::ToLower(unit) + (n == 1 ? ")" : "s)");
      }
    }
    if (ui_.checkIgnoreYear.selected) d += " for any year ";
  } else if (t == "match") {
    d = tmpl("\"" + E("MatchEdit").text + "\"");
  } else if (t == "bool") {
    if (Selected("YesNoRadio1", 0)) d = tmpl(R("YesNoRadio1", 0).caption);
    else if (Selected("YesNoRadio1", 1)) d = tmpl(R("YesNoRadio1", 1).caption);
  }
  return Variant(d);
}

// Tells whether the criterion can be used, without a reason; InputProblem gives the words. Amounts
// and numbers are tested for empty boxes alone.
com::Variant QueryBuilderDetails::IsComplete() {
  const std::string& t = Category().DetailsType;
  bool r = true;
  if (t == "currency" || t == "number" || t == "double") {
    const bool currency = t == "currency";
    // A compared field makes up for an empty first box.
    if (E(currency ? "CurrencyEdit1" : "NumberEdit1").text.empty() && compareField_.empty()) r = false;
    else if (Selected(currency ? "CurrencyRadio" : "NumberRadio", 2) && E(currency ? "CurrencyEdit2" : "NumberEdit2").text.empty())
      r = false;
  } else if (t == "date") {
    if (ItemData() == "999") {
      const auto d1 = DateOf(E("DateEdit1").text), d2 = DateOf(E("DateEdit2").text);
      const bool between = Selected("DateRadio", 3);
      if (!d1) r = false;
      if (between && !d2) r = false;
      // Equal dates are a valid range of one day. The test is limited to "Is between", because the
      // second box may still hold a date when another option is chosen.
      if (d1 && d2 && between && *d1 > *d2) r = false;
      // Asking also brings the check box for the year in line with the dates. The copy shows
      // whether that altered anything; the redraw goes through Render, since raising Changed would
      // call a page that asks from its Changed handler again.
      const auto before = ui_.checkIgnoreYear;
      if (RangeAllowsIgnoreYear()) {
        ui_.checkIgnoreYear.enabled = true;
      } else {
        ui_.checkIgnoreYear.selected = false;
        ui_.checkIgnoreYear.enabled = false;
      }
      // The page shows the check box as the context will store it.
      if (before.enabled != ui_.checkIgnoreYear.enabled || before.selected != ui_.checkIgnoreYear.selected) Render();
    } else if (HasUnitValue(nullptr) && !unitRangeApplied_) {
      r = false;
    }
  } else if (t == "list") {
    // A list with nothing checked is complete, because GetFormattedSql has a form for that case.
    r = !ui_.list.empty();
  } else if (t != "match" && t != "bool") {
    r = false;
  }
  return Variant(r);
}

// Two kinds of template meet here: for list and match the value replaces %s inside the category's
// SQL, while for amounts, numbers and dates the SQL is an expression that gets a comparison behind
// it.
com::Variant QueryBuilderDetails::GetFormattedSql() {
  const QueryBuilderCategory& c = Category();
  const std::string& t = c.DetailsType;
  const std::string& S = c.Sql;
  // A value goes inside the template's literal: within single quotes (`Like '%s%'` as well as
  // `= '%s'`) its single quotes are doubled too, so that it cannot end the literal.
  const std::size_t slot = S.find("%s");
  // An odd number of apostrophes before the first %s means that the slot lies inside a quoted
  // literal. In Name Like '%s' there is one, so O'Neil goes in as O''Neil.
  const bool singleQuoted =
      slot != std::string::npos && std::count(S.begin(), S.begin() + static_cast<std::ptrdiff_t>(slot), '\'') % 2 == 1;
  auto escape = [&](const std::string& v) {
    std::string e = DoDoubleQuotes(v);
    if (singleQuoted) e = ReplaceAll(e, "'", "''");
    return e;
  };
  if (t == "list") {
    std::string pieces;
    std::size_t checked = 0;
    for (const auto& item : ui_.list) {
      if (!item.checked) continue;
      if (checked++) pieces += " OR ";
      // Every checked item gives one bracketed copy of the template: x = %s with 1 and 2 becomes
      // (x = 1) OR (x = 2).
      pieces += "(" + ReplaceAll(S, "%s", escape(Text(item.value))) + ")";
    }
    std::string F;
    // F is the field side of the template, the text before the first equals sign or, without one,
    // before Like. It stays empty for a template such as x IN (%s).
    if (auto eq = S.find('='); eq != std::string::npos) F = S.substr(0, eq);
    else if (auto like = S.find("Like"); like != std::string::npos) F = S.substr(0, like);
    if (checked > 0 && checked == ui_.list.size()) {
      // With everything checked the test on single values falls away: the category's base SQL is
      // used if it has one, otherwise a test that the field holds something. The joined pieces
      // remain for templates without a field side.
      if (!Trim(c.SqlBase).empty()) return Variant(c.SqlBase);
      if (!F.empty()) return Variant(F + "<>\"\" AND " + F + " IS NOT NULL");
      return Variant(pieces);
    }
    if (checked == 0) {
      if (!Trim(c.SqlDefault).empty()) return Variant(c.SqlDefault);
      // A code written bare (`x = %s`, `x IN (%s)`) would leave the comparison without a value:
      // no code checked is then the field holding none, Null or 0.
      if (S.find("\"%s\"") == std::string::npos && !singleQuoted) {
        // For x IN (%s) the field side is empty, so the text before IN is taken and the result is
        // (x IS NULL OR x = 0). For x = %s the field is already known.
        std::string field = F;
        if (const auto in = S.find(" IN "); field.empty() && in != std::string::npos) field = S.substr(0, in);
        if (!Trim(field).empty()) return Variant("(" + Trim(field) + " IS NULL OR " + Trim(field) + " = 0)");
      }
      // For a quoted slot, x = "%s" turns into a comparison with empty text, or x being Null.
      const std::string bare = ReplaceAll(S, "%s", "");
      return Variant(F.empty() ? bare : bare + " OR " + F + " IS NULL");
    }
    return Variant(pieces);
  }
  if (t == "currency" || t == "number" || t == "double") {
    const bool currency = t == "currency";
    const char* g = currency ? "CurrencyRadio" : "NumberRadio";
    // Amounts go through the regional reading and out in the neutral form: 1,250.50 under settings
    // with a decimal point becomes 1250.5. An empty amount box counts as 0.
    const std::string v1 = currency ? USNumber(AmountOf(E("CurrencyEdit1").text)) : E("NumberEdit1").text;
    const std::string v2 = currency ? USNumber(AmountOf(E("CurrencyEdit2").text)) : E("NumberEdit2").text;
    // The expression is bracketed before the operator follows, so SQL with operators of its own
    // keeps its meaning: total - fee gives ((total - fee) < 250).
    const std::string x = "((" + S + ") ";
    if (Selected(g, 0)) return Variant(x + "< " + v1 + ")");
    if (Selected(g, 1)) return Variant(x + "> " + v1 + ")");
    if (Selected(g, 5)) return Variant(x + "= " + v1 + ")");
    // "Is between" (also when no option is chosen) leaves both bounds out.
    return Variant(x + "> " + v1 + ") AND " + x + "< " + v2 + ")");
  }
  if (t == "date") {
    const std::string d1 = E("DateEdit1").text, d2 = E("DateEdit2").text;
    auto L = [&](const std::string& x) { return ValueToSql(Variant(x), 1).ToString(); };
    const std::string x = "((" + S + ") ";
    // Equality with a day is a range from its start to 11:59:59pm, because a stored value may
    // carry a time of day and would not equal the bare date.
    if (Selected("DateRadio", 0)) return Variant(x + ">= " + L(d1) + ") AND " + x + "<= " + L(d1 + " 11:59:59pm") + ")");
    if (Selected("DateRadio", 1)) return Variant(x + "< " + L(d1) + ")");
    if (Selected("DateRadio", 2)) return Variant(x + "> " + L(d1) + ")");
    // Serves "Is between" and the presets as well, since choosing a preset leaves no date option
    // selected and puts its dates into the same two boxes.
    return Variant(x + ">= " + L(d1) + ") AND " + x + "<= " + L(d2 + " 11:59:59pm") + ")");
  }
  if (t == "match") {
    // The user's asterisk becomes the SQL wildcard after the escaping: Smi* gives Smi%. A percent
    // sign typed by the user does not get this far, as UserInput removes it.
    const std::string p = ReplaceAll(escape(E("MatchEdit").text), "*", "%");
    return Variant("(" + ReplaceAll(S, "%s", p) + ")");
  }
  return Variant("");
}

// ---- the page ----

void QueryBuilderDetails::Render() {
  // Sends the whole state each time and not the differences, so a caller has no need to say what
  // it changed. The property names are shared with the page's script and have to be changed on
  // both sides together.
  if (!Attached()) return;
  std::string j = "{\"back\":" + grid::Json(CssColor(backColor_)) + ",\"panel\":" + grid::Json(ui_.panel) + ",\"decimals\":" + std::to_string(ui_.numberDecimals) + ",\"entries\":{";
  bool first = true;
  for (const auto& [name, e] : ui_.entries) {
    if (!first) j += ',';
    first = false;
    char rgb[8];
    // The colour keeps red in its lowest byte, the reverse of the page's notation, so the bytes
    // are taken from low to high: 0x0000FF gives #FF0000. The buffer holds exactly the hash, six
    // digits and the closing zero.
    std::snprintf(rgb, sizeof rgb, "#%02X%02X%02X", e.backColor & 0xFF, (e.backColor >> 8) & 0xFF, (e.backColor >> 16) & 0xFF);
    j += grid::Json(name) + ":{\"text\":" + grid::Json(e.text) + ",\"enabled\":" + (e.enabled ? "true" : "false") +
         ",\"visible\":" + (e.visible ? "true" : "false") + ",\"back\":\"" + rgb + "\"}";
  }
  j += "},\"options\":{";
  first = true;
  for (const auto& [group, items] : ui_.options) {
    if (!first) j += ',';
    first = false;
    j += grid::Json(group) + ":[";
    // The amount and number options stand "Is equal to" (5) first, then 0, 1 and 2.
    std::vector<std::pair<int, const QueryOption*>> shown;
    // Pointers to the options are sorted, not the options themselves. They stay good because
    // nothing changes the map while the text is built.
    for (const auto& [i, o] : items) shown.emplace_back(i, &o);
    if (group == "CurrencyRadio" || group == "NumberRadio")
      std::stable_partition(shown.begin(), shown.end(), [](const auto& e) { return e.first == 5; });
    bool f2 = true;
    for (const auto& [i, op] : shown) {
      const QueryOption& o = *op;
      if (!f2) j += ',';
      f2 = false;
      // The index travels with the option, because its place in the array is no longer the index
      // once "Is equal to" has been moved to the front.
      j += "{\"index\":" + std::to_string(i) + ",\"caption\":" + grid::Json(o.caption) + ",\"selected\":" +
           (o.selected ? "true" : "false") + ",\"enabled\":" + (o.enabled ? "true" : "false") + "}";
    }
    j += "]";
  }
  j += "},\"labels\":{";
  first = true;
  for (const auto& [name, l] : ui_.labels) {
    if (!first) j += ',';
    first = false;
    j += grid::Json(name) + ":{\"caption\":" + grid::Json(l.caption) + ",\"enabled\":" + (l.enabled ? "true" : "false") +
         ",\"shown\":" + (l.selected ? "true" : "false") + "}";
  }
  j += "},\"ignoreYear\":{\"checked\":" + std::string(ui_.checkIgnoreYear.selected ? "true" : "false") +
       ",\"enabled\":" + (ui_.checkIgnoreYear.enabled ? "true" : "false") + "},\"presets\":[";
  for (std::size_t i = 0; i < ui_.presets.size(); ++i) j += (i ? "," : "") + grid::Json(ui_.presets[i].first);
  j += "],\"curSel\":" + std::to_string(ui_.curSel) + ",\"listSelected\":" + std::to_string(ui_.listSelected) + ",\"list\":[";
  for (std::size_t i = 0; i < ui_.list.size(); ++i) {
    const auto& it = ui_.list[i];
    // The values of the items are not sent; the page names an item by its position, so the order
    // here has to be that of ui_.list.
    j += std::string(i ? "," : "") + "{\"text\":" + grid::Json(it.text) + ",\"checked\":" + (it.checked ? "true" : "false") +
         ",\"locked\":" + (it.locked ? "true" : "false") + "}";
  }
  j += "],\"focus\":" + grid::Json(ui_.focus) + "}";
  SendPatch(j);
  ui_.focus.clear();  // asked once: later drawings keep whatever input the user is in
}

const com::DispatchTable& QueryBuilderDetails::Table() const {
  // Built once, on the first call, and shared by all editors. Scripts reach these members by name,
  // and the members of the page control are added at the end. UserInput is the one entry
  // registered with an explicit number.
  static const auto table = com::DispatchTable::Build<QueryBuilderDetails>("QueryBuilderDetails")
      .Method("GoButton_OnClick", &QueryBuilderDetails::GoButton_OnClick)
      .Method("ResetDates", &QueryBuilderDetails::ResetDates)
      .Method("LoadDateRangeFromSelection", &QueryBuilderDetails::LoadDateRangeFromSelection)
      .Method("Initialize", &QueryBuilderDetails::Initialize)
      .Method("SetCategory", &QueryBuilderDetails::SetCategory)
      .Method("ClearCategory", &QueryBuilderDetails::ClearCategory)
      .Method("GetFormattedSql", &QueryBuilderDetails::GetFormattedSql)
      .Method("GetFormattedDescription", &QueryBuilderDetails::GetFormattedDescription)
      .Method("GetParent", &QueryBuilderDetails::GetParent)
      .Method("GetExtender", &QueryBuilderDetails::GetExtender)
      .Method("IsComplete", &QueryBuilderDetails::IsComplete)
      .Method("GetContext", &QueryBuilderDetails::GetContext)
      .Method("SetContext", &QueryBuilderDetails::SetContext)
      .Property("MaxChecked", &QueryBuilderDetails::GetMaxChecked, &QueryBuilderDetails::SetMaxChecked)
      .Method("DoDoubleQuotes", &QueryBuilderDetails::DoDoubleQuotes)
      .Method("GetCategoryId", &QueryBuilderDetails::GetCategoryId)
      .Method("GetCategoryModuleId", &QueryBuilderDetails::GetCategoryModuleId)
      .Method("GetCategoryModuleDisplay", &QueryBuilderDetails::GetCategoryModuleDisplay)
      .Method("InputProblem", &QueryBuilderDetails::InputProblem)
      .Method("UserInput", &QueryBuilderDetails::UserInput, 0x60033001)
      .Inherit(web::PageControl::Members())
      .Done();
  return table;
}

}  // namespace bvcontrols
