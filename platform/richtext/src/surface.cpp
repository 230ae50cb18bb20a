// The editing surface's control (surface.h): edits from the page become model operations,
// and the page gets back the lines they touched. Printing lays the document out as HTML with
// each section's page setup and hands it to the desktop's print path.
#include "richtext/surface.h"

#include <algorithm>
#include <cstdlib>


#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "richtext/html.h"
#include "richtext/rtf.h"
#include "web/resources.h"
#include "win/ui.h"

namespace richtext {

namespace {

constexpr const char* kLibrary = "richtext.dll";

std::string Pos(Position p) { return "[" + std::to_string(p.line) + "," + std::to_string(p.column) + "]"; }

}  // namespace

Surface::Surface() = default;
Surface::~Surface() = default;

const com::DispatchTable& Surface::Members() {
  static const auto table = com::DispatchTable::Build<Surface>("Surface")
      .Method("Edit", &Surface::Edit, 1)
      .Method("SelectedText", &Surface::SelectedText, 2)
      .Method("SelectedHtml", &Surface::SelectedHtml, 3)
      .Method("ContextMenu", &Surface::ContextMenu, 4)
      .Method("Command", &Surface::Command, 5)
      .Method("CommandAvailable", &Surface::CommandAvailable, 6)
      .Property("Rtf", &Surface::Rtf, &Surface::SetRtf, 7)
      .Property("Html", &Surface::Html, &Surface::SetHtml, 8)
      .Property("Zoom", &Surface::Zoom, &Surface::SetZoom, 9)
      .Method("ShowToolbar", &Surface::ShowToolbar, 10)
      .Method("ShowRuler", &Surface::ShowRuler, 11)
      .Method("Print", &Surface::Print, 12)
      .Inherit(web::PageControl::Members())
      .Done();
  return table;
}

void Surface::Load(Document doc) {
  doc_ = std::move(doc);
  doc_.SetCaret({0, 0});
  Render();
}
void Surface::SetRtf(const std::string& rtf) { Load(ReadRtf(rtf)); }
std::string Surface::Rtf() const { return WriteRtf(doc_); }
void Surface::SetHtml(const std::string& html) { Load(ReadHtml(html)); }
std::string Surface::Html() const { return WriteHtml(doc_); }

std::string Surface::CaretJson() const {
  const auto [from, to] = doc_.Selection();
  const bool forward = doc_.Caret() == to;
  return "\"anchor\":" + Pos(forward ? from : to) + ",\"caret\":" + Pos(doc_.Caret()) + ",\"version\":" +
         std::to_string(doc_.Version()) + ",\"undo\":" + (doc_.CanUndo() ? "true" : "false") +
         ",\"redo\":" + (doc_.CanRedo() ? "true" : "false");
}

void Surface::Render() {
  if (!Attached()) return;
  HtmlOptions o;
  o.surface = true;
  const PageSetup& page = doc_.PageOf(doc_.SectionOf(doc_.Caret().line));
  std::string patch = "{\"html\":" + web::JsonString(WriteHtml(doc_, o)) + ",\"toolbar\":" + (toolbar_ ? "true" : "false") +
                      ",\"ruler\":" + (ruler_ ? "true" : "false") + ",\"zoom\":" + std::to_string(zoom_) +
                      ",\"pageWidth\":" + std::to_string(page.widthTw) + ",\"marginLeft\":" + std::to_string(page.marginLeftTw) +
                      ",\"marginRight\":" + std::to_string(page.marginRightTw) + "," + CaretJson() + "}";
  shown_ = doc_.Version();
  SendPatch(patch);
}

void Surface::SendLines(int first, int last) {
  if (!Attached()) return;
  std::string patch = "{\"lines\":{";
  for (int line = std::max(0, first); line <= last && line < doc_.LineCount(); ++line) {
    if (line > first) patch += ',';
    patch += "\"" + std::to_string(line) + "\":" + web::JsonString(WriteLineHtml(doc_, line));
  }
  patch += "}," + CaretJson() + "}";
  shown_ = doc_.Version();
  SendPatch(patch);
}

void Surface::AfterEdit() {
  if (doc_.Version() == shown_) {
    if (Attached()) SendPatch("{" + CaretJson() + "}");
    return;
  }
  const auto t = doc_.LastTouched();
  if (t.structure || t.last < t.first) Render();
  else SendLines(t.first, t.last);
  Fire("Changed");
}

bool Surface::RemoveFieldByKey(bool backward) {
  // The field the key takes: the selected one, or the one behind (Backspace) or before
  // (Delete) the caret.
  std::optional<FieldInfo> field;
  const auto [from, to] = doc_.Selection();
  if (doc_.HasSelection()) {
    auto f = doc_.FieldAt(from);
    if (f && from.line == to.line && to.column == from.column + f->length) field = f;
    else return false;
  } else {
    field = backward ? doc_.FieldBefore(doc_.Caret()) : doc_.FieldAt(doc_.Caret());
  }
  if (!field) return false;
  Fire("DeleteField", field->name);
  // The page's handler may have changed the document; the field goes only if still there.
  if (auto again = doc_.FieldAt(field->at); again && again->name == field->name) doc_.DeleteFieldAt(field->at);
  return true;
}

bool Surface::Edit(const std::string& op, const com::Variant& data, std::int32_t anchorLine, std::int32_t anchorColumn,
                   std::int32_t line, std::int32_t column) {
  if (op != "undo" && op != "redo" && op != "command") doc_.Select({anchorLine, anchorColumn}, {line, column});
  bool done = true;
  if (op == "text") {
    const std::string text = data.ToDisplayString();
    // Typing on a selected field lands behind it.
    const auto [from, to] = doc_.Selection();
    if (auto f = doc_.FieldAt(from); f && doc_.HasSelection() && from.line == to.line && to.column == from.column + f->length)
      doc_.SetCaret(to);
    doc_.InsertText(text);
  } else if (op == "html") {
    doc_.InsertDocument(ReadHtml(data.ToDisplayString()));
  } else if (op == "paste") {
    const std::string text = data.IsEmpty() || data.IsMissing() ? std::string() : data.ToDisplayString();
    if (!text.empty()) doc_.InsertText(text);
    else if (hasClip_) doc_.InsertDocument(clipboard_);
    else done = false;
  } else if (op == "enter") {
    const auto [from, to] = doc_.Selection();
    if (auto f = doc_.FieldAt(from); f && doc_.HasSelection() && to.column == from.column + f->length) doc_.SetCaret(to);
    doc_.SplitParagraph();
  } else if (op == "backspace" || op == "delete") {
    if (!RemoveFieldByKey(op == "backspace")) done = op == "backspace" ? doc_.DeleteBackward() : doc_.DeleteForward();
  } else if (op == "field") {
    // A click on a field selects it whole.
    if (auto f = doc_.FieldAt(doc_.Caret())) {
      doc_.Select(f->at, {f->at.line, f->at.column + f->length});
      AfterEdit();
      Fire("FieldSelected", f->name);
      return true;
    }
    done = false;
  } else if (op == "caret") {
    // The page moved the caret; nothing changes.
  } else if (op == "undo") {
    done = doc_.Undo();
  } else if (op == "redo") {
    done = doc_.Redo();
  } else if (op == "cut") {
    done = Command(kCut);
    return done;
  } else if (op == "command") {
    return Command(static_cast<std::int32_t>(data.ToInt64()));
  } else {
    throw com::ComError(com::E_INVALIDARG, "Unknown edit: " + op);
  }
  AfterEdit();
  return done;
}

std::string Surface::SelectedText() const {
  const Document part = doc_.Copy();
  std::string out;
  for (int i = 0; i < part.LineCount(); ++i) {
    if (i) out += "\n";
    out += com::Utf16ToUtf8(part.LineText(i));
  }
  return doc_.HasSelection() ? out : std::string();
}

std::string Surface::SelectedHtml() const { return doc_.HasSelection() ? WriteHtml(doc_.Copy()) : std::string(); }

bool Surface::CommandAvailable(std::int32_t id) const {
  const bool inCell = doc_.CellAt(doc_.Caret().line).has_value();
  switch (id) {
    case kUndo: return doc_.CanUndo();
    case kRedo: return doc_.CanRedo();
    case kCut: case kCopy: case kBold: case kItalic: case kUnderline: return doc_.HasSelection();
    case kPaste: return hasClip_;
    case kPageBreak: case kSectionBreak: case kInsertTable: return !inCell;
    case kPrint: case kPreview: case kShowRuler: case kZoomIn: case kZoomOut: return true;
    case kInsertRow: case kInsertColumn: case kDeleteRow: case kDeleteColumn: case kSplitCell: return inCell;
    case kMergeCells: return MergeCount() >= 2;
    default: return false;
  }
}

// The cells a merge joins: the selected cells of the caret's row, else the caret's cell and
// the next one; 0 outside a cell or with no cell to join.
int Surface::MergeCount() const {
  const auto at = doc_.CellAt(doc_.Caret().line);
  if (!at) return 0;
  const richtext::Table* t = doc_.TableAt(at->table);
  const int cells = static_cast<int>(t->rows[at->row].cells.size());
  const auto [from, to] = doc_.Selection();
  const auto a = doc_.CellAt(from.line), b = doc_.CellAt(to.line);
  if (doc_.HasSelection() && a && b && a->table == b->table && a->row == b->row && a->column != b->column)
    return std::abs(b->column - a->column) + 1;
  return at->column + 1 < cells ? 2 : 0;
}

bool Surface::Command(std::int32_t id) {
  if (!CommandAvailable(id)) return false;
  bool done = true;
  auto toggle = [&](bool CharStyle::*flag) {
    const CharStyle now = doc_.StyleAtCaret();
    const bool on = !(now.*flag);
    doc_.FormatSelection([&](CharStyle& s) { s.*flag = on; });
  };
  switch (id) {
    case kUndo: done = doc_.Undo(); break;
    case kRedo: done = doc_.Redo(); break;
    case kCopy: clipboard_ = doc_.Copy(), hasClip_ = true; break;
    case kCut: clipboard_ = doc_.Cut(), hasClip_ = true; break;
    case kPaste: doc_.InsertDocument(clipboard_); break;
    case kPageBreak: done = doc_.InsertPageBreak(); break;
    case kSectionBreak: done = doc_.InsertSectionBreak(); break;
    case kInsertTable: done = doc_.InsertTable(2, 2); break;
    case kBold: toggle(&CharStyle::bold); break;
    case kItalic: toggle(&CharStyle::italic); break;
    case kUnderline: toggle(&CharStyle::underline); break;
    case kPrint: done = Print(false); break;
    case kPreview: done = Print(true); break;
    case kShowRuler: ShowRuler(!ruler_); break;
    case kZoomIn: SetZoom(zoom_ + 25); break;
    case kZoomOut: SetZoom(zoom_ - 25); break;
    case kInsertRow: done = doc_.InsertRow(*doc_.CellAt(doc_.Caret().line)); break;
    case kInsertColumn: done = doc_.InsertColumn(*doc_.CellAt(doc_.Caret().line)); break;
    case kDeleteRow: done = doc_.DeleteRow(*doc_.CellAt(doc_.Caret().line)); break;
    case kDeleteColumn: done = doc_.DeleteColumn(*doc_.CellAt(doc_.Caret().line)); break;
    case kSplitCell: done = doc_.SplitCell(*doc_.CellAt(doc_.Caret().line)); break;
    case kMergeCells: {
      const int count = MergeCount();
      auto first = *doc_.CellAt(doc_.Caret().line);
      if (doc_.HasSelection()) first.column = std::min(first.column, doc_.CellAt(doc_.Selection().first.line)->column);
      if (doc_.HasSelection() && doc_.CellAt(doc_.Selection().second.line))
        first.column = std::min(first.column, doc_.CellAt(doc_.Selection().second.line)->column);
      done = doc_.MergeCells(first, count);
      break;
    }
  }
  AfterEdit();
  Fire("CommandDone", id);
  return done;
}

void Surface::ShowToolbar(bool show) {
  toolbar_ = show;
  if (Attached()) SendPatch(std::string("{\"toolbar\":") + (show ? "true" : "false") + "}");
}

void Surface::ShowRuler(bool show) {
  ruler_ = show;
  if (Attached()) SendPatch(std::string("{\"ruler\":") + (show ? "true" : "false") + "}");
}

void Surface::SetZoom(std::int32_t percent) {
  zoom_ = std::clamp(percent, 10, 400);
  if (Attached()) SendPatch("{\"zoom\":" + std::to_string(zoom_) + "}");
}

void Surface::ContextMenu(std::int32_t x, std::int32_t y) {
  com::ComPtr<com::IDispatch> menu;
  if (com::ClassRegistry::Instance().IsRegistered("QUORVANE.Flatmenu.1"))
    menu = com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu.1");
  if (!menu) {
    Fire("ContextMenu", x, y);
    return;
  }
  constexpr std::int32_t kGrayed = 1, kSeparator = 2048;
  auto item = [&](const com::ComPtr<com::IDispatch>& m, const char* text, std::int32_t id) {
    com::Call(m, "AppendItem", CommandAvailable(id) ? 0 : kGrayed, text, id);
  };
  item(menu, "Undo", kUndo);
  item(menu, "Redo", kRedo);
  com::Call(menu, "AppendItem", kSeparator, "", 0);
  item(menu, "Cut", kCut);
  item(menu, "Copy", kCopy);
  item(menu, "Paste", kPaste);
  com::Call(menu, "AppendItem", kSeparator, "", 0);
  auto insert = com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu.1");
  item(insert, "Page Break", kPageBreak);
  item(insert, "Section Break", kSectionBreak);
  com::Call(menu, "AppendPopup", 0, "Insert", com::Variant(insert));
  auto tables = com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu.1");
  item(tables, "Insert Table...", kInsertTable);
  com::Call(menu, "AppendPopup", 0, "Tables", com::Variant(tables));
  const com::Variant chosen = com::Call(menu, "Track", x, y);
  const std::int64_t id = chosen.IsEmpty() ? -1 : chosen.ToInt64();
  if (id > 0) Command(static_cast<std::int32_t>(id));
}

bool Surface::Print(bool preview) {
  if (!preview && !HasDefaultPrinter()) return false;
  win::PrintJob job;
  job.title = "Document";
  HtmlOptions o;
  o.print = true;
  job.content = WriteHtml(doc_, o);
  job.contentType = "text/html";
  job.preview = preview;
  // One job has one page setup: the first section's (the later sections' widths and breaks
  // are in the markup).
  const PageSetup& page = doc_.PageOf(0);
  job.paperWidthTw = page.widthTw;
  job.paperHeightTw = page.heightTw;
  job.landscape = page.landscape;
  job.marginLeftTw = page.marginLeftTw;
  job.marginRightTw = page.marginRightTw;
  job.marginTopTw = page.marginTopTw;
  job.marginBottomTw = page.marginBottomTw;
  return win::PrintDocument(job);
}

std::string Surface::DefaultPrinterName() { return win::GetDefaultPrinterName(); }
bool Surface::HasDefaultPrinter() { return !win::GetDefaultPrinterName().empty(); }

std::string_view SurfaceScript() {
  static constexpr std::string_view kScript =
#include "richtext.js.inc"
      ;
  return kScript;
}

std::string_view SurfaceStyles() {
  static constexpr std::string_view kStyles =
#include "richtext.css.inc"
      ;
  return kStyles;
}

void RegisterRichtextClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<Surface>(Surface::kProgId, com::MakeGuid("5B0E7A52-6C1D-4F3A-9E52-2A7C1D0B5E52"));
  auto& res = web::ResourceRegistry::Global();
  res.Register(kLibrary, "surface.js", std::string(SurfaceScript()), "js");
  res.Register(kLibrary, "surface.css", std::string(SurfaceStyles()), "css");
  web::RegisterPageElement(Surface::kProgId, {"bv-richtext", std::string("res://") + kLibrary + "/surface.js"});
}

}  // namespace richtext

BV_EXPORT_CLASSES(richtext::RegisterRichtextClasses)
