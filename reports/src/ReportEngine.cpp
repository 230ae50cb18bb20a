// ReportEngine: the definition, its caption and name, views and filters, and the member table
// (see reports/ReportEngine.h). Settings and columns are in Settings.cpp, the renderers in
// Render.cpp, scripts in Scripts.cpp, export and e-mail in Export.cpp.
#include "reports/ReportEngine.h"

#include <system_error>

#include "com/error.h"
#include "com/strings.h"
#include "WindowedRows.h"
#include "host.h"
#include "procedures/text.h"
#include "script/ScriptControl.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace reports {

namespace fs = std::filesystem;

// The function-local static is built by the lambda on the first call and returned by reference
// ever after, so all helper objects share one table. The quoted names are the ones late-bound
// callers use; renaming a C++ member leaves them alone as long as the string stays.
const com::DispatchTable& ScriptHelper::Table() const {
  static const auto table = [] {
    auto b = com::DispatchTable::Build<ScriptHelper>("ScriptHelper");
    REPORTS_FIELD(b, ScriptHelper, "ReturnVal", ReturnVal);
    REPORTS_FIELD(b, ScriptHelper, "ReturnObject", ReturnObject);
    REPORTS_FIELD(b, ScriptHelper, "App", App);
    REPORTS_FIELD(b, ScriptHelper, "Field", Field);
    REPORTS_FIELD(b, ScriptHelper, "Report", Report);
    return b.Done();
  }();
  return table;
}

// Both objects exist from construction on, and SetTableColumns refuses Nothing, so an assignment
// through that setter cannot leave TableColumns without an object.
ReportEngine::ReportEngine() : TableColumns(com::MakeObject<Columns>()), helper_(com::MakeObject<ScriptHelper>()) {}
ReportEngine::~ReportEngine() = default;

// Turns a definition address into a canonical path below appDir. Every refusal goes through
// host::Fail, which must not return: the lambda has a path as its result type only so that callers
// can write "return refuse(...)".
fs::path ReportEngine::ResolveDefinition(const std::string& url, const fs::path& appDir) {
  auto refuse = [&](const std::string& why) -> fs::path {
    host::Fail("ReportEngine", "The report definition file (" + url + ") cannot be loaded: " + why);
  };
  // The work is done on a copy, so the messages quote the address as it was given. With
  // backslashes turned into slashes, the tests below need to look for one separator only.
  std::string text = url;
  for (char& c : text)
    if (c == '\\') c = '/';
  fs::path path;
  // rfind with position 0 is a "starts with" test, and it is case-sensitive. The prefix has 9
  // characters, so "[module]/gifts.xml" leaves "gifts.xml".
  if (text.rfind("[module]/", 0) == 0) {
    const std::string file = text.substr(9);
    // Only a bare file name may follow the prefix: "[module]/a/b.xml" leaves "a/b.xml" and is
    // refused.
    if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..")
      return refuse("it names no definition of the program.");
    path = appDir / "Cache" / "1033" / "reports" / "definitions" / file;
  } else {
    if (com::EqualsNoCase(text.substr(0, 7), "file://")) text = text.substr(7);
    if (text.find("://") != std::string::npos)
      return refuse("only definitions installed with the program are read.");
    path = fs::path(text);
    // Relative paths start at appDir, not at the working directory of the process.
    if (path.is_relative()) path = appDir / path;
  }
  std::error_code ec;
  const fs::path canon = fs::weakly_canonical(path, ec), base = fs::weakly_canonical(appDir, ec);
  // The paths are compared component by component after links and ".." are resolved. A plain text
  // prefix would let "/app2/x" pass for something inside "/app"; here "app2" and "app" differ, so
  // b stops before the end of base.
  const auto [b, c] = std::mismatch(base.begin(), base.end(), canon.begin(), canon.end());
  if (ec || b != base.end()) return refuse("only definitions installed with the program are read.");
  // appDir itself passes the test above and is turned away here, as a directory. With ec given, a
  // failing query does not throw but reads as "not a regular file".
  if (!fs::is_regular_file(canon, ec)) return refuse("the file does not exist.");
  return canon;
}

void ReportEngine::CheckReportUrl() const {
  if (reportUrl_.empty()) host::Fail("ReportEngine", "ReportURL cannot be empty. Aborting.");
}

// Loads the definition on first use and keeps it. The address is checked before the held document
// is looked at, so an empty ReportUrl is refused even after a successful load. A failed load
// leaves definition_ unset, and the next call tries again.
xml::Document& ReportEngine::Definition() {
  CheckReportUrl();
  if (definition_) return *definition_;
  const fs::path file = ResolveDefinition(reportUrl_, host::AppDir());
  auto doc = com::MakeObject<xml::Document>(3);
  if (!doc->Load(file.string()))
    host::Fail("ReportEngine",
               "The report definition file (" + reportUrl_ + ") cannot be loaded: " + doc->LastError().Reason());
  // LoadScripts reads definition_ and not the local variable, so the member has to be set first.
  definition_ = doc;
  LoadScripts(false);
  return *definition_;
}

// Rebuilds scripts_ from the held definition; definition_ must already be set, as it is used
// unchecked. Ids are stored in lower case, so "Total" and "total" are one script. For a repeated
// id the later script replaces the earlier one, or error 457 is raised if refuseRepeatedIds is
// set.
void ReportEngine::LoadScripts(bool refuseRepeatedIds) {
  scripts_.clear();
  auto nodes = definition_->SelectNodes("report/scripts/script");
  for (std::int32_t i = 0; i < nodes->length(); ++i) {
    auto node = nodes->item(i);
    const std::string id = com::AsciiLower(node->Attribute("id").value_or(""));
    auto first = node->firstChild();
    std::string text = first ? first->text() : std::string();
    // Scripts that name Report.Settings are redirected to the GetSetting method. 15 characters are
    // replaced by 17, and the search goes on behind the inserted text: a hit at 4 continues at 21.
    for (std::size_t at = 0; (at = text.find("Report.Settings", at)) != std::string::npos; at += 17)
      text.replace(at, 15, "Report.GetSetting");
    // A script without an id could not be looked up, so it is left out.
    if (id.empty()) continue;
    if (refuseRepeatedIds && scripts_.count(id))
      com::Raise(457, "ReportEngine", "This key is already associated with an element of this collection.");
    scripts_[id] = text;
  }
}

// Serves plain assignment and assignment by reference alike. Anything but a Columns object,
// Nothing included, raises a type mismatch before the member is touched, so the old columns
// survive a bad assignment.
void ReportEngine::SetTableColumns(const com::Variant& columns) {
  const com::Variant& v = columns.Deref();
  auto* given = v.IsObject() && !v.IsNothing() ? dynamic_cast<Columns*>(v.RawDispatch()) : nullptr;
  if (!given) com::RaiseTypeMismatch("ReportEngine");
  TableColumns = com::ComPtr<Columns>(given);
}

// The address is stored before the columns are parsed, so it stays in place even if the parse
// throws.
void ReportEngine::SetReportUrl(const std::string& url) {
  reportUrl_ = url;
  ParseTableColumns();
}

// Callers receive the held document itself, not a copy: changes they make to it are seen by the
// later reads in this class.
com::Variant ReportEngine::GetReportDom() { return com::Variant(static_cast<com::IDispatch*>(&Definition())); }

// A definition without a name attribute answers Null, which keeps it apart from one whose name is
// empty. ReportName below turns both into empty text, since it is used to build preference names.
com::Variant ReportEngine::GetReportName() {
  auto root = Definition().documentElement();
  auto name = root ? root->Attribute("name") : std::nullopt;
  return name ? com::Variant(*name) : com::Variant::Null();
}

std::string ReportEngine::ReportName() {
  auto root = Definition().documentElement();
  return root ? root->Attribute("name").value_or("") : std::string();
}

// The sources are tried in a fixed order: print caption, the override of a shared view, the name
// of the saved report, the caption of the definition. The print caption is returned at once and
// skips the check for blank text at the end.
std::string ReportEngine::Caption() {
  if (UsePrintCaption) return PrintCaption;
  std::string caption;
  if (SharedView) {
    caption = OverrideCaption;
  } else {
    // A saved report that exists is named by its own name; the definition is read only otherwise.
    auto defined = [this] {
      auto root = Definition().documentElement();
      return root ? root->Attribute("caption").value_or("") : std::string();
    };
    const com::Variant manager = com::Get(host::Services(), "ReportManage");
    if (com::Call(manager, "IsSavedReport", SettingsKey).ToBool()) {
      const com::Variant id = com::Call(manager, "GetSavedReportId", SettingsKey);
      const com::Variant saved = com::Call(manager, "GetSavedReport", id);
      // The manager answers Nothing for an unknown id and Empty after a failed search, and both
      // end in the fallback: a definition captioned "Gifts" gives "Gifts (Saved Report Does Not
      // Exist)".
      caption = saved.IsObject() && !saved.IsNothing() ? com::Get(saved, "Name").ToString()
                                                       : defined() + " (Saved Report Does Not Exist)";
    } else {
      caption = defined();
    }
  }
  // Blanks are trimmed for this test only; the caption is returned with them. An empty
  // OverrideCaption or saved name fails here as well.
  if (benivo::TrimBlanks(caption).empty()) host::Fail("RenderReport", "QVDF must have a 'caption' attribute");
  return caption;
}

// Views and filters.

com::ComPtr<xml::Node> ReportEngine::ViewNode(std::int32_t index) {
  auto views = Definition().SelectNodes("/report/views/view");
  // View indexes count from 1 and the node list from 0: of three views, 1 to 3 are accepted and 3
  // reads item(2).
  if (index < 1 || index > views->length())
    host::Fail("ReportEngine", "The report has no view " + std::to_string(index) + ".");
  return views->item(index - 1);
}

std::int32_t ReportEngine::ViewCount() { return Definition().SelectNodes("/report/views/view")->length(); }

std::string ReportEngine::ViewCaption(std::int32_t index) { return ViewNode(index)->Attribute("caption").value_or(""); }

namespace {
// A missing or blank type and an unknown one raise the same error number with different texts.
// Letter case is ignored, but blanks are trimmed only for the emptiness test.
std::int32_t KindOf(const std::optional<std::string>& type) {
  const std::string t = com::AsciiLower(type.value_or(""));
  if (benivo::TrimBlanks(t).empty()) com::Raise(1000, "ReportEngine.ViewType", "Value is invalid");
  static const std::pair<const char*, std::int32_t> kKinds[] = {{"columnar", viewtypeColumnar}, {"html", viewtypeHtml},
                                                                {"barchart", viewtypeBarChart}, {"linechart", viewtypeLineChart},
                                                                {"piechart", viewtypePieChart}, {"rtf", viewtypeRtf}};
  for (const auto& [name, kind] : kKinds)
    if (t == name) return kind;
  com::Raise(1000, "ReportEngine.ViewType", "Value is not recognized");
}
// Only the word "true" counts, in any letter case and with blanks around it; a missing attribute
// or "1" is false.
bool IsTrueText(const std::optional<std::string>& v) { return com::EqualsNoCase(benivo::TrimBlanks(v.value_or("")), "true"); }
}  // namespace

std::int32_t ReportEngine::ViewKind(std::int32_t index) { return KindOf(ViewNode(index)->Attribute("type")); }
// The default is the reverse of IsTrueText: a view is shown unless its show attribute says
// "false".
bool ReportEngine::ViewShown(std::int32_t index) {
  return !com::EqualsNoCase(benivo::TrimBlanks(ViewNode(index)->Attribute("show").value_or("")), "false");
}

// Unlike GetCurrentViewIndex, this lets a conversion error reach the caller, and it does not
// compare the number with the views there are.
std::int32_t ReportEngine::StoredViewIndex() {
  return GetSetting("view", std::string("index"), com::Variant(std::int32_t{1}), std::nullopt).ToInt16();
}

// A missing, empty or blank-text index stands for the stored view. A 0 counts as given and is
// refused by ViewNode.
com::ComPtr<xml::Node> ReportEngine::LookedUpView(const com::Variant& index) {
  const com::Variant& i = index.Deref();
  const bool given = !i.IsMissing() && !i.IsEmpty() && !i.ToDisplayString().empty();
  return ViewNode(given ? i.ToInt16() : StoredViewIndex());
}

std::int16_t ReportEngine::GetCurrentViewIndex() {
  try {
    return GetSetting("view", std::string("index"), com::Variant(std::int32_t{1}), std::nullopt).ToInt16();
  } catch (const com::ComError&) {
    return 1;
  }
}

// Falls back to view 1 when the stored index names no view: a stored 5 in a report of three views
// gives 1. The answer is also 1 when there are no views at all.
std::int32_t ReportEngine::CurrentView() {
  const std::int32_t v = GetCurrentViewIndex();
  return v >= 1 && v <= ViewCount() ? v : 1;
}

std::int32_t ReportEngine::ViewType(const com::Variant& index) { return KindOf(LookedUpView(index)->Attribute("type")); }
bool ReportEngine::IsViewCalculated(const com::Variant& index) {
  return IsTrueText(LookedUpView(index)->Attribute("calculated"));
}
bool ReportEngine::UseDisconnectedDataSet(const com::Variant& index) {
  return IsTrueText(LookedUpView(index)->Attribute("disconnecteddataset"));
}
// The result has two types: the attribute's text when it is present, otherwise the number 0.
com::Variant ReportEngine::GetAutoResize(const com::Variant& index) {
  auto v = LookedUpView(index)->Attribute("autoresize");
  return v ? com::Variant(*v) : com::Variant(std::int32_t{0});
}

// "//filter" finds filters at any depth, in document order. The other filter methods use the same
// query, so an index means the same filter in each of them.
std::int32_t ReportEngine::FilterCount() { return Definition().SelectNodes("//filter")->length(); }

std::string ReportEngine::FilterCaption(std::int32_t index) {
  auto filters = Definition().SelectNodes("//filter");
  if (index < 1 || index > filters->length())
    host::Fail("ReportEngine", "The report has no filter " + std::to_string(index) + ".");
  return filters->item(index - 1)->Attribute("caption").value_or("");
}

// The first filter with any text in its default attribute wins, whatever the text says. Without
// one the answer is 1, even if the report has no filters.
std::int16_t ReportEngine::GetDefaultFilterIndex() {
  auto filters = Definition().SelectNodes("//filter");
  for (std::int32_t i = 0; i < filters->length(); ++i)
    if (!filters->item(i)->Attribute("default").value_or("").empty()) return static_cast<std::int16_t>(i + 1);
  return 1;
}

std::int32_t ReportEngine::CurrentFilter() {
  const std::string stored = host::Preference("reportengine", ReportName() + "-filter-id");
  std::int32_t n = 0;
  try {
    n = stored.empty() ? 0 : com::Variant(stored).ToInt32();
  } catch (const com::ComError&) {
    n = 0;
  }
  // max(1, ...) lets 1 stand in a report without filters. A stored "9" among four filters, or text
  // that is no number, gives the default filter.
  return n >= 1 && n <= std::max(1, FilterCount()) ? n : GetDefaultFilterIndex();
}

// For the filter, an absent id means the stored choice and 0 asks for the definition's default.
// For the view, both mean the stored one.
void ReportEngine::ResolveViewAndFilter(const std::optional<std::int32_t>& viewId,
                                        const std::optional<std::int32_t>& filterId, std::int32_t& view,
                                        std::int32_t& filter) {
  // Both indexes are written back as they are resolved, before either is checked against the
  // definition; a stored one that names no filter or view any more reads as the default.
  filter = !filterId ? CurrentFilter() : *filterId == 0 ? GetDefaultFilterIndex() : *filterId;
  host::SetPreference("reportengine", ReportName() + "-filter-id", std::to_string(filter));
  view = !viewId || *viewId == 0 ? CurrentView() : *viewId;
  PutSetting("view", "index", com::Variant(view), std::nullopt);
  // A report without filters still resolves to filter 1, so that single case is let through
  // although it exceeds the count of 0.
  if (filter < 1 || (filter > FilterCount() && !(filter == 1 && FilterCount() == 0)))
    host::Fail("ReportEngine", "The report has no filter " + std::to_string(filter) + ".");
  if (view < 1 || view > ViewCount()) host::Fail("ReportEngine", "The report has no view " + std::to_string(view) + ".");
}

namespace {
// Only an absent caption is refused; an empty one is passed on as it is.
std::string MenuCaption(const xml::Node& node, const char* what, std::int32_t index) {
  const auto caption = node.Attribute("caption");
  if (!caption) host::Fail("ReportEngine", "The " + std::string(what) + " " + std::to_string(index) + " has no caption.");
  return *caption;
}
}  // namespace

void ReportEngine::FillViewMenu(const com::Variant& menu) {
  Definition();  // no address: refused before the menu is touched
  com::Call(menu, "Reset");
  // An item's id is its view's index, hidden views counted.
  for (std::int32_t i = 1; i <= ViewCount(); ++i) {
    if (!ViewShown(i)) continue;
    const std::string caption = MenuCaption(*ViewNode(i), "view", i);
    // The stored index is compared without a range check, so one that points past the last view,
    // or at a hidden one, leaves every item unmarked.
    com::Call(menu, "AppendItem", std::int32_t{i == StoredViewIndex() ? 520 : 0}, caption, static_cast<std::int16_t>(i));
  }
}

void ReportEngine::FillFilterMenu(const com::Variant& menu) {
  Definition();
  const std::string stored = host::Preference("reportengine", ReportName() + "-filter-id");
  com::Call(menu, "Reset");
  // Only the filter the user chose is marked: none while nothing is stored. The choice is read as
  // a number at the first filter, so a choice that is none fails on an emptied menu.
  auto filters = Definition().SelectNodes("//filter");
  for (std::int32_t i = 1; i <= filters->length(); ++i) {
    const std::string caption = MenuCaption(*filters->item(i - 1), "filter", i);
    // Read as a double, a stored "2.5" equals no index and marks nothing. The 0 used when nothing
    // is stored matches none either, as indexes start at 1.
    const double current = stored.empty() ? 0 : com::Variant(stored).ToDouble();
    com::Call(menu, "AppendItem", std::int32_t{current == i ? 520 : 0}, caption, static_cast<std::int16_t>(i));
  }
}

// Nothing is rendered here: the method only composes an address and hands it to the shell to
// navigate to.
void ReportEngine::GenerateReport(const com::Variant& defFile, com::Variant& list,
                                  const com::Variant& ignoreEvent) {
  // The list writes its own state as query text; the definition's address goes in as given.
  const std::string query = com::Call(list, "ToQuerystring").ToString();
  const std::string url = "quorvane://reports/genreport?deffile=" + host::Text(defFile) + "&" + query;
  com::Call(host::Shell(), "Navigate", url, ignoreEvent.Deref());
}

void ReportEngine::PrintPreview() {
  // The service receives its arguments by reference, so locals are passed; if it assigns to them,
  // the engine's own members keep their values. Caption() runs first and can fail before the
  // service is called.
  com::Variant grid = SharpGrid, caption(Caption()), sub(SubCaption);
  com::Call(host::Services(), "PrintPreview", com::Ref(grid), com::Ref(caption), com::Ref(sub));
}

void ReportEngine::HandleEvents() { com::Call(host::Shell(), "DoEvents"); }

const com::DispatchTable& ReportEngine::Table() const {
  using E = ReportEngine;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<E>("_ReportEngine");
    REPORTS_FIELD(b, E, "List", List);
    REPORTS_FIELD(b, E, "Recordset", Recordset);
    REPORTS_FIELD(b, E, "SharpGrid", SharpGrid);
    REPORTS_FIELD(b, E, "UsePrintCaption", UsePrintCaption);
    REPORTS_FIELD(b, E, "PrintCaption", PrintCaption);
    REPORTS_FIELD(b, E, "SharedView", SharedView);
    REPORTS_FIELD(b, E, "OverrideCaption", OverrideCaption);
    REPORTS_FIELD(b, E, "SubCaption", SubCaption);
    // Assignment with and without Set is registered to the same setter, so both go through its
    // type check.
    b.Property("TableColumns", &E::TableColumnsMember, &E::SetTableColumns);
    b.PutRef("TableColumns", &E::SetTableColumns);
    REPORTS_FIELD(b, E, "SettingsKey", SettingsKey);
    // Registered with its setter rather than as a plain field, because assigning the address must
    // also parse the columns.
    b.Property("ReportUrl", &E::ReportUrl, &E::SetReportUrl);
    // The caption is worked out on each read and has no setter; callers influence it through
    // PrintCaption, OverrideCaption and their two flags.
    b.Get("Caption", &E::Caption);
    b.Method("GetReportDom", &E::GetReportDom);
    b.Method("GetReportName", &E::GetReportName);
    b.Method("GetSettings", &E::GetSettings);
    b.Method("GetSetting", &E::GetSetting);
    b.Method("PutSetting", &E::PutSetting);
    b.Method("AreSettingsCustomized", &E::AreSettingsCustomized);
    b.Method("SaveSettings", &E::SaveSettings);
    b.Method("SaveTableColumns", &E::SaveTableColumns);
    b.Method("ResetSettings", &E::ResetSettings);
    b.Get("ViewType", &E::ViewType);
    b.Method("IsViewCalculated", &E::IsViewCalculated);
    b.Method("GetAutoResize", &E::GetAutoResize);
    b.Method("UseDisconnectedDataSet", &E::UseDisconnectedDataSet);
    b.Method("RenderReport", &E::RenderReport);
    b.Method("RenderReportRTF", &E::RenderReportRTF);
    b.Method("ParseTableColumns", &E::ParseTableColumns);
    b.Method("ExecuteScript", &E::ExecuteScript);
    b.Method("VirtualReadData", &E::VirtualReadData);
    b.Method("FillViewMenu", &E::FillViewMenu);
    b.Method("FillFilterMenu", &E::FillFilterMenu);
    b.Method("GenerateReport", &E::GenerateReport);
    b.Method("GetExportDetails", &E::GetExportDetails);
    b.Method("GetEmailDetails", &E::GetEmailDetails);
    b.Method("ExportToCSV", &E::ExportToCSV);
    b.Method("PrintPreview", &E::PrintPreview);
    b.Method("HandleEvents", &E::HandleEvents);
    return b.Done();
  }();
  return table;
}

}  // namespace reports
