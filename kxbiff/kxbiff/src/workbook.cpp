// The workbook: sheets, the collected fonts, formats and styles, calculation and saving.
#include "kxbiff/workbook.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "com/convert.h"
#include "com/registry.h"
#include "com/strings.h"
#include "files/shell_open.h"
#include "storage/compound_file.h"
#include "win/errors.h"
#include "win/ui.h"

namespace kxbiff {
namespace {

constexpr com::CLSID kClsidExcel = com::MakeGuid("5E1F3A62-8C0B-4D7E-9A61-2B7C4E8D9F10");

// The built-in number formats and styles, as the records spell them.
constexpr const char* kBuiltInFormats[] = {
    "1E041800050013000022A322232C2323303B5C2D22A322232C232330",
    "1E041D00060018000022A322232C2323303B5B5265645D5C2D22A322232C232330",
    "1E041E00070019000022A322232C2323302E30303B5C2D22A322232C2323302E3030",
    "1E04230008001E000022A322232C2323302E30303B5B5265645D5C2D22A322232C2323302E3030",
    "1E0435002A003000005F2D22A3222A20232C2323305F2D3B5C2D22A3222A20232C2323305F2D3B5F2D22A3222A20222D225F2D3B5F2D405F2D",
    "1E042C0029002700005F2D2A20232C2323305F2D3B5C2D2A20232C2323305F2D3B5F2D2A20222D225F2D3B5F2D405F2D",
    "1E043D002C003800005F2D22A3222A20232C2323302E30305F2D3B5C2D22A3222A20232C2323302E30305F2D3B5F2D22A3222A20222D223F3F5F2D3B5F2D405F2D",
    "1E0434002B002F00005F2D2A20232C2323302E30305F2D3B5C2D2A20232C2323302E30305F2D3B5F2D2A20222D223F3F5F2D3B5F2D405F2D",
};
constexpr const char* kNoSpreadsheetTitle = "Application not found";
constexpr const char* kBuiltInStyles = "93020400108003FF93020400118006FF93020400128004FF93020400138007FF"
                                       "93020400008000FF93020400148005FF";

}  // namespace

ExcelWorkbook::ExcelWorkbook() {
  auto& d = ThreadDefaultFont();
  d.name = "Arial";
  d.size = 10;
  window1_.OptionFlags = Window1::kHorizontalScrollBar | Window1::kVerticalScrollBar | Window1::kTabsAtBottom;
  // Until a choice of the active sheet is taken, the window shows the second sheet's tab.
  window1_.ActiveWorksheet = 1;
  CreateBuiltInStyles();
  // Failures show the critical icon; the missing spreadsheet program after a good save is a
  // notice and shows the exclamation mark.
  sink_ = [](const std::string& text, const std::string& title) {
    const auto icon = title == kNoSpreadsheetTitle ? win::MB_ICONEXCLAMATION : win::MB_ICONERROR;
    win::MessageBox(win::NullWindow, text, title, win::MB_OK | icon);
  };
  question_ = [](const std::string& text, const std::string& title) {
    return win::MessageBox(win::NullWindow, text, title, win::MB_YESNO | win::MB_ICONINFORMATION) == win::IDYES;
  };
}

ExcelWorkbook::~ExcelWorkbook() = default;

// XF 0–20: the Normal style, 14 style XFs, the default cell XF 15, and the Comma, Comma [0],
// Currency, Currency [0] and Percent styles.
void ExcelWorkbook::CreateBuiltInStyles() {
  struct BuiltIn { int type; std::uint16_t font, format; std::uint8_t used; };
  std::vector<BuiltIn> table = {{1, 0, 0, 0}, {1, 1, 0, 0xF4}, {1, 1, 0, 0xF4}, {1, 2, 0, 0xF4}, {1, 2, 0, 0xF4}};
  for (int i = 5; i <= 14; ++i) table.push_back({1, 0, 0, 0xF4});
  table.push_back({0, 0, 0, 0});
  for (std::uint16_t f : {43, 41, 44, 42, 9}) table.push_back({1, 1, f, 0xF8});
  for (const BuiltIn& b : table) {
    auto s = com::MakeObject<ExcelCellStyle>();
    s->SetBuiltInType(b.type);
    s->SetFontIndex(b.font);
    s->SetFormatIndex(b.format);
    s->SetUsedAttribute(b.used);
    AddCellStyle(*s);
  }
}

void ExcelWorkbook::WriteBuiltInFormats(BinaryWriter& w) {
  for (const char* hex : kBuiltInFormats) w.WriteBytes(HexToBytes(hex));
}

void ExcelWorkbook::WriteBuiltInStyles(BinaryWriter& w) { w.WriteBytes(HexToBytes(kBuiltInStyles)); }

com::ComPtr<ExcelWorksheet> ExcelWorkbook::CreateSheet(const std::string& requested, bool visible) {
  std::string name = requested.empty() ? "Sheet" + std::to_string(sheets_.size() + 1) : requested;
  if (com::Utf16Length(name) > 31) throw BiffError(kErrSubscript, "A sheet name has at most 31 characters: " + name);
  if (name.find_first_of(":\\/?*[]") != std::string::npos)
    throw BiffError(kErrSubscript, "A sheet name cannot hold : \\ / ? * [ or ]: " + name);
  if (sheets_.Find(name) >= 0) throw BiffError(kErrSubscript, "There is a sheet named " + name + " already");
  auto sheet = com::MakeObject<ExcelWorksheet>(this, name, static_cast<std::uint16_t>(sheets_.size()));
  sheets_.Add(sheet, name);
  sheetVisible_.push_back(visible);
  return sheet;
}

com::ComPtr<ExcelWorksheet> ExcelWorkbook::GetSheet(const com::Variant& which) const {
  const com::Variant& v = which.Deref();
  if (v.IsNumber() && v.ToInt64() == 0) return sheets_.Item(com::Variant(std::int32_t{1}));
  return sheets_.Item(v);
}

void ExcelWorkbook::SetActiveSheet(const com::Variant& which) {
  if (activeChosen_) return;
  activeChosen_ = true;
  const com::Variant& v = which.Deref();
  double number;
  if (v.IsNumber() || (v.IsString() && com::ParseNumber(v.RawString(), number))) {
    // A number is a 1-based position; a text that reads as one names the sheet (its key), and the
    // window shows that sheet's place: the text's own number would show another sheet than the
    // one selected.
    const std::int64_t n = v.IsNumber() ? v.ToInt64() : sheets_.Find(v.RawString()) + 1;
    if (n < 1 || n > static_cast<std::int64_t>(sheets_.size()))
      throw com::ComError(static_cast<com::HRESULT>(kObjectErrorBase + 669), "{Rorur8}.{ExcelWorkbook}.{SetActiveSheet}",
                          v.ToString() + " is not a valid Sheet Number");
    window1_.ActiveWorksheet = static_cast<std::uint16_t>(n - 1);
    sheets_[static_cast<std::size_t>(n - 1)]->SetSelected(true);
    return;
  }
  const std::string name = v.ToString();
  for (std::size_t i = 0; i < sheets_.size(); ++i)
    if (sheets_[i]->sheetName() == name) {
      window1_.ActiveWorksheet = static_cast<std::uint16_t>(i);
      sheets_[i]->SetSelected(true);
      return;
    }
  throw com::ComError(static_cast<com::HRESULT>(kObjectErrorBase + 669), "{Rorur8}.{ExcelWorkbook}.{SetActiveSheet}",
                      name + " is not a valid Sheet Name");
}

void ExcelWorkbook::SetDefaultFont(const std::string& name, std::int32_t size) {
  if (defaultFontChosen_) return;
  // A size no FONT record holds is refused before the choice is made: a refused first call
  // leaves the default to a later call or to the save, so the file keeps its four default fonts.
  if (size < 0 || size > 1638) throw BiffError(kErrOverflow, "Overflow");
  defaultFontChosen_ = true;
  for (int i = 0; i < 4; ++i) {
    auto f = com::MakeObject<ExcelFont>();
    f->SetName(name);
    f->SetSize(static_cast<std::int16_t>(size));
    f->SetColour(cSystemText);
    defaultFonts_.push_back(f);
  }
  auto& d = ThreadDefaultFont();
  d.name = name;
  d.size = static_cast<std::int16_t>(size);
  d.colour = cSystemText;
}

std::uint16_t ExcelWorkbook::FontIndex(ExcelFont& font) {
  if (font.name().empty()) return 0;
  for (std::size_t i = 0; i < defaultFonts_.size(); ++i)
    if (defaultFonts_[i]->Matches(font)) return static_cast<std::uint16_t>(i);
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i]->Matches(font)) return static_cast<std::uint16_t>(i + 5);
  return AddFont(font);
}

std::uint16_t ExcelWorkbook::AddFont(ExcelFont& font) {
  if (font.name().empty()) return 0;
  fonts_.push_back(com::ComPtr<ExcelFont>(&font));
  return static_cast<std::uint16_t>(fonts_.size() + 4);
}

std::uint16_t ExcelWorkbook::FormatIndex(ExcelFormat& format) {
  if (format.FormatString().empty()) return 0;
  auto it = formatIndex_.find(format.FormatString());
  if (it != formatIndex_.end()) return it->second;
  return AddFormat(format);
}

std::uint16_t ExcelWorkbook::AddFormat(ExcelFormat& format) {
  if (format.FormatString().empty()) return 0;
  formats_.push_back(com::ComPtr<ExcelFormat>(&format));
  const auto index = static_cast<std::uint16_t>(formats_.size() + 163);
  format.SetIndex(index);
  formatIndex_.emplace(format.FormatString(), index);
  return index;
}

std::uint16_t ExcelWorkbook::XfIndex(ExcelCellStyle& style) {
  if (auto it = saveCache_.find(&style); it != saveCache_.end()) return it->second;
  style.SetFontIndex(FontIndex(*style.Font()));
  style.SetFormatIndex(FormatIndex(*style.Format()));
  const auto found = styleIndex_.find(style.Get());
  const std::uint16_t xf = found != styleIndex_.end() ? found->second : AddCellStyle(style);
  saveCache_.emplace(&style, xf);
  return xf;
}

std::uint16_t ExcelWorkbook::XfIndexNow(ExcelCellStyle& style) {
  saveCache_.clear();
  Reindex();
  const std::uint16_t xf = XfIndex(style);
  saveCache_.clear();
  return xf;
}

std::uint16_t ExcelWorkbook::AddCellStyle(ExcelCellStyle& style) {
  if (styles_.size() >= 4050) throw BiffError(kErrOverflow, "A workbook holds at most 4,050 cell styles");
  const auto xf = static_cast<std::uint16_t>(styles_.size());
  styles_.push_back(com::ComPtr<ExcelCellStyle>(&style));
  styleIndex_.emplace(style.Get(), xf);
  return xf;
}

void ExcelWorkbook::Reindex() {
  // In list order, so that of two collected objects that now hold the same values the first wins.
  styleIndex_.clear();
  for (std::size_t i = 0; i < styles_.size(); ++i) styleIndex_.emplace(styles_[i]->Get(), static_cast<std::uint16_t>(i));
  formatIndex_.clear();
  for (const auto& f : formats_) formatIndex_.emplace(f->FormatString(), f->Index());
}

std::vector<std::string> ExcelWorkbook::SheetNames() const {
  std::vector<std::string> names;
  for (const auto& s : sheets_) names.push_back(s->sheetName());
  return names;
}

std::int32_t ExcelWorkbook::FindSheetIndex(std::string_view name) const {
  return static_cast<std::int32_t>(sheets_.Find(name));
}

std::uint16_t ExcelWorkbook::AddEntry(std::uint16_t fromSheet, std::uint16_t toSheet) {
  const tExternSheet e{0, fromSheet, toSheet};
  for (std::size_t i = 0; i < externSheets_.size(); ++i)
    if (externSheets_[i] == e) return static_cast<std::uint16_t>(i);
  externSheets_.push_back(e);
  return static_cast<std::uint16_t>(externSheets_.size() - 1);
}

std::string UnexpectedText(const std::string& where, const com::ComError& e) {
  return "An Unexpected Error has occured in \r\n\r\n" + where + "\r\n\r\nError :- " + std::to_string(e.number()) + "\r\n" +
         e.description();
}

// Every formula is parsed and encoded, then evaluated once, after the formulas it reads (a
// depth-first walk with an explicit stack, so long chains need no deep recursion). A formula
// met again while it is being worked out stands in a circle: it is read as having no value.
bool ExcelWorkbook::Calculate() {
  if (!hasFormulas_) return true;
  try {
    struct Node {
      ExcelCell* cell;
      std::uint8_t state = 0;  // 0 new, 1 in progress, 2 done
    };
    std::vector<Node> nodes;
    std::unordered_map<std::uint64_t, std::size_t> byKey;
    auto key = [](std::uint64_t sheet, std::uint64_t row, std::uint64_t col) { return sheet << 40 | row << 16 | col; };
    for (auto& sheet : sheets_)
      for (auto& row : sheet->Rows()) {
        if (!row) continue;
        for (std::int32_t c = row->FirstColumn(); c <= row->LastColumn(); ++c) {
          ExcelCell* cell = row->Cell(c);
          if (!cell || cell->CellType() != 4) continue;
          cell->ParseFormula();
          byKey[key(sheet->SheetIndex(), cell->Row(), cell->Column())] = nodes.size();
          nodes.push_back({cell});
        }
      }
    auto valueAt = [&](std::uint16_t sheet, std::uint32_t row, std::uint16_t column) -> CellValue {
      if (sheet >= sheets_.size() || column >= kMaxColumns) return CellValue::Absent();
      auto& rows = sheets_[sheet]->Rows();
      if (row >= rows.size() || !rows[row]) return CellValue::Absent();
      const ExcelCell* c = rows[row]->Cell(column);
      return c ? c->CalculationValue() : CellValue::Absent();
    };
    // The formulas a node reads.
    auto dependencies = [&](const Node& n, std::vector<std::size_t>& out) {
      out.clear();
      for (const CellArea& a : n.cell->FormulaReferences())
        for (std::uint32_t s = a.firstSheet; s <= a.lastSheet; ++s) {
          if (s >= sheets_.size()) continue;
          auto& rows = sheets_[s]->Rows();
          const std::uint32_t last = std::min<std::uint32_t>(a.lastRow, static_cast<std::uint32_t>(rows.size()) - 1);
          for (std::uint32_t r = a.firstRow; rows.size() && r <= last; ++r) {
            if (!rows[r]) continue;
            for (std::uint32_t c = a.firstColumn; c <= a.lastColumn; ++c)
              if (auto it = byKey.find(key(s, r, c)); it != byKey.end()) out.push_back(it->second);
          }
        }
    };
    std::vector<std::pair<std::size_t, std::vector<std::size_t>>> stack;
    for (std::size_t start = 0; start < nodes.size(); ++start) {
      if (nodes[start].state == 2) continue;
      stack.push_back({start, {}});
      nodes[start].state = 1;
      dependencies(nodes[start], stack.back().second);
      while (!stack.empty()) {
        auto& [i, pending] = stack.back();
        if (!pending.empty()) {
          const std::size_t d = pending.back();
          pending.pop_back();
          if (nodes[d].state != 0) continue;
          nodes[d].state = 1;
          std::vector<std::size_t> next;
          dependencies(nodes[d], next);
          stack.push_back({d, std::move(next)});
          continue;
        }
        Node& n = nodes[i];
        n.cell->Calculate(valueAt);
        n.state = 2;
        stack.pop_back();
      }
    }
    bool all = true;
    for (const Node& n : nodes) all = all && n.cell->IsResolved();
    return all;
  } catch (const com::ComError& e) {
    Report(UnexpectedText("{Rorur8}.{ExcelWorkbook}.{Calculate}", e), "Error");
    return false;
  }
}

void ExcelWorkbook::WriteGlobals(BinaryWriter& w, std::vector<Boundsheet>& entries) {
  BOF{bofWorkbook}.WriteTo(w);
  // The file format lets the active tab name only a sheet the workbook has: a workbook of one
  // sheet whose active sheet was never taken shows that sheet.
  Window1 window = window1_;
  if (window.ActiveWorksheet >= sheets_.size()) window.ActiveWorksheet = 0;
  window.WriteTo(w);
  for (const auto& f : defaultFonts_) w.WriteBytes(f->Serialize());
  for (const auto& f : fonts_) w.WriteBytes(f->Serialize());
  WriteBuiltInFormats(w);
  for (const auto& f : formats_) w.WriteBytes(f->Serialize());
  for (const auto& s : styles_) w.WriteBytes(s->Serialize());
  WriteBuiltInStyles(w);
  entries.assign(sheets_.size(), Boundsheet());
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    entries[i].sheetName(sheets_.Key(i));
    entries[i].Visible(sheetVisible_[i] ? 1 : 0);
    entries[i].StreamOffset(static_cast<std::int32_t>(w.Position()));
    w.WriteBytes(entries[i].WriteRecord());
  }
  SupBook{static_cast<std::uint16_t>(sheets_.size())}.WriteTo(w);
  w.WriteBytes(ExternSheetTable()->Serialize());
  sst_.WriteTo(w);
  WriteEof(w);
}

Bytes ExcelWorkbook::BuildStream() {
  Calculate();
  return WriteStream();
}

Bytes ExcelWorkbook::WriteStream() {
  // A BIFF8 workbook holds at least one sheet: readers refuse a file whose globals name none, so
  // an empty workbook is reported instead of written.
  if (sheets_.empty()) throw BiffError(kObjectErrorBase + 669, "The workbook has no sheet to save.");
  if (!sheets_.empty()) SetActiveSheet(com::Variant(std::int32_t{1}));
  sst_.Clear();
  saveCache_.clear();
  Reindex();
  for (auto& s : sheets_) {
    if (!password_.empty()) s->SetSheetPassword(password_);
    if (!s->CreateSheetBuffer()) return {};  // reported by the sheet
  }
  SetDefaultFont("Tahoma", 10);
  saveCache_.clear();
  BinaryWriter w;
  std::vector<Boundsheet> entries;
  WriteGlobals(w, entries);
  std::size_t p = w.Position();
  const std::size_t globalsEnd = p;
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    w.SetPosition(entries[i].StreamOffset());
    entries[i].SheetOffset(static_cast<std::uint32_t>(p));
    w.WriteBytes(entries[i].WriteRecord());
    p += sheets_[i]->BufferLength();
  }
  w.SetPosition(static_cast<std::int64_t>(globalsEnd));
  std::size_t total = globalsEnd;
  for (auto& s : sheets_) total += s->BufferLength();
  w.Reserve(total);
  for (auto& s : sheets_) {
    s->PatchIndex(static_cast<std::uint32_t>(w.Position()));
    w.WriteBytes(s->SheetBuffer());
  }
  return w.Take();
}

void ExcelWorkbook::Report(const std::string& text, const std::string& title) {
  lastError_ = text;
  if (sink_) sink_(text, title);
}

SaveResult ExcelWorkbook::Save(const std::string& path) {
  fileName_ = path;
  lastError_.clear();
  if (!Calculate() && question_ &&
      !question_("Some Formula cells could not be calculated, do you want to create the sheet anyway?\r\n\r\n"
                 "This will only cause a problem if you intent the workbook to be opened using the Microsoft Excel 97 "
                 "Viewer as this program does not recalculate formulae but reads the value from disk\r\n\r\n"
                 "Create anyway?",
                 "Warning"))
    return {false, {}};
  Bytes stream;
  try {
    stream = WriteStream();
    if (stream.empty()) return {false, lastError_};
  } catch (const com::ComError& e) {
    Report(UnexpectedText("{Rorur8}.{Workbook}.{WriteWorkbook}", e), "Unexpected Error");
    return {false, lastError_};
  }
  const storage::Status st = storage::WriteSingleStreamFile(path, "Workbook", [&](const storage::StreamSink& sink) {
    sink(stream);
  });
  if (!st) {
    // A refusal of the folder or the file is the permission error; anything else is reported
    // with its system error and the reason the storage layer gives.
    if (st.error == EACCES || st.error == EPERM || st.error == EROFS) {
      Report("Could not Create File \r\n\r\n" + path + "\r\n\r\nPermission Denied", "File Access Error");
    } else {
      const auto number = st.error ? static_cast<com::HRESULT>(0x80070000u | win::ErrorFromErrno(st.error))
                                   : static_cast<com::HRESULT>(0x80004005u);
      Report(UnexpectedText("{Rorur8}.{Workbook}.{WriteWorkbook}", com::ComError(number, {}, st.message)),
             "Unexpected Error");
    }
    return {false, lastError_};
  }
  if (openAfterSave_) LaunchExcel();
  return {true, {}};
}

// The spreadsheet program the registry names gets the file as one more argument (its command
// line is split here and started without a shell, so nothing in the file name can run);
// without one, or when it cannot be started, the desktop opens the file with whatever program
// it keeps for workbooks.
void ExcelWorkbook::LaunchExcel() {
  if (const std::string command = SpreadsheetCommand(); !command.empty()) {
    std::vector<std::string> argv = SplitCommandLine(command);
    argv.push_back(fileName_);
    if (files::StartProgram(std::move(argv))) return;
  }
  if (!files::ShellOpen(fileName_)) {
    if (sink_) sink_("Could not locate a copy of Microsoft Excel or Excel Viewer on your system.", kNoSpreadsheetTitle);
  }
}

const com::DispatchTable& ExcelWorkbook::Table() const {
  using S = ExcelWorkbook;
  static const auto table = com::DispatchTable::Build<S>("ExcelWorkbook")
      .Method("CreateSheet", &S::AutoCreateSheet)
      .Get("GetSheet", &S::GetSheet)
      .Get("helper", &S::helper)
      .Put("OpenExcelInstance", &S::SetOpenExcelInstance)
      .Put("password", &S::SetPassword)
      .Method("SetActiveSheet", &S::SetActiveSheet)
      .Method("SetDefaultFont", &S::SetDefaultFont)
      .Method("Save", &S::SaveFile)
      .Done();
  return table;
}

com::ComPtr<ExcelWorksheet> ExcelWorkbook::AutoCreateSheet(std::optional<std::string> name, std::optional<bool> visible) {
  return CreateSheet(name.value_or(""), visible.value_or(true));
}

const com::DispatchTable& Excel::Table() const {
  using S = Excel;
  static const auto table = com::DispatchTable::Build<S>("Excel")
      .Method("NewExcelWorkbook", &S::NewExcelWorkbook)
      .Method("NewExcelPrintSetup", &S::NewExcelPrintSetup)
      .Method("NewExcelHeader", &S::NewExcelHeader)
      .Method("NewExcelFooter", &S::NewExcelFooter)
      .Method("NewExcelCellStyle", &S::NewExcelCellStyle)
      .Method("NewExcelFont", &S::NewExcelFont)
      .Method("NewExcelFormat", &S::NewExcelFormat)
      .Done();
  return table;
}

void RegisterExcelClasses(com::ClassRegistry& registry) { registry.RegisterClass<Excel>("kxbiff.Excel", kClsidExcel); }

}  // namespace kxbiff
BV_EXPORT_CLASSES(kxbiff::RegisterExcelClasses)
