// The label and envelope editor, RTFTools and the mini editor (LabelEditor.h).
#include "kxlabel/LabelEditor.h"

#include <algorithm>
#include <fstream>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "editors/Resources.h"
#include "richtext/rtf.h"
#include "web/page_control.h"
#include "win/ui.h"

namespace kxlabel {

using com::Variant;
using richtext::Document;

namespace {

// The vertical alignment codes of the label cells: 4096 centres (and stands for 0), 8192
// puts the text at the bottom, anything else at the top.
richtext::VAlign AlignOf(std::int32_t code) {
  if (code == 0 || code == 4096) return richtext::VAlign::Center;
  if (code == 8192) return richtext::VAlign::Bottom;
  return richtext::VAlign::Top;
}

}  // namespace

// ---- RTFTools and the mini editor ----

MiniEditor::MiniEditor() : EditorBase(kProgId) {
  LeaveOutEvents({"Changed", "FieldSelected", "DeleteField", "CommandDone", "ContextMenu"});
}

const com::DispatchTable& MiniEditor::Table() const {
  static const auto table = com::DispatchTable::Build<MiniEditor>("MiniEditor")
      .Get("Control", &MiniEditor::Control)
      .Inherit(richtext::Surface::Members())
      .Done();
  return table;
}

// The mini editor is made by its ProgID: with the class not registered, neither is this.
RTFTools::RTFTools() {
  const com::ComPtr<com::IDispatch> made = com::CreateObject(MiniEditor::kProgId);
  auto* editor = dynamic_cast<MiniEditor*>(made.get());
  if (!editor) com::Raise(429, kProgId, "ActiveX component can't create object");
  editor_ = com::ComPtr<MiniEditor>(editor);
}
RTFTools::~RTFTools() = default;

Document& RTFTools::Doc() { return editor_->Doc(); }

const com::DispatchTable& RTFTools::Table() const {
  static const auto table = com::DispatchTable::Build<RTFTools>("RTFTools")
      .Method("Version", &RTFTools::Version)
      .Method("AddRtf", &RTFTools::AddRtf)
      .Get("Rtf", &RTFTools::Rtf)
      .Method("Reset", &RTFTools::Reset)
      .Method("SuppressEmptyFields", &RTFTools::SuppressEmptyFields)
      .Method("ChangeField", &RTFTools::ChangeField)
      .Method("InsertText", &RTFTools::InsertText)
      .Method("DeleteCurrentField", &RTFTools::DeleteCurrentField)
      .Method("ContainsField", &RTFTools::ContainsField)
      .Method("CreateFont", &RTFTools::CreateFont)
      .Done();
  return table;
}

void RTFTools::AddRtf(const std::string& rtf) {
  try {
    richtext::InsertRtf(Doc(), rtf);
  } catch (const richtext::RtfError& e) {
    com::Raise(5, kProgId, e.what());
  }
}
std::string RTFTools::Rtf() const { return richtext::WriteRtf(editor_->Doc()); }
void RTFTools::Reset() { Doc().Clear(); }

void RTFTools::SuppressEmptyFields(const Variant& fields) {
  const std::string list = fields.IsMissing() || fields.IsEmpty() || fields.IsNull() ? std::string() : fields.ToDisplayString();
  Doc().SuppressEmptyFields(list, false);
}

Variant RTFTools::ChangeField(Variant& id, Variant& data) {
  return Variant(Doc().ChangeFields(id.Deref().ToDisplayString(), data.Deref().ToDisplayString()) > 0);
}

void RTFTools::InsertText(const std::string& text, std::int32_t fontId) { Doc().InsertText(text, fontId); }

Variant RTFTools::DeleteCurrentField() { return Variant(Doc().DeleteFieldAt(Doc().Caret())); }

Variant RTFTools::ContainsField(const Variant& fieldName) {
  return Variant(Doc().FindField(fieldName.ToDisplayString(), true, true).has_value());
}

Variant RTFTools::CreateFont(const Variant& typeface, const Variant& pointSize) {
  return Variant(editors::CreateFontOf(Doc(), typeface, pointSize));
}

// ---- the label editor ----

LabelEditor::LabelEditor() : EditorBase(kProgId) {
  for (std::int16_t icon : {22, 25, 19, 23, 13, 31, 32, 33}) ShowToolbarItem(icon, true);
  Doc().Fonts()[0] = "Arial";
  Doc().CreateFont("Arial", 22);
  SetZoom(75);
  // The label editor has none of the surface's events and no field keys: a key on a field is
  // the document's.
  LeaveOutEvents({"Changed", "FieldSelected", "DeleteField", "CommandDone"});
}

LabelEditor::~LabelEditor() = default;

#define BV_LABEL_PROPERTY(Name, field, T) \
  .Property(#Name, &LabelEditor::Value<&LabelEditor::field>, &LabelEditor::SetValue<&LabelEditor::field>)

const com::DispatchTable& LabelEditor::Table() const {
  static const auto table = com::DispatchTable::Build<LabelEditor>("Editor")
      BV_LABEL_PROPERTY(LabelDisplay, labelDisplay, std::string)
      BV_LABEL_PROPERTY(LabelId, labelId, std::string)
      BV_LABEL_PROPERTY(PaperSize, paperSize, std::int32_t)
      BV_LABEL_PROPERTY(PaperOrientation, paperOrientation, std::int32_t)
      BV_LABEL_PROPERTY(PageHeight, pageHeight, std::int32_t)
      BV_LABEL_PROPERTY(PageWidth, pageWidth, std::int32_t)
      BV_LABEL_PROPERTY(PageMarginLeft, pageMarginLeft, std::int32_t)
      BV_LABEL_PROPERTY(PageMarginRight, pageMarginRight, std::int32_t)
      BV_LABEL_PROPERTY(PageMarginTop, pageMarginTop, std::int32_t)
      BV_LABEL_PROPERTY(PageMarginBottom, pageMarginBottom, std::int32_t)
      BV_LABEL_PROPERTY(LabelsAcross, labelsAcross, std::int16_t)
      BV_LABEL_PROPERTY(LabelsDown, labelsDown, std::int16_t)
      BV_LABEL_PROPERTY(LabelHeight, labelHeight, std::int32_t)
      BV_LABEL_PROPERTY(LabelWidth, labelWidth, std::int32_t)
      BV_LABEL_PROPERTY(LabelHorizontalSpacing, labelHorizontalSpacing, std::int32_t)
      BV_LABEL_PROPERTY(LabelVerticalSpacing, labelVerticalSpacing, std::int32_t)
      BV_LABEL_PROPERTY(LabelStartHorizontal, labelStartHorizontal, std::int32_t)
      BV_LABEL_PROPERTY(LabelStartVertical, labelStartVertical, std::int32_t)
      BV_LABEL_PROPERTY(LabelPrintOrientation, labelPrintOrientation, std::int32_t)
      BV_LABEL_PROPERTY(Envelope_ReturnAddress, envelopeReturnAddress, std::string)
      BV_LABEL_PROPERTY(Envelope_ReturnAddress_Top, returnTop, std::int32_t)
      BV_LABEL_PROPERTY(Envelope_ReturnAddress_Left, returnLeft, std::int32_t)
      BV_LABEL_PROPERTY(Envelope_Addressee_Top, addresseeTop, std::int32_t)
      BV_LABEL_PROPERTY(Envelope_Addressee_Left, addresseeLeft, std::int32_t)
      BV_LABEL_PROPERTY(Envelope_Id, envelopeId, std::string)
      BV_LABEL_PROPERTY(RTFTools, rtfTools, Variant)
      .PutRef("RTFTools", &LabelEditor::SetValue<&LabelEditor::rtfTools>)
      .Get("Control", &LabelEditor::Control)
      .Method("Reset", &LabelEditor::Reset)
      .Method("PreviewLabels", &LabelEditor::PreviewLabels)
      .Method("PreviewEnvelopes", &LabelEditor::PreviewEnvelopes)
      .Method("PrintLabels", &LabelEditor::PrintLabels)
      .Method("Save", &LabelEditor::SaveMember)
      .Method("SaveAs", &LabelEditor::SaveAsMember)
      .Method("AddLabel", &LabelEditor::AddLabel)
      .Method("ClearLabels", &LabelEditor::ClearLabels)
      .Method("LabelCount", &LabelEditor::LabelCount)
      .Method("ShowToolbar", &LabelEditor::ShowToolbarMember)
      .Method("ShowRuler", &LabelEditor::ShowRulerMember)
      .Method("SetZoom", &LabelEditor::SetZoomMember)
      .Method("ShowToolbarItem", &LabelEditor::ShowToolbarItem)
      .Method("AddNewToolbarItem", &LabelEditor::AddNewToolbarItem)
      .Method("AddExistingToolbarItem", &LabelEditor::AddExistingToolbarItem)
      .Method("AddToolbarDivider", &LabelEditor::AddToolbarDivider)
      .Method("Cancel", &LabelEditor::Cancel)
      BV_LABEL_PROPERTY(LabelVerticalAlignment, labelVerticalAlignment, std::int32_t)
      .Method("AddTray", &LabelEditor::AddTray)
      .Put("ImageMaxBytes", &LabelEditor::SetImageMaxBytes)
      .Get("PrintSettings", &LabelEditor::GetPrintSettings)
      // Then what the page element calls.
      .Inherit(EditorBase::Members())
      .Done();
  return table;
}

#undef BV_LABEL_PROPERTY

void LabelEditor::Reset(const Variant& resetData) {
  Doc().Clear();
  if (!resetData.IsMissing() && !resetData.IsEmpty() && resetData.ToBool()) {
    labels_.clear();
    hasLabels_ = false;
    trays_.clear();
  }
  Render();
}

void LabelEditor::AddLabel(const std::string& labelInfo) {
  hasLabels_ = true;
  labels_.push_back(labelInfo);
  labelCount_ = static_cast<std::int32_t>(labels_.size());
}

// The label count stays as it was until the next AddLabel.
void LabelEditor::ClearLabels() { labels_.clear(); }

Variant LabelEditor::LabelCount() const {
  if (!hasLabels_) com::Raise(91, kProgId, "No label has been added.");
  return Variant(static_cast<std::int32_t>(labels_.size()));
}

void LabelEditor::AddTray(Variant& tray) {
  const Variant key = com::Get(tray.Deref().ToDispatch(), "key");
  const std::string k = key.ToDisplayString();
  if (trays_.count(k)) com::Raise(457, kProgId, "This key is already associated with an element of this collection");
  trays_.emplace(k, tray.Deref());
}

SheetInput LabelEditor::Sheet() const {
  SheetInput in;
  in.across = labelsAcross;
  in.down = labelsDown;
  in.labelWidth = labelWidth;
  in.labelHeight = labelHeight;
  in.horizontalSpacing = labelHorizontalSpacing;
  in.verticalSpacing = labelVerticalSpacing;
  in.startHorizontal = labelStartHorizontal;
  in.startVertical = labelStartVertical;
  in.columnOrder = labelPrintOrientation != 0;
  in.count = static_cast<std::int32_t>(labels_.size());
  in.counted = labelCount_;
  return in;
}

// ---- the tables of a preview ----

// The tables a preview adds, built apart and put into the document at the caret when the
// preview ends (done, cancelled or failed), so that pouring thousands of labels costs no edit
// of the whole document each. Tables are counted from 0 in the order added. The members stand
// for the surface's: what the document cannot take fails as the surface fails.
class LabelEditor::Sheets {
 public:
  explicit Sheets(LabelEditor& editor) : editor_(editor) {}

  // A table of rows × columns behind the ones before, each column an equal share of the text
  // width, without borders. Not inside a table cell.
  void InsertTable(std::int32_t rows, std::int32_t columns) {
    Document& doc = editor_.Doc();
    if (doc.CellAt(doc.Caret().line)) com::Raise(5, kProgId, "A table cannot be inserted inside a table cell.");
    if (rows < 1 || columns < 1) com::Raise(5, kProgId, "A table needs at least one row and one column.");
    const richtext::PageSetup& page = doc.PageOf(doc.SectionOf(doc.Caret().line));
    richtext::Row row;
    row.cells.resize(static_cast<std::size_t>(columns));
    for (auto& c : row.cells) {
      c.widthTw = std::max(1440, page.widthTw - page.marginLeftTw - page.marginRightTw) / columns;
      c.borderTw = 0;
    }
    richtext::Table t;
    t.rows.assign(static_cast<std::size_t>(rows), row);
    tables_.push_back(blocks_.size());
    blocks_.emplace_back(std::move(t));
  }
  void PageBreak() { blocks_.emplace_back(richtext::PageBreak{}); }
  richtext::Table& At(std::int32_t table) {
    if (table < 0 || table >= static_cast<std::int32_t>(tables_.size())) com::Raise(5, kProgId, "There is no such table.");
    return std::get<richtext::Table>(blocks_[tables_[static_cast<std::size_t>(table)]]);
  }
  richtext::Cell& CellAt(LabelCell at) {
    auto& rows = At(at.table).rows;
    if (at.row < 0 || at.row >= static_cast<std::int32_t>(rows.size()) || at.column < 0 ||
        at.column >= static_cast<std::int32_t>(rows[static_cast<std::size_t>(at.row)].cells.size()))
      com::Raise(5, kProgId, "There is no such table cell.");
    return rows[static_cast<std::size_t>(at.row)].cells[static_cast<std::size_t>(at.column)];
  }
  void ColumnWidth(std::int32_t table, std::int32_t column, std::int64_t width) {
    CellAt({table, 0, column});
    if (width <= 0) com::Raise(5, kProgId, "A column must be wider than 0.");
    for (auto& r : At(table).rows)
      if (column < static_cast<std::int32_t>(r.cells.size()))
        r.cells[static_cast<std::size_t>(column)].widthTw = static_cast<int>(std::min<std::int64_t>(width, INT32_MAX));
  }
  // Below 0 the row is exactly that high, above 0 at least, at 0 as high as its text. A row
  // the table does not have is passed over.
  void RowHeight(std::int32_t table, std::int32_t row, std::int64_t height) {
    auto& rows = At(table).rows;
    if (row < 0 || row >= static_cast<std::int32_t>(rows.size())) return;
    auto& r = rows[static_cast<std::size_t>(row)];
    r.exact = height < 0;
    r.heightTw = static_cast<int>(std::min<std::int64_t>(height < 0 ? -height : height, INT32_MAX));
  }
  // An RTF text at the start of a cell, its fonts joined to the document's.
  void InsertRtf(richtext::Cell& cell, const std::string& rtf) {
    std::vector<richtext::Paragraph> paras;
    try {
      paras = editor_.Doc().AdoptParagraphs(richtext::ReadRtf(rtf));
    } catch (const richtext::RtfError& e) {
      com::Raise(5, kProgId, e.what());
    }
    if (paras.empty()) return;
    // The cell's first paragraph goes on behind the text's last.
    auto& last = paras.back().items;
    auto& first = cell.paragraphs.front().items;
    last.insert(last.end(), std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()));
    cell.paragraphs.erase(cell.paragraphs.begin());
    cell.paragraphs.insert(cell.paragraphs.begin(), std::make_move_iterator(paras.begin()), std::make_move_iterator(paras.end()));
  }
  // The tables into the document where the caret is, as the surface puts a table there (a
  // line split at the caret); the caret then in the first cell of the first. Once only.
  void PutIn() {
    if (placed_ || blocks_.empty()) return;
    placed_ = true;
    Document& doc = editor_.Doc();
    if (!doc.InsertTable(1, 1)) com::Raise(5, kProgId, "A table cannot be inserted inside a table cell.");
    const std::int32_t first = doc.CellAt(doc.Caret().line)->table;
    const richtext::Table* placed = doc.TableAt(first);
    for (auto& section : doc.Sections())
      for (std::size_t b = 0; b < section.blocks.size(); ++b)
        if (std::get_if<richtext::Table>(&section.blocks[b]) == placed) {
          section.blocks.erase(section.blocks.begin() + static_cast<std::ptrdiff_t>(b));
          section.blocks.insert(section.blocks.begin() + static_cast<std::ptrdiff_t>(b), std::make_move_iterator(blocks_.begin()),
                                std::make_move_iterator(blocks_.end()));
          doc.Changed();
          doc.CaretToCell({first, 0, 0});
          return;
        }
  }
  // A preview that failed leaves what it had made in the document.
  void PutInAfterFailure() noexcept {
    try {
      PutIn();
    } catch (...) {
    }
  }

 private:
  LabelEditor& editor_;
  std::vector<richtext::Block> blocks_;
  std::vector<std::size_t> tables_;  // their blocks
  bool placed_ = false;
};

void LabelEditor::SetPaper() {
  richtext::PageSetup page = Doc().PageOf(Doc().SectionOf(Doc().Caret().line));
  page.paperSize = paperSize;
  page.landscape = paperOrientation == 2;
  if (pageWidth > 0) page.widthTw = pageWidth;
  if (pageHeight > 0) page.heightTw = pageHeight;
  Doc().SetPage(-1, page);
}

void LabelEditor::SetMargins(std::int32_t left, std::int32_t right, std::int32_t top, std::int32_t bottom) {
  for (const std::int32_t v : {left, right, top, bottom}) RequireDistance(v);
  richtext::PageSetup page = Doc().PageOf(Doc().SectionOf(Doc().Caret().line));
  page.marginLeftTw = left;
  page.marginRightTw = right;
  page.marginTopTw = top;
  page.marginBottomTw = bottom;
  Doc().SetPage(-1, page);
}

bool LabelEditor::TakeCancel() {
  if (!cancelled_) return false;
  cancelled_ = false;
  Fire("Cancel");
  return true;
}

void LabelEditor::BuildLabelSheets(Sheets& sheets, const SheetLayout& layout) {
  for (std::int32_t i = 0; i < layout.tables; ++i) {
    if (cancelled_) return;
    Variant count(i + 1);
    Fire("SetupCount", com::Ref(count));
    sheets.InsertTable(layout.rowsPerTable, layout.columnsPerTable);
    if (i + 1 < layout.tables) sheets.PageBreak();
  }
  if (cancelled_) return;
  for (std::int32_t t = 0; t < layout.tables; ++t) {
    if (labelVerticalAlignment == 0) labelVerticalAlignment = 4096;
    const richtext::VAlign align = AlignOf(labelVerticalAlignment);
    for (auto& row : sheets.At(t).rows)
      for (auto& cell : row.cells) cell.valign = align;
  }
  for (std::int32_t t = 0; t < layout.tables; ++t)
    for (std::int32_t c = 0; c < layout.columnsPerTable; ++c) sheets.ColumnWidth(t, c, layout.columnWidths[static_cast<std::size_t>(c)]);
  for (std::int32_t t = 0; t < layout.tables; ++t)
    for (std::int32_t r = 0; r < layout.rowsPerTable; ++r) sheets.RowHeight(t, r, -static_cast<std::int64_t>(layout.rowHeights[static_cast<std::size_t>(r)]));
}

void LabelEditor::FillLabels(Sheets& sheets, const SheetLayout& layout) {
  // Column order leaves the two start positions swapped.
  if (labelPrintOrientation != 0) std::swap(labelStartHorizontal, labelStartVertical);
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    if (cancelled_) return;
    Variant count(static_cast<std::int32_t>(i + 1));
    Fire("FillInCount", com::Ref(count));
    sheets.InsertRtf(sheets.CellAt(layout.cells[i]), labels_[i]);
  }
}

void LabelEditor::PreviewLabels() {
  if (!hasLabels_) return;
  Sheets sheets(*this);
  try {
    // The page, then the start positions counted from 0 in the properties themselves (a page
    // that previews again sets them again), then the sheet count.
    SetPaper();
    SetMargins(pageMarginLeft, pageMarginRight, pageMarginTop, pageMarginBottom);
    if (labelStartHorizontal > 0) --labelStartHorizontal;
    if (labelStartVertical > 0) --labelStartVertical;
    SheetLayout layout;
    try {
      layout = LayoutLabels(Sheet());
    } catch (const LayoutError& e) {
      com::Raise(e.number(), kProgId, e.what());
    }
    BuildLabelSheets(sheets, layout);
    if (cancelled_) {  // the sheets built so far stay, empty
      sheets.PutIn();
      TakeCancel();
      Render();
      return;
    }
    // The fill takes the order as a 16-bit number.
    if (labelPrintOrientation < INT16_MIN || labelPrintOrientation > INT16_MAX) com::Raise(6, kProgId, "Overflow");
    FillLabels(sheets, layout);
    sheets.PutIn();
  } catch (...) {
    sheets.PutInAfterFailure();
    throw;
  }
  Render();
  if (cancelled_) {  // the labels filled so far are shown, then the page hears of the stop
    cancelled_ = false;
    Fire("Cancel");
  }
}

void LabelEditor::PreviewEnvelopes() {
  if (!hasLabels_) return;
  Sheets sheets(*this);
  try {
    // The return address's place as the page's left and top margins; the addressee one
    // column and one row in from it.
    SetPaper();
    SetMargins(returnLeft, 0, returnTop, 0);
    for (std::int32_t c = 0; c < labelCount_; ++c) {
      if (cancelled_) break;
      Variant count(c + 1);
      Fire("SetupCount", com::Ref(count));
      sheets.InsertTable(2, 2);
      sheets.ColumnWidth(c, 0, static_cast<std::int64_t>(addresseeLeft) - returnLeft);
      sheets.RowHeight(c, 0, static_cast<std::int64_t>(addresseeTop) - returnTop);
      if (c + 1 < labelCount_) sheets.PageBreak();
    }
    for (std::size_t a = 0; a < labels_.size() && !cancelled_; ++a) {
      Variant count(static_cast<std::int32_t>(a + 1));
      Fire("FillInCount", com::Ref(count));
      const auto table = static_cast<std::int32_t>(a);
      sheets.InsertRtf(sheets.CellAt({table, 0, 0}), envelopeReturnAddress);
      sheets.InsertRtf(sheets.CellAt({table, 1, 1}), labels_[a]);
      sheets.RowHeight(table, 1, 1100);
    }
    sheets.PutIn();
  } catch (...) {
    sheets.PutInAfterFailure();
    throw;
  }
  // A cancel in either step: the page hears of it, then sees what was made so far.
  TakeCancel();
  Render();
}

bool LabelEditor::PrintOrPreview(bool preview) { return Print(preview); }

void LabelEditor::PrintLabels() {
  if (!GetPrintSettings()->HasDefaultPrinter()) {
    Message("There is no default printer set up.  Please set up a default printer and try printing again.", "Default Printer");
    return;
  }
  Print(false);
}

bool LabelEditor::SaveAs() {
  win::OPENFILENAME ofn;
  ofn.lpstrTitle = "Save As";
  ofn.lpstrFilter = std::string("Rich Text Files\0*.rtf\0\0", 24);
  ofn.nFilterIndex = 1;
  ofn.nMaxFile = 4096;
  ofn.lpstrDefExt = "rtf";
  ofn.lpstrFile = savedPath_;
  ofn.Flags = win::OFN_OVERWRITEPROMPT | win::OFN_HIDEREADONLY;
  if (!win::GetSaveFileName(ofn)) return false;
  savedPath_ = ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0'));
  return Save();
}

bool LabelEditor::Save() {
  if (savedPath_.empty()) return SaveAs();
  std::ofstream out(savedPath_, std::ios::binary | std::ios::trunc);
  out << Rtf();
  if (!out.flush()) {
    Message("The labels could not be saved to " + savedPath_ + ".", "Labels");
    return false;
  }
  return true;
}

void RegisterLabelClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<LabelEditor>(LabelEditor::kProgId, com::MakeGuid("6A1F3C58-2D4B-4E7A-9C58-1B2D3E4F5A01"));
  registry.RegisterClass<RTFTools>(RTFTools::kProgId, com::MakeGuid("6A1F3C58-2D4B-4E7A-9C58-1B2D3E4F5A02"));
  registry.RegisterClass<MiniEditor>(MiniEditor::kProgId, com::MakeGuid("6A1F3C58-2D4B-4E7A-9C58-1B2D3E4F5A03"));
  registry.RegisterClass<editors::PrintSettings>("KXLABEL.PrintSettings", com::MakeGuid("6A1F3C58-2D4B-4E7A-9C58-1B2D3E4F5A04"));
  editors::RegisterEditorElement("kxlabel.dll", LabelEditor::kProgId, "bv-kxlabel");
  editors::RegisterEditorElement("kxlabel.dll", MiniEditor::kProgId, "bv-kxminieditor");
}

}  // namespace kxlabel

BV_EXPORT_CLASSES(kxlabel::RegisterLabelClasses)
