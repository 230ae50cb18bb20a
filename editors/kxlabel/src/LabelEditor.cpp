// The label and envelope editor, RTFTools and the mini editor (LabelEditor.h).
#include "kxlabel/LabelEditor.h"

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

// A label's RTF text as the paragraphs of a cell, its fonts joined to `doc`'s.
std::vector<richtext::Paragraph> LabelParagraphs(Document& doc, const std::string& rtf) {
  auto paras = doc.AdoptParagraphs(richtext::ReadRtf(rtf));
  if (paras.empty()) paras.emplace_back();
  return paras;
}

}  // namespace

// ---- RTFTools and the mini editor ----

const com::DispatchTable& MiniEditor::Table() const {
  static const auto table = com::DispatchTable::Build<MiniEditor>("MiniEditor")
      .Get("Control", &MiniEditor::Control)
      .Inherit(richtext::Surface::Members())
      .Done();
  return table;
}

RTFTools::RTFTools() : editor_(com::MakeObject<MiniEditor>()) {}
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
  return Variant(Doc().CreateFont(typeface.ToDisplayString(), static_cast<int>(pointSize.ToDouble() * 2)));
}

// ---- the label editor ----

LabelEditor::LabelEditor() : EditorBase(kProgId) {
  for (std::int16_t icon : {22, 25, 19, 23, 13, 31, 32, 33}) ShowToolbarItem(icon, true);
  Doc().Fonts()[0] = "Arial";
  Doc().CreateFont("Arial", 22);
  SetZoom(75);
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
      .Method("Reset", &LabelEditor::Reset)
      .Method("PreviewLabels", &LabelEditor::PreviewLabels)
      .Method("PreviewEnvelopes", &LabelEditor::PreviewEnvelopes)
      .Method("PrintLabels", &LabelEditor::PrintLabels)
      .Method("Save", &LabelEditor::Save)
      .Method("SaveAs", &LabelEditor::SaveAs)
      .Method("AddLabel", &LabelEditor::AddLabel)
      .Method("ClearLabels", &LabelEditor::ClearLabels)
      .Method("LabelCount", &LabelEditor::LabelCount)
      .Method("Cancel", &LabelEditor::Cancel)
      BV_LABEL_PROPERTY(LabelVerticalAlignment, labelVerticalAlignment, std::int32_t)
      .Method("AddTray", &LabelEditor::AddTray)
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
}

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
  return in;
}

richtext::PageSetup LabelEditor::Page(int marginLeft, int marginRight, int marginTop, int marginBottom) const {
  richtext::PageSetup page;
  page.paperSize = paperSize;
  page.landscape = paperOrientation == 2;
  page.widthTw = pageWidth > 0 ? pageWidth : page.widthTw;
  page.heightTw = pageHeight > 0 ? pageHeight : page.heightTw;
  page.marginLeftTw = marginLeft;
  page.marginRightTw = marginRight;
  page.marginTopTw = marginTop;
  page.marginBottomTw = marginBottom;
  return page;
}

bool LabelEditor::TakeCancel() {
  if (!cancelled_) return false;
  cancelled_ = false;
  Fire("Cancel");
  return true;
}

bool LabelEditor::PreviewLabels() {
  if (labels_.empty()) return false;
  if (pageMarginLeft < 0 || pageMarginRight < 0 || pageMarginTop < 0 || pageMarginBottom < 0) {
    Message("Page margins cannot be negative.", "Labels");
    return false;
  }
  // A sheet of no positions has no sheet count: the division fails as it stands.
  if (labelsAcross == 0 || labelsDown == 0) com::Raise(11, kProgId, "Division by zero");
  SheetLayout layout;
  try {
    layout = LayoutLabels(Sheet());
  } catch (const LayoutError& e) {
    Message(e.what(), "Labels");
    return false;
  }
  // The build counts the start position from 0 in the properties themselves; a page that
  // previews again sets them again.
  if (labelStartHorizontal > 0) --labelStartHorizontal;
  if (labelStartVertical > 0) --labelStartVertical;
  Document doc;
  doc.Fonts() = Doc().Fonts();
  doc.Sections()[0].page = Page(pageMarginLeft, pageMarginRight, pageMarginTop, pageMarginBottom);
  auto& blocks = doc.Sections()[0].blocks;
  blocks.clear();
  // One table per sheet, a page break between two.
  const richtext::VAlign align = AlignOf(labelVerticalAlignment);
  std::vector<richtext::Table*> tables;
  blocks.reserve(static_cast<std::size_t>(layout.tables) * 2);
  for (std::int32_t i = 0; i < layout.tables; ++i) {
    if (cancelled_) break;
    Variant count(i + 1);
    Fire("SetupCount", com::Ref(count));
    if (i > 0) blocks.emplace_back(richtext::PageBreak{});
    richtext::Table t;
    t.rows.resize(static_cast<std::size_t>(layout.rowsPerTable));
    for (std::int32_t r = 0; r < layout.rowsPerTable; ++r) {
      auto& row = t.rows[static_cast<std::size_t>(r)];
      row.heightTw = layout.rowHeights[static_cast<std::size_t>(r)];
      row.exact = true;
      row.cells.resize(static_cast<std::size_t>(layout.columnsPerTable));
      for (std::int32_t c = 0; c < layout.columnsPerTable; ++c) {
        auto& cell = row.cells[static_cast<std::size_t>(c)];
        cell.widthTw = layout.columnWidths[static_cast<std::size_t>(c)];
        cell.valign = align;
        cell.borderTw = 0;
      }
    }
    blocks.emplace_back(std::move(t));
  }
  if (cancelled_) {  // the sheets built so far stay, empty
    TakeCancel();
    ShowPreview(std::move(doc));
    return false;
  }
  if (labelVerticalAlignment == 0 && layout.tables > 0) labelVerticalAlignment = 4096;
  for (auto& b : blocks)
    if (auto* t = std::get_if<richtext::Table>(&b)) tables.push_back(t);
  // Column order leaves the two start positions swapped.
  if (labelPrintOrientation != 0) std::swap(labelStartHorizontal, labelStartVertical);
  // The labels into their cells.
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    if (cancelled_) break;
    Variant count(static_cast<std::int32_t>(i + 1));
    Fire("FillInCount", com::Ref(count));
    const LabelCell& at = layout.cells[i];
    try {
      tables[static_cast<std::size_t>(at.table)]
          ->rows[static_cast<std::size_t>(at.row)]
          .cells[static_cast<std::size_t>(at.column)]
          .paragraphs = LabelParagraphs(doc, labels_[i]);
    } catch (const richtext::RtfError& e) {
      Message("Label " + std::to_string(i + 1) + " could not be read: " + e.what(), "Labels");
      return false;
    }
  }
  if (cancelled_) {  // the labels filled so far are shown, then the page hears of the stop
    cancelled_ = false;
    ShowPreview(std::move(doc));
    Fire("Cancel");
    return false;
  }
  ShowPreview(std::move(doc));
  return true;
}

void LabelEditor::ShowPreview(Document doc) {
  auto& blocks = doc.Sections()[0].blocks;
  // The document ends with a paragraph after the last table, as a table may not end it.
  blocks.emplace_back(richtext::Paragraph{});
  doc.Changed();
  Load(std::move(doc));
  Fire("Changed");
}

bool LabelEditor::PreviewEnvelopes() {
  if (labels_.empty()) return false;
  EnvelopeLayout layout;
  try {
    layout = LayoutEnvelope({returnTop, returnLeft, addresseeTop, addresseeLeft});
  } catch (const LayoutError& e) {
    Message(e.what(), "Envelopes");
    return false;
  }
  Document doc;
  doc.Fonts() = Doc().Fonts();
  doc.Sections()[0].page = Page(layout.marginLeft, 0, layout.marginTop, 0);
  auto& blocks = doc.Sections()[0].blocks;
  blocks.clear();
  const richtext::PageSetup& page = doc.Sections()[0].page;
  const int textWidth = std::max(0, page.widthTw - page.marginLeftTw - page.marginRightTw);
  for (std::size_t c = 0; c < labels_.size(); ++c) {
    if (cancelled_) break;
    Variant count(static_cast<std::int32_t>(c + 1));
    Fire("SetupCount", com::Ref(count));
    if (c > 0) blocks.emplace_back(richtext::PageBreak{});
    richtext::Table t;
    t.rows.resize(2);
    for (std::size_t r = 0; r < 2; ++r) {
      t.rows[r].exact = true;
      t.rows[r].heightTw = r == 0 ? layout.firstRowHeight : layout.secondRowHeight;
      t.rows[r].cells.resize(2);
      t.rows[r].cells[0].widthTw = layout.firstColumnWidth;
      t.rows[r].cells[1].widthTw = std::max(1440, textWidth - layout.firstColumnWidth);
      for (auto& cell : t.rows[r].cells) cell.borderTw = 0;
    }
    blocks.emplace_back(std::move(t));
  }
  std::vector<richtext::Table*> tables;
  for (auto& b : blocks)
    if (auto* t = std::get_if<richtext::Table>(&b)) tables.push_back(t);
  for (std::size_t a = 0; a < labels_.size() && a < tables.size(); ++a) {
    if (cancelled_) break;
    Variant count(static_cast<std::int32_t>(a + 1));
    Fire("FillInCount", com::Ref(count));
    try {
      if (!envelopeReturnAddress.empty()) tables[a]->rows[0].cells[0].paragraphs = LabelParagraphs(doc, envelopeReturnAddress);
      tables[a]->rows[1].cells[1].paragraphs = LabelParagraphs(doc, labels_[a]);
    } catch (const richtext::RtfError& e) {
      Message("Envelope " + std::to_string(a + 1) + " could not be read: " + e.what(), "Envelopes");
      return false;
    }
  }
  // A cancel in either step: the page hears of it, then sees what was made so far.
  const bool cancelled = TakeCancel();
  ShowPreview(std::move(doc));
  return !cancelled;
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
