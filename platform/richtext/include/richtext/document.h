// The rich-text document model behind the letter and label editors: sections with their page
// setup (twips), header and footer blocks, paragraphs of runs, merge fields and pictures,
// tables and page breaks, with the operations the editors call.
//
// Positions are (line, column): every paragraph of the body in document order is one line,
// the paragraphs of table cells included; a column counts UTF-16 units, and a merge field
// counts as its shown text (its data). A field is atomic: no position lies inside it except
// its start, and every edit keeps it whole.
//
// Each edit is one undo step. A keystroke's edit copies only its own paragraph into the
// undo step and finds that paragraph through a line index, so its cost does not grow with
// the document.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace richtext {

constexpr std::uint32_t kAutoColor = 0xFFFFFFFFu;  // the text's default colour
// Colours are 0xRRGGBB.

struct CharStyle {
  int font = 0;              // index into the document's font table
  int halfPoints = 24;       // 12 pt
  bool bold = false, italic = false, underline = false;
  std::uint32_t color = kAutoColor;
  std::string link;          // a run that is a link: its address (http, https or mailto only)
  bool operator==(const CharStyle&) const = default;
};

struct TextRun {
  std::u16string text;
  CharStyle style;
  bool operator==(const TextRun&) const = default;
};

// A merge field: its name (hidden) and the data it shows.
struct Field {
  std::string name;
  std::u16string data;
  std::uint32_t color = kAutoColor;  // the shown data's colour
  CharStyle style;
  int flag = 0;  // a mark the editors set on a field and clear again
  bool operator==(const Field&) const = default;
};

enum class Placement { Inline, InFront, Wrap };

struct Picture {
  std::string bytes;         // the file's bytes
  std::string type;          // "png" or "jpeg"
  int widthTw = 0, heightTw = 0;
  Placement placement = Placement::Inline;
  int xTw = 0, yTw = 0;      // a floating picture's position from the paragraph
  bool operator==(const Picture&) const = default;
};

using Inline = std::variant<TextRun, Field, Picture>;

enum class Align { Left, Center, Right, Justify };

// A tab stop: where a tab character sends the text behind it, measured from the text's left
// edge (the page's margin, or a table cell's left side), and how that text stands there.
enum class TabAlign { Left, Center, Right, Decimal };
enum class TabLeader { None, Dots, Hyphens, Underline };
struct TabStop {
  int positionTw = 0;
  TabAlign align = TabAlign::Left;
  TabLeader leader = TabLeader::None;
  bool operator==(const TabStop&) const = default;
};
// Beyond a paragraph's own stops a tab goes to the next multiple of this.
constexpr int kDefaultTabTw = 720;
// The farthest a stop may stand (22 inches, the widest page).
constexpr int kMaxTabTw = 31680;

struct Paragraph {
  std::vector<Inline> items;
  Align align = Align::Left;
  int leftIndentTw = 0, firstIndentTw = 0, rightIndentTw = 0;
  bool bullet = false;
  std::vector<TabStop> tabs;  // by position, no two at one place
  bool operator==(const Paragraph&) const = default;
};

enum class VAlign { Top, Center, Bottom };

struct Cell {
  int widthTw = 1440;
  VAlign valign = VAlign::Top;
  int borderTw = 10;                        // 0: no border
  std::uint32_t borderColor = 0x000000;
  std::uint32_t shading = kAutoColor;       // the background, none by default
  int rotation = 0;                          // the text's direction: 0, 90 (upwards) or 270 (downwards)
  std::vector<Paragraph> paragraphs{Paragraph{}};
  bool operator==(const Cell&) const = default;
};

struct Row {
  int heightTw = 0;    // 0: as tall as the content
  bool exact = false;  // true: exactly heightTw, else at least
  std::vector<Cell> cells;
  bool operator==(const Row&) const = default;
};

struct Table {
  std::vector<Row> rows;
  bool operator==(const Table&) const = default;
};

struct PageBreak {
  bool operator==(const PageBreak&) const = default;
};

using Block = std::variant<Paragraph, Table, PageBreak>;

struct PageSetup {
  int paperSize = 1;                        // the printer's paper code: 1 Letter, 9 A4, …
  int widthTw = 12240, heightTw = 15840;    // as printed (landscape swaps them)
  bool landscape = false;
  int marginLeftTw = 1440, marginRightTw = 1440, marginTopTw = 1440, marginBottomTw = 1440;
  int headerTw = 720, footerTw = 720;       // from the page's edge
  bool operator==(const PageSetup&) const = default;
};

struct Section {
  PageSetup page;
  std::vector<Block> blocks{Paragraph{}};
  std::vector<Paragraph> header, footer;
  bool operator==(const Section&) const = default;
};

struct Position {
  int line = 0, column = 0;
  auto operator<=>(const Position&) const = default;
};

struct FieldInfo {
  std::string name;
  std::u16string data;
  Position at;  // its start
  int length = 0;  // its data's UTF-16 length
};

// A header or footer being edited in place (Document::EditStory).
struct StoryRef {
  int section = 0;
  bool footer = false;
  bool operator==(const StoryRef&) const = default;
};

struct CellRef {
  int table = 0, row = 0, column = 0;  // tables counted from 0 in document order
  bool operator==(const CellRef&) const = default;
};

struct FontInfo {
  std::string face;
  int halfPoints = 24;
  bool bold = false, italic = false, underline = false;
};

class Document {
 public:
  Document();
  Document(const Document&);
  Document& operator=(const Document&);
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  // ---- contents ----
  std::vector<std::string>& Fonts() { return fonts_; }
  const std::vector<std::string>& Fonts() const { return fonts_; }
  std::vector<Section>& Sections() { return sections_; }
  const std::vector<Section>& Sections() const { return sections_; }
  // After changing Sections() directly (readers do): the line index is built again.
  void Changed();
  // Equal contents (fonts and sections); caret, selection and history are not compared.
  bool SameContents(const Document& other) const;
  // Empties the document: one section, one empty paragraph, the font table kept.
  void Clear();

  // ---- lines ----
  int LineCount() const;
  // The line's shown text: its runs and fields' data, a picture as U+FFFC (a picture is one
  // column); empty beyond the end.
  std::u16string LineText(int line) const;
  // The line's text with each field's name as well as its data ("name" then "data"), as a
  // search over all a line holds sees it.
  std::u16string LineTextWithNames(int line) const;
  int LineLength(int line) const;
  // True when the line shows nothing: no text, every field empty and no picture.
  bool ShowsNothing(int line) const;
  const Paragraph* LineParagraph(int line) const;
  // Removes the line's paragraph (the caret moves to the start of the line now in its place).
  // A cell's only paragraph is emptied instead, so that the cell stays. False beyond the end.
  bool DeleteParagraph(int line);
  // The cell a line lies in, or nullopt in the body.
  std::optional<CellRef> CellAt(int line) const;
  // The section a line lies in.
  int SectionOf(int line) const;

  // ---- caret and selection ----
  Position Caret() const { return caret_; }
  // Clamped to the document; a column inside a field moves to the field's start.
  void SetCaret(Position p);
  void Select(Position anchor, Position caret);
  void Unselect() { anchor_ = caret_; }
  bool HasSelection() const { return anchor_ != caret_; }
  std::pair<Position, Position> Selection() const;  // ordered
  Position Clamp(Position p) const;

  // ---- text and fonts ----
  // A font of the font table (added when new); the answer is the font id for InsertText.
  int CreateFont(std::string_view face, int halfPoints, bool bold = false, bool italic = false,
                 bool underline = false);
  int DefaultFont() const { return 0; }
  FontInfo FontInfoOf(int fontId) const;
  // The style at the caret: the one set for typing there, else the run before it, else after it.
  CharStyle StyleAtCaret() const;
  // Replaces the selection by `utf8` (line breaks start new paragraphs) in font `fontId`
  // (-1: the style at the caret). The caret ends behind the text.
  void InsertText(std::string_view utf8, int fontId = -1);
  void InsertText(std::u16string_view text, const std::optional<CharStyle>& style);
  // Changes the formatting of the selected text and fields. With nothing selected it changes
  // the style the text typed next at the caret takes (as long as the caret stays there and the
  // document does not change otherwise); that is no edit of the document.
  bool FormatSelection(const std::function<void(CharStyle&)>& change);
  // Splits the paragraph at the caret (Enter).
  void SplitParagraph();
  // Deletes the selection, else the unit before (Backspace) or after (Delete) the caret: a
  // character, a whole field or picture, or the paragraph boundary. False when nothing went.
  bool DeleteBackward();
  bool DeleteForward();
  void DeleteRange(Position from, Position to);

  // ---- merge fields ----
  // Replaces the selection by a field; the caret ends behind it.
  void InsertField(std::string_view name, std::string_view data);
  std::optional<FieldInfo> FieldAt(Position p) const;   // a field starting at p
  std::optional<FieldInfo> FieldBefore(Position p) const;  // a field ending at p
  // Searches from the start, or from behind the caret, for a field named `name` (exact: equal
  // names; otherwise a name containing it, without regard to case); moves the caret to it.
  std::optional<FieldInfo> FindField(std::string_view name, bool fromStart, bool exact);
  // Every field in document order.
  std::vector<FieldInfo> Fields() const;
  bool ChangeFieldAt(Position p, std::string_view data);
  // Changes every field named `name`; answers how many.
  int ChangeFields(std::string_view name, std::string_view data);
  // Pairs of names and data, one undo step; answers how many fields changed.
  int Merge(const std::vector<std::string>& names, const std::vector<std::string>& data);
  bool DeleteFieldAt(Position p);
  // Colours fields whose name equals `name` without regard to case; answers how many.
  int ChangeFieldColor(std::string_view name, std::uint32_t color);
  int SetFieldFlag(std::string_view name, int flag);
  // "name~::~data" of each field, names of 3 characters or fewer and repeated names left out.
  std::vector<std::string> FieldsCollection() const;
  // From the last line up: a line that shows nothing but holds text (its fields' names) is
  // deleted when that text, without blanks, contains one of `names` (comma list, case-sensitive;
  // an empty entry matches any such line; an empty list takes every such line);
  // with deleteNextLine, the line that moved into its place goes too when it and the line
  // before it both show nothing. Answers how many lines went.
  int SuppressEmptyFields(std::string_view names, bool deleteNextLine);

  // ---- pictures ----
  void InsertPicture(Picture picture);

  // ---- tables, breaks, sections ----
  // A table of rows × columns at the caret (in a body line; in a cell nothing happens and the
  // answer is false), each column an equal share of the section's text width.
  bool InsertTable(int rows, int columns);
  int TableCount() const;
  const Table* TableAt(int table) const;
  // The caret to the start of the cell; false when there is no such cell.
  bool CaretToCell(CellRef cell);
  bool SetRowHeight(int table, int row, int heightTw, bool exact);
  bool SetColumnWidth(int table, int column, int widthTw);
  bool SetCellVAlign(CellRef cell, VAlign align);
  bool SetCellLook(CellRef cell, int borderTw, std::uint32_t borderColor, std::uint32_t shading);
  // One cell's width (the column's other cells keep theirs); above 0.
  bool SetCellWidth(CellRef cell, int widthTw);
  // 0, 90 or 270 degrees; other values are refused.
  bool SetCellRotation(CellRef cell, int degrees);
  // Rows and columns at a cell, each one undo step; false when there is no such cell. A new
  // row copies the cell's row (widths and looks, empty paragraphs) above it, or below it; a
  // new column copies the cell's column before it, or behind it, in every row long enough.
  // The caret goes to the new row's or column's cell.
  bool InsertRow(CellRef at, bool below = false);
  bool InsertColumn(CellRef at, bool after = false);
  // Deleting the table's last row or a row's last cell takes the table away (an empty
  // paragraph stays when the section would have none); the caret goes to the neighbouring
  // cell, or to the line where the table was.
  bool DeleteRow(CellRef at);
  bool DeleteColumn(CellRef at);
  // `count` cells of the row from `at` (at least 2, all in the row) become one: the widths
  // added, the paragraphs joined in order (empty ones left out), the first cell's looks.
  bool MergeCells(CellRef at, int count = 2);
  // The cell becomes two of half its width each (at least 2 twips), the second one empty.
  bool SplitCell(CellRef at);
  // At the caret, in the body only.
  bool InsertPageBreak();
  // The section ends at the caret; the new section takes the page setup of the old one.
  bool InsertSectionBreak();
  // A section's header and footer as text, in one undo step: each line a paragraph (the
  // story's first paragraph's alignment and first run's style kept), an empty text none.
  // False for a section that is not there.
  bool SetStoryTexts(int section, std::u16string_view header, std::u16string_view footer);
  // The header's or footer's text, its paragraphs one a line (fields as their data).
  std::u16string StoryText(int section, bool footer) const;
  // The tab stops of the lines from `first` to `last` (both included), in one undo step. The
  // stops are sorted; false (and nothing changed) for a stop at or before 0 or beyond
  // kMaxTabTw, or two at one position.
  bool SetTabStops(int first, int last, std::vector<TabStop> stops);
  // ---- headers and footers edited in place ----
  // While a story is edited, the lines are its paragraphs (from 0): the caret, the selection
  // and every edit of text, fields, pictures and formatting work on it as on the body, and
  // each is an undo step of its own; tables and breaks are not made there. Undoing a step
  // made in a story edits that story again. An empty story gets an empty paragraph to type
  // in. False for a section that is not there.
  bool EditStory(int section, bool footer);
  // Back to the body, the caret where it was before the story was edited.
  void EditBody();
  std::optional<StoryRef> EditedStory() const { return story_; }
  // The indents of the lines from `first` to `last` (both included), in twips; one undo step.
  // The left and right indents are not negative and the first line's start stays on or right
  // of the page's edge (left + first ≥ 0); false otherwise.
  bool SetIndents(int first, int last, int leftTw, int firstTw, int rightTw);
  PageSetup& PageOf(int section);
  const PageSetup& PageOf(int section) const;
  int SectionCount() const { return static_cast<int>(sections_.size()); }
  void SetPage(int section, const PageSetup& page);  // -1: every section

  // ---- fragments, clipboard, history ----
  // Inserts the blocks of another document at the caret (into a cell: its paragraphs).
  void InsertDocument(const Document& fragment);
  // The blocks of another document with its fonts joined to this one's font table, for a
  // caller that places them itself (no undo step; the document is otherwise unchanged).
  std::vector<Block> AdoptBlocks(const Document& fragment);
  // The same as paragraphs, tables' cells flattened.
  std::vector<Paragraph> AdoptParagraphs(const Document& fragment);
  // The selection as a document of its own (empty when nothing is selected).
  Document Copy() const;
  Document Cut();
  bool CanUndo() const;
  bool CanRedo() const;
  bool Undo();
  bool Redo();
  // The lines the last edit touched ([first, last]) and whether it changed their number; a
  // view redraws only those lines when the count stayed.
  struct Touched {
    int first = 0, last = -1;
    bool structure = true;
  };
  Touched LastTouched() const { return touched_; }
  // Increases with every change, so a view knows when to draw again.
  std::uint64_t Version() const { return version_; }

 private:
  struct Line {
    int section, block, row, cell, para;  // row < 0: a body paragraph (or a story's)
    int story = 0;                        // 1 the header, 2 the footer: para is its paragraph
  };
  // The paragraphs a line lies among when they are not the body's blocks: a cell's or a
  // story's; null for a body line.
  std::vector<Paragraph>* ListOf(const Line& l);
  const std::vector<Paragraph>* ListOf(const Line& l) const;
  bool SameList(const Line& a, const Line& b) const;
  struct Step;
  void Reindex() const;
  Paragraph* Para(int line);
  const Paragraph* Para(int line) const;
  // Undo steps: one paragraph, or the whole document.
  void BeginParagraphEdit(int line, bool typing = false);
  void BeginDocumentEdit();
  void PushUndo(Step step);
  static constexpr std::size_t kMaxUndo = 200;  // the oldest steps go first
  void Done(int first, int last, bool structure);
  Position Normalize(Position p) const;
  // The edits themselves, without undo steps.
  void RawInsert(Inline item);
  void RawSplit();
  void RawDeleteRange(Position from, Position to);
  bool RawDeleteParagraph(int line);
  bool Adjacent(int line) const;  // line - 1 and line are neighbours in one container
  std::optional<Line> BeginBreak(int& line);
  bool Replay(std::vector<Step>& from, std::vector<Step>& to);
  int BreakNextTo(int line, bool before) const;
  // A table edit: the step, the change on the table (false: nothing, the step is taken back),
  // the caret to `caretAt` or, with the table gone, to the line where it was.
  bool EditTable(int table, const std::function<bool(Table&, CellRef& caretAt)>& change);

  std::vector<std::string> fonts_{"Arial"};
  std::vector<CharStyle> styles_{CharStyle{}};  // the ids CreateFont answers
  std::vector<Section> sections_{Section{}};
  Position caret_, anchor_;
  mutable std::vector<Line> lines_;
  mutable bool dirty_ = true;
  std::vector<Step> undo_, redo_;
  Touched touched_;
  std::uint64_t version_ = 0;
  bool coalesce_ = false;  // typing joins the last undo step
  std::optional<CharStyle> typing_;  // the style set for typing at the collapsed caret
  std::optional<StoryRef> story_;  // the story edited in place
  Position bodyCaret_, bodyAnchor_;  // the body's selection meanwhile
};

// Helpers on inlines and paragraphs used by the readers, writers and the view.
int InlineLength(const Inline& item);
int ParagraphLength(const Paragraph& p);
std::u16string ParagraphText(const Paragraph& p);
// Joins neighbouring text runs of the same style and drops empty ones.
void Tidy(Paragraph& p);
// True when a header or footer has nothing to show (no paragraph, or only empty ones).
bool StoryShowsNothing(const std::vector<Paragraph>& story);
// Every paragraph of the document, the cells' and the headers' and footers' included.
void ForEachParagraph(std::vector<Section>& sections, const std::function<void(Paragraph&)>& f);

}  // namespace richtext
