// The renderers (see reports/ReportEngine.h): the definition's own data, which a page's
// ReportRows opens (for the list the keys first and rows by window), the list view in the page's
// report grid, the section templates record by record and the chart views.
#include <algorithm>
#include <regex>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "ado/row_reader.h"
#include "com/error.h"
#include "com/strings.h"
#include "host.h"
#include "progress.h"
#include "procedures/common.h"
#include "procedures/international.h"
#include "procedures/text.h"
#include "reports/Chart.h"
#include "reports/ReportEngine.h"
#include "reports/ReportRows.h"
#include "WindowedRows.h"
#include "xml/document.h"
#include "xml/node.h"
#include "xml/node_list.h"

namespace reports {

namespace {

std::string Attr(const com::ComPtr<xml::Node>& node, const char* name) {
  return node ? node->Attribute(name).value_or("") : std::string();
}

std::string TextOf(const com::Variant& v) {
  const com::Variant& d = v.Deref();
  if (d.IsNull() || d.IsEmpty() || d.IsMissing()) return {};
  try {
    return d.ToString();
  } catch (const com::ComError&) {
    return {};
  }
}

// Turns the grid's redraw back on however the list view ends.
class RedrawGuard {
 public:
  explicit RedrawGuard(const com::Variant& grid) : grid_(grid) { Set(false); }
  ~RedrawGuard() { Set(true); }

 private:
  void Set(bool on) {
    if (!grid_.IsObject() || grid_.IsNothing() || !com::HasMember(grid_, "RedrawEnabled")) return;
    try {
      com::Put(grid_, "RedrawEnabled", on);
    } catch (const com::ComError&) {  // a grid that is going away needs no redraw
    }
  }
  com::Variant grid_;
};


// A condition's text: on a SQL Server database the `<name>sql` spelling when the definition
// has one (a condition on today's date is written once per dialect), else `<name>`.
std::string ConditionAttr(const com::ComPtr<xml::Node>& node, const char* name) {
  if (!node) return {};
  if (host::SqlServer())
    if (auto own = node->Attribute(std::string(name) + "sql")) return *own;
  return node->Attribute(name).value_or("");
}

}  // namespace

bool ReportEngine::HasOwnData() { return static_cast<bool>(Definition().SelectSingleNode("/report/data")); }

std::string ReportEngine::Condition(std::int32_t filter) {
  auto data = Definition().SelectSingleNode("/report/data");
  std::vector<std::string> parts;
  if (const std::string w = ConditionAttr(data, "where"); !benivo::TrimBlanks(w).empty()) parts.push_back("(" + w + ")");
  if (const std::string scope = ScopeCondition(); !scope.empty()) parts.push_back(scope);
  auto filters = Definition().SelectNodes("//filter");
  if (filter >= 1 && filter <= filters->length()) {
    const std::string w = ConditionAttr(filters->item(filter - 1), "where");
    if (!benivo::TrimBlanks(w).empty()) parts.push_back("(" + w + ")");
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " AND ") + p;
  return out;
}

std::vector<std::pair<std::string, std::string>> ReportEngine::DataFields() {
  auto data = Definition().SelectSingleNode("/report/data");
  auto fields = Definition().SelectNodes("/report/data/field");
  std::vector<std::pair<std::string, std::string>> out;
  // A field whose expression differs between the dialects carries its SQL Server spelling in `sql`.
  const bool sqlServer = fields->length() > 0 && host::SqlServer();
  for (std::int32_t i = 0; i < fields->length(); ++i) {
    const auto field = fields->item(i);
    const auto own = sqlServer ? field->Attribute("sql") : std::nullopt;
    out.emplace_back(Attr(field, "name"), own ? *own : field->text());
  }
  // Custom-field columns read their field from the table the data names for donors
  // (`donorfields`, its alias) or for gifts (`giftfields`); the unprefixed fields are of the
  // settings' primary kind.
  static const std::regex kCustom("(donors|donations|pledges)?((FK)?custom[0-9]{1,4})");
  const std::string donors = Attr(data, "donorfields"), gifts = Attr(data, "giftfields");
  if (donors.empty() && gifts.empty()) return out;
  const bool giftsFirst = GetCustomFieldsType(Settings()) == "donations";
  for (const auto& c : TableColumns->items()) {
    std::smatch m;
    if (com::AsciiLower(c->ModuleId) != "donor" || !std::regex_match(c->Field, m, kCustom)) continue;
    const bool gift = m[1].matched ? m[1].str() != "donors" : giftsFirst;
    const std::string& alias = gift ? gifts : donors;
    if (alias.empty()) continue;
    const bool taken = std::any_of(out.begin(), out.end(), [&](const auto& f) { return com::EqualsNoCase(f.first, c->Field); });
    if (!taken) out.emplace_back(c->Field, alias + "." + m[2].str());
  }
  return out;
}

std::string ReportEngine::SelectList() {
  std::string out;
  for (const auto& [name, expression] : DataFields()) out += (out.empty() ? "" : ", ") + expression + " AS " + name;
  return out.empty() ? "*" : out;
}

std::string ReportEngine::DataSql(std::int32_t filter, const std::string& order) {
  auto data = Definition().SelectSingleNode("/report/data");
  const std::string where = Condition(filter);
  std::string sql = "SELECT " + SelectList() + " FROM " + Attr(data, "from");
  if (!where.empty()) sql += " WHERE " + where;
  if (!order.empty()) sql += " ORDER BY " + order;
  return sql;
}

com::Variant ReportEngine::OpenData(std::int32_t filter, const std::string& order) {
  if (!HasOwnData()) host::Fail("ReportEngine", "The report has no data to show: its definition names none.");
  return host::DataSet(DataSql(filter, order));
}

std::string ReportEngine::ListGroupField() {
  const std::string groupBy = host::Text(GetSetting("columns", std::string("groupby"), com::Variant(std::string()), std::nullopt));
  if (benivo::TrimBlanks(groupBy).empty()) return {};
  // The grouping stands only on a column the user may see.
  for (const auto& c : TableColumns->items())
    if (c->IsAllowed() && com::EqualsNoCase(c->Field, groupBy)) return groupBy;
  return {};
}

com::ComPtr<WindowedRows> ReportEngine::ListRows(std::int32_t filter, const std::string& groupField) {
  if (!HasOwnData()) host::Fail("ReportEngine", "The report has no data to show: its definition names none.");
  auto data = Definition().SelectSingleNode("/report/data");
  const std::string where = Condition(filter);
  std::string order = Attr(data, "order");
  std::string groupExpression;
  std::vector<std::string> names;
  for (const auto& [name, expression] : DataFields()) {
    names.push_back(name);
    if (!groupField.empty() && com::EqualsNoCase(name, groupField)) groupExpression = expression;
  }
  if (!groupExpression.empty()) order = groupExpression + (order.empty() ? "" : ", " + order);
  // The keys need only the tables the condition and the order name (`keyfrom`, else `from`);
  // a group's field, or the column a report on some records is limited by, may need any table
  // of the rows.
  const std::string keyFrom = groupExpression.empty() && ScopeCondition().empty() ? Attr(data, "keyfrom") : std::string();
  std::string sql = "SELECT " + Attr(data, "key") + " FROM " + (keyFrom.empty() ? Attr(data, "from") : keyFrom);
  if (!where.empty()) sql += " WHERE " + where;
  if (!order.empty()) sql += " ORDER BY " + order;
  std::vector<std::int32_t> keys;
  ado::RowReader rows(host::DataSet(sql));
  for (; !rows.AtEnd(); rows.MoveNext()) keys.push_back(rows.Value(std::size_t{0}).ToInt32());
  return com::MakeObject<WindowedRows>(std::move(keys),
                                       "SELECT " + SelectList() + " FROM " + Attr(data, "from") + " WHERE " + Attr(data, "key") + " IN (",
                                       Attr(data, "keyfield"), std::move(names));
}

const std::vector<std::int32_t>& ReportEngine::Keys() const {
  static const std::vector<std::int32_t> none;
  return gridRows_ ? gridRows_->Keys() : none;
}

void ReportEngine::TitlePage(const std::string& caption) {
  // A shell without a page, or a title bar that cannot take the title, fails the render.
  com::Put(com::Get(host::Shell(), "Page"), "Title", caption);
}

std::filesystem::path ReportEngine::ThemeFolder() {
  return host::AppDir() / "Cache" / "UI" / "Themes" / com::Get(host::Shell(), "Theme").ToString();
}

void ReportEngine::RenderReport(const std::optional<std::int32_t>& viewId, const std::optional<std::int32_t>& filterId) {
  std::int32_t view = 0, filter = 0;
  ResolveViewAndFilter(viewId, filterId, view, filter);
  const std::string caption = Caption();
  TitlePage(caption);
  stopped_ = false;  // a list shows every row it holds
  // The rows: the item list's record set when the page hands one, else its record set.
  com::Variant rows = Recordset;
  if (List.IsObject() && !List.IsNothing()) {
    com::Put(List, "CursorType", std::int32_t{1});
    com::Put(List, "LockType", std::int32_t{3});
    rows = com::Get(List, "Recordset");
  }
  if (!rows.IsObject() || rows.IsNothing())
    host::Fail("RenderReport", "The report has no rows to show: the page hands it none.");
  gridRows_ = nullptr;
  auto* windowed = dynamic_cast<WindowedRows*>(rows.RawDispatch());
  if (!SharpGrid.IsObject() || SharpGrid.IsNothing()) host::Fail("RenderReport", "The report has no grid to show its rows in.");
  RedrawGuard redraw(SharpGrid);
  const com::Variant grid = com::HasMember(SharpGrid, "Control") ? com::Get(SharpGrid, "Control") : SharpGrid;
  // The theme's width factor for the columns (1 when the theme says nothing), a number in the
  // US form whatever the user's locale.
  double factor = 1;
  try {
    const std::filesystem::path theme = ThemeFolder() / "listview.xml";
    auto doc = com::MakeObject<xml::Document>(3);
    if (doc->Load(theme.string()))
      if (auto cols = doc->SelectSingleNode("/settings/columns"); cols && cols->Attribute("relwidth"))
        factor = benivo::modInternational::USStringToDouble(*cols->Attribute("relwidth"));
  } catch (const com::ComError&) {  // an unreadable theme file keeps the widths as they are
  }
  com::Call(grid, "RemoveGroups");
  com::Put(grid, "VirtualRowCount", std::int32_t{0});
  com::Call(grid, "RemoveAllColumns");
  // The theme's look of the list (heights and colours), in the grid's own layout format.
  com::Call(grid, "LoadLayout", (ThemeFolder() / "report-listview.sgl").string());
  // The page's events may be handled while the list is built: once here, once before the redraw.
  HandleEvents();
  std::string groupBy = ListGroupField();
  const bool groupFooters =
      host::IsTrue(GetSetting("columns", std::string("groupbyfooter"), com::Variant(std::string("false")), std::nullopt));
  // A narrow empty column before the report's columns and one after them.
  auto addSpacer = [&] { com::Call(grid, "AddColumn", std::string(), std::string(), std::string(), 20.0, std::int32_t{8}); };
  addSpacer();
  bool groupShown = false;
  std::int32_t groupSortType = 0;  // 1: the grouping's column shows a value list's texts
  std::vector<const Column*> shown;
  for (const auto& c : TableColumns->items()) {
    const bool isGroup = !groupBy.empty() && com::EqualsNoCase(c->Field, groupBy);
    if (!c->IsAllowed() || (!c->Visible && !isGroup)) continue;
    com::Call(grid, "AddColumn", c->Field, c->Caption, c->Field, c->Width * factor, c->DataType);
    com::Call(grid, "SetColumnControl", c->Field, c->Control);
    shown.push_back(c.get());
    if (isGroup) {
      // The grouping's column is in the grid, hidden when the user does not show it.
      if (!c->Visible) com::Call(grid, "SetColumnHidden", c->Field, true);
      groupShown = true;
      if ((c->Control == ctDropEdit || c->Control == ctDropList) && !c->Source.empty()) groupSortType = 1;
    }
  }
  FillValueLists(grid, shown);
  addSpacer();
  if (!groupShown) {
    groupBy.clear();
    PutSetting("columns", "groupby", com::Variant(std::string()), std::nullopt);
  }
  // The grand total: a grouping of every row over a hidden column of the report's caption, its
  // footer under the last row.
  const bool grandTotal = host::IsTrue(GetSetting("columns", std::string("footer"), com::Variant(std::string("false")), std::nullopt));
  // The hidden title column, which the grand total groups by.
  com::Call(grid, "AddColumn", std::string("blank"), caption, std::string("blank"), 0.0, std::int32_t{8});
  com::Call(grid, "SetColumnHidden", std::string("blank"), true);
  auto group = [&] {
    // The report grid itself takes the columns (the page's element may hand it on as its Control).
    const com::Variant& totals = com::HasMember(grid, "ColumnInfo") ? grid : SharpGrid;
    if (com::HasMember(totals, "ColumnInfo"))
      if (auto columns = Settings().SelectSingleNode("/settings/columns")) {
        // A column without "visible" is shown; the grid totals only the columns it is told are.
        auto nodes = columns->SelectNodes("column");
        for (std::int32_t i = 0; i < nodes->length(); ++i)
          if (auto n = nodes->item(i); !n->Attribute("visible")) n->SetAttribute("visible", "true");
        com::PutRef(totals, "ColumnInfo", com::Variant(static_cast<com::IDispatch*>(columns.get())));
      }
    // Each grouping has footers of its own: the grand total always, the group-by column's groups
    // when the settings ask for them.
    if (grandTotal) com::Call(grid, "AddGroup", std::string("blank"), true, std::int32_t{0}, true);
    if (groupShown) com::Call(grid, "AddGroup", groupBy, true, groupSortType, groupFooters);
  };
  if (!windowed) {
    com::Call(grid, "SetDataSource", rows);
    rowCount_ = recordCount_ = com::Get(rows, "RecordCount").ToInt32();
    group();
  } else {
    // Rows read by windows: the grid asks for those it shows (VirtualReadData).
    gridRows_ = windowed;
    listFields_.clear();
    for (const Column* c : shown) listFields_.push_back(c->Field);
    rowCount_ = recordCount_ = windowed->RecordCount();
    com::Put(grid, "VirtualRowCount", rowCount_);
    // The grid groups the rows it holds: grouping asks it for every window, one read each.
    group();
  }
  HandleEvents();
}

bool ReportEngine::Withheld(const std::string& field) const {
  if (!TableColumns) return false;
  for (const auto& c : TableColumns->items())
    if (com::EqualsNoCase(c->Field, field)) return !c->IsAllowed();
  return false;
}

com::Variant ReportEngine::InColumnType(const std::string& field, com::Variant value) const {
  if (!value.IsNumber() || !TableColumns) return value;
  for (const auto& c : TableColumns->items())
    if (c->DataType == 7 && com::EqualsNoCase(c->Field, field)) return com::Variant(com::Date{value.ToDouble()});
  return value;
}

void ReportEngine::VirtualReadData(const com::Variant& rowBuffer) {
  const std::int32_t first = com::Get(rowBuffer, "FirstRow").ToInt32();
  const std::int32_t count = com::Get(rowBuffer, "RowCount").ToInt32();
  if (!gridRows_ || first < 0 || first >= rowCount_) return;
  WindowedRows& rows = *gridRows_;
  const std::vector<std::string>& names = rows.Names();
  constexpr std::size_t kNoField = static_cast<std::size_t>(-1);
  std::vector<std::pair<std::string, std::size_t>> shown;  // field, index in the window's row
  std::string missingText;  // what the data source says of a field it lacks
  const std::int32_t end = std::min(first + count, rowCount_);
  // The grid's columns: those shown and the group's, which may be hidden.
  for (const auto& field : listFields_) {
    const auto at = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return com::EqualsNoCase(n, field); });
    if (at != names.end()) {
      shown.emplace_back(field, static_cast<std::size_t>(at - names.begin()));
      continue;
    }
    shown.emplace_back(field, kNoField);
    if (missingText.empty()) try {
        ado::RowReader(RowObject(names, {}), false).Value(field);
      } catch (const com::ComError& e) {
        missingText = e.source() + ":" + e.description();
      }
  }
  for (std::int32_t row = first; row < end; ++row) {
    const auto& values = rows.Row(row);
    for (const auto& [field, i] : shown) {
      // A column whose field names a script is the script's value, whether or not the rows
      // hold a field of that name; only a plain column reads the field.
      if (const auto s = scripts_.find(com::AsciiLower(field)); s != scripts_.end()) {
        int status = 0;
        com::Call(rowBuffer, "SetValue", row, field,
                  com::Variant(ScriptValue(s->first, "getValue", RowObject(names, values), status)));
        continue;
      }
      if (i == kNoField) {  // a failing cell never stops the row
        com::Call(rowBuffer, "SetValue", row, field, missingText);
        continue;
      }
      com::Call(rowBuffer, "SetValue", row, field, i < values.size() ? InColumnType(field, values[i]) : com::Variant());
    }
  }
}

// Section templates.

const std::vector<TemplatePart>& ReportEngine::Compile(const std::string& text) {
  auto found = compiled_.find(text);
  if (found == compiled_.end()) found = compiled_.emplace(text, ParseTemplate(text)).first;
  return found->second;
}

std::string ReportEngine::ExpandTemplate(const std::string& text, const com::Variant& rs, Escape escape) {
  std::string out;
  ado::RowReader reader(rs, false);
  const auto& parts = Compile(text);
  for (auto it = parts.begin(); it != parts.end(); ++it) {
    const TemplatePart& p = *it;
    switch (p.kind) {
      case TemplatePart::kLiteral: out += p.text; break;
      case TemplatePart::kCaption: out += EscapeFor(escape, Caption()); break;
      case TemplatePart::kSubCaption: out += EscapeFor(escape, SubCaption); break;
      case TemplatePart::kSetting:
        out += EscapeFor(escape, TextOf(GetSetting(p.text, std::nullopt, com::Variant::Missing(), std::nullopt)));
        break;
      case TemplatePart::kField:
        if (Withheld(p.text)) break;
        try {
          out += EscapeFor(escape, TextOf(InColumnType(p.text, reader.Value(p.text))));
        } catch (const com::ComError& e) {
          out += EscapeFor(escape, e.source() + ":" + e.description());
        }
        break;
      case TemplatePart::kScript: {
        int status = 0;
        out += EscapeFor(escape, ScriptValue(p.text, p.function, rs, status));
        if (status == 2) return out;  // a script that cannot be added ends the text
        break;
      }
      case TemplatePart::kColumn:
        // A withheld column's heading, cells and total go, up to the fence's end (the whole
        // rest of the text when it has none).
        if (Withheld(p.text))
          while (std::next(it) != parts.end() && (++it)->kind != TemplatePart::kEndColumn) {
          }
        break;
      case TemplatePart::kError: out += "##ERROR##"; break;
      case TemplatePart::kNoFunction: com::Raise(9, "ExpandTemplate", "Subscript out of range");
      case TemplatePart::kEndColumn:
      case TemplatePart::kNothing: break;
    }
  }
  return out;
}

std::int32_t ReportEngine::RenderReportRTF(com::Variant& buffer, com::Variant& errStr,
                                           const std::optional<std::int32_t>& viewId,
                                           const std::optional<std::int32_t>& filterId) {
  std::int32_t view = 0, filter = 0;
  ResolveViewAndFilter(viewId, filterId, view, filter);
  LoadScripts(true);
  auto node = ViewNode(view);
  const std::string caption = Caption();
  TitlePage(caption);
  const std::int32_t kind = ViewKind(view);
  const Escape escape = kind == viewtypeHtml ? Escape::kHtml : kind == viewtypeRtf ? Escape::kRtf : Escape::kNone;
  auto part = [&](const char* name) {
    auto child = node->SelectSingleNode(name);
    if (!child)
      host::Fail("RenderReport", "The view \"" + ViewCaption(view) + "\" has no " + name + " template.");
    return child->text();
  };
  const std::string header = part("report-header"), groupHeader = part("group-header"), item = part("item-data"),
                    groupFooter = part("group-footer"), footer = part("report-footer"), groupBy = part("group-by");
  // The view's wish for a progress window is read first: a value that is no Boolean fails the
  // render even when there are no records.
  const auto wanted = node->Attribute("progressdialog");
  const bool wantsProgress = wanted && com::Variant(*wanted).ToBool();
  // The rows are the record set the page handed over; without one there is nothing to show.
  const com::Variant rs = Recordset;
  stopped_ = false;
  bool none = !rs.IsObject() || rs.IsNothing();
  if (!none) try {
      com::Call(rs, "MoveFirst");
      none = com::Get(rs, "EOF").ToBool();
    } catch (const com::ComError&) {
      none = true;
    }
  if (none) {
    errStr = com::Variant("No records to display");  // the buffer keeps what it held
    return 1;
  }
  ado::RowReader rows(rs, false);
  std::string out;
  out.reserve(64 * 1024);
  auto ignoring = [&](const std::string& text) {
    try {
      out += ExpandTemplate(text, rs, escape);
      out += "\r\n";
    } catch (const com::ComError&) {  // a failing header or footer leaves its part out
    }
  };
  ignoring(header);
  // After the header, a view that asks for it shows its progress while more than one record is
  // rendered (a set that cannot count its records answers -1 and shows none). From here on a
  // failure reaches the caller, a record count that cannot be read too.
  std::unique_ptr<ProgressWindow> progress;
  const std::int32_t total = com::Get(rs, "RecordCount").ToInt32();
  if (wantsProgress && total > 1)
    progress = std::make_unique<ProgressWindow>(total, "Generate Report", "Generating report", "Report generated.");
  std::string previous = "--";
  std::int32_t count = 0;
  for (; !rows.AtEnd() && !stopped_; rows.MoveNext(), ++count) {
    if (progress) progress->Step(count + 1);
    const std::string key = groupBy.empty() ? std::string() : ExpandTemplate(groupBy, rs, Escape::kNone);
    if (key != previous) {
      if (previous != "--") out += ExpandTemplate(groupFooter, rs, escape) + "\r\n";
      out += ExpandTemplate(groupHeader, rs, escape) + "\r\n";
      previous = key;
    }
    out += ExpandTemplate(item, rs, escape) + "\r\n";
    if (progress && progress->Cancelled()) stopped_ = true;
  }
  rowCount_ = recordCount_ = count;
  if (stopped_) {  // stopped early: the page says how many of how many were shown
    try {
      recordCount_ = com::Get(rs, "RecordCount").ToInt32();
    } catch (const com::ComError&) {
      recordCount_ = -1;
    }
  }
  if (progress) progress->Done();
  // The group footer only parts one group from the next: none follows the last group, whose
  // close (its subtotal, say) is the report footer's to write.
  // The report footer sees the first record; a set that cannot go back to it has none.
  bool atFirst = true;
  try {
    com::Call(rs, "MoveFirst");
  } catch (const com::ComError&) {
    atFirst = false;
  }
  if (atFirst) ignoring(footer);
  buffer = com::Variant(std::move(out));
  errStr = com::Variant(std::string());
  return 0;
}

std::string ReportEngine::ViewOrder(std::int32_t view) {
  return ViewNode(view)->Attribute("order").value_or(Attr(Definition().SelectSingleNode("/report/data"), "order"));
}

// A chart view: its label and value over the definition's tables under the filter, one point per
// label (the first `top`, the rest as "Other"), drawn as SVG.
std::string ReportRows::Chart(ReportEngine& e, const std::optional<std::int32_t>& viewId,
                              const std::optional<std::int32_t>& filterId) {
  std::int32_t view = 0, filter = 0;
  e.ResolveViewAndFilter(viewId, filterId, view, filter);
  auto node = e.ViewNode(view);
  const std::int32_t kind = e.ViewKind(view);
  if (kind != viewtypeBarChart && kind != viewtypeLineChart && kind != viewtypePieChart)
    host::Fail("ReportRows.Chart", "The view \"" + e.ViewCaption(view) + "\" is no chart.");
  auto data = e.Definition().SelectSingleNode("/report/data");
  const std::string label = Attr(node, "label"), value = Attr(node, "value");
  if (label.empty() || value.empty())
    host::Fail("ReportRows.Chart", "The chart \"" + e.ViewCaption(view) + "\" names no label or value.");
  std::int32_t top = 12;
  try {
    if (const std::string t = Attr(node, "top"); !t.empty()) top = std::clamp(com::Variant(t).ToInt32(), 1, 100);
  } catch (const com::ComError&) {
  }
  const std::string where = e.Condition(filter);
  std::string sql = "SELECT " + label + " AS label, " + value + " AS amount FROM " + Attr(data, "from");
  if (!where.empty()) sql += " WHERE " + where;
  sql += " GROUP BY " + label + (Attr(node, "sort") == "label" ? " ORDER BY 1" : " ORDER BY 2 DESC, 1");
  std::vector<ChartPoint> points;
  ado::RowReader rows(host::DataSet(sql));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    std::string l = TextOf(rows.Value(std::size_t{0}));
    double v = 0;
    try {
      const com::Variant a = rows.Value(std::size_t{1});
      v = a.IsNull() ? 0 : a.ToDouble();
    } catch (const com::ComError&) {
    }
    if (static_cast<std::int32_t>(points.size()) >= top) {
      if (points.size() == static_cast<std::size_t>(top)) points.push_back({"Other", 0});
      points.back().value += v;
      continue;
    }
    points.push_back({l.empty() ? "(none)" : l, v});
  }
  e.rowCount_ = e.recordCount_ = static_cast<std::int32_t>(points.size());
  e.stopped_ = false;
  const ChartKind chart = kind == viewtypeBarChart ? ChartKind::kBar : kind == viewtypeLineChart ? ChartKind::kLine : ChartKind::kPie;
  return ChartSvg(chart, e.Caption() + " \xE2\x80\x94 " + e.ViewCaption(view), points);
}

}  // namespace reports
