// The document model's operations (document.h). Every edit goes through a paragraph step
// (the paragraph before the edit, found through the line index) or a document step (all
// sections before the edit) so that Undo and Redo restore exactly what was there.
#include "richtext/document.h"

#include <algorithm>
#include <map>
#include <utility>

#include "com/strings.h"

namespace richtext {

namespace {

// One code unit, so a picture takes as much room in a line's text as InlineLength counts for it,
// and an index into the text stays a column of the line.
constexpr char16_t kObjectChar = u'\uFFFC';  // a picture in a line's text

bool IsField(const Inline& i) { return std::holds_alternative<Field>(i); }

// Makes an item boundary at `column` and answers the index of the item that starts there.
// A column inside a field or picture goes to its start.
std::size_t SplitAt(Paragraph& p, int column) {
  int at = 0;
  for (std::size_t i = 0; i < p.items.size(); ++i) {
    if (at == column) return i;
    const int len = InlineLength(p.items[i]);
    if (column < at + len) {
      auto* run = std::get_if<TextRun>(&p.items[i]);
      if (!run) return i;
      TextRun tail{run->text.substr(column - at), run->style};
      run->text.resize(column - at);
      p.items.insert(p.items.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
      return i + 1;
    }
    at += len;
  }
  return p.items.size();
}

// Removes what lies between the columns; fields and pictures go whole.
void EraseColumns(Paragraph& p, int from, int to) {
  if (to <= from) return;
  const std::size_t a = SplitAt(p, from);
  const std::size_t b = SplitAt(p, to);
  p.items.erase(p.items.begin() + static_cast<std::ptrdiff_t>(a), p.items.begin() + static_cast<std::ptrdiff_t>(std::max(a, b)));
  Tidy(p);
}

// The paragraph's items from `column` on, which leave `p`.
std::vector<Inline> TakeTail(Paragraph& p, int column) {
  const std::size_t a = SplitAt(p, column);
  std::vector<Inline> tail(std::make_move_iterator(p.items.begin() + static_cast<std::ptrdiff_t>(a)),
                           std::make_move_iterator(p.items.end()));
  p.items.erase(p.items.begin() + static_cast<std::ptrdiff_t>(a), p.items.end());
  return tail;
}

// The items land in front of whatever starts at `column`, a field without data included. The
// closing Tidy melts them into neighbours of the same style, so typing a letter does not leave a
// run of its own behind.
void InsertItems(Paragraph& p, int column, std::vector<Inline> items) {
  const std::size_t a = SplitAt(p, column);
  p.items.insert(p.items.begin() + static_cast<std::ptrdiff_t>(a), std::make_move_iterator(items.begin()),
                 std::make_move_iterator(items.end()));
  Tidy(p);
}

bool ContainsNoCase(std::string_view hay, std::string_view needle) {
  return com::ToLower(hay).find(com::ToLower(needle)) != std::string::npos;
}

}  // namespace

// The unit of all columns: UTF-16 code units, so a character outside the basic plane counts 2. A
// field counts its shown data, which may be 0, and a picture counts 1.
int InlineLength(const Inline& item) {
  if (auto* r = std::get_if<TextRun>(&item)) return static_cast<int>(r->text.size());
  if (auto* f = std::get_if<Field>(&item)) return static_cast<int>(f->data.size());
  return 1;
}

int ParagraphLength(const Paragraph& p) {
  int n = 0;
  for (const auto& i : p.items) n += InlineLength(i);
  return n;
}

std::u16string ParagraphText(const Paragraph& p) {
  std::u16string s;
  for (const auto& i : p.items) {
    if (auto* r = std::get_if<TextRun>(&i)) s += r->text;
    else if (auto* f = std::get_if<Field>(&i)) s += f->data;
    else s += kObjectChar;
  }
  return s;
}

// Looks at items, not at text: a paragraph holding a field without data counts as showing
// something here, unlike in ShowsNothing. A story without paragraphs shows nothing.
bool StoryShowsNothing(const std::vector<Paragraph>& story) {
  return std::all_of(story.begin(), story.end(), [](const Paragraph& p) { return p.items.empty(); });
}

// Visits each section's body, table cells in place, and then its header and footer, whichever of
// them is being edited now. It works on the sections rather than the line index, and `f` must not
// add or remove paragraphs, since the loops hold iterators into their lists.
void ForEachParagraph(std::vector<Section>& sections, const std::function<void(Paragraph&)>& f) {
  for (auto& s : sections) {
    for (auto& b : s.blocks) {
      if (auto* p = std::get_if<Paragraph>(&b)) f(*p);
      else if (auto* t = std::get_if<Table>(&b))
        for (auto& r : t->rows)
          for (auto& c : r.cells)
            for (auto& cp : c.paragraphs) f(cp);
    }
    for (auto& p : s.header) f(p);
    for (auto& p : s.footer) f(p);
  }
}

// Drops empty runs and joins neighbouring runs of equal style: bold "ab", bold "cd", plain "e"
// becomes bold "abcd", plain "e". Fields and pictures are kept as they are, also fields without
// data. Lengths and columns do not change, so positions taken before stay right.
void Tidy(Paragraph& p) {
  std::vector<Inline> out;
  out.reserve(p.items.size());
  for (auto& i : p.items) {
    if (auto* r = std::get_if<TextRun>(&i)) {
      if (r->text.empty()) continue;
      if (!out.empty())
        if (auto* prev = std::get_if<TextRun>(&out.back()); prev && prev->style == r->style) {
          prev->text += r->text;
          continue;
        }
    }
    out.push_back(std::move(i));
  }
  p.items = std::move(out);
}

// ---- undo steps ----
struct Document::Step {
  bool whole = false;
  bool typing = false;
  int line = 0;
  Paragraph para;                // a paragraph step
  std::vector<Section> sections; // a document step
  std::vector<std::string> fonts;
  Position caret, anchor;
  std::optional<StoryRef> story;  // where the step was made
};

// The constructors, assignments and destructor stand here, behind Step, because the histories are
// vectors of Step and the compiler needs its full definition to build or destroy them.
Document::Document() = default;
// A copy takes the contents, the caret and the story being edited, but not the undo and redo steps
// or the line index, which belong to the source.
Document::Document(const Document& o)
    : fonts_(o.fonts_), styles_(o.styles_), sections_(o.sections_), caret_(o.caret_), anchor_(o.anchor_),
      story_(o.story_), bodyCaret_(o.bodyCaret_), bodyAnchor_(o.bodyAnchor_) {}
Document& Document::operator=(const Document& o) {
  if (this != &o) {
    fonts_ = o.fonts_;
    styles_ = o.styles_;
    sections_ = o.sections_;
    caret_ = o.caret_;
    anchor_ = o.anchor_;
    story_ = o.story_;
    bodyCaret_ = o.bodyCaret_;
    bodyAnchor_ = o.bodyAnchor_;
    // The steps describe the contents just replaced; replaying one would put pieces of the old
    // document into the new one.
    undo_.clear();
    redo_.clear();
    Changed();
  }
  return *this;
}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

// For contents replaced as a whole outside a step. The index is marked stale and a story whose
// section is gone is left before the two Clamp calls, because Clamp reads the index to find line
// counts and lengths.
void Document::Changed() {
  dirty_ = true;
  if (story_ && story_->section >= static_cast<int>(sections_.size())) story_.reset();
  ++version_;
  touched_ = {};
  typing_.reset();
  caret_ = Clamp(caret_);
  anchor_ = Clamp(anchor_);
}

// Compares the font table and the sections; caret, history, version and the ids given out by
// CreateFont play no part. Styles refer to fonts by index, so the same text with its fonts listed
// in another order counts as different.
bool Document::SameContents(const Document& other) const {
  return fonts_ == other.fonts_ && sections_ == other.sections_;
}

void Document::Clear() {
  // Taken before anything is reset, so that Undo brings back the sections, the caret and the story
  // that was open. The font table is left as it is.
  BeginDocumentEdit();
  sections_.assign(1, Section{});
  story_.reset();
  caret_ = anchor_ = {};
  Done(0, 0, true);
}

void Document::Reindex() const {
  if (!dirty_) return;
  lines_.clear();
  // While a header or footer is edited, the index holds that story's paragraphs alone, so lines,
  // caret and edits all mean the story and the body cannot be reached by line number. The last
  // value is 1 for a header and 2 for a footer.
  if (story_ && story_->section < static_cast<int>(sections_.size())) {
    const Section& sec = sections_[story_->section];
    const int count = static_cast<int>((story_->footer ? sec.footer : sec.header).size());
    for (int p = 0; p < count; ++p) lines_.push_back({story_->section, -1, -1, -1, p, story_->footer ? 2 : 1});
    dirty_ = false;
    return;
  }
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    const auto& blocks = sections_[s].blocks;
    for (int b = 0; b < static_cast<int>(blocks.size()); ++b) {
      if (std::holds_alternative<Paragraph>(blocks[b])) {
        lines_.push_back({s, b, -1, -1, 0});
      } else if (auto* t = std::get_if<Table>(&blocks[b])) {
        for (int r = 0; r < static_cast<int>(t->rows.size()); ++r)
          for (int c = 0; c < static_cast<int>(t->rows[r].cells.size()); ++c)
            for (int p = 0; p < static_cast<int>(t->rows[r].cells[c].paragraphs.size()); ++p)
              lines_.push_back({s, b, r, c, p});
      }
    }
  }
  dirty_ = false;
}

std::vector<Paragraph>* Document::ListOf(const Line& l) {
  // The const version does the lookup; the cast is sound because this overload is called on a
  // document that is not const.
  return const_cast<std::vector<Paragraph>*>(std::as_const(*this).ListOf(l));
}
// Answers the list that holds the line's paragraph: the story's or the cell's. Null means a body
// paragraph, which is a block of its own, and callers then work on the section's blocks instead.
const std::vector<Paragraph>* Document::ListOf(const Line& l) const {
  if (l.story) return l.story == 2 ? &sections_[l.section].footer : &sections_[l.section].header;
  if (l.row < 0) return nullptr;
  return &std::get<Table>(sections_[l.section].blocks[l.block]).rows[l.row].cells[l.cell].paragraphs;
}
// Two lines in one cell, or in one story.
bool Document::SameList(const Line& a, const Line& b) const {
  if (a.story || b.story) return a.story == b.story && a.section == b.section;
  return a.row >= 0 && b.row >= 0 && a.section == b.section && a.block == b.block && a.row == b.row && a.cell == b.cell;
}

// Null for a line that is not there. The pointer goes straight into the sections, so it is good
// only until paragraphs, blocks or sections are inserted or erased; the editing methods fetch it
// again after such a change.
const Paragraph* Document::Para(int line) const {
  Reindex();
  if (line < 0 || line >= static_cast<int>(lines_.size())) return nullptr;
  const Line& l = lines_[line];
  if (const auto* list = ListOf(l)) return &(*list)[l.para];
  return &std::get<Paragraph>(sections_[l.section].blocks[l.block]);
}
Paragraph* Document::Para(int line) { return const_cast<Paragraph*>(std::as_const(*this).Para(line)); }
const Paragraph* Document::LineParagraph(int line) const { return Para(line); }

int Document::LineCount() const {
  Reindex();
  return static_cast<int>(lines_.size());
}

std::u16string Document::LineText(int line) const {
  const Paragraph* p = Para(line);
  return p ? ParagraphText(*p) : std::u16string();
}

// Each field gives its name and then its data, and pictures give nothing, so positions in this
// text are not columns. SuppressEmptyFields searches it to find fields that show nothing.
std::u16string Document::LineTextWithNames(int line) const {
  const Paragraph* p = Para(line);
  std::u16string s;
  if (!p) return s;
  for (const auto& i : p->items) {
    if (auto* r = std::get_if<TextRun>(&i)) s += r->text;
    else if (auto* f = std::get_if<Field>(&i)) s += com::Utf8ToUtf16(f->name) + f->data;
  }
  return s;
}

int Document::LineLength(int line) const {
  const Paragraph* p = Para(line);
  return p ? ParagraphLength(*p) : 0;
}

// True for a line with no items or with nothing but fields without data; a picture counts as
// shown. A line that is not there answers false, so loops that delete lines do not take it for an
// empty one.
bool Document::ShowsNothing(int line) const {
  const Paragraph* p = Para(line);
  if (!p) return false;
  for (const auto& i : p->items) {
    if (auto* r = std::get_if<TextRun>(&i)) {
      if (!r->text.empty()) return false;
    } else if (auto* f = std::get_if<Field>(&i)) {
      if (!f->data.empty()) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Tables are numbered through the whole document, not within a section: with two tables in section
// 0, a cell of the first table in section 1 answers table 2. TableAt and EditTable count the same
// way. Body paragraphs and story lines have row -1 and answer nullopt.
std::optional<CellRef> Document::CellAt(int line) const {
  Reindex();
  if (line < 0 || line >= static_cast<int>(lines_.size()) || lines_[line].row < 0) return std::nullopt;
  const Line& l = lines_[line];
  int table = 0;
  for (int s = 0; s <= l.section; ++s) {
    const int end = s == l.section ? l.block : static_cast<int>(sections_[s].blocks.size());
    for (int b = 0; b < end; ++b) table += std::holds_alternative<Table>(sections_[s].blocks[b]);
  }
  return CellRef{table, l.row, l.cell};
}

int Document::SectionOf(int line) const {
  Reindex();
  if (lines_.empty()) return 0;
  line = std::clamp(line, 0, static_cast<int>(lines_.size()) - 1);
  return lines_[line].section;
}

// ---- caret ----
Position Document::Clamp(Position p) const {
  const int count = LineCount();
  if (count == 0) return {};
  p.line = std::clamp(p.line, 0, count - 1);
  p.column = std::clamp(p.column, 0, LineLength(p.line));
  return Normalize(p);
}

// Fields are atomic, so a column inside one goes back to its start. With "Dear " followed by a
// field showing "Smith", column 7 becomes 5, while 5 and 10, the field's two edges, stay.
Position Document::Normalize(Position p) const {
  const Paragraph* para = Para(p.line);
  if (!para) return p;
  int at = 0;
  for (const auto& i : para->items) {
    const int len = InlineLength(i);
    if (p.column > at && p.column < at + len && !std::holds_alternative<TextRun>(i)) {
      p.column = at;
      break;
    }
    if (at + len >= p.column) break;
    at += len;
  }
  return p;
}

// Typing joins one undo step until the caret goes somewhere else.
void Document::SetCaret(Position p) { Select(p, p); }

// A real move ends the running typing step and drops the formatting chosen for the next text.
// Selecting the place where the caret already is changes neither, so a caret sent again with each
// keystroke does not break typing into many steps.
void Document::Select(Position anchor, Position caret) {
  anchor = Clamp(anchor);
  caret = Clamp(caret);
  if (anchor != anchor_ || caret != caret_) coalesce_ = false, typing_.reset();
  anchor_ = anchor;
  caret_ = caret;
}

// The ends in document order; the caret comes before the anchor when the selection was made
// backwards.
std::pair<Position, Position> Document::Selection() const {
  return anchor_ < caret_ ? std::pair{anchor_, caret_} : std::pair{caret_, anchor_};
}

// ---- steps ----
void Document::BeginParagraphEdit(int line, bool typing) {
  redo_.clear();
  if (typing && coalesce_ && !undo_.empty() && undo_.back().typing && !undo_.back().whole && undo_.back().line == line &&
      undo_.back().story == story_)
    return;
  Step s;
  s.line = line;
  s.story = story_;
  s.para = *Para(line);
  s.caret = caret_;
  s.anchor = anchor_;
  s.typing = typing;
  PushUndo(std::move(s));
  coalesce_ = typing;
}

// With kMaxUndo steps kept, the oldest one makes room for the new one.
void Document::PushUndo(Step step) {
  if (undo_.size() >= kMaxUndo) undo_.erase(undo_.begin());
  undo_.push_back(std::move(step));
}

// Copies all sections and the font table, so it must run before the first change, including fonts
// added by AdoptBlocks. It is needed whenever lines come or go, or several paragraphs change,
// because a paragraph step can restore one line only.
void Document::BeginDocumentEdit() {
  redo_.clear();
  Step s;
  s.whole = true;
  s.sections = sections_;
  s.fonts = fonts_;
  s.caret = caret_;
  s.anchor = anchor_;
  s.story = story_;
  PushUndo(std::move(s));
  coalesce_ = false;
}

// Closes an edit: the version goes up and `touched_` records which lines changed. `structure` also
// marks the line index stale. Edits that concern the whole document pass 0 and -1 with `structure`
// set. The chosen typing format is dropped here, but the inserted text now carries it, and
// StyleAtCaret picks it up from there.
void Document::Done(int first, int last, bool structure) {
  if (structure) dirty_ = true;
  typing_.reset();
  ++version_;
  touched_ = {first, last, structure};
}

bool Document::CanUndo() const { return !undo_.empty(); }
bool Document::CanRedo() const { return !redo_.empty(); }

// Undo and Redo: the step's contents and the document's trade places, and the step moves to
// the other history.
bool Document::Replay(std::vector<Step>& from, std::vector<Step>& to) {
  if (from.empty()) return false;
  Step s = std::move(from.back());
  from.pop_back();
  // A step is undone where it was made: in its story, or in the body.
  const bool moved = s.story != story_;
  // The step's line number counts in the index of the place where it was made, so the document
  // goes there before the line is looked up. Leaving the body keeps its caret for EditBody.
  if (moved) {
    if (!story_) bodyCaret_ = caret_, bodyAnchor_ = anchor_;
    story_ = s.story;
    dirty_ = true;
  }
  // A paragraph step whose line is not there is dropped, with neither contents nor caret changed.
  if (!s.whole && !Para(s.line)) {
    coalesce_ = false;
    return false;
  }
  if (s.whole) {
    std::swap(s.sections, sections_);
    std::swap(s.fonts, fonts_);
    dirty_ = true;
  } else {
    std::swap(s.para, *Para(s.line));
  }
  std::swap(s.caret, caret_);
  std::swap(s.anchor, anchor_);
  Done(s.whole ? 0 : s.line, s.whole ? -1 : s.line, s.whole || moved);
  to.push_back(std::move(s));
  coalesce_ = false;
  return true;
}

bool Document::Undo() { return Replay(undo_, redo_); }
bool Document::Redo() { return Replay(redo_, undo_); }

// ---- fonts ----
int Document::CreateFont(std::string_view face, int halfPoints, bool bold, bool italic, bool underline) {
  int faceIndex = -1;
  for (int i = 0; i < static_cast<int>(fonts_.size()); ++i)
    if (com::EqualsNoCase(fonts_[i], face)) faceIndex = i;
  if (faceIndex < 0) {
    fonts_.emplace_back(face.empty() ? "Arial" : std::string(face));
    faceIndex = static_cast<int>(fonts_.size()) - 1;
  }
  CharStyle style;
  style.font = faceIndex;
  style.halfPoints = halfPoints > 0 ? halfPoints : 24;
  style.bold = bold;
  style.italic = italic;
  style.underline = underline;
  for (int i = 0; i < static_cast<int>(styles_.size()); ++i)
    if (styles_[i] == style) return i;
  styles_.push_back(style);
  return static_cast<int>(styles_.size()) - 1;
}

// Never fails: an id that was not given out is read as the default style, and a font index outside
// the table as Arial.
FontInfo Document::FontInfoOf(int fontId) const {
  const CharStyle style = fontId >= 0 && fontId < static_cast<int>(styles_.size()) ? styles_[fontId] : CharStyle{};
  FontInfo info;
  info.face = style.font >= 0 && style.font < static_cast<int>(fonts_.size()) ? fonts_[style.font] : "Arial";
  info.halfPoints = style.halfPoints;
  info.bold = style.bold;
  info.italic = style.italic;
  info.underline = style.underline;
  return info;
}

// Formatting chosen without a selection comes first. Otherwise it is the style of the text or
// field before the caret, at the line's start the one behind it, and on a line without either the
// default. In bold "ab" followed by italic "cd", column 2 gives bold and column 3 italic. Pictures
// have no style and are passed over.
CharStyle Document::StyleAtCaret() const {
  if (typing_ && !HasSelection()) return *typing_;
  const Paragraph* p = Para(caret_.line);
  if (!p) return {};
  int at = 0;
  const CharStyle* before = nullptr;
  const CharStyle* after = nullptr;
  for (const auto& i : p->items) {
    const int len = InlineLength(i);
    const CharStyle* s = nullptr;
    if (auto* r = std::get_if<TextRun>(&i)) s = &r->style;
    else if (auto* f = std::get_if<Field>(&i)) s = &f->style;
    if (s) {
      if (at < caret_.column) before = s;
      else if (!after) after = s;
    }
    at += len;
    if (at >= caret_.column && before && at > caret_.column) break;
  }
  return before ? *before : after ? *after : CharStyle{};
}

// ---- text ----
void Document::InsertText(std::string_view utf8, int fontId) {
  std::optional<CharStyle> style;
  // An id outside the table leaves `style` empty, and the text then takes the style at the caret.
  if (fontId >= 0 && fontId < static_cast<int>(styles_.size())) style = styles_[fontId];
  InsertText(com::Utf8ToUtf16(utf8), style);
}

// Plain typing on one line is a paragraph step that joins the typing before it. A selection to
// replace, or a line break in the text, changes several lines and so takes a document step.
void Document::InsertText(std::u16string_view text, const std::optional<CharStyle>& style) {
  if (LineCount() == 0) return;
  const bool breaks = text.find_first_of(u"\r\n") != std::u16string_view::npos;
  // Read before the selection is deleted, since the deletion moves the caret and takes away the
  // text whose style is wanted.
  const CharStyle st = style ? *style : StyleAtCaret();
  if (HasSelection() || breaks) {
    BeginDocumentEdit();
    const int first = Selection().first.line;
    if (HasSelection()) RawDeleteRange(Selection().first, Selection().second);
    std::size_t start = 0;
    // Runs one place past the end so that the piece behind the last break is inserted too.
    // "a\r\nb" inserts "a", splits once and inserts "b", as the pair counts as one break; "a\n"
    // leaves the caret on a new empty line.
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
      RawInsert(TextRun{std::u16string(text.substr(start, i - start)), st});
      if (i < text.size()) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        RawSplit();
      }
      start = i + 1;
    }
    Done(first, caret_.line, true);
    return;
  }
  BeginParagraphEdit(caret_.line, true);
  RawInsert(TextRun{std::u16string(text), st});
  Done(caret_.line, caret_.line, false);
}

// Inserts at the caret and moves it behind the item, without an undo step; the caller begins one
// first. Empty text is ignored, but a field without data goes in, and the caret then stays at the
// column where that field starts.
void Document::RawInsert(Inline item) {
  const int len = InlineLength(item);
  if (len == 0 && std::holds_alternative<TextRun>(item)) return;
  Paragraph* p = Para(caret_.line);
  std::vector<Inline> items;
  items.push_back(std::move(item));
  InsertItems(*p, caret_.column, std::move(items));
  caret_.column += len;
  anchor_ = caret_;
}

// Splits the paragraph at the caret, without an undo step. The new paragraph takes the alignment,
// indents, bullet and tab stops, and goes right behind the old one in the same cell, story or
// section body, so the caret's new line is simply the next number.
void Document::RawSplit() {
  Reindex();
  // A copy, since the index entry is rebuilt once the structure has changed. The pointer `p` must
  // not be used after the insertion below, which may move the paragraphs in memory.
  const Line l = lines_[caret_.line];
  Paragraph* p = Para(caret_.line);
  Paragraph next;
  next.align = p->align;
  next.leftIndentTw = p->leftIndentTw;
  next.firstIndentTw = p->firstIndentTw;
  next.rightIndentTw = p->rightIndentTw;
  next.bullet = p->bullet;
  next.tabs = p->tabs;
  next.items = TakeTail(*p, caret_.column);
  Tidy(*p);
  Tidy(next);
  if (auto* paras = ListOf(l)) {
    paras->insert(paras->begin() + l.para + 1, std::move(next));
  } else {
    auto& blocks = sections_[l.section].blocks;
    blocks.insert(blocks.begin() + l.block + 1, std::move(next));
  }
  dirty_ = true;
  caret_ = anchor_ = {caret_.line + 1, 0};
}

// Without a selection nothing in the text changes: the result is kept in `typing_` for the next
// text inserted and lasts until the caret moves. False means a document without lines.
bool Document::FormatSelection(const std::function<void(CharStyle&)>& change) {
  if (!HasSelection()) {
    if (LineCount() == 0) return false;
    CharStyle next = StyleAtCaret();
    change(next);
    typing_ = next;
    return true;
  }
  const auto [from, to] = Selection();
  BeginDocumentEdit();
  for (int line = from.line; line <= to.line; ++line) {
    Paragraph& p = *Para(line);
    const int start = line == from.line ? from.column : 0;
    const int end = line == to.line ? to.column : ParagraphLength(p);
    // Cutting the runs at both ends keeps the change inside the selection. For "hello" with
    // columns 1 to 4 selected the items become "h", "ell", "o", with a = 1 and b = 2, so just
    // "ell" changes. Tidy then joins runs that ended up alike.
    const std::size_t a = SplitAt(p, start);
    const std::size_t b = SplitAt(p, end);
    for (std::size_t i = a; i < b && i < p.items.size(); ++i) {
      if (auto* r = std::get_if<TextRun>(&p.items[i])) change(r->style);
      else if (auto* f = std::get_if<Field>(&p.items[i])) change(f->style);
    }
    Tidy(p);
  }
  Done(from.line, to.line, false);
  return true;
}

void Document::SplitParagraph() {
  BeginDocumentEdit();
  const int line = caret_.line;
  if (HasSelection()) RawDeleteRange(Selection().first, Selection().second);
  RawSplit();
  Done(line, line + 1, true);
}

// Whether the line directly follows the one before it, so that the two can be joined. In a cell or
// story both must be in the same list. In the body their blocks must be neighbours, which a table
// or page break between them prevents; the first block of a section also follows the last block of
// the section before.
bool Document::Adjacent(int line) const {
  Reindex();
  if (line <= 0 || line >= static_cast<int>(lines_.size())) return false;
  const Line& a = lines_[line - 1];
  const Line& b = lines_[line];
  if (a.row >= 0 || b.row >= 0 || a.story || b.story) return SameList(a, b) && a.para + 1 == b.para;
  if (a.section == b.section) return a.block + 1 == b.block;
  return a.section + 1 == b.section && b.block == 0 &&
         a.block + 1 == static_cast<int>(sections_[a.section].blocks.size());
}

// The page break right before (or after) a body line, by block index; -1 when none.
int Document::BreakNextTo(int line, bool before) const {
  Reindex();
  if (line < 0 || line >= static_cast<int>(lines_.size()) || lines_[line].row >= 0 || lines_[line].story) return -1;
  const Line& l = lines_[line];
  const int b = before ? l.block - 1 : l.block + 1;
  const auto& blocks = sections_[l.section].blocks;
  if (b < 0 || b >= static_cast<int>(blocks.size())) return -1;
  return std::holds_alternative<PageBreak>(blocks[b]) ? b : -1;
}

// Tries in turn the selection, the unit before the caret, a page break just above, and joining
// with the line above. False means there was nothing to take, as at the start of a cell or right
// behind a table.
bool Document::DeleteBackward() {
  if (HasSelection()) {
    DeleteRange(Selection().first, Selection().second);
    return true;
  }
  const Paragraph* p = Para(caret_.line);
  if (!p) return false;
  if (caret_.column > 0) {
    // The unit before the caret: a field or picture whole, a character (both halves of a pair).
    int at = 0, from = caret_.column - 1;
    for (const auto& i : p->items) {
      const int len = InlineLength(i);
      // The first item reaching the caret holds the unit before it. With "Dear " and the field
      // "Smith", the caret at 10 gives from = 5 and the whole field goes. In text, a low surrogate
      // with its high half before it moves `from` back 2 instead of 1, so half a character is
      // never left.
      if (at + len >= caret_.column) {
        if (!std::holds_alternative<TextRun>(i)) from = at;
        else {
          const auto& t = std::get<TextRun>(i).text;
          const int k = caret_.column - at - 1;
          if (k > 0 && t[k] >= 0xDC00 && t[k] <= 0xDFFF && t[k - 1] >= 0xD800 && t[k - 1] <= 0xDBFF) from = caret_.column - 2;
        }
        break;
      }
      at += len;
    }
    const int line = caret_.line;
    // Marked as typing, so a run of Backspaces, also mixed with letters typed on the same line, is
    // undone in one go.
    BeginParagraphEdit(line, true);
    EraseColumns(*Para(line), from, caret_.column);
    caret_ = anchor_ = {line, from};
    Done(line, line, false);
    return true;
  }
  if (const int b = BreakNextTo(caret_.line, true); b >= 0) {
    BeginDocumentEdit();
    auto& blocks = sections_[lines_[caret_.line].section].blocks;
    blocks.erase(blocks.begin() + b);
    Done(caret_.line, caret_.line, true);
    return true;
  }
  if (!Adjacent(caret_.line)) return false;
  const Position to = caret_;
  // The range holds no characters, just the boundary between the lines, yet its ends lie on
  // different lines, so DeleteRange joins them. When that boundary is a section's, the sections
  // merge too.
  DeleteRange({to.line - 1, LineLength(to.line - 1)}, to);
  return true;
}

// The mirror of DeleteBackward: the selection, the unit behind the caret, a page break just below,
// then joining the next line to this one.
bool Document::DeleteForward() {
  if (HasSelection()) {
    DeleteRange(Selection().first, Selection().second);
    return true;
  }
  const Paragraph* p = Para(caret_.line);
  if (!p) return false;
  const int len = ParagraphLength(*p);
  if (caret_.column < len) {
    int to = caret_.column + 1;
    int at = 0;
    for (const auto& i : p->items) {
      const int n = InlineLength(i);
      // The first item that reaches past the caret holds the unit to delete. For text "a" followed
      // by a character of two code units, the caret at 1 finds the high half there and `to`
      // becomes 3.
      if (at + n > caret_.column) {
        if (!std::holds_alternative<TextRun>(i)) to = at + n;
        else {
          const auto& t = std::get<TextRun>(i).text;
          const int k = caret_.column - at;
          if (k + 1 < n && t[k] >= 0xD800 && t[k] <= 0xDBFF) to = caret_.column + 2;
        }
        break;
      }
      at += n;
    }
    const int line = caret_.line;
    BeginParagraphEdit(line, true);
    EraseColumns(*Para(line), caret_.column, to);
    Done(line, line, false);
    return true;
  }
  if (const int b = BreakNextTo(caret_.line, false); b >= 0) {
    BeginDocumentEdit();
    auto& blocks = sections_[lines_[caret_.line].section].blocks;
    blocks.erase(blocks.begin() + b);
    Done(caret_.line, caret_.line, true);
    return true;
  }
  if (!Adjacent(caret_.line + 1)) return false;
  DeleteRange(caret_, {caret_.line + 1, 0});
  return true;
}

// Takes the ends in either order. An empty range makes no step. Within one line a paragraph step
// is enough; over several lines the paragraphs merge, so the whole document is kept.
void Document::DeleteRange(Position from, Position to) {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  if (from == to) return;
  if (from.line == to.line) {
    BeginParagraphEdit(from.line);
    RawDeleteRange(from, to);
    Done(from.line, from.line, false);
    return;
  }
  BeginDocumentEdit();
  RawDeleteRange(from, to);
  Done(from.line, from.line, true);
}

// Deletes without an undo step and leaves the caret at the range's start. Between two body lines
// the first paragraph keeps its format and receives what is left of the last, and the blocks
// between them, tables and page breaks included, go as well.
void Document::RawDeleteRange(Position from, Position to) {
  if (to < from) std::swap(from, to);
  caret_ = anchor_ = from;
  if (from.line == to.line) {
    EraseColumns(*Para(from.line), from.column, to.column);
    return;
  }
  Reindex();
  // Copies, because the places are still needed while the blocks they came from are erased.
  const Line a = lines_[from.line];
  const Line b = lines_[to.line];
  const bool sameCell = SameList(a, b);
  if (a.row < 0 && b.row < 0 && !a.story && !b.story) {
    Paragraph& first = std::get<Paragraph>(sections_[a.section].blocks[a.block]);
    Paragraph& last = std::get<Paragraph>(sections_[b.section].blocks[b.block]);
    TakeTail(first, from.column);
    std::vector<Inline> rest = TakeTail(last, to.column);
    InsertItems(first, from.column, std::move(rest));
    auto& blocks = sections_[a.section].blocks;
    if (a.section == b.section) {
      // From the block behind the first paragraph up to and including the last one: with blocks 2
      // and 5, blocks 3, 4 and 5 go. What was left of block 5 has already moved into block 2.
      blocks.erase(blocks.begin() + a.block + 1, blocks.begin() + b.block + 1);
    } else {
      // Across sections the first one takes over the blocks behind the range and keeps its own
      // page setup, header and footer. The sections after it, up to and including the one where
      // the range ended, are erased.
      blocks.erase(blocks.begin() + a.block + 1, blocks.end());
      auto& tail = sections_[b.section].blocks;
      blocks.insert(blocks.end(), std::make_move_iterator(tail.begin() + b.block + 1), std::make_move_iterator(tail.end()));
      sections_.erase(sections_.begin() + a.section + 1, sections_.begin() + b.section + 1);
    }
  } else if (sameCell) {
    auto& paras = *ListOf(a);
    TakeTail(paras[a.para], from.column);
    std::vector<Inline> rest = TakeTail(paras[b.para], to.column);
    InsertItems(paras[a.para], from.column, std::move(rest));
    paras.erase(paras.begin() + a.para + 1, paras.begin() + b.para + 1);
  } else {
    // Across cells or out of a table: the text of each line goes, the structure stays.
    for (int line = from.line; line <= to.line; ++line) {
      Paragraph* p = Para(line);
      const int start = line == from.line ? from.column : 0;
      const int end = line == to.line ? to.column : ParagraphLength(*p);
      EraseColumns(*p, start, end);
    }
  }
  dirty_ = true;
}

// ---- fields ----
void Document::InsertField(std::string_view name, std::string_view data) {
  // A field's colour is its own; its style keeps the rest of the formatting.
  CharStyle st = StyleAtCaret();
  // The text colour at the caret moves to the field and the style's own colour goes back to
  // automatic, so the colour is kept in one place, which is the one ChangeFieldColor sets.
  const std::uint32_t color = st.color;
  st.color = kAutoColor;
  Field f{std::string(name), com::Utf8ToUtf16(data), color, st, 0};
  if (HasSelection()) {
    BeginDocumentEdit();
    const int first = Selection().first.line;
    RawDeleteRange(Selection().first, Selection().second);
    RawInsert(std::move(f));
    Done(first, caret_.line, true);
    return;
  }
  const int line = caret_.line;
  BeginParagraphEdit(line);
  RawInsert(std::move(f));
  Done(line, line, false);
}

// Goes by lines, so it lists the body's fields, cells included, or those of the story being
// edited. Merge and ChangeFieldColor go through the sections instead and reach headers and footers
// as well.
std::vector<FieldInfo> Document::Fields() const {
  std::vector<FieldInfo> out;
  const int count = LineCount();
  for (int line = 0; line < count; ++line) {
    int at = 0;
    for (const auto& i : Para(line)->items) {
      if (auto* f = std::get_if<Field>(&i)) out.push_back({f->name, f->data, {line, at}, static_cast<int>(f->data.size())});
      at += InlineLength(i);
    }
  }
  return out;
}

// Finds a field that starts exactly at the position; a column inside a field finds nothing. A
// field without data can be found too, and of several fields starting at one column the first is
// answered.
std::optional<FieldInfo> Document::FieldAt(Position p) const {
  const Paragraph* para = Para(p.line);
  if (!para) return std::nullopt;
  int at = 0;
  for (const auto& i : para->items) {
    if (at > p.column) break;
    if (auto* f = std::get_if<Field>(&i); f && at == p.column)
      return FieldInfo{f->name, f->data, {p.line, at}, static_cast<int>(f->data.size())};
    at += InlineLength(i);
  }
  return std::nullopt;
}

// The counterpart of FieldAt for a field that ends at the position. A field without data ends
// where it starts, and at column 0 nothing is found.
std::optional<FieldInfo> Document::FieldBefore(Position p) const {
  const Paragraph* para = Para(p.line);
  if (!para) return std::nullopt;
  int at = 0;
  for (const auto& i : para->items) {
    const int len = InlineLength(i);
    if (auto* f = std::get_if<Field>(&i); f && at + len == p.column && p.column > 0)
      return FieldInfo{f->name, f->data, {p.line, at}, len};
    at += len;
    if (at > p.column) break;
  }
  return std::nullopt;
}

// Searches behind the caret, or from the beginning with `fromStart`, and puts the caret at the
// start of the field found. As a field at the caret itself is passed over, calling again goes on
// to the next one. `exact` compares names as written; otherwise a part of the name in any case is
// enough.
std::optional<FieldInfo> Document::FindField(std::string_view name, bool fromStart, bool exact) {
  for (const auto& f : Fields()) {
    if (!fromStart && f.at <= caret_) continue;
    if (exact ? f.name == name : ContainsNoCase(f.name, name)) {
      caret_ = anchor_ = f.at;
      // The caret is set here without Select, so the typing step and the chosen formatting have to
      // be ended by hand.
      coalesce_ = false;
      typing_.reset();
      return f;
    }
  }
  return std::nullopt;
}

namespace {
template <class F>
void EachField(Paragraph& p, F&& f) {
  for (auto& i : p.items)
    if (auto* field = std::get_if<Field>(&i)) f(*field);
}
}  // namespace

bool Document::ChangeFieldAt(Position p, std::string_view data) {
  auto field = FieldAt(p);
  if (!field) return false;
  BeginParagraphEdit(p.line);
  int at = 0;
  for (auto& i : Para(p.line)->items) {
    if (auto* f = std::get_if<Field>(&i); f && at == p.column) {
      f->data = com::Utf8ToUtf16(data);
      break;
    }
    at += InlineLength(i);
  }
  // The new data may be shorter or longer. If "Smith" at columns 5 to 10 ends the line and becomes
  // "Al", a caret at 10 goes back to 7.
  caret_ = anchor_ = Clamp(caret_);
  Done(p.line, p.line, false);
  return true;
}

int Document::ChangeFields(std::string_view name, std::string_view data) {
  return Merge({std::string(name)}, {std::string(data)});
}

// Names match without regard to case. Of two equal names the first counts: "City" with "Rome" and
// "city" with "Oslo" fills in "Rome". Names or data without a partner are ignored. The answer
// counts the fields filled in, also those that already had the same data.
int Document::Merge(const std::vector<std::string>& names, const std::vector<std::string>& data) {
  std::map<std::string, std::u16string> values;
  for (std::size_t i = 0; i < names.size() && i < data.size(); ++i) values.emplace(com::ToLower(names[i]), com::Utf8ToUtf16(data[i]));
  int changed = 0;
  bool begun = false;
  // Every field takes its data: the headers' and footers' too.
  ForEachParagraph(sections_, [&](Paragraph& p) {
    EachField(p, [&](Field& f) {
      auto it = values.find(com::ToLower(f.name));
      if (it == values.end()) return;
      // The step is begun at the first match, before that field changes, so a merge that finds
      // nothing leaves both histories alone. Beginning it inside the walk is possible because it
      // just copies the sections.
      if (!begun) {
        BeginDocumentEdit();
        begun = true;
      }
      f.data = it->second;
      ++changed;
    });
  });
  if (begun) {
    // The fields' lengths may have changed under the caret and the anchor, although the number of
    // lines has not.
    caret_ = Clamp(caret_);
    anchor_ = Clamp(anchor_);
    Done(0, LineCount() - 1, false);
  }
  return changed;
}

bool Document::DeleteFieldAt(Position p) {
  auto field = FieldAt(p);
  if (!field) return false;
  BeginParagraphEdit(p.line);
  EraseColumns(*Para(p.line), p.column, p.column + field->length);
  // A field that shows nothing is removed by its position alone.
  if (field->length == 0) {
    auto& items = Para(p.line)->items;
    int at = 0;
    for (auto it = items.begin(); it != items.end(); ++it) {
      if (IsField(*it) && at == p.column && std::get<Field>(*it).name == field->name) {
        items.erase(it);
        break;
      }
      at += InlineLength(*it);
    }
    Tidy(*Para(p.line));
  }
  caret_ = anchor_ = p;
  Done(p.line, p.line, false);
  return true;
}

// As in Merge, the undo step waits for the first match, so an unknown name changes nothing and
// answers 0.
int Document::ChangeFieldColor(std::string_view name, std::uint32_t color) {
  int n = 0;
  const std::string want = com::ToLower(name);
  bool begun = false;
  ForEachParagraph(sections_, [&](Paragraph& p) {
    EachField(p, [&](Field& f) {
      if (com::ToLower(f.name) != want) return;
      if (!begun) BeginDocumentEdit(), begun = true;
      f.color = color;
      ++n;
    });
  });
  if (begun) Done(0, LineCount() - 1, false);
  return n;
}

// Sets the flag without an undo step and without raising the version, unlike the other changes
// made to fields by name.
int Document::SetFieldFlag(std::string_view name, int flag) {
  int n = 0;
  ForEachParagraph(sections_, [&](Paragraph& p) {
    EachField(p, [&](Field& f) {
      if (!com::EqualsNoCase(f.name, name)) return;
      f.flag = flag;
      ++n;
    });
  });
  return n;
}

// Entries look like "City~::~Rome", in the order the fields first appear. Names that are blank, or
// at most 3 long without the spaces around them, are left out; the entry keeps the name as
// written, spaces included.
std::vector<std::string> Document::FieldsCollection() const {
  // An entry is the name and the shown text; the same pair twice is listed once.
  std::vector<std::string> out;
  for (const auto& f : Fields()) {
    const std::size_t first = f.name.find_first_not_of(' ');
    const std::size_t last = f.name.find_last_not_of(' ');
    if (first == std::string::npos || com::Utf16Length(f.name.substr(first, last - first + 1)) <= 3) continue;
    std::string entry = f.name + "~::~" + com::Utf16ToUtf8(f.data);
    if (std::find(out.begin(), out.end(), entry) == out.end()) out.push_back(std::move(entry));
  }
  return out;
}

// Removes lines that show nothing but hold a field whose name contains one of the listed texts,
// compared with case; with no list any field name will do. Answers the number of lines removed.
int Document::SuppressEmptyFields(std::string_view names, bool deleteNextLine) {
  // The comma list as written: an empty entry stays one (it matches any line with text).
  std::vector<std::string> wanted;
  if (!names.empty())
    for (std::size_t start = 0;;) {
      const std::size_t comma = names.find(',', start);
      wanted.emplace_back(names.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  // A line's text with its fields' names, without the blanks and control marks a line's text
  // carries (codes 0, 12 to 18, 21 and 32): what the list is looked for in, and what makes a line
  // that shows nothing more than truly blank.
  auto stripped = [&](int line) {
    std::u16string text = LineTextWithNames(line);
    std::erase_if(text, [](char16_t c) { return c == 0 || (c >= 12 && c <= 18) || c == 21 || c == 32; });
    return com::Utf16ToUtf8(text);
  };
  auto qualifies = [&](int line) {
    const std::string text = stripped(line);
    if (text.empty()) return false;
    if (wanted.empty()) return true;
    return std::any_of(wanted.begin(), wanted.end(), [&](const std::string& w) { return text.find(w) != std::string::npos; });
  };
  BeginDocumentEdit();
  int removed = 0;
  // From the last line up, so a removal does not shift the lines still to be looked at. The check
  // against LineCount is there because one turn may take away two lines.
  for (int line = LineCount() - 1; line >= 0; --line) {
    if (line >= LineCount() || !ShowsNothing(line) || !qualifies(line)) continue;
    if (RawDeleteParagraph(line)) ++removed;
    // After the removal the next line has moved up to `line`. If it and the line above are both
    // blank, one of them goes as well: "A", blank, empty field, blank, "B" becomes "A", blank,
    // "B".
    if (deleteNextLine && line < LineCount() && line > 0 && ShowsNothing(line) && ShowsNothing(line - 1))
      if (RawDeleteParagraph(line)) ++removed;
  }
  if (removed == 0) {
    // Nothing changed, so the step begun above, still the last one, is taken back; otherwise the
    // next Undo would appear to do nothing.
    undo_.pop_back();
    return 0;
  }
  caret_ = anchor_ = Clamp(caret_);
  Done(0, LineCount() - 1, true);
  return removed;
}

// Removes the line without an undo step. The one paragraph of a cell or story, or the one body
// paragraph of a section, is emptied instead of erased, so that there is still a line for the
// caret. In that case the lines keep their numbers and the index stays good.
bool Document::RawDeleteParagraph(int line) {
  Reindex();
  if (line < 0 || line >= static_cast<int>(lines_.size())) return false;
  const Line l = lines_[line];
  auto& blocks = sections_[l.section].blocks;
  if (auto* list = ListOf(l)) {
    auto& paras = *list;
    if (paras.size() == 1) {
      paras[0].items.clear();
      return true;
    }
    paras.erase(paras.begin() + l.para);
  } else {
    const bool onlyParagraph =
        std::count_if(blocks.begin(), blocks.end(), [](const Block& b) { return std::holds_alternative<Paragraph>(b); }) == 1;
    if (onlyParagraph) {
      std::get<Paragraph>(blocks[l.block]).items.clear();
      return true;
    }
    blocks.erase(blocks.begin() + l.block);
  }
  dirty_ = true;
  return true;
}

bool Document::DeleteParagraph(int line) {
  if (line < 0 || line >= LineCount()) return false;
  BeginDocumentEdit();
  RawDeleteParagraph(line);
  caret_ = anchor_ = Clamp({line, 0});
  Done(line, line, true);
  return true;
}

// ---- pictures ----
void Document::InsertPicture(Picture picture) {
  if (HasSelection()) {
    BeginDocumentEdit();
    RawDeleteRange(Selection().first, Selection().second);
    RawInsert(std::move(picture));
    Done(caret_.line, caret_.line, true);
    return;
  }
  const int line = caret_.line;
  BeginParagraphEdit(line);
  RawInsert(std::move(picture));
  Done(line, line, false);
}

// ---- tables ----
bool Document::InsertTable(int rows, int columns) {
  Reindex();
  if (rows < 1 || columns < 1 || lines_.empty() || lines_[caret_.line].row >= 0 || story_) return false;
  BeginDocumentEdit();
  const Line l = lines_[caret_.line];
  const PageSetup& page = sections_[l.section].page;
  // The space between the margins, at least 1440 twips (an inch) so that wide margins cannot make
  // the cells vanish. A page 12240 wide with margins of 1440 leaves 9360, so three columns get
  // 3120 each.
  const int textWidth = std::max(1440, page.widthTw - page.marginLeftTw - page.marginRightTw);
  Table table;
  Row row;
  row.cells.assign(columns, Cell{});
  for (auto& c : row.cells) c.widthTw = textWidth / columns;
  table.rows.assign(rows, row);
  auto& blocks = sections_[l.section].blocks;
  Paragraph& p = std::get<Paragraph>(blocks[l.block]);
  int at = l.block;
  if (caret_.column > 0) {
    Paragraph tail;
    tail.align = p.align;
    tail.items = TakeTail(p, caret_.column);
    blocks.insert(blocks.begin() + l.block + 1, std::move(tail));
    at = l.block + 1;
  }
  blocks.insert(blocks.begin() + at, std::move(table));
  dirty_ = true;
  Reindex();
  // The caret to the table's first cell: the first line of that block.
  for (int i = 0; i < static_cast<int>(lines_.size()); ++i)
    if (lines_[i].section == l.section && lines_[i].block == at) {
      caret_ = anchor_ = {i, 0};
      break;
    }
  Done(caret_.line, caret_.line + rows * columns, true);
  return true;
}

int Document::TableCount() const {
  int n = 0;
  for (const auto& s : sections_)
    for (const auto& b : s.blocks) n += std::holds_alternative<Table>(b);
  return n;
}

// Uses the table numbers CellAt answers; null when there is no such table. The pointer is into the
// sections and lasts until their blocks change.
const Table* Document::TableAt(int table) const {
  int n = 0;
  for (const auto& s : sections_)
    for (const auto& b : s.blocks)
      if (auto* t = std::get_if<Table>(&b)) {
        if (n == table) return t;
        ++n;
      }
  return nullptr;
}

bool Document::CaretToCell(CellRef cell) {
  // While a story is edited the index has no cells, so the body must be shown before the search.
  // This happens even when the cell is then not found.
  if (story_) EditBody();
  for (int line = 0; line < LineCount(); ++line)
    if (auto c = CellAt(line); c && *c == cell && lines_[line].para == 0) {
      SetCaret({line, 0});
      return true;
    }
  return false;
}

bool Document::SetRowHeight(int table, int row, int heightTw, bool exact) {
  const Table* t = TableAt(table);
  if (!t || row < 0 || row >= static_cast<int>(t->rows.size()) || heightTw < 0) return false;
  BeginDocumentEdit();
  auto& r = const_cast<Table*>(t)->rows[row];
  r.heightTw = heightTw;
  r.exact = exact;
  Done(0, -1, true);
  return true;
}

// Rows may have different numbers of cells: those that reach the column get the width, the others
// are skipped, and if none reaches it the call is refused without a step.
bool Document::SetColumnWidth(int table, int column, int widthTw) {
  const Table* t = TableAt(table);
  if (!t || column < 0 || widthTw <= 0) return false;
  bool any = false;
  for (const auto& r : t->rows) any = any || column < static_cast<int>(r.cells.size());
  if (!any) return false;
  BeginDocumentEdit();
  for (auto& r : const_cast<Table*>(t)->rows)
    if (column < static_cast<int>(r.cells.size())) r.cells[column].widthTw = widthTw;
  Done(0, -1, true);
  return true;
}

namespace {
// Null for a missing table, row or column, which lets the callers check the whole address in one
// go. The cast is for callers that change the cell in a document of their own.
Cell* FindCell(const Table* t, CellRef cell) {
  if (!t || cell.row < 0 || cell.row >= static_cast<int>(t->rows.size())) return nullptr;
  auto& cells = const_cast<Table*>(t)->rows[cell.row].cells;
  if (cell.column < 0 || cell.column >= static_cast<int>(cells.size())) return nullptr;
  return &cells[cell.column];
}
}  // namespace

bool Document::SetCellVAlign(CellRef cell, VAlign align) {
  Cell* c = FindCell(TableAt(cell.table), cell);
  if (!c) return false;
  BeginDocumentEdit();
  FindCell(TableAt(cell.table), cell)->valign = align;
  Done(0, -1, true);
  return true;
}

bool Document::SetCellLook(CellRef cell, int borderTw, std::uint32_t borderColor, std::uint32_t shading) {
  Cell* c = FindCell(TableAt(cell.table), cell);
  if (!c || borderTw < 0) return false;
  BeginDocumentEdit();
  c = FindCell(TableAt(cell.table), cell);
  c->borderTw = borderTw;
  c->borderColor = borderColor;
  c->shading = shading;
  Done(0, -1, true);
  return true;
}

namespace {
// Builds a story from plain text, a paragraph for each line, with the alignment of the present
// first paragraph and the style of its first text run. "a\r\n\r\nb\r\n" gives "a", an empty
// paragraph and "b".
std::vector<Paragraph> StoryOf(const std::vector<Paragraph>& now, std::u16string_view text) {
  Paragraph like;
  CharStyle style;
  if (!now.empty()) {
    like.align = now.front().align;
    for (const auto& i : now.front().items)
      if (auto* r = std::get_if<TextRun>(&i)) {
        style = r->style;
        break;
      }
  }
  std::vector<Paragraph> story;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
    Paragraph p = like;
    if (i > start) p.items.push_back(TextRun{std::u16string(text.substr(start, i - start)), style});
    story.push_back(std::move(p));
    if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // Empty lines at the end say nothing; a story of empty lines is none.
  while (!story.empty() && story.back().items.empty()) story.pop_back();
  return story;
}
}  // namespace

bool Document::SetStoryTexts(int section, std::u16string_view header, std::u16string_view footer) {
  if (section < 0 || section >= SectionCount()) return false;
  Section& sec = sections_[section];
  auto h = StoryOf(sec.header, header), f = StoryOf(sec.footer, footer);
  BeginDocumentEdit();
  sections_[section].header = std::move(h);
  sections_[section].footer = std::move(f);
  Done(0, -1, true);
  return true;
}

// Lines are joined by a line feed, fields give their data and pictures nothing. Passing the answer
// back to SetStoryTexts therefore keeps the words but turns fields into plain text.
std::u16string Document::StoryText(int section, bool footer) const {
  if (section < 0 || section >= SectionCount()) return {};
  std::u16string out;
  const auto& story = footer ? sections_[section].footer : sections_[section].header;
  for (std::size_t p = 0; p < story.size(); ++p) {
    if (p) out += u'\n';
    for (const auto& i : story[p].items) {
      if (auto* r = std::get_if<TextRun>(&i)) out += r->text;
      else if (auto* f = std::get_if<Field>(&i)) out += f->data;
    }
  }
  return out;
}

bool Document::SetIndents(int first, int last, int leftTw, int firstTw, int rightTw) {
  if (first > last) std::swap(first, last);
  // The first line's indent is relative to the left one and may be negative for a hanging indent,
  // but not beyond the margin: left 720 with first -360 starts at 360, while first -1080 is
  // refused.
  if (first < 0 || last >= LineCount() || leftTw < 0 || rightTw < 0 || leftTw + firstTw < 0) return false;
  BeginDocumentEdit();
  for (int line = first; line <= last; ++line) {
    auto* p = const_cast<Paragraph*>(Para(line));
    p->leftIndentTw = leftTw;
    p->firstIndentTw = firstTw;
    p->rightIndentTw = rightTw;
  }
  Done(first, last, false);
  return true;
}

// Replaces the stops of all the lines; an empty list clears them. The list is checked as a whole
// before the step begins, so a refused one changes nothing.
bool Document::SetTabStops(int first, int last, std::vector<TabStop> stops) {
  if (first > last) std::swap(first, last);
  if (first < 0 || last >= LineCount()) return false;
  // Sorting puts equal positions side by side, which is what lets the check below find them by
  // comparing neighbours: 2880, 1440 is taken as 1440, 2880, while 1440 twice is refused.
  std::sort(stops.begin(), stops.end(), [](const TabStop& a, const TabStop& b) { return a.positionTw < b.positionTw; });
  for (std::size_t i = 0; i < stops.size(); ++i)
    if (stops[i].positionTw <= 0 || stops[i].positionTw > kMaxTabTw || (i && stops[i].positionTw == stops[i - 1].positionTw))
      return false;
  BeginDocumentEdit();
  for (int line = first; line <= last; ++line) Para(line)->tabs = stops;
  Done(first, last, false);
  return true;
}

// Turns the line index, and with it the caret and the edits, over to one header or footer, with
// the caret at its end. Opening a story is no undo step, though the version goes up so that it is
// shown. Asking for the story already open changes nothing.
bool Document::EditStory(int section, bool footer) {
  if (section < 0 || section >= SectionCount()) return false;
  const StoryRef want{section, footer};
  if (story_ == want) return true;
  // Just when coming from the body: going from a header to a footer must not overwrite the body's
  // caret with the story's.
  if (!story_) bodyCaret_ = caret_, bodyAnchor_ = anchor_;
  auto& story = footer ? sections_[section].footer : sections_[section].header;
  // A story with nothing in it gets a line to type on.
  if (story.empty()) story.push_back(Paragraph{});
  story_ = want;
  dirty_ = true;
  coalesce_ = false;
  // Clamp reads the index, so the story and `dirty_` have to be set before this line; otherwise
  // the position would be measured against the body.
  caret_ = anchor_ = Clamp({static_cast<int>(story.size()) - 1, ParagraphLength(story.back())});
  Done(0, -1, true);
  return true;
}

void Document::EditBody() {
  if (!story_) return;
  story_.reset();
  dirty_ = true;
  coalesce_ = false;
  // The body may have changed while the story was open, for example through Merge, so the kept
  // positions are limited to what is there now.
  caret_ = Clamp(bodyCaret_);
  anchor_ = Clamp(bodyAnchor_);
  Done(0, -1, true);
}

bool Document::SetCellWidth(CellRef cell, int widthTw) {
  // A missing cell makes the callback answer false, and EditTable then drops its copy without a
  // step; the comma expression sets the width and answers true.
  return widthTw > 0 && EditTable(cell.table, [&](Table& t, CellRef&) {
    Cell* c = FindCell(&t, cell);
    return c && (c->widthTw = widthTw, true);
  });
}

bool Document::SetCellRotation(CellRef cell, int degrees) {
  return (degrees == 0 || degrees == 90 || degrees == 270) && EditTable(cell.table, [&](Table& t, CellRef&) {
    Cell* c = FindCell(&t, cell);
    return c && (c->rotation = degrees, true);
  });
}

namespace {
// A cell with the same width, borders and other settings but a single empty paragraph, which keeps
// the alignment of the first one. New rows, columns and split cells start from it.
Cell EmptyLike(const Cell& c) {
  Cell e = c;
  e.paragraphs.assign(1, Paragraph{});
  if (!c.paragraphs.empty()) {
    e.paragraphs[0].align = c.paragraphs[0].align;
  }
  return e;
}
}  // namespace

bool Document::InsertRow(CellRef at, bool below) {
  return EditTable(at.table, [&](Table& t, CellRef& caret) {
    if (!FindCell(&t, at)) return false;
    Row row = t.rows[at.row];
    for (Cell& c : row.cells) c = EmptyLike(c);
    const int place = at.row + (below ? 1 : 0);
    t.rows.insert(t.rows.begin() + place, std::move(row));
    caret = {at.table, place, at.column};
    return true;
  });
}

bool Document::InsertColumn(CellRef at, bool after) {
  // Each row takes its new cell's look from its own cell at that column, or from its last one when
  // the row is shorter. Inserting behind column 3, a row of two cells gets its new cell at the
  // end, modelled on the second. The other cells keep their widths, so the table grows wider.
  return EditTable(at.table, [&](Table& t, CellRef& caret) {
    if (!FindCell(&t, at)) return false;
    const int place = at.column + (after ? 1 : 0);
    for (Row& r : t.rows) {
      const int n = static_cast<int>(r.cells.size());
      if (n == 0) continue;
      const Cell model = EmptyLike(r.cells[std::min(at.column, n - 1)]);
      r.cells.insert(r.cells.begin() + std::min(place, n), model);
    }
    caret = {at.table, at.row, place};
    return true;
  });
}

bool Document::DeleteRow(CellRef at) {
  // Deleting the last row leaves a table without rows, which EditTable takes as the sign to remove
  // the table.
  return EditTable(at.table, [&](Table& t, CellRef& caret) {
    if (!FindCell(&t, at)) return false;
    t.rows.erase(t.rows.begin() + at.row);
    caret = {at.table, std::min(at.row, static_cast<int>(t.rows.size()) - 1), at.column};
    return true;
  });
}

bool Document::DeleteColumn(CellRef at) {
  return EditTable(at.table, [&](Table& t, CellRef& caret) {
    if (!FindCell(&t, at)) return false;
    for (Row& r : t.rows)
      if (at.column < static_cast<int>(r.cells.size())) r.cells.erase(r.cells.begin() + at.column);
    // A row that lost its one cell goes too, so deleting the column of a one-column table removes
    // the table through EditTable.
    std::erase_if(t.rows, [](const Row& r) { return r.cells.empty(); });
    caret = {at.table, std::min(at.row, static_cast<int>(t.rows.size()) - 1), std::max(0, at.column - 1)};
    return true;
  });
}

// Joins `count` cells of one row, from `at` to the right; fewer than 2, or more than the row has
// from there, is refused.
bool Document::MergeCells(CellRef at, int count) {
  return EditTable(at.table, [&](Table& t, CellRef& caret) {
    if (count < 2 || !FindCell(&t, at) || at.column + count > static_cast<int>(t.rows[at.row].cells.size()))
      return false;
    auto& cells = t.rows[at.row].cells;
    Cell& first = cells[at.column];
    std::vector<Paragraph> joined;
    for (int i = at.column; i < at.column + count; ++i) {
      // The merged cell is as wide as its parts: 2000, 1500 and 1000 give 4500. Paragraphs of
      // length 0 are left out so the joined text has no gaps, and if nothing is left one empty
      // paragraph keeps the cell a line.
      first.widthTw = i == at.column ? first.widthTw : first.widthTw + cells[i].widthTw;
      for (Paragraph& p : cells[i].paragraphs)
        if (ParagraphLength(p) > 0) joined.push_back(std::move(p));
    }
    if (joined.empty()) joined.emplace_back();
    first.paragraphs = std::move(joined);
    cells.erase(cells.begin() + at.column + 1, cells.begin() + at.column + count);
    caret = at;
    return true;
  });
}

// The text stays in the left cell and the caret goes to the new, empty right one. The left cell
// keeps an odd twip: 2001 becomes 1001 and 1000, so the row's width does not change.
bool Document::SplitCell(CellRef at) {
  return EditTable(at.table, [&](Table& t, CellRef& caret) {
    Cell* c = FindCell(&t, at);
    if (!c || c->widthTw < 4) return false;
    Cell second = EmptyLike(*c);
    second.widthTw = c->widthTw / 2;
    c->widthTw -= second.widthTw;
    auto& cells = t.rows[at.row].cells;
    cells.insert(cells.begin() + at.column + 1, std::move(second));
    caret = {at.table, at.row, at.column + 1};
    return true;
  });
}

// The frame for the table commands: it finds the table by number, lets `change` work on a copy and
// puts the copy back as one undo step. `change` answers false to refuse, and otherwise sets the
// cell the caret should go to. A story being edited is left first, as tables are in the body.
bool Document::EditTable(int table, const std::function<bool(Table&, CellRef& caretAt)>& change) {
  if (story_) EditBody();
  int n = 0, section = -1, block = -1;
  for (int s = 0; s < static_cast<int>(sections_.size()) && section < 0; ++s)
    for (int b = 0; b < static_cast<int>(sections_[s].blocks.size()); ++b)
      if (std::holds_alternative<Table>(sections_[s].blocks[b]) && n++ == table) {
        section = s, block = b;
        break;
      }
  if (section < 0) return false;
  Table edited = std::get<Table>(sections_[section].blocks[block]);
  CellRef caret{table, 0, 0};
  // Before the step begins, so a refused change costs nothing but the copy and leaves the
  // histories as they were.
  if (!change(edited, caret)) return false;
  BeginDocumentEdit();
  auto& blocks = sections_[section].blocks;
  const bool gone = edited.rows.empty();
  if (gone) {
    blocks.erase(blocks.begin() + block);
    // The line where the table was: a paragraph behind it, else one put in its place.
    if (block >= static_cast<int>(blocks.size()) || !std::holds_alternative<Paragraph>(blocks[block]))
      blocks.insert(blocks.begin() + block, Paragraph{});
  } else {
    blocks[block] = std::move(edited);
  }
  dirty_ = true;
  Reindex();
  // The caret goes to the first paragraph of the wanted cell. If the table has no such cell, as
  // after deleting a row above a shorter one, it goes to the table's first line.
  std::optional<Position> to, first;
  for (int i = 0; i < static_cast<int>(lines_.size()) && !to; ++i) {
    const Line& l = lines_[i];
    if (l.section != section || l.block != block) continue;
    if (!first) first = Position{i, 0};
    if (gone || (l.row == caret.row && l.cell == caret.column && l.para == 0)) to = Position{i, 0};
  }
  caret_ = anchor_ = to ? *to : first.value_or(caret_);
  Done(0, -1, true);
  return true;
}

// ---- breaks and sections ----
// A break goes in at the caret of a body line: the selection goes, the paragraph splits, and
// the answer is where the paragraph behind the break now is; nullopt (and no step) in a cell.
std::optional<Document::Line> Document::BeginBreak(int& line) {
  Reindex();
  if (lines_.empty() || lines_[caret_.line].row >= 0 || story_) return std::nullopt;
  BeginDocumentEdit();
  if (HasSelection()) RawDeleteRange(Selection().first, Selection().second);
  line = caret_.line;
  RawSplit();
  Reindex();
  return lines_[caret_.line];
}

bool Document::InsertPageBreak() {
  int line = 0;
  const auto l = BeginBreak(line);
  if (!l) return false;
  auto& blocks = sections_[l->section].blocks;
  // The split made the paragraph behind the caret a block of its own at `l->block`; inserting
  // there pushes it down and leaves the break between the two halves.
  blocks.insert(blocks.begin() + l->block, PageBreak{});
  dirty_ = true;
  Done(line, line + 1, true);
  return true;
}

// The new section starts with copies of the page setup, header and footer, so the pages look the
// same until one of them is changed. It takes the blocks from the split on, and the old section
// keeps those before.
bool Document::InsertSectionBreak() {
  int line = 0;
  const auto found = BeginBreak(line);
  if (!found) return false;
  const Line l = *found;
  Section next;
  next.page = sections_[l.section].page;
  next.header = sections_[l.section].header;
  next.footer = sections_[l.section].footer;
  auto& blocks = sections_[l.section].blocks;
  next.blocks.assign(std::make_move_iterator(blocks.begin() + l.block), std::make_move_iterator(blocks.end()));
  blocks.erase(blocks.begin() + l.block, blocks.end());
  // Last, because inserting into `sections_` may move the sections in memory and `blocks` refers
  // into one of them.
  sections_.insert(sections_.begin() + l.section + 1, std::move(next));
  dirty_ = true;
  Done(line, line + 1, true);
  return true;
}

// A number outside the range goes to the nearest section. Writing through the reference makes no
// undo step; SetPage does.
PageSetup& Document::PageOf(int section) {
  return sections_[std::clamp(section, 0, static_cast<int>(sections_.size()) - 1)].page;
}
const PageSetup& Document::PageOf(int section) const {
  return sections_[std::clamp(section, 0, static_cast<int>(sections_.size()) - 1)].page;
}

// A negative number sets the page for all sections in one step; one past the end sets the last
// section.
void Document::SetPage(int section, const PageSetup& page) {
  BeginDocumentEdit();
  if (section < 0)
    for (auto& s : sections_) s.page = page;
  else
    PageOf(section) = page;
  Done(0, -1, true);
}

// ---- fragments ----
std::vector<Block> Document::AdoptBlocks(const Document& fragment) {
  // The fragment's fonts join our table.
  std::vector<int> fontMap;
  for (const auto& face : fragment.fonts_) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(fonts_.size()) && found < 0; ++i)
      if (com::EqualsNoCase(fonts_[i], face)) found = i;
    if (found < 0) {
      fonts_.push_back(face);
      found = static_cast<int>(fonts_.size()) - 1;
    }
    fontMap.push_back(found);
  }
  auto remap = [&](Paragraph& para) {
    for (auto& i : para.items) {
      CharStyle* s = nullptr;
      if (auto* r = std::get_if<TextRun>(&i)) s = &r->style;
      else if (auto* f = std::get_if<Field>(&i)) s = &f->style;
      // A font number outside the fragment's table has no face to look up and goes to our first
      // font.
      if (s) s->font = s->font >= 0 && s->font < static_cast<int>(fontMap.size()) ? fontMap[s->font] : 0;
    }
  };
  std::vector<Block> blocks;
  for (const auto& s : fragment.sections_)
    for (const auto& b : s.blocks) blocks.push_back(b);
  for (auto& b : blocks) {
    if (auto* para = std::get_if<Paragraph>(&b)) remap(*para);
    else if (auto* t = std::get_if<Table>(&b))
      for (auto& r : t->rows)
        for (auto& c : r.cells)
          for (auto& cp : c.paragraphs) remap(cp);
  }
  return blocks;
}

namespace {

// Blocks as paragraphs, the cells' paragraphs of tables in their place.
std::vector<Paragraph> Flatten(std::vector<Block>&& blocks) {
  std::vector<Paragraph> paras;
  for (auto& b : blocks) {
    if (auto* para = std::get_if<Paragraph>(&b)) paras.push_back(std::move(*para));
    else if (auto* t = std::get_if<Table>(&b))
      for (auto& r : t->rows)
        for (auto& c : r.cells)
          for (auto& cp : c.paragraphs) paras.push_back(std::move(cp));
  }
  return paras;
}

}  // namespace

std::vector<Paragraph> Document::AdoptParagraphs(const Document& fragment) { return Flatten(AdoptBlocks(fragment)); }

// Inserts at the caret, replacing the selection, as one step. The fragment's first paragraph joins
// the caret's line and keeps that line's format, the text behind the caret moves to the end of
// what came in, and the caret ends between the two. In the body, tables and page breaks stay
// blocks.
void Document::InsertDocument(const Document& fragment) {
  BeginDocumentEdit();
  std::vector<Block> blocks = AdoptBlocks(fragment);
  if (HasSelection()) RawDeleteRange(Selection().first, Selection().second);
  Reindex();
  const int firstLine = caret_.line;
  const Line l = lines_[caret_.line];
  if (auto* list = ListOf(l)) {
    // Into a cell or a story: the fragment's paragraphs, tables flattened.
    std::vector<Paragraph> paras = Flatten(std::move(blocks));
    if (paras.empty()) {
      Done(firstLine, firstLine, true);
      return;
    }
    auto& cellParas = *list;
    Paragraph& here = cellParas[l.para];
    std::vector<Inline> tail = TakeTail(here, caret_.column);
    // Measured before the items are moved out and before the tail is added, since the caret
    // belongs right behind the inserted text. "X" and "Y" put into "ab|cd" give "abX" and "Ycd"
    // with the caret behind "Y", at column 1.
    const int endColumn = paras.size() == 1 ? caret_.column + ParagraphLength(paras[0]) : ParagraphLength(paras.back());
    InsertItems(here, caret_.column, std::move(paras[0].items));
    if (paras.size() == 1) {
      InsertItems(here, ParagraphLength(here), std::move(tail));
    } else {
      InsertItems(paras.back(), ParagraphLength(paras.back()), std::move(tail));
      cellParas.insert(cellParas.begin() + l.para + 1, std::make_move_iterator(paras.begin() + 1),
                       std::make_move_iterator(paras.end()));
    }
    dirty_ = true;
    caret_ = anchor_ = Clamp({firstLine + static_cast<int>(paras.size()) - 1, endColumn});
    Done(firstLine, caret_.line, true);
    return;
  }
  if (blocks.empty()) {
    Done(firstLine, firstLine, true);
    return;
  }
  auto& body = sections_[l.section].blocks;
  Paragraph& here = std::get<Paragraph>(body[l.block]);
  std::vector<Inline> tail = TakeTail(here, caret_.column);
  int insertAt = l.block + 1;
  std::size_t from = 0;
  int endLineOffset = 0, endColumn = caret_.column;
  if (auto* p = std::get_if<Paragraph>(&blocks[0])) {
    endColumn = caret_.column + ParagraphLength(*p);
    InsertItems(here, caret_.column, std::move(p->items));
    from = 1;
  }
  std::vector<Block> rest(std::make_move_iterator(blocks.begin() + static_cast<std::ptrdiff_t>(from)),
                          std::make_move_iterator(blocks.end()));
  if (!rest.empty()) {
    if (auto* last = std::get_if<Paragraph>(&rest.back())) {
      endColumn = ParagraphLength(*last);
      InsertItems(*last, endColumn, std::move(tail));
    } else {
      // The insert ends in a table or page break, so the text behind the caret gets a paragraph of
      // its own, with the caret at its start.
      Paragraph after;
      after.items = std::move(tail);
      endColumn = 0;
      rest.push_back(std::move(after));
    }
    // Counts the lines the new blocks add, in the way Reindex does: one for a paragraph, one for
    // each paragraph in a cell, none for a page break. A table of one row and two single-paragraph
    // cells, plus the paragraph behind it, puts the caret 3 lines down.
    for (const auto& b : rest) {
      if (std::holds_alternative<Paragraph>(b)) ++endLineOffset;
      else if (auto* t = std::get_if<Table>(&b))
        for (const auto& r : t->rows)
          for (const auto& c : r.cells) endLineOffset += static_cast<int>(c.paragraphs.size());
    }
    body.insert(body.begin() + insertAt, std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
  } else {
    InsertItems(here, ParagraphLength(here), std::move(tail));
  }
  dirty_ = true;
  caret_ = anchor_ = Clamp({firstLine + endLineOffset, endColumn});
  Done(firstLine, caret_.line, true);
}

// Copies the whole document and deletes what lies outside the selection, so the piece keeps its
// fonts, tables and breaks. Without a selection the answer is a new document that has just this
// one's font table.
Document Document::Copy() const {
  Document out;
  if (!HasSelection()) {
    out.fonts_ = fonts_;
    out.Changed();
    return out;
  }
  out = *this;
  if (story_) {
    // The story's paragraphs as a body of their own.
    const Section& sec = sections_[story_->section];
    Section only;
    only.blocks.assign((story_->footer ? sec.footer : sec.header).begin(), (story_->footer ? sec.footer : sec.header).end());
    // The selection's lines count within the story, so the story becomes the body of the copy; the
    // same line numbers then work in it. Changed marks the index stale before the deletions below
    // use it.
    out.sections_.assign(1, std::move(only));
    out.story_.reset();
    out.Changed();
  }
  const auto [from, to] = Selection();
  const int last = out.LineCount() - 1;
  // The end goes first: deleting the front would move the lines and columns that `to` refers to.
  out.RawDeleteRange(to, {last, out.LineLength(last)});
  out.RawDeleteRange({0, 0}, from);
  out.caret_ = out.anchor_ = {};
  out.undo_.clear();
  out.Changed();
  return out;
}

Document Document::Cut() {
  Document out = Copy();
  if (HasSelection()) DeleteRange(Selection().first, Selection().second);
  return out;
}

}  // namespace richtext
