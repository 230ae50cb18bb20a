// The editing surface's control (surface.h): edits from the page become model operations,
// and the page gets back the lines they touched. Printing lays the document out as HTML with
// each section's page setup and hands it to the desktop's print path.
#include "richtext/surface.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>


#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "richtext/html.h"
#include "richtext/picture.h"
#include "richtext/rtf.h"
#include "web/resources.h"
#include "win/ui.h"

namespace richtext {

namespace {

constexpr const char* kLibrary = "richtext.dll";

std::string Pos(Position p) { return "[" + std::to_string(p.line) + "," + std::to_string(p.column) + "]"; }

// Stands between the values of a dialog's answer; as a control character it leaves commas, blanks
// and line breaks free for the values.
constexpr char kDialogSeparator = '\x1f';

std::string Trimmed(std::string_view t) {
  const auto a = t.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  return std::string(t.substr(a, t.find_last_not_of(" \t") - a + 1));
}

// A number as a person writes it ("1.5", " 2 "); nullopt for anything else.
std::optional<double> NumberOf(std::string_view text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return std::nullopt;
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole text has to be the number: 1.5in stops from_chars early and is refused. from_chars
  // also takes inf and nan, and a nan would pass the callers' range checks, since neither
  // less-than nor greater-than holds for it; isfinite keeps both out.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string Decimal(double v) {
  char buf[32];
  // Four significant digits: 2160 twips are shown as 1.5 inches, and 500 twips as 0.3472, which
  // AnswerDialog rounds back to 500.
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

struct NamedColour {
  const char* name;
  std::uint32_t rgb;
};
// Searched from the front in both directions, so where two names share a value the first is the
// one shown: 0x808080 reads back as grey, though gray is understood too.
constexpr NamedColour kColours[] = {{"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000}, {"green", 0x008000},
                                    {"blue", 0x0000FF}, {"yellow", 0xFFFF00}, {"grey", 0x808080}, {"gray", 0x808080},
                                    {"silver", 0xC0C0C0}, {"navy", 0x000080}, {"maroon", 0x800000}};

// "#RRGGBB" or one of the names above; nullopt for anything else.
std::optional<std::uint32_t> ColourOf(std::string_view text) {
  const std::string t = com::AsciiLower(Trimmed(text));
  for (const auto& c : kColours)
    if (t == c.name) return c.rgb;
  if (t.size() != 7 || t[0] != '#') return std::nullopt;
  std::uint32_t v = 0;
  const auto r = std::from_chars(t.data() + 1, t.data() + 7, v, 16);
  if (r.ec != std::errc() || r.ptr != t.data() + 7) return std::nullopt;
  return v;
}

std::string ColourText(std::uint32_t rgb) {
  for (const auto& c : kColours)
    if (c.rgb == rgb) return c.name;
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
  return buf;
}

constexpr const char* kColourHelp = " Write it as #RRGGBB (#FF0000 is red) or name it: black, white, red, green, blue, "
                                    "yellow, grey, silver, navy or maroon.";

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
  // Both setters come through here. The caret goes to the start because its old position may not
  // exist in the new document, and the page is drawn whole. AfterEdit is not involved, so no
  // Changed is raised on this path.
  doc_.SetCaret({0, 0});
  Render();
}
void Surface::SetRtf(const std::string& rtf) { Load(ReadRtf(rtf)); }
std::string Surface::Rtf() const { return WriteRtf(doc_); }
void Surface::SetHtml(const std::string& html) { Load(ReadHtml(html)); }
std::string Surface::Html() const { return WriteHtml(doc_); }

std::string Surface::CaretJson() const {
  // Gives the members without surrounding braces, so that Render, SendLines and AfterEdit can put
  // them into their own patches. The selection comes ordered front to back, and the anchor is the
  // end where the caret is not: with columns 3 to 8 selected and the caret at 3, the anchor is 8.
  const auto [from, to] = doc_.Selection();
  const bool forward = doc_.Caret() == to;
  // The caret's paragraph's indents, for the ruler's handles.
  const Paragraph* p = doc_.LineParagraph(doc_.Caret().line);
  const std::string indents = p ? "[" + std::to_string(p->leftIndentTw) + "," + std::to_string(p->firstIndentTw) + "," +
                                      std::to_string(p->rightIndentTw) + "]"
                                : "[0,0,0]";
  // And its tab stops: position, kind and leader as numbers.
  std::string tabs = "[";
  if (p)
    for (const TabStop& t : p->tabs)
      tabs += (tabs.size() > 1 ? ",[" : "[") + std::to_string(t.positionTw) + "," + std::to_string(static_cast<int>(t.align)) + "," +
              std::to_string(static_cast<int>(t.leader)) + "]";
  tabs += "]";
  return "\"anchor\":" + Pos(forward ? from : to) + ",\"caret\":" + Pos(doc_.Caret()) + ",\"version\":" +
         std::to_string(doc_.Version()) + ",\"undo\":" + (doc_.CanUndo() ? "true" : "false") +
         ",\"redo\":" + (doc_.CanRedo() ? "true" : "false") + ",\"indents\":" + indents + ",\"tabs\":" + tabs +
         ",\"story\":" + (doc_.EditedStory() ? "true" : "false") + ",\"available\":" + ToolbarAvailability() +
         ",\"pressed\":" + ToolbarPressed();
}

// The toolbar's commands that can be unavailable where the caret is (a page break or a table
// goes neither into a header or footer edited in place nor into a table cell), by command id:
// the page disables their buttons.
std::string Surface::ToolbarAvailability() const {
  std::string out = "{";
  // Asking CommandAvailable keeps the buttons in step with what Command accepts. A further button
  // that can become unavailable has to be added to this list to reach the page.
  for (const std::int32_t id : {kPageBreak, kInsertTable})
    out += (out.size() > 1 ? ",\"" : "\"") + std::to_string(id) + "\":" + (CommandAvailable(id) ? "true" : "false");
  return out + "}";
}

// The style buttons' state at the caret (what typing there gives), by command id: the page
// shows them pressed.
std::string Surface::ToolbarPressed() const {
  const CharStyle at = doc_.StyleAtCaret();
  auto flag = [](bool on) { return on ? "true" : "false"; };
  return "{\"" + std::to_string(kBold) + "\":" + flag(at.bold) + ",\"" + std::to_string(kItalic) + "\":" + flag(at.italic) +
         ",\"" + std::to_string(kUnderline) + "\":" + flag(at.underline) + "}";
}

void Surface::Render() {
  // Sends the whole document with its view settings, for changes that patches of single lines do
  // not cover. With no page attached, nothing is sent and shown_ stays as it was.
  if (!Attached()) return;
  HtmlOptions o;
  o.surface = true;
  o.stories = stories_;
  o.editing = doc_.EditedStory();
  const PageSetup& page = doc_.PageOf(doc_.SectionOf(doc_.Caret().line));
  std::string patch = "{\"html\":" + web::JsonString(WriteHtml(doc_, o)) + ",\"toolbar\":" + (toolbar_ ? "true" : "false") +
                      ",\"ruler\":" + (ruler_ ? "true" : "false") + ",\"zoom\":" + std::to_string(zoom_) +
                      ",\"grid\":" + (gridlines_ ? "true" : "false") +
                      ",\"pageWidth\":" + std::to_string(page.widthTw) + ",\"marginLeft\":" + std::to_string(page.marginLeftTw) +
                      ",\"marginRight\":" + std::to_string(page.marginRightTw) + "," + CaretJson() + "}";
  shown_ = doc_.Version();
  SendPatch(patch);
}

// Sends single lines by number, both ends included, and stops at the document's last line.
// AfterEdit uses it only when the edit touched no structure, since the other lines on the page
// stay as they are.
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

// Follows a model operation to bring the page up to date. If the version is the one last sent, at
// most the caret moved, so only its state goes out and no Changed is raised. Otherwise the touched
// lines go out, 4 to 5 as two lines, or the whole document when structure changed or the range is
// empty. Changed comes last, after the page has been sent its patch.
void Surface::AfterEdit() {
  if (doc_.Version() == shown_) {
    if (Attached()) SendPatch("{" + CaretJson() + "}");
    return;
  }
  const auto t = doc_.LastTouched();
  if (t.structure || t.last < t.first) Render();
  else SendLines(t.first, t.last);
  FireOwn("Changed");
}

bool Surface::RemoveFieldByKey(bool backward) {
  // The field the key takes: the selected one, or the one behind (Backspace) or before
  // (Delete) the caret.
  std::optional<FieldInfo> field;
  const auto [from, to] = doc_.Selection();
  // A selection counts only if it covers exactly one field: a field at column 5 with length 7
  // needs 5 to 12 on the same line. With any other selection the result is false and no event is
  // raised.
  if (doc_.HasSelection()) {
    auto f = doc_.FieldAt(from);
    if (f && from.line == to.line && to.column == from.column + f->length) field = f;
    else return false;
  } else {
    field = backward ? doc_.FieldBefore(doc_.Caret()) : doc_.FieldAt(doc_.Caret());
  }
  if (!field) return false;
  // Raised before the field goes, so a handler can still find it in the document. The result is
  // true even if the handler removed the field itself: the key is used up either way.
  FireWithName("DeleteField", field->name);
  // The page's handler may have changed the document; the field goes only if still there.
  if (auto again = doc_.FieldAt(field->at); again && again->name == field->name) doc_.DeleteFieldAt(field->at);
  return true;
}

// Runs one edit from the page: the page's selection is taken over, the operation named by op works
// on it, and AfterEdit sends the outcome back. Some branches return early because they send their
// own patch or refuse the input. The result says whether something was done; false is an ordinary
// answer, while an unknown op throws.
bool Surface::Edit(const std::string& op, const com::Variant& data, std::int32_t anchorLine, std::int32_t anchorColumn,
                   std::int32_t line, std::int32_t column) {
  if (op == "dialog") {
    std::vector<std::string> values;
    const std::string text = data.ToDisplayString();
    std::size_t start = 0;
    // Letting i reach the size closes the last value at the end of the text. An id alone, such as
    // 7, gives one value and means cancelled; 7 with a separator and nothing behind it gives an
    // empty answer, which is judged like any other.
    for (std::size_t i = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == kDialogSeparator) values.push_back(text.substr(start, i - start)), start = i + 1;
    // The first value is the dialog's id: an answer to a dialog that is no longer open is
    // dropped.
    if (values.empty() || !dialog_.id || values.front() != std::to_string(dialog_.id)) return false;
    values.erase(values.begin());
    if (values.empty()) {  // cancelled
      dialog_.id = 0;
      return false;
    }
    // A refusal leaves dialog_ as it is, so the dialog stays open under its id and a corrected
    // answer is still accepted.
    const std::string refused = AnswerDialog(values);
    if (!refused.empty()) {
      if (Attached()) SendPatch("{\"dialogError\":" + web::JsonString(refused) + "}");
      return false;
    }
    // Closing comes before AfterEdit, because that raises Changed and a handler could open another
    // dialog, which a later close would take away again. The id is 0 from here on, so the same
    // answer arriving twice is dropped.
    CloseDialog();
    AfterEdit();
    return true;
  }
  // These operations work on the state the model already has, so the positions sent with them are
  // not used.
  if (op != "undo" && op != "redo" && op != "command" && op != "story" && op != "body") doc_.Select({anchorLine, anchorColumn}, {line, column});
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
    // Text handed over by the page wins; only when there is none does the surface's own copy, a
    // whole document, go in. With neither, nothing is done.
    const std::string text = data.IsEmpty() || data.IsMissing() ? std::string() : data.ToDisplayString();
    if (!text.empty()) doc_.InsertText(text);
    else if (hasClip_) doc_.InsertDocument(clipboard_);
    else done = false;
  } else if (op == "enter") {
    // Enter adds a line, so a full story refuses it beforehand, while other operations are
    // measured afterwards and taken back. AfterEdit still runs, to give the page the caret and
    // selection the model now has.
    if (doc_.EditedStory() && doc_.LineCount() >= kMaxStoryLines) {
      AfterEdit();
      Notice(StoryTooLong());
      return false;
    }
    const auto [from, to] = doc_.Selection();
    if (auto f = doc_.FieldAt(from); f && doc_.HasSelection() && to.column == from.column + f->length) doc_.SetCaret(to);
    doc_.SplitParagraph();
  } else if (op == "backspace" || op == "delete") {
    if (!FieldKey(op == "backspace")) done = op == "backspace" ? doc_.DeleteBackward() : doc_.DeleteForward();
  } else if (op == "field") {
    // A click on a field selects it whole.
    if (auto f = doc_.FieldAt(doc_.Caret())) {
      doc_.Select(f->at, {f->at.line, f->at.column + f->length});
      AfterEdit();
      FireWithName("FieldSelected", f->name);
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
    // Command does its own AfterEdit and raises CommandDone, so going on to the end of Edit would
    // send the page a second patch.
    done = Command(kCut);
    return done;
  } else if (op == "command") {
    return Command(static_cast<std::int32_t>(data.ToInt64()));
  } else if (op == "story") {
    // A double click on a header or footer ("<section> header" or "<section> footer") edits it
    // in place.
    const std::string text = data.ToDisplayString();
    const auto space = text.find(' ');
    // For "2 footer" the blank is at 1, the section is 2 and the second word picks the footer; a
    // word other than footer means the header.
    const auto section = NumberOf(text.substr(0, space));
    if (!section || space == std::string::npos) return false;
    return EditStory(static_cast<int>(*section), text.substr(space + 1) == "footer");
  } else if (op == "body") {
    // A click in the body, or Escape, while a story is edited.
    if (!doc_.EditedStory()) return false;
    doc_.EditBody();
    Render();
    return true;
  } else if (op == "tabs") {
    // From the ruler: the selected lines' stops as "position:kind:leader;…" (twips, numbers).
    std::vector<TabStop> stops;
    const std::string text = data.ToDisplayString();
    // "1440:0:0;2880:2:1" gives two stops, the second at 2880 twips with kind 2 and leader 1; an
    // empty text gives an empty list. One malformed part drops them all, as the stops are set only
    // after the loop.
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find(';', at);
      if (end == std::string::npos) end = text.size();
      const std::string part = text.substr(at, end - at);
      at = end + 1;
      const auto c1 = part.find(':'), c2 = c1 == std::string::npos ? c1 : part.find(':', c1 + 1);
      if (c2 == std::string::npos) return false;
      const auto pos = NumberOf(part.substr(0, c1)), kind = NumberOf(part.substr(c1 + 1, c2 - c1 - 1)),
                 leader = NumberOf(part.substr(c2 + 1));
      // The limits keep both casts within four values, 0 to 3, which the RTF writer uses as
      // indexes into tables of four entries.
      if (!pos || !kind || !leader || *kind < 0 || *kind > 3 || *leader < 0 || *leader > 3) return false;
      stops.push_back({static_cast<int>(std::lround(*pos)), static_cast<TabAlign>(static_cast<int>(*kind)),
                       static_cast<TabLeader>(static_cast<int>(*leader))});
    }
    const auto [from, to] = doc_.Selection();
    done = doc_.SetTabStops(from.line, to.line, std::move(stops));
  } else if (op == "indent") {
    int v[3] = {0, 0, 0};
    const std::string text = data.ToDisplayString();
    std::size_t at = 0;
    for (int k = 0; k < 3; ++k) {
      // Left, first line and right, in the order CaretJson sends them, as in "720,-360,0". The
      // third part takes all that is left, so a fourth value makes it no number and the edit is
      // refused, as it is when a comma is missing.
      const std::size_t comma = k < 2 ? text.find(',', at) : text.size();
      const auto n = NumberOf(std::string_view(text).substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (!n || comma == std::string::npos) return false;
      v[k] = static_cast<int>(std::lround(*n));
      at = comma + 1;
    }
    const auto [from, to] = doc_.Selection();
    done = doc_.SetIndents(from.line, to.line, v[0], v[1], v[2]);
  } else {
    throw com::ComError(com::E_INVALIDARG, "Unknown edit: " + op);
  }
  // A header or footer stands in the page's margin: a few lines only.
  const bool tooLong = doc_.EditedStory() && doc_.LineCount() > kMaxStoryLines && doc_.Undo();
  // A story that grew too long has been undone by now, so the page is sent the text that stays,
  // and then the reason. An edit taken back counts as not done.
  AfterEdit();
  if (tooLong) Notice(StoryTooLong());
  return done && !tooLong;
}

std::string Surface::StoryTooLong() {
  return "A header or footer may have at most " + std::to_string(kMaxStoryLines) + " lines.";
}

void Surface::Notice(const std::string& text) {
  if (Attached()) SendPatch("{\"notice\":" + web::JsonString(text) + "}");
}

bool Surface::EditStory(int section, bool footer) {
  if (!doc_.EditStory(section, footer)) return false;
  Render();
  return true;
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
  // The one gate for the menu, the toolbar and Command, which refuses whatever is unavailable
  // here. An id not listed counts as unavailable, so a new command needs a case here as well as in
  // Command.
  const bool inCell = doc_.CellAt(doc_.Caret().line).has_value();
  // In a header or footer there are no tables, breaks or floating pictures.
  const bool inStory = doc_.EditedStory().has_value();
  switch (id) {
    case kUndo: return doc_.CanUndo();
    case kRedo: return doc_.CanRedo();
    case kCut: case kCopy: return doc_.HasSelection();
    // With nothing selected they set the style of what is typed next at the caret.
    case kBold: case kItalic: case kUnderline: return doc_.LineCount() > 0;
    case kPaste: return hasClip_;
    case kPageBreak: case kSectionBreak: case kInsertTable: return !inCell && !inStory;
    case kPrint: case kPreview: case kShowRuler: case kZoomIn: case kZoomOut: return true;
    // Command reads the caret's cell for these without testing that there is one, so they have to
    // be refused outside a cell.
    case kInsertRow: case kInsertColumn: case kDeleteRow: case kDeleteColumn: case kSplitCell: return inCell;
    case kMergeCells: return MergeCount() >= 2;
    case kRowHeight: case kCellWidth: case kCellBorderWidth: case kCellBorderColor: case kCellShading:
    case kCellColor: case kCellVAlign: case kCellRotate:
      return inCell;
    case kGridlines: case kShowHeaderFooter: case kEditHeaderFooter: return true;
    case kPictureInline: return !inCell;
    case kPictureInFront: case kPictureWrap: return !inCell && !inStory;
    default: return false;
  }
}

void Surface::SetChecked(std::int32_t id, bool on) {
  if (id == kGridlines) gridlines_ = on;
  else if (id == kShowHeaderFooter) stories_ = on;
  Render();
}

bool Surface::CommandChecked(std::int32_t id) const {
  if (id == kGridlines) return gridlines_;
  if (id == kShowHeaderFooter) return stories_ || doc_.EditedStory().has_value();
  if (id == kEditHeaderFooter) return doc_.EditedStory().has_value();
  return false;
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
  // Both ends have to lie in different cells of one row: columns 1 and 3 give 3 cells, whichever
  // end comes first. Otherwise the caret's cell and its right neighbour make 2, and in the last
  // column there is nothing to join.
  if (doc_.HasSelection() && a && b && a->table == b->table && a->row == b->row && a->column != b->column)
    return std::abs(b->column - a->column) + 1;
  return at->column + 1 < cells ? 2 : 0;
}

bool Surface::Command(std::int32_t id) {
  if (!CommandAvailable(id)) return false;
  bool done = true;
  // The style at the caret decides the new value once, and the whole selection gets it. If the
  // selection is partly bold and the caret's style is bold, all of it loses the bold; flipping
  // each run would only swap the mixture.
  auto toggle = [&](bool CharStyle::*flag) {
    const CharStyle now = doc_.StyleAtCaret();
    const bool on = !(now.*flag);
    doc_.FormatSelection([&](CharStyle& s) { s.*flag = on; });
  };
  switch (id) {
    case kUndo: done = doc_.Undo(); break;
    case kRedo: done = doc_.Redo(); break;
    // The clipboard is a Document of the surface's own, apart from doc_, so it outlives a Load,
    // and what was copied from one document can be pasted into the next.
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
      // MergeCells gets a starting cell and a count. With columns 1 to 3 selected in one row the
      // count is 3 and the start becomes column 1, also when the caret stands in column 3.
      const int count = MergeCount();
      auto first = *doc_.CellAt(doc_.Caret().line);
      if (doc_.HasSelection()) first.column = std::min(first.column, doc_.CellAt(doc_.Selection().first.line)->column);
      if (doc_.HasSelection() && doc_.CellAt(doc_.Selection().second.line))
        first.column = std::min(first.column, doc_.CellAt(doc_.Selection().second.line)->column);
      done = doc_.MergeCells(first, count);
      break;
    }
    case kRowHeight: case kCellWidth: case kCellBorderWidth: case kCellBorderColor: case kCellShading:
    case kCellColor: case kCellVAlign: case kCellRotate:
      // The cell is noted now, because the caret can move while the dialog is open. Nothing has
      // changed yet, so neither AfterEdit nor CommandDone runs here; the change follows when Edit
      // gets the answer.
      dialog_.cell = *doc_.CellAt(doc_.Caret().line);
      AskValues(id);
      return true;
    case kEditHeaderFooter:
      // The caret's section's header, in place; again: back to the body.
      if (doc_.EditedStory()) doc_.EditBody(), Render();
      else EditStory(doc_.SectionOf(doc_.Caret().line), false);
      FireOwn("CommandDone", id);
      return true;
    case kGridlines:
      gridlines_ = !gridlines_;
      if (Attached()) SendPatch(std::string("{\"grid\":") + (gridlines_ ? "true" : "false") + "}");
      break;
    case kShowHeaderFooter:
      stories_ = !stories_;
      // Going back to the body keeps the caret from staying in a story that is about to be hidden.
      if (!stories_ && doc_.EditedStory()) doc_.EditBody();
      Render();
      break;
    case kPictureInline: done = InsertPictureFromDialog(Placement::Inline); break;
    case kPictureInFront: done = InsertPictureFromDialog(Placement::InFront); break;
    case kPictureWrap: done = InsertPictureFromDialog(Placement::Wrap); break;
  }
  // Also reached when the operation had no effect: CommandDone reports that the command ran, while
  // the return value says whether it succeeded.
  AfterEdit();
  FireOwn("CommandDone", id);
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
  // Zooming out from 20 would give -5 and ends at 10; zooming in from 390 ends at 400.
  zoom_ = std::clamp(percent, 10, 400);
  if (Attached()) SendPatch("{\"zoom\":" + std::to_string(zoom_) + "}");
}

void Surface::FireWithName(std::string_view event, const std::string& name) {
  // A handler that takes the name by reference needs a variant that lives through the call; what
  // it writes there is not read back.
  if (!namesByReference_) {
    FireOwn(event, name);
    return;
  }
  com::Variant byRef(name);
  FireOwn(event, com::Ref(byRef));
}

void Surface::ContextMenu(std::int32_t x, std::int32_t y) {
  com::ComPtr<com::IDispatch> menu;
  // Without the menu's class the host gets an event with the position instead, and can show a menu
  // of its own.
  if (com::ClassRegistry::Instance().IsRegistered("QUORVANE.Flatmenu.1"))
    menu = com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu.1");
  if (!menu) {
    FireOwn("ContextMenu", x, y);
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
  constexpr std::int32_t kChecked = 8;
  auto check = [&](const com::ComPtr<com::IDispatch>& m, const char* text, std::int32_t id) {
    com::Call(m, "AppendItem", CommandChecked(id) ? kChecked : 0, text, id);
  };
  auto insert = com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu.1");
  item(insert, "Picture (In line with text)", kPictureInline);
  item(insert, "Picture (Always in front of text)", kPictureInFront);
  item(insert, "Picture (Text wraps around picture)", kPictureWrap);
  com::Call(insert, "AppendItem", kSeparator, "", 0);
  item(insert, "Page Break", kPageBreak);
  item(insert, "Section Break", kSectionBreak);
  com::Call(menu, "AppendPopup", 0, "Insert", com::Variant(insert));
  auto tables = com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu.1");
  item(tables, "Insert Table...", kInsertTable);
  com::Call(tables, "AppendItem", kSeparator, "", 0);
  for (auto [text, id] : std::initializer_list<std::pair<const char*, std::int32_t>>{
           {"Insert Row", kInsertRow}, {"Insert Column", kInsertColumn}, {"Delete Row", kDeleteRow},
           {"Delete Column", kDeleteColumn}, {"Merge Cells", kMergeCells}, {"Split Cell", kSplitCell}, {nullptr, 0},
           {"Row Height...", kRowHeight}, {"Cell Width...", kCellWidth}, {"Cell Border Width...", kCellBorderWidth},
           {"Cell Border Color...", kCellBorderColor}, {"Cell Shading...", kCellShading}, {"Cell Color...", kCellColor},
           {"Cell Vertical Align...", kCellVAlign}, {"Cell Rotate Text...", kCellRotate}, {nullptr, 0}}) {
    if (text) item(tables, text, id);
    else com::Call(tables, "AppendItem", kSeparator, "", 0);
  }
  check(tables, "Show Gridlines", kGridlines);
  com::Call(menu, "AppendPopup", 0, "Tables", com::Variant(tables));
  auto stories = com::ClassRegistry::Instance().CreateObject("QUORVANE.Flatmenu.1");
  check(stories, "Show", kShowHeaderFooter);
  check(stories, "Edit", kEditHeaderFooter);
  com::Call(menu, "AppendPopup", 0, "Header and Footer", com::Variant(stories));
  const com::Variant chosen = com::Call(menu, "Track", x, y);
  // An empty result becomes -1, and neither that nor 0, the id the separators carry, runs a
  // command. Command tests the chosen one again, as its state may have changed while the menu was
  // open.
  const std::int64_t id = chosen.IsEmpty() ? -1 : chosen.ToInt64();
  if (id > 0) Command(static_cast<std::int32_t>(id));
}

// ---- the page's dialogs ----

void Surface::ShowDialog(std::int32_t id, const std::string& title, const std::vector<DialogField>& fields) {
  // Noted before anything is sent, since Edit accepts only an answer that carries this id. There
  // is one slot, so a dialog with another id takes the place of the first, and a late answer to
  // the first is dropped.
  dialog_.id = id;
  if (!Attached()) return;
  std::string json = "{\"dialog\":{\"id\":" + std::to_string(id) + ",\"title\":" + web::JsonString(title) + ",\"fields\":[";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const DialogField& f = fields[i];
    if (i) json += ',';
    json += "{\"label\":" + web::JsonString(f.label) + ",\"value\":" + web::JsonString(f.value) +
            ",\"multiline\":" + (f.multiline ? "true" : "false") + ",\"options\":[";
    for (std::size_t k = 0; k < f.options.size(); ++k) json += (k ? "," : "") + web::JsonString(f.options[k]);
    json += "]}";
  }
  SendPatch(json + "]}}");
}

void Surface::CloseDialog() {
  dialog_.id = 0;
  if (Attached()) SendPatch("{\"dialog\":null}");
}

namespace {
// These texts are shown as choices and compared letter by letter when the answer comes back. Their
// order carries the meaning: kVAligns follows the values of VAlign, and kRotations stands for 0,
// 90 and 270 degrees.
constexpr const char* kVAligns[] = {"Top", "Center", "Bottom"};
constexpr const char* kRotations[] = {"Horizontal", "Upwards (bottom to top)", "Downwards (top to bottom)"};
constexpr const char* kRowRules[] = {"At least", "Exactly"};
int IndexOf(const char* const* names, int count, const std::string& value) {
  for (int i = 0; i < count; ++i)
    if (value == names[i]) return i;
  return -1;
}
}  // namespace

void Surface::AskValues(std::int32_t id) {
  const CellRef at = dialog_.cell;
  const richtext::Table* t = doc_.TableAt(at.table);
  const Row* row = t && at.row < static_cast<int>(t->rows.size()) ? &t->rows[at.row] : nullptr;
  const Cell* cell = row && at.column < static_cast<int>(row->cells.size()) ? &row->cells[at.column] : nullptr;
  if (!cell) return;
  // An inch has 1440 twips. The border width below is in points of 20 twips, so 15 twips show as
  // 0.75.
  auto inches = [](int tw) { return Decimal(tw / 1440.0); };
  switch (id) {
    case kRowHeight:
      ShowDialog(id, "Row Height", {{"Height in inches (0: as tall as its text)", inches(row->heightTw), {}},
                                    {"The height is", kRowRules[row->exact ? 1 : 0], {kRowRules[0], kRowRules[1]}}});
      break;
    case kCellWidth: ShowDialog(id, "Cell Width", {{"Width in inches", inches(cell->widthTw), {}}}); break;
    case kCellBorderWidth:
      ShowDialog(id, "Cell Border Width", {{"Border width in points (0: no border)", Decimal(cell->borderTw / 20.0), {}}});
      break;
    case kCellBorderColor: ShowDialog(id, "Cell Border Color", {{"Border colour", ColourText(cell->borderColor), {}}}); break;
    case kCellShading: {
      // Shading is a grey: the percentage of black in it.
      const int percent = cell->shading == kAutoColor ? 0 : static_cast<int>(std::lround((255 - (cell->shading & 0xFF)) * 100 / 255.0));
      // The percentage is read from the lowest byte: 0xBFBFBF has 191 there, 64 short of 255,
      // which rounds to 25 percent, and answering 25 gives 191 again.
      ShowDialog(id, "Cell Shading", {{"Shading in percent (0: none, 100: black)", std::to_string(percent), {}}});
      break;
    }
    case kCellColor:
      // Colour and shading share one field of the cell, so setting either replaces the other.
      ShowDialog(id, "Cell Color", {{"Background colour (none: no colour)", cell->shading == kAutoColor ? "none" : ColourText(cell->shading), {}}});
      break;
    case kCellVAlign:
      ShowDialog(id, "Cell Vertical Align", {{"The text stands at the cell's", kVAligns[static_cast<int>(cell->valign)], {kVAligns[0], kVAligns[1], kVAligns[2]}}});
      break;
    case kCellRotate:
      ShowDialog(id, "Cell Rotate Text", {{"The text runs", kRotations[cell->rotation == 90 ? 1 : cell->rotation == 270 ? 2 : 0],
                                           {kRotations[0], kRotations[1], kRotations[2]}}});
      break;
    default: break;
  }
}

// Applies the answer to the cell noted when the dialog opened. An empty result means done;
// otherwise it is the sentence the page shows, and the document is untouched, because refusals
// come before any change.
std::string Surface::AnswerDialog(const std::vector<std::string>& values) {
  const std::int32_t id = dialog_.id;
  const CellRef at = dialog_.cell;
  const std::size_t wanted = id == kRowHeight ? 2 : 1;
  if (values.size() != wanted) return "The dialog's answer is not complete.";
  const richtext::Table* t = doc_.TableAt(at.table);
  const Cell* cell = nullptr;
  // The document may have changed since the question was put, so the cell is looked up anew and
  // its row and column are held against the table as it is now.
  if (t && at.row < static_cast<int>(t->rows.size()) && at.column < static_cast<int>(t->rows[at.row].cells.size()))
    cell = &t->rows[at.row].cells[at.column];
  if (!cell) return "The cell is no longer in the document.";
  const std::string& v = values.front();
  switch (id) {
    case kRowHeight: {
      const auto n = NumberOf(v);
      if (!n || *n < 0 || *n > 22) return "The row height must be a number of inches from 0 to 22.";
      // 0.5 inches become 720 twips. Only the exact wording of the second rule makes the height
      // exact; any other answer means at least.
      doc_.SetRowHeight(at.table, at.row, static_cast<int>(std::lround(*n * 1440)), values[1] == kRowRules[1]);
      return {};
    }
    case kCellWidth: {
      const auto n = NumberOf(v);
      if (!n || *n < 0.1 || *n > 22) return "The cell width must be a number of inches from 0.1 to 22.";
      doc_.SetCellWidth(at, static_cast<int>(std::lround(*n * 1440)));
      return {};
    }
    case kCellBorderWidth: {
      const auto n = NumberOf(v);
      if (!n || *n < 0 || *n > 6) return "The border width must be a number of points from 0 to 6.";
      // SetCellLook takes border width, border colour and shading together, so the two that were
      // not asked for are passed as they stand.
      doc_.SetCellLook(at, static_cast<int>(std::lround(*n * 20)), cell->borderColor, cell->shading);
      return {};
    }
    case kCellBorderColor: {
      const auto c = ColourOf(v);
      if (!c) return std::string("The border colour is not a colour.") + kColourHelp;
      doc_.SetCellLook(at, cell->borderTw, *c, cell->shading);
      return {};
    }
    case kCellShading: {
      const auto n = NumberOf(v);
      if (!n || *n < 0 || *n > 100 || *n != std::floor(*n)) return "The shading must be a whole percentage from 0 to 100.";
      const auto grey = static_cast<std::uint32_t>(std::lround(255 - *n * 255 / 100));
      // 0 percent means no shading, kAutoColor, rather than a white fill. 25 percent gives 191.25,
      // rounded to 191, in all three bytes: 0xBFBFBF; 100 gives black.
      doc_.SetCellLook(at, cell->borderTw, cell->borderColor, *n == 0 ? kAutoColor : (grey << 16) | (grey << 8) | grey);
      return {};
    }
    case kCellColor: {
      if (com::AsciiLower(Trimmed(v)) == "none" || Trimmed(v).empty()) {
        doc_.SetCellLook(at, cell->borderTw, cell->borderColor, kAutoColor);
        return {};
      }
      const auto c = ColourOf(v);
      if (!c) return std::string("The background colour is not a colour.") + kColourHelp + " Or write none.";
      doc_.SetCellLook(at, cell->borderTw, cell->borderColor, *c);
      return {};
    }
    case kCellVAlign: {
      const int i = IndexOf(kVAligns, 3, v);
      if (i < 0) return "Choose where the text stands: Top, Center or Bottom.";
      doc_.SetCellVAlign(at, static_cast<VAlign>(i));
      return {};
    }
    case kCellRotate: {
      const int i = IndexOf(kRotations, 3, v);
      if (i < 0) return "Choose the text's direction from the list.";
      doc_.SetCellRotation(at, i == 1 ? 90 : i == 2 ? 270 : 0);
      return {};
    }
    default: return "The dialog is not known.";
  }
}

std::string Surface::ChoosePictureFile() {
  win::OPENFILENAME ofn;
  ofn.lpstrTitle = "Find Image File";
  // The text holds NULs, one between name and patterns and two at the end, so its length has to be
  // given: 11 + 1 + 17 + 2 = 31. Without it the string would stop after Image Files. A change to
  // the text changes the number.
  ofn.lpstrFilter = std::string("Image Files\0*.gif;*.jpg;*.bmp\0\0", 31);
  ofn.nFilterIndex = 1;
  ofn.nMaxFile = 4096;
  ofn.Flags = win::OFN_FILEMUSTEXIST | win::OFN_HIDEREADONLY | 0x8 /* keep the current folder */;
  if (!win::GetOpenFileName(ofn)) return {};
  // The path as chosen, up to its NUL: blanks at its ends belong to the file's name.
  return ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0'));
}

bool Surface::InsertPictureFromDialog(Placement placement) {
  const std::string path = ChoosePictureFile();
  if (Trimmed(path).empty()) return false;
  try {
    // The file is read before the document is touched, so a PictureError leaves the document as it
    // was and its text goes to the user.
    doc_.InsertPicture(PictureFromFile(path, placement));
  } catch (const PictureError& e) {
    win::MessageBox(win::NullWindow, e.what(), "Picture", win::MB_OK);
    return false;
  }
  return true;
}

bool Surface::Print(bool preview) {
  // Only printing needs a default printer; the preview goes ahead without one.
  if (!preview && !HasDefaultPrinter()) return false;
  win::PrintJob job;
  job.title = "Document";
  HtmlOptions o;
  o.print = true;
  // The preview shows the whole document at once.
  job.content = WriteHtml(doc_, o);
  job.contentType = "text/html";
  job.preview = preview;
  job.printer = PrinterForJobs();
  // Each section prints on its own paper, its header and footer laid over each of its pages;
  // the sections' pages come out as one job.
  for (int s = 0; s < doc_.SectionCount(); ++s) {
    const PageSetup& page = doc_.PageOf(s);
    win::PrintJob::Part part;
    // The same options wrote the whole document above, so that content has to be made before a
    // section is set here.
    o.section = s;
    part.content = WriteHtml(doc_, o);
    part.overlay = WriteStoryPageHtml(doc_, s);
    part.paperWidthTw = page.widthTw;
    part.paperHeightTw = page.heightTw;
    part.landscape = page.landscape;
    part.marginLeftTw = page.marginLeftTw;
    part.marginRightTw = page.marginRightTw;
    part.marginTopTw = page.marginTopTw;
    part.marginBottomTw = page.marginBottomTw;
    job.parts.push_back(std::move(part));
  }
  const PageSetup& first = doc_.PageOf(0);
  job.paperWidthTw = first.widthTw;
  job.paperHeightTw = first.heightTw;
  job.landscape = first.landscape;
  job.marginLeftTw = first.marginLeftTw;
  job.marginRightTw = first.marginRightTw;
  job.marginTopTw = first.marginTopTw;
  job.marginBottomTw = first.marginBottomTw;
  return win::PrintDocument(job);
}

std::string Surface::DefaultPrinterName() { return win::GetDefaultPrinterName(); }
bool Surface::HasDefaultPrinter() { return !win::GetDefaultPrinterName().empty(); }

// The included file supplies the script as a string literal. The view is static and refers to that
// literal, so it stays valid after the return; the style sheet below is done the same way.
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
  // kLibrary and the name together form the address that the page element's script is asked for
  // by, so the name registered here has to agree with the one in RegisterPageElement below.
  res.Register(kLibrary, "surface.js", std::string(SurfaceScript()), "js");
  res.Register(kLibrary, "surface.css", std::string(SurfaceStyles()), "css");
  web::RegisterPageElement(Surface::kProgId, {"bv-richtext", std::string("res://") + kLibrary + "/surface.js"});
}

}  // namespace richtext

BV_EXPORT_CLASSES(richtext::RegisterRichtextClasses)
