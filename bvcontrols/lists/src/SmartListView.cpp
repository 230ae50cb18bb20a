// The smart list view (SmartListView.h).
#include "Helpers.h"
#include "bvcontrols/SmartListView.h"

#include "bvcontrols/ListSupport.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "com/convert.h"
#include "com/enum.h"
#include "com/registry.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "grid/export.h"
#include "grid/layout.h"

namespace bvcontrols {
namespace {

using com::Variant;
using detail::Given;
using detail::IsSet;
using detail::Split;
using detail::Trim;

constexpr const char* kCannotCreate =
    "The requested list could not be created. The list may have been \r\n"
    "deleted or is incorrect. The All Donors list was returned instead.";
constexpr const char* kTooComplex =
    "This SmartList cannot be displayed because it is too complex or has experienced an unexpected error.  "
    "Edit or view the SmartList and use the Customize link to remove some of the columns from the SmartList.";
constexpr const char* kTooComplexTitle = "SmartlList Error";
constexpr const char* kNotPopulated = "The list has not been populated yet";
constexpr const char* kPreview = "This operation cannot be performed when in preview mode.";
constexpr const char* kNotInitialized = "This control has not been initialized properly.";


// A value-list statement of a column definition: one read-only SELECT, nothing after it.
bool IsSingleSelect(const std::string& sql) {
  // The seventh character must be a blank: a SELECT followed by a line break is refused.
  if (!com::EqualsNoCase(sql.substr(0, 7), "SELECT ")) return false;
  char quote = 0;
  // A semicolon counts only outside quotes: SELECT 'a;b' passes, while SELECT 1; is refused even
  // though nothing follows it. Inside one kind of quote the other kind is plain text. A doubled
  // quote closes and reopens the text, so it needs no case of its own.
  for (char c : sql) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      return false;
    }
  }
  return true;
}

// Restores the grid's redraw and enabled state when a step fails half-way. A step that ends
// normally leaves the state it set itself (a binding switches redrawing on also when a failed
// layout had left it off).
class GridRestore {
 public:
  // Create it before the first change to the grid, since it records the state to go back to. The
  // number of exceptions under way is noted too, so that it works inside a cleanup that already
  // runs for another exception.
  explicit GridRestore(grid::Grid& g)
      : g_(g), redraw_(g.Redraw()), enabled_(g.Enabled()), unwinding_(std::uncaught_exceptions()) {}
  ~GridRestore() {
    // More exceptions than at the start mean this scope is being left by a throw. On a normal end
    // the count is unchanged and nothing is restored.
    if (std::uncaught_exceptions() <= unwinding_) return;
    if (g_.Enabled() != enabled_) g_.SetEnabled(enabled_);
    if (g_.Redraw() != redraw_) g_.SetRedraw(redraw_);
  }

 private:
  grid::Grid& g_;
  bool redraw_, enabled_;
  int unwinding_;
};

}  // namespace

SmartListView::SmartListView() = default;
SmartListView::~SmartListView() = default;

[[noreturn]] void SmartListView::Raise(const char* member, const std::string& text) const {
  // The source names the member, as in "DonorListCtrl.ChangeSort". Unlike the errors ShowEntry and
  // RefreshList catch and display, one raised by their own busy check goes on to the caller.
  throw com::ComError(com::HResultFromErrorNumber(1000), std::string("DonorListCtrl.") + member, text);
}

// 1 means the server counts, sorts and pages, and the grid holds one page. With 0 the grid holds
// all rows and sorts them itself. The provider is asked anew at each call.
std::int32_t SmartListView::DocumentType() {
  return com::Call(com::Get(app_, "Provider"), "GetDocumentType").ToInt32();
}

// Goes through the current list, so currentList_ must be set before anything reads a setting.
// LoadList therefore assigns it first.
com::Variant SmartListView::Settings() { return com::Get(currentList_, "Settings", settingsKey_); }

com::Variant SmartListView::SettingValue(const char* section, const char* key, const Variant& fallback) {
  return com::Call(Settings(), "GetValue", section, key, fallback);
}

// ---- showing a list ----

void SmartListView::ShowEntry(const char* name, const Variant& application, const Variant& list,
                              const Variant& settingsKey, bool fromId) {
  // Showing a list calls DoEvents, which can let a second request in half-way through. That
  // request is refused here, before it can touch the application, the list or the grid.
  if (busy_) Raise(name, "The list is being shown; try again when it has finished.");
  busy_ = true;
  struct Done {
    bool& b;
    ~Done() { b = false; }
  } done{busy_};
  app_ = application.Deref();
  try {
    // Done before the list is fetched, so the rows of the former list are gone even when the new
    // one fails to load.
    ResetGrid();
    Variant theList = fromId ? com::Call(com::Get(com::Get(com::Get(app_, "Modules"), "Sievra"), "ListManager"), "GetList", list)
                             : list.Deref();
    // The count is asked for here without condition, whereas RefreshList leaves that choice to its
    // caller.
    Variant rs = LoadList(theList, settingsKey, true);
    DisplayList(rs);
  } catch (const com::ComError& e) {
    // The error is shown and ends here; a caller of ShowListById or ShowListByList does not learn
    // of it.
    com::Call(com::Get(app_, "Shell"), "ErrorUnexpected", std::string("Error in ") + name + ": " + e.description(),
              std::int32_t{1717});
  }
}

void SmartListView::ShowListById(const Variant& application, const Variant& id, const Variant& settingsKey) {
  ShowEntry("ShowListById", application, id, settingsKey, true);
}

void SmartListView::ShowListByList(const Variant& application, const Variant& theList, const Variant& settingsKey) {
  ShowEntry("ShowListByList", application, theList, settingsKey, false);
}

// Loads the current list again from page 1, with the settings key it already has. Without
// updateCount the earlier total stays in use, and so do the page count and the clamping that
// depend on it.
void SmartListView::RefreshList(const Variant& updateCount) {
  if (busy_) Raise("RefreshList", "The list is being shown; try again when it has finished.");
  busy_ = true;
  struct Done {
    bool& b;
    ~Done() { b = false; }
  } done{busy_};
  try {
    ResetGrid();
    Variant rs = LoadList(currentList_, Variant::Missing(), Given(updateCount) && updateCount.ToBool());
    DisplayList(rs);
  } catch (const com::ComError& e) {
    com::Call(com::Get(app_, "Shell"), "ErrorUnexpected", "Error in RefreshList: " + e.description(), std::int32_t{1717});
  }
}

// With no current list, DisplayList makes the single placeholder column. Errors are not caught
// here and reach the caller.
void SmartListView::ClearList(const Variant& application) {
  app_ = application.Deref();
  currentList_ = Variant::Nothing();
  DisplayList(Variant::Nothing());
}

// Empties the grid but keeps the current list, so RefreshList can bring its rows back.
void SmartListView::Clear() { ResetGrid(); }

com::Variant SmartListView::LoadList(const Variant& list, const Variant& settingsKey, bool updateCount) {
  try {
    // Set before anything can fail, because the settings, the sort order and the record id field
    // are all read through it. It stays set when the load fails.
    currentList_ = list;
    // A key that is not given leaves the former one in force; RefreshList relies on this.
    if (Given(settingsKey)) settingsKey_ = settingsKey.ToString();
    const std::int32_t type = DocumentType();
    if (type != 1) return GetListRecordset(list, 1, {});
    if (updateCount) UpdateRecordcount(list);
    // The flag is set by a count that failed just above, or is left from an earlier failure when
    // no count was asked for. The fetch is then not tried, and DisplayList gets no record set: it
    // lays out the columns without rows.
    if (com::Get(list, "TooComplex").ToBool()) return Variant::Nothing();
    return GetListRecordset(list, 1, {});
  } catch (const com::ComError& e) {
    // Each level puts its own name in front, so the text shows the path: "Error in LoadList: Error
    // in GetListRecordset: ...".
    throw com::ComError(com::HResultFromErrorNumber(1717), "", "Error in LoadList: " + e.description());
  }
}

// The list's item list. A list that cannot be built is replaced, after the message, by the
// saved list with id 1 (All Donors), loaded into the same object; when that cannot be built
// either, there is no item list to set up (error 91).
com::Variant SmartListView::ItemListOf(const Variant& list) {
  com::Call(list, "ApplySettings", settingsKey_);
  Variant items = com::Get(list, "ItemList");
  if (!IsSet(items)) {
    com::Call(com::Get(app_, "Shell"), "ErrorUser", kCannotCreate, std::int32_t{1717}, false);
    // Because the same object is loaded again, what is read from it later, such as the id
    // RecordAccess writes to, belongs to the replacement list. The settings are applied a second
    // time for the same reason.
    com::Call(list, "Load", std::int32_t{1});
    com::Call(list, "ApplySettings", settingsKey_);
    items = com::Get(list, "ItemList");
    if (!IsSet(items)) throw com::ComError::FromNumber(91);
  }
  // Put here, before a caller asks for Recordset: in ADO the cursor and lock types must be set
  // before a record set is opened.
  com::Put(items, "CursorType", std::int32_t{3});
  com::Put(items, "LockType", std::int32_t{1});
  return items;
}

// The flag makes LoadList skip the fetch until a count succeeds. The zero total makes LastPage
// answer 0, so the next page asked for is clamped to 1.
void SmartListView::ReportFetchFailure(const Variant& list) {
  com::Put(list, "TooComplex", true);
  com::Call(com::Get(app_, "Shell"), "MsgBox", kTooComplex, kTooComplexTitle);
  recordTotal_ = 0;
}

void SmartListView::UpdateRecordcount(const Variant& list) {
  try {
    Variant items = ItemListOf(list);
    // The list's own statement becomes a subquery, so its joins and filters count as they are. SQL
    // Server requires a name for a subquery in FROM, hence the alias.
    const std::string sql = "SELECT COUNT(*) FROM (" + com::Get(items, "sqltext").ToString() + ") [countQuery]";
    Variant rs;
    try {
      rs = com::Call(com::Get(app_, "Document"), "GetDataSet", sql);
    } catch (const com::ComError&) {
      // A statement the database refuses is told to the user and ends normally. Errors from other
      // steps are thrown on to the caller.
      ReportFetchFailure(list);
      return;
    }
    // A successful count lifts the mark of an earlier failure, so the list gets another chance to
    // be fetched.
    com::Put(list, "TooComplex", false);
    recordTotal_ = com::Get(com::Get(com::Get(rs, "Fields"), "Item", std::int32_t{0}), "Value").ToInt32();
    try {
      com::Call(rs, "Close");
    } catch (const com::ComError&) {
      // a record set that is already closed needs nothing more
    }
  } catch (const com::ComError& e) {
    throw com::ComError(com::HResultFromErrorNumber(1717), "", "Error in UpdateRecordcount: " + e.description());
  }
}

std::int32_t SmartListView::PageSize() {
  const Variant pref = SettingValue("rows", "perpage", Variant(""));
  const std::string text = Trim(pref.IsNull() ? std::string() : pref.ToString());
  // A blank preference is passed on as text and leaves the choice to the provider; "25" is passed
  // as the number 25. The provider's answer is the page size in both cases.
  Variant arg = text.empty() ? Variant("") : Variant(Variant(text).ToInt32());
  return com::Call(com::Get(app_, "Provider"), "CalculateRowsPerPage", arg).ToInt32();
}

// Fetches one page from the server, or the whole list when the page is -1 or the document is not
// of type 1. An empty sort means the stored order. A failed fetch gives Nothing after the user has
// been told, so callers must test the result before they use it.
com::Variant SmartListView::GetListRecordset(const Variant& list, std::int32_t page, const std::string& sort) {
  try {
    const std::int32_t type = DocumentType();
    Variant items = ItemListOf(list);
    if (type == 1 && page != -1) {
      // With 120 records and 50 per page the last page is 3, so page 7 becomes 3. An empty list
      // has last page 0, which max turns into page 1.
      const std::int32_t last = LastPage().ToInt32();
      if (page > last) page = std::max(1, last);
      const std::int32_t size = PageSize();
      // ChangeSort passes its order explicitly, since it stores the new order only after the
      // fetch.
      com::Put(items, "BaseSort", sort.empty() ? GetSortExpression() : sort);
      com::Put(items, "BasePerPage", size);
      com::Put(items, "BasePageNumber", page);
    }
    Variant rs;
    try {
      rs = com::Get(items, "Recordset");
    } catch (const com::ComError&) {
      ReportFetchFailure(list);
      // Returns before currentPageNumber_ is set, so the control still reports the page it showed
      // before.
      return Variant::Nothing();
    }
    com::Put(list, "TooComplex", false);
    // A paged record set holds one page, so its own RecordCount would be too small; the total from
    // UpdateRecordcount is used instead. A full record set is counted directly.
    const std::int64_t count = (type != 1 || page == -1) ? com::Get(rs, "RecordCount").ToInt32() : recordTotal_;
    RecordAccess(list, count);
    // A fetch of the whole list with -1 leaves the current page number alone.
    if (page >= 1) currentPageNumber_ = page;
    return rs;
  } catch (const com::ComError& e) {
    throw com::ComError(com::HResultFromErrorNumber(1717), "", "Error in GetListRecordset: " + e.description());
  }
}

// Runs after each successful fetch, changes of page and sort included, so LastAccessed follows
// those too. The id is converted to a number before it goes into the statement.
void SmartListView::RecordAccess(const Variant& list, std::int64_t count) {
  // The provider's literal helper writes the date value for the open database.
  const double days = com::Now();
  const Variant stamp = com::Call(com::Get(app_, "Provider"), "VToSQL", Variant::FromDate(days), std::int32_t{1});
  const std::string sql = "UPDATE donor_saved_lists SET LastCount=" + std::to_string(count) +
                          ", LastAccessed=" + stamp.ToString() + " WHERE id=" +
                          std::to_string(com::Get(list, "id").ToInt64());
  com::Call(com::Get(app_, "Document"), "Execute", sql);
}

// For document type 1 this is the total of the whole list, not the number of rows in the grid.
// Otherwise it is the grid's data rows, or 0 without a data source.
std::int32_t SmartListView::RecordCount() {
  if (IsSet(app_) && DocumentType() == 1) return recordTotal_;
  return static_cast<std::int32_t>(grid_.HasDataSource() ? grid_.DataRowCount() : 0);
}

com::Variant SmartListView::LastPage() {
  // Answered before the page size is needed, so no provider has to be there yet.
  if (recordTotal_ == 0) return Variant(std::int32_t{0});
  const std::int32_t size = std::max(1, PageSize());
  // Rounds up: 101 records at 50 per page give (101 + 49) / 50 = 3. The sum is made in 64 bits so
  // that a very large total cannot overflow, and the page size is at least 1 so that the division
  // is defined.
  return Variant(static_cast<std::int32_t>((static_cast<std::int64_t>(recordTotal_) + size - 1) / size));
}

void SmartListView::ChangePage(const Variant& pageNumber) {
  const std::int32_t page = pageNumber.ToInt32();
  Variant rs = GetListRecordset(currentList_, page, {});
  // A fetch that failed has said so already and answers no record set: nothing to count again.
  const bool empty = IsSet(rs) && com::Get(rs, "EOF").ToBool();
  // Say 120 records were counted and 60 are left. At 50 per page, page 3 passes the old clamp and
  // comes back empty; the new count gives 2 pages, and the second fetch lands on page 2. An empty
  // page 1 is just an empty list and needs no new count.
  if (empty && page > 1) {
    // The list may have shrunk: count it again and fetch the page, now clamped to the end.
    UpdateRecordcount(currentList_);
    rs = GetListRecordset(currentList_, page, {});
  }
  BindRecordset(rs);
  // Announces row 0, whatever row was current before, because the rows have been replaced.
  // lastRow_ is not changed here.
  Fire("SelectionChanged", std::int32_t{0});
}

// Puts new rows under the existing columns; DisplayList is the one that rebuilds the columns.
// Nothing or an empty record set binds no source.
void SmartListView::BindRecordset(const Variant& rs) {
  GridRestore restore(grid_);
  if (grid_.DataMode() != 1) grid_.ClearDataSource();
  bool autosize = false;
  try {
    autosize = SettingValue("rows", "autosize", false).ToBool();
  } catch (const com::ComError&) {
    autosize = false;  // a setting that cannot be read counts as off
  }
  // Comes before redrawing is switched off, so waiting events are handled while the grid can still
  // paint.
  com::Call(com::Get(app_, "Shell"), "DoEvents");
  grid_.SetRedraw(false);
  if (IsSet(currentList_) && IsSet(rs) && !com::Get(rs, "EOF").ToBool()) {
    grid_.SetDataMode(0);
    grid_.SetDataSource(rs);
    com::Call(com::Get(app_, "Shell"), "DoEvents");
    if (autosize) {
      grid_.SetWordWrap(true);
      // Starts at row 1, after the heading row. Word wrap is switched on first because the fitted
      // height depends on it.
      grid_.FitRowHeights(1, static_cast<std::int64_t>(grid_.TotalRowCount()));
    }
    grid_.Refresh();
  }
  for (std::size_t i = 0; i < grid_.ColumnCount(); ++i) grid_.ColumnAt(i).showButton = false;
  grid_.SetRedraw(true);
}

// ---- columns and theme ----

void SmartListView::ResetGrid() {
  // The theme's layout file is loaded anew at each reset, while the theme settings below are
  // loaded once and then kept.
  const std::string folder = ThemeFolder(app_);
  grid::LoadLayoutFile(grid_, folder + "/listview.sgl");  // the theme must have its list look
  if (grid_.DataMode() != 0) grid_.SetDataMode(0);
  grid_.ClearDataSource();
  if (!IsSet(themeSettings_)) themeSettings_ = LoadThemeSettings(app_, folder);
}

// Looks up, by the content type of the current list, which field identifies a record. DisplayList
// binds its hidden first column to this field, and the menu and the double click read the current
// record's id through it.
std::string SmartListView::RecordIdField() {
  Variant types = com::Get(com::Get(com::Get(com::Get(app_, "Modules"), "Benivo"), "Sievra"), "Types");
  return com::Get(com::Get(types, "Item", com::Get(currentList_, "ContentType")), "RecordIdField").ToString();
}

// Rebuilds the grid: the hidden id column, the allowed columns in the order of their definitions,
// and an empty last one. Then it binds the rows, marks the sorted column and groups. Without a
// current list it makes one placeholder column.
void SmartListView::DisplayList(const Variant& rs) {
  try {
    grid_.SetRedraw(false);
    if (grid_.DataMode() != 1) grid_.ClearDataSource();
    ResetGrid();
    grid_.GroupBy("");
    grid_.RemoveAllColumns();
    std::string groupBy;
    if (!IsSet(currentList_)) {
      grid_.AddColumn("display");
    } else {
      const std::int32_t type = DocumentType();
      const std::int32_t height = SettingValue("rows", "height", std::int32_t{0}).ToInt32();
      // The setting is a tenth of the grid's unit: 25 gives 250, and 0 stands for the default of
      // 300. A height in the theme replaces the result and is taken as it is, without the factor
      // 10.
      grid_.SetDefaultRowHeight(height != 0 ? height * 10.0 : 300.0);
      if (IsSet(themeSettings_)) {
        const Variant themeHeight = com::Call(themeSettings_, "GetValue", "rows", "height", "");
        if (!themeHeight.IsNull() && !Trim(themeHeight.ToString()).empty()) grid_.SetDefaultRowHeight(themeHeight.ToDouble());
      }
      bool autosize = false;
      try {
        autosize = SettingValue("rows", "autosize", false).ToBool();
      } catch (const com::ComError&) {
        autosize = false;
      }
      // Scales the column widths by the theme's relative width. Without theme settings it stays 1.
      double factor = 1;
      if (IsSet(themeSettings_))
        factor = com::Call(com::Get(app_, "Provider"), "GetXMLInValue",
                           com::Call(themeSettings_, "GetValue", "columns", "relwidth", ""), 1, std::int32_t{5})
                     .ToDouble();
      com::Call(com::Get(app_, "Shell"), "DoEvents");
      groupBy = SettingValue("columns", "groupby", "").ToString();
      bool groupFound = false;
      std::int32_t groupSortType = 0;
      // Must stay the first column: BuildBrowseList reads the record ids from column 0. It is
      // hidden from the user.
      grid::Column& index = grid_.AddColumn("index");
      index.dataField = RecordIdField();
      index.hidden = true;
      com::ForEach(com::Get(Settings(), "ColumnDefinitions"), [&](const Variant& def) {
        if (!com::Call(def, "IsAllowed").ToBool()) return;
        const std::string field = com::Get(def, "field").ToString();
        const bool isGroup = !groupBy.empty() && com::ToLower(field) == com::ToLower(groupBy);
        const bool visible = com::Get(def, "Visible").ToBool();
        // An invisible column is left out, except the one the list is grouped by: grouping needs
        // it in the grid, and it is hidden further down instead.
        if (!isGroup && !visible) return;
        // Two names are in play. The column's key is the definition's field, and its dataField is
        // the definition's Key. The server sort stores and compares the data field; the grid's own
        // sort and the grouping use the key.
        grid::Column& c = grid_.AddColumn(field);
        c.caption = com::Get(def, "Caption").ToString();
        c.dataField = com::Get(def, "Key").ToString();
        // The definitions decide the sort mark here just for type 0, where the grid sorts by these
        // marks after binding. For type 1 the mark is set below from the order the server used.
        if (type == 0) {
          const std::int32_t order = com::Get(def, "SortOrder").ToInt32();
          if (order == -1) c.sortIndicator = 2;
          else if (order == 0) c.sortIndicator = 0;
          else if (order == 1) c.sortIndicator = 1;
        }
        const std::int32_t dataType = com::Get(def, "DataType").ToInt32();
        c.alignment = (dataType >= 2 && dataType <= 7) || dataType == 14 ? 3 : 1;
        // A definition width of 12 with a theme factor of 1.5 gives 10 * 1.5 * 12 = 180.
        c.width = static_cast<float>(10.0 * factor * com::Get(def, "Width").ToDouble());
        c.controlKind = com::Get(def, "Control").ToInt32();
        c.dataType = dataType;
        const std::string source = com::Get(def, "Source").IsNull() ? std::string() : com::Get(def, "Source").ToString();
        // A source is used for control kinds 3 and 4. One that begins with SELECT is run as a
        // query; other text is taken as the list of values itself.
        if (!source.empty() && (c.controlKind == 3 || c.controlKind == 4)) {
          if (!com::EqualsNoCase(source.substr(0, 7), "SELECT ")) {
            c.values.AddFromText(source);
          } else {
            // A refused statement ends the whole layout, not just this column: the error passes
            // through the loop to the catch at the end of the method.
            if (!IsSingleSelect(source))
              throw com::ComError(com::HResultFromErrorNumber(1717), "", "The value list of the column " + field + " is not a single SELECT statement.");
            AddQueryItems(c.values, app_, source);
          }
          // Columns with a value list sort by type 1. Grouping takes over the same type, so that
          // the groups are ordered like the column.
          c.sortType = 1;
          if (isGroup) groupSortType = 1;
        }
        if (isGroup) {
          c.hidden = !visible;
          groupFound = true;
        }
      });
      grid::Column& last = grid_.AddColumn("");
      last.width = 10;
      // A sort by display text compares what a coded cell shows (its value-list item's text).
      for (std::size_t i = 0; i < grid_.ColumnCount(); ++i) grid_.ColumnAt(i).sortText = detail::DisplaySortText;
      // The stored group column may no longer be defined, or not be allowed for this user.
      // Grouping is then dropped, as the grid has no such column.
      if (!groupFound) groupBy.clear();
      grid_.SetHeadingRows(1);
      grid_.SetHeadingHeight(325);
      if (IsSet(rs) && !com::Get(rs, "EOF").ToBool()) {
        grid_.SetDataMode(0);
        grid_.SetDataSource(rs);
        com::Call(com::Get(app_, "Shell"), "DoEvents");
        if (autosize) {
          grid_.SetWordWrap(true);
          grid_.FitRowHeights(1, static_cast<std::int64_t>(grid_.TotalRowCount()));
        }
        // The server has already sorted its page; for type 0 the rows must be put in order here,
        // after they are bound.
        if (type == 0) grid_.SortByIndicators();
        grid_.Refresh();
      }
      if (IsSet(rs) && type == 1) {
        const std::string expr = GetSortExpression();
        // Splits at the last blank: "donor_display DESC" gives the key donor_display and the
        // direction DESC, so that column gets mark 2. Ascending is mark 1.
        const auto blank = expr.rfind(' ');
        if (!Trim(expr).empty() && blank != std::string::npos) {
          const std::string key = Trim(expr.substr(0, blank));
          const std::string dir = Trim(expr.substr(blank + 1));
          for (std::size_t i = 0; i < grid_.ColumnCount(); ++i) {
            if (grid_.ColumnAt(i).dataField == key) {
              grid_.ColumnAt(i).sortIndicator = com::EqualsNoCase(dir, "DESC") ? 2 : 1;
              break;
            }
          }
        }
      }
      // Comes after binding and sorting, since the group rows are formed from the rows in the
      // grid.
      if (!groupBy.empty()) grid_.GroupBy(groupBy, true, groupSortType);
    }
    if (!IsSet(currentList_)) {
      grid_.SetHeadingRows(1);
      grid_.SetHeadingHeight(325);
    }
    for (std::size_t i = 0; i < grid_.ColumnCount(); ++i) grid_.ColumnAt(i).showButton = false;
    grid_.ColumnsChanged();
    grid_.SetRedraw(true);
  } catch (const com::ComError& e) {
    // The columns made so far stay, and redrawing stays off until the next layout.
    throw com::ComError(com::HResultFromErrorNumber(1717), "", "Error in DisplayList: " + e.description());
  }
}

// ---- sorting ----

std::string SmartListView::GetSortExpression() {
  // Finds the order in three steps: the stored sort column, then the first definition with a sort
  // order of its own, then a default by list type. The stored direction holds unless a definition
  // overrides it.
  Variant settings = Settings();
  std::int32_t direction = com::Call(settings, "GetValue", "columns", "sortdirection", std::int32_t{1}).ToInt32();
  std::string column = com::Call(settings, "GetValue", "columns", "sortcolumn", "").ToString();
  Variant defs = com::Get(settings, "ColumnDefinitions");
  // The stored column is dropped when no definition has its key or when that definition is not
  // visible. Returning false from the callback ends the walk at the match.
  if (!column.empty()) {
    bool keep = false;
    com::ForEach(defs, [&](const Variant& def) {
      if (com::Get(def, "Key").ToString() != column) return true;
      keep = com::Get(def, "Visible").ToBool();
      return false;
    });
    if (!keep) column.clear();
  }
  if (column.empty()) {
    com::ForEach(defs, [&](const Variant& def) {
      const std::int32_t order = com::Get(def, "SortOrder").ToInt32();
      // The first definition with an order other than 0 wins, and the walk stops there. An order
      // other than 1 or -1 picks the column but leaves the direction as stored.
      if (order == 0) return true;
      column = com::Get(def, "Key").ToString();
      if (order == -1) direction = 2;
      else if (order == 1) direction = 1;
      return false;
    });
  }
  // The direction is not reset for the default: a donors list with a stored direction of 2 gives
  // "donor_display DESC".
  if (column.empty()) {
    const std::string type = com::Get(currentList_, "ListType").ToString();
    if (type == "donors") column = "donor_display";
    else if (type == "donations" || type == "pledges") column = "donation_created";
  }
  return column + (direction == 2 ? " DESC" : " ASC");
}

// Fetches page 1 in the new order, binds it, and then stores the order as the list's default. The
// key must be the data field of a column now in the grid, not that column's own key.
void SmartListView::ChangeSort(const Variant& columnKey, const Variant& sortDirection) {
  const std::string key = columnKey.ToString();
  // Only a column of the list sorts it: the key goes into the statement's ORDER BY.
  bool known = false;
  for (std::size_t i = 0; i < grid_.ColumnCount() && !known; ++i)
    known = !key.empty() && grid_.ColumnAt(i).dataField == key;
  if (!known) Raise("ChangeSort", "The list has no column '" + key + "' to sort by.");
  const std::int32_t direction = sortDirection.ToInt32();  // stored as given; only 2 is descending
  const std::string expr = key + (direction == 2 ? " DESC" : " ASC");
  Variant rs = GetListRecordset(currentList_, 1, expr);
  BindRecordset(rs);
  Variant settings = Settings();
  // Stored after the fetch, so an order that makes the fetch throw does not become the default for
  // the next showing.
  com::Call(settings, "PutValue", "columns", "sortcolumn", key);
  com::Call(settings, "PutValue", "columns", "sortdirection", direction);
  com::Call(settings, "Save");
  // Set here too, because a fetch that failed with a message leaves the page number unchanged.
  currentPageNumber_ = 1;
  Fire("SelectionChanged", std::int32_t{0});
}

// Sorts by the clicked column, and a second click turns the direction round. For document type 1
// the server fetches the page anew; otherwise the grid sorts its own rows. The grid is disabled
// during the work, and the GridRestore puts its state back if a step throws.
void SmartListView::OnHeadClick(std::int32_t column) {
  if (disableSort || column < 0 || static_cast<std::size_t>(column) >= grid_.ColumnCount()) return;
  GridRestore restore(grid_);
  grid_.SetEnabled(false);
  grid_.SetRedraw(false);
  if (DocumentType() == 1) {
    grid::Column& c = grid_.ColumnAt(static_cast<std::size_t>(column));
    // The data field goes on as the column has it: the stored sort column must be the
    // definition's Key for the default order to find it again.
    const std::string key = c.key, field = c.dataField;
    // A column without a data field, such as the empty last one, cannot be sorted by the server,
    // so a click on it has no effect.
    if (!Trim(field).empty()) {
      Fire("SortChangedBegin");
      for (std::size_t i = 0; i < grid_.ColumnCount(); ++i)
        if (grid_.ColumnAt(i).key != key) grid_.ColumnAt(i).sortIndicator = 0;
      // The mark goes from none to ascending, from ascending (1) to descending (2), and back to
      // ascending. The other columns have lost their marks just above, so one column at most is
      // marked.
      std::int32_t direction = 1;
      if (c.sortIndicator == 2) {
        c.sortIndicator = 1;
      } else if (c.sortIndicator == 1) {
        c.sortIndicator = 2;
        direction = 2;
      } else {
        c.sortIndicator = 1;
      }
      ChangeSort(Variant(field), Variant(direction));
      Fire("SortChangedEnd");
    }
  } else {
    // Jet: the grid holds every row and sorts them itself, whatever the column; the order of a
    // column with a caption is kept in the column definitions for the next showing.
    grid::Column& c = grid_.ColumnAt(static_cast<std::size_t>(column));
    const std::int32_t order = c.sortIndicator == 1 ? 2 : 1;
    const std::string key = c.key;
    const bool captioned = !c.caption.empty();
    grid_.Sort(key, order, c.sortType);
    if (captioned) {
      Variant settings = Settings();
      com::ForEach(com::Get(settings, "ColumnDefinitions"), [&](const Variant& def) {
        // Compares with the definition's field, which is what DisplayList used as the column's
        // key. The other definitions get "0", so that the clicked column alone sets the order at
        // the next showing.
        com::Put(def, "SortOrder", com::Get(def, "field").ToString() == key ? (order == 1 ? "1" : "-1") : "0");
      });
      com::Call(settings, "Save");
    }
  }
  grid_.SetRedraw(true);
  grid_.SetEnabled(true);
}

// Sorts whatever rows the grid holds (on SQL Server the one page) and stores nothing; the sort
// lock and the server's order govern the heading clicks, not this call.
void SmartListView::Sort(const Variant& columnKey, const Variant& sortOrder, const Variant& sortType) {
  grid_.Sort(columnKey.ToString(), sortOrder.ToInt32(), Given(sortType) ? sortType.ToInt32() : 0);
}

// ---- selection ----

void SmartListView::ChangeCurrentRow() {
  const auto row = static_cast<std::int32_t>(grid_.CurrentRow());
  // Several events can report the same row; SelectionChanged is fired once for each real change.
  // lastRow_ is also the basis of SelectedRecordIndex.
  if (row == lastRow_) return;
  lastRow_ = row;
  Fire("SelectionChanged", lastRow_);
  NotifyStateChange();
}

void SmartListView::NotifyStateChange() {
  if (trackStateChanges) Fire("OnStateChange");
}

std::int32_t SmartListView::SelectedRecordIndex() {
  if (!grid_.HasDataSource()) Raise("SelectedRecordIndex", kNotInitialized);
  // One more than the grid's number of the current row, which SelectionChanged passes as it is.
  return lastRow_ + 1;
}

com::Variant SmartListView::SelectedRecord() {
  if (!grid_.HasDataSource()) Raise("SelectedRecord", kNotInitialized);
  return grid_.DataSource();
}

// With several rows selected, this answers the first of them. 0 means no selection, which the
// methods that restore the state read as nothing to restore.
com::Variant SmartListView::SelectedRowPosition() const {
  if (grid_.SelectedRows().empty()) return Variant(std::int16_t{0});
  return Variant(static_cast<std::int32_t>(*grid_.SelectedRows().begin()));
}

// The old selection is cleared first, so one row is left selected. The current row must be set
// before ChangeCurrentRow, which reads it back from the grid. The position is not checked here;
// SetState and SetInstanceState clamp theirs before they call.
void SmartListView::SelectRow(const Variant& rowPosition) {
  const std::int64_t p = rowPosition.ToInt32();
  grid_.ClearSelection();
  grid_.SelectRange(p, p);
  grid_.SetCurrentRow(p);
  ChangeCurrentRow();
}

// Without a list the answer is true, which makes GetPreviewMode true as well. The menu and the
// double click are therefore off until a list is shown.
com::Variant SmartListView::DesignMode() {
  if (!IsSet(currentList_)) return Variant(true);
  return Variant(com::Get(currentList_, "DesignMode").ToBool());
}

com::Variant SmartListView::GetPreviewMode() {
  if (DesignMode().ToBool()) return Variant(true);
  return Variant(previewFlag_);
}

// The menu is made at its first use and then kept. Its callback holds a pointer to this control,
// and menuSink_ is kept as a member beside it.
void SmartListView::EnsureMenu() {
  if (!IsSet(menu_)) menu_ = detail::CreateFlatmenu(app_, [this](std::int32_t id) { MenuClick(id); }, menuSink_);
}

com::Variant SmartListView::Menu() {
  if (GetPreviewMode().ToBool()) Raise("Menu", kPreview);
  EnsureMenu();
  return menu_;
}

// A press on a data row makes it the selected and current row, as a grid does under the
// pointer; only the right button then asks for the row menu, and not in preview mode.
void SmartListView::OnMouseDown(std::int32_t button, std::int32_t, const HitInfo& hit) {
  if (button != 1 && button != 2) return;
  if (hit.area != grid::kAreaCell || !grid_.RecordAt(hit.position)) return;
  // Tested before the row is selected, so in preview mode a right press leaves the selection
  // alone, while a left press still selects.
  if (button == 2 && GetPreviewMode().ToBool()) return;
  SelectRow(Variant(static_cast<std::int32_t>(hit.position)));
  if (button == 1) return;
  // ChangeCurrentRow reports just a change of row. This call reports the press even when the row
  // was already current, so the state is up to date before the menu is shown.
  NotifyStateChange();
  EnsureMenu();
  com::Call(com::Get(currentList_, "ListView"), "ShowActionMenu", menu_);
}

// The arrow keys move the current row as a grid does: the row it moves to is selected alone and
// scrolled into view.
void SmartListView::OnKeyDown(Variant& keyCode, Variant&) {
  const auto p = detail::ArrowTarget(grid_, keyCode);
  // Without a target row the key is left alone and the selection does not change.
  if (!p) return;
  SelectRow(Variant(static_cast<std::int32_t>(*p)));
  detail::ScrollIntoView(grid_, *p);
}

// Runs the chosen command through the list's own view, handing over the current record's id, its
// place and a browse list of the rows in the grid. An id of 0 means nothing was chosen. The grid
// is disabled while the command runs.
void SmartListView::MenuClick(std::int32_t id) {
  GridRestore restore(grid_);
  if (id != 0 && grid_.HasDataSource()) {
    grid_.SetEnabled(false);
    Variant rs = grid_.DataSource();
    Variant browse;
    std::int32_t position = 0;
    BuildBrowseList(browse, position);
    const std::int32_t recordId = GetCurrentValue(RecordIdField());
    com::Call(com::Get(currentList_, "ListView"), "HandleActionMenu", id, position, recordId, rs, browse);
  }
  grid_.SetEnabled(true);
}

void SmartListView::OnDoubleClick(const HitInfo& hit) {
  // Only a data row runs the default action: not the heading, a grouping row, the group box or
  // the empty space.
  if (hit.area == grid::kAreaHeading || hit.area == grid::kAreaGroupRow || hit.area == grid::kAreaGroupBox ||
      hit.area == grid::kAreaEmpty || hit.area == grid::kAreaNone)
    return;
  // The order of the tests matters: SelectedRecordIndex raises an error without a data source, so
  // HasDataSource has to be asked first.
  if (GetPreviewMode().ToBool() || grid_.DataRowCount() < 1 || !grid_.HasDataSource() || SelectedRecordIndex() < 1) return;
  Variant browse;
  std::int32_t position = 0;
  BuildBrowseList(browse, position);
  const std::int32_t recordId = GetCurrentValue(RecordIdField());
  com::Call(com::Get(currentList_, "ListView"), "HandleDefaultAction", position, recordId, Variant::Nothing(), browse);
}

// Fills a new browse list with the ids in the order the grid shows them. Rows with the ids 5, 7, 5
// give the list 5, 7; with the third row current, the position is 1, the first place of id 5.
void SmartListView::BuildBrowseList(Variant& browseList, std::int32_t& position) {
  browseList = com::Call(com::Get(com::Get(com::Get(app_, "Modules"), "Sievra"), "ManageBrowseList"), "GetNewBrowseList",
                         com::Get(currentList_, "id"), com::Get(currentList_, "ContentType"));
  // Lists whose joins repeat a record give its id once, at its first place; a repeated row opens
  // its record there.
  std::unordered_map<std::string, std::int32_t> place;
  const auto total = static_cast<std::int64_t>(grid_.TotalRowCount());
  for (std::int64_t p = grid_.HeadingRows(); p < total; ++p) {
    // A group row carries no record, so it takes no place in the browse list.
    if (grid_.GroupAt(p)) continue;
    const Variant id = grid_.CellValue(p, 0);
    const std::string key = id.IsNull() || id.IsEmpty() ? std::string() : id.ToString();
    // The place is worked out before the insertion, so the first id gets 1. For an id already
    // there, try_emplace changes nothing and returns the earlier entry.
    auto [at, added] = place.try_emplace(key, static_cast<std::int32_t>(place.size()) + 1);
    if (added) com::Call(browseList, "Add", id);
    // A current row that is not a data row matches nothing here, and the position keeps the
    // caller's starting value of 0.
    if (p == grid_.CurrentRow()) position = at->second;
  }
}

// Reads the field from the record the data source stands on, not from a grid cell. A field that is
// missing or does not convert to a number gives 0.
std::int32_t SmartListView::GetCurrentValue(const std::string& field) {
  try {
    Variant v = com::Get(com::Get(com::Get(grid_.DataSource(), "Fields"), "Item", field), "Value");
    return Variant(Trim(v.ToString())).ToInt32();
  } catch (const com::ComError&) {
    return 0;
  }
}

com::Variant SmartListView::ListName() const {
  return IsSet(currentList_) ? com::Get(currentList_, "Name") : Variant();
}
com::Variant SmartListView::ListType() const {
  // Answers the list's ContentType, not the ListType property that GetSortExpression uses for its
  // default column.
  return IsSet(currentList_) ? com::Get(currentList_, "ContentType") : Variant();
}

// ---- reports, export, customizing ----

void SmartListView::CreateReport() {
  // DesignMode is true without a list as well, so past this line currentList_ is set and its id
  // can be read below.
  if (DesignMode().ToBool()) Raise("CreateReport", kPreview);
  if (!grid_.HasDataSource()) Raise("CreateReport", kNotInitialized);
  Variant dialog = com::Call(com::Get(com::Get(com::Get(app_, "Modules"), "Sievra"), "Dialogs"), "NewDialog", "openreport");
  com::Put(dialog, "IsList", true);
  com::Put(dialog, "ListId", com::Get(currentList_, "id"));
  com::Call(dialog, "Create");
}

std::string SmartListView::SelectedRecordAddress(const Variant&) {
  // The donors module offers no address formatter for a list record; the member answers
  // nothing rather than a made-up address.
  SelectedRecord();
  return {};
}

void SmartListView::PrintPreview(const Variant& printTitle, const Variant& printDesc) {
  // Missing arguments are filled from the list's name: for a list called Donors the caption is
  // "Donors" and the description "Donors SmartList". An empty text that is passed counts as given.
  const std::string name = IsSet(currentList_) ? com::Get(currentList_, "Name").ToString() : std::string();
  const std::string caption = printTitle.IsMissing() ? name : printTitle.ToString();
  const std::string sub = printDesc.IsMissing() ? name + " SmartList" : printDesc.ToString();
  com::Call(com::Get(com::Get(app_, "Modules"), "Reports"), "PrintPreview", GridDispatch(), caption, sub);
}

void SmartListView::Export(const Variant& isProtected, const Variant& style) {
  if (!IsSet(currentList_)) {
    com::Call(com::Get(app_, "Shell"), "MsgBox", kNotPopulated);
    return;
  }
  // The reports helper settles the file and the type, and the callback then writes the grid
  // through ExportData.
  detail::ExportThroughReports(app_, "GetExportDetails", "Export was successful", isProtected, style,
                               [this](const Variant& file, const Variant& type) { ExportData(file, type); });
}

void SmartListView::Email(const Variant& isProtected, const Variant& style) {
  if (!IsSet(currentList_)) {
    com::Call(com::Get(app_, "Shell"), "MsgBox", kNotPopulated);
    return;
  }
  // The control sends nothing itself: it writes the file the e-mail dialog asked for.
  detail::ExportThroughReports(app_, "GetEmailDetails", "Email was successful", isProtected, style,
                               [this](const Variant& file, const Variant& type) { ExportData(file, type); });
}

void SmartListView::ExportData(const Variant& path, const Variant& exportType) {
  grid::ExportGrid(grid_, path.ToString(), exportType.ToInt32());
}

void SmartListView::Customize(const Variant& title, const Variant& pageHint, Variant& refreshed,
                              const Variant& updateCount) {
  Variant& out = refreshed;
  const bool haveOut = !out.IsMissing();
  // Set to false before the first exit, so a caller who passed the argument gets a definite answer
  // on each path.
  if (haveOut) out = false;
  if (!IsSet(currentList_)) {
    com::Call(com::Get(app_, "Shell"), "MsgBox", kNotPopulated);
    return;
  }
  const bool changed = com::Call(Settings(), "ShowCustomizeDialog", title.IsMissing() ? std::string() : title.ToString(),
                                 pageHint.IsMissing() ? std::string() : pageHint.ToString())
                           .ToBool();
  if (!changed) return;
  // Set before the refresh, because RefreshList raises an error while a list is being shown; the
  // caller still learns that the settings changed.
  if (haveOut) out = true;
  RefreshList(updateCount);
}

// ---- state strings ----

std::int64_t SmartListView::TopRow() const {
  const auto total = static_cast<std::int64_t>(grid_.TotalRowCount());
  // A grid with nothing but its heading row, or with no rows at all, has no top row, and 0 says
  // so. Otherwise the first visible row from 1 on is answered, or 1 when none is visible.
  if ((total == 1 && grid_.HeadingRows() == 1) || (total == 0 && grid_.HeadingRows() == 0)) return 0;
  for (std::int64_t p = 1; p < total; ++p)
    if (grid_.RowVisible(p)) return p;
  return 1;
}

// Builds "selected;top;sort key;mark;sort type;" followed by a key and a width for each column,
// for example "4;2;name;1;0;index;0;name;120;". SetState counts on the five leading parts, so a
// change here needs the same change there.
com::Variant SmartListView::GetState() {
  std::string s = std::to_string(SelectedRowPosition().ToInt32()) + ";" + std::to_string(TopRow()) + ";";
  bool sorted = false;
  for (std::size_t i = 0; i < grid_.ColumnCount(); ++i) {
    const grid::Column& c = grid_.ColumnAt(i);
    if (c.sortIndicator == 0) continue;
    s += c.key + ";" + std::to_string(c.sortIndicator) + ";" + std::to_string(c.sortType) + ";";
    sorted = true;
    break;
  }
  // Stands in for the sorted column so that the widths still begin at part 5. Column 1 is taken
  // because column 0 is the hidden id column.
  if (!sorted) s += (grid_.ColumnCount() > 1 ? grid_.ColumnAt(1).key : std::string()) + ";0;0;";
  Variant provider = com::Get(app_, "Provider");
  for (std::size_t i = 0; i < grid_.ColumnCount(); ++i) {
    const grid::Column& c = grid_.ColumnAt(i);
    // Widths go through the provider's neutral number format, so a state saved under one regional
    // setting can be read under another.
    s += c.key + ";" + com::Call(provider, "GetXMLOutValue", Variant(c.width), std::int32_t{5}).ToString() + ";";
  }
  return Variant(s);
}

// Restores the widths, the selected row and the scroll position. The sort parts 2 to 4 are not
// applied.
void SmartListView::SetState(const Variant& stateStr, const Variant& ignoreSelection) {
  const auto parts = Split(stateStr.ToString(), ';');
  if (parts.size() < 6) return;
  Variant provider = com::Get(app_, "Provider");
  // Takes the parts in pairs of key and width. The bound on i + 1 leaves out an empty rest after
  // the last semicolon. A column that no longer exists is passed over.
  for (std::size_t i = 5; i + 1 < parts.size(); i += 2) {
    try {
      grid::Column* c = grid_.FindColumn(parts[i]);
      if (!c) continue;
      const std::string& w = parts[i + 1];
      const Variant neutral = com::Call(provider, "GetXMLInValue", w, std::int32_t{0}, std::int32_t{5});
      // A width in the neutral format comes back unchanged when it is read and written again. Text
      // that does not is read as an ordinary number instead.
      if (com::Call(provider, "GetXMLOutValue", neutral, std::int32_t{5}).ToString() == w) c->width = neutral.ToDouble();
      else c->width = Variant(w).ToDouble();
    } catch (const com::ComError&) {
      // a width that cannot be read is skipped
    }
  }
  grid_.ColumnsChanged();
  if (grid_.ViewRowCount() < 1) return;
  const auto rows = static_cast<std::int64_t>(grid_.TotalRowCount());
  // Without the old selection, the view starts afresh: row 1 selected and scrolled to the top.
  if (Given(ignoreSelection) && ignoreSelection.ToBool()) {
    SelectRow(Variant(std::int32_t{1}));
    grid_.Scroll(-rows);
    return;
  }
  std::int64_t position = Variant(parts[0]).ToInt32();
  if (position > rows - 1) position = rows - 1;  // the last row stands in for one that has gone
  if (position >= 1) {
    SelectRow(Variant(static_cast<std::int32_t>(position)));
    // Scrolling back by the full number of rows reaches the top from wherever the view stands.
    // From there a saved top row of 6 needs 6 - 1 = 5 rows forward.
    grid_.Scroll(-rows);
    grid_.Scroll(Variant(parts[1]).ToInt32() - 1);
  }
}

void SmartListView::WriteState(const Variant& stateStr) {
  // A call that arrives while the state is being written is dropped without an error, and so is
  // one without a list.
  if (!IsSet(currentList_) || stateWriting_) return;
  stateWriting_ = true;
  struct Done {
    bool& b;
    ~Done() { b = false; }
  } done{stateWriting_};
  Variant settings = Settings();
  com::Call(settings, "PutValue", "state", "", stateStr.Deref());
  com::Call(settings, "Save");
}

com::Variant SmartListView::ReadState() {
  if (!IsSet(currentList_)) return Variant("");
  return com::Call(Settings(), "GetValue", "state", "", "");
}

// A shorter form of the state for the current showing: selected row, top row and, for document
// type 1, the page, as in "4;2;3;". It carries no widths and no sort.
std::string SmartListView::GetInstanceState() {
  std::string s = std::to_string(SelectedRowPosition().ToInt32()) + ";" + std::to_string(TopRow()) + ";";
  if (IsSet(app_) && DocumentType() == 1) s += std::to_string(currentPageNumber_) + ";";
  return s;
}

void SmartListView::SetInstanceState(const Variant& stateStr) {
  const auto parts = Split(stateStr.ToString(), ';');
  if (parts.size() < 2 || grid_.ViewRowCount() < 1) return;
  std::int64_t position = Variant(parts[0]).ToInt32();
  if (position < 1) return;
  // Page 1 is what a newly shown list already has, so it is not fetched again. The page has to be
  // changed before the row is selected, because the change replaces the rows.
  if (DocumentType() == 1 && parts.size() > 2 && !parts[2].empty() && Variant(parts[2]).ToInt32() > 1)
    ChangePage(Variant(parts[2]));
  // Counted after the change of page: the new page may hold fewer rows, and the saved row is
  // clamped to its last one.
  const auto rows = static_cast<std::int64_t>(grid_.TotalRowCount());
  if (position > rows - 1) position = rows - 1;
  if (position < 1) return;
  SelectRow(Variant(static_cast<std::int32_t>(position)));
  grid_.Scroll(-rows);
  grid_.Scroll(Variant(parts[1]).ToInt32() - 1);
}

// ---- the member table ----

const com::DispatchTable& SmartListView::Table() const {
  // Built at the first use and shared by all instances. The quoted names are what callers use, so
  // they must stay when a C++ method is renamed.
  static const auto table = com::DispatchTable::Build<SmartListView>("SmartListView")
      .Property("TrackStateChanges", &SmartListView::GetTrackStateChanges, &SmartListView::SetTrackStateChanges)
      .Property("DisableSort", &SmartListView::GetDisableSort, &SmartListView::SetDisableSort)
      .Method("Clear", &SmartListView::Clear)
      .Method("ShowListById", &SmartListView::ShowListById)
      .Method("ShowListByList", &SmartListView::ShowListByList)
      .Method("RefreshList", &SmartListView::RefreshList)
      .Method("ClearList", &SmartListView::ClearList)
      .Method("ChangeSort", &SmartListView::ChangeSort)
      .Method("ChangePage", &SmartListView::ChangePage)
      .Method("PositionList", &SmartListView::PositionList)
      .Get("RecordCount", &SmartListView::RecordCount)
      .Get("CurrentPage", &SmartListView::CurrentPage)
      .Get("LastPage", &SmartListView::LastPage)
      .Get("SelectedRecordIndex", &SmartListView::SelectedRecordIndex)
      .Get("SelectedRecord", &SmartListView::SelectedRecord)
      .Method("CreateReport", &SmartListView::CreateReport)
      .Method("SelectedRecordAddress", &SmartListView::SelectedRecordAddress)
      .Get("Menu", &SmartListView::Menu)
      .Get("ListName", &SmartListView::ListName)
      .Get("ListType", &SmartListView::ListType)
      .Get("ListClass", &SmartListView::ListClass)
      .Method("PrintPreview", &SmartListView::PrintPreview)
      .Method("Export", &SmartListView::Export)
      .Method("Email", &SmartListView::Email)
      .Method("ExportData", &SmartListView::ExportData)
      .Method("Customize", &SmartListView::Customize)
      .Property("PreviewMode", &SmartListView::GetPreviewMode, &SmartListView::SetPreviewMode)
      .Get("DesignMode", &SmartListView::DesignMode)
      .Get("SelectedRowPosition", &SmartListView::SelectedRowPosition)
      .Method("Sort", &SmartListView::Sort)
      .Method("SelectRow", &SmartListView::SelectRow)
      .Method("GetState", &SmartListView::GetState)
      .Method("SetState", &SmartListView::SetState)
      .Method("WriteState", &SmartListView::WriteState)
      .Method("ReadState", &SmartListView::ReadState)
      .Method("GetInstanceState", &SmartListView::GetInstanceState)
      .Method("SetInstanceState", &SmartListView::SetInstanceState)
      .Get("Grid", &SmartListView::GridMember)
      .Inherit(GridControl::Members())
      .Done();
  return table;
}

}  // namespace bvcontrols
