// The document model's operations as tables: lines and their texts (cells included), field
// search, change, deletion and merge, deleting paragraphs, suppressing empty field lines,
// keys around fields, and undo and redo over every kind of step.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "com/strings.h"
#include "richtext/document.h"
#include "richtext/rtf.h"
#include "test_docs.h"

namespace richtext {
namespace {


TEST(DocumentLines, EveryParagraphIsALineCellsIncluded) {
  Document d = Letter({"Dear {First=Ann},", "", "Thanks"});
  d.SetCaret({1, 0});
  ASSERT_TRUE(d.InsertTable(2, 2));
  d.InsertText("A1");
  ASSERT_TRUE(d.CaretToCell({0, 1, 1}));
  d.InsertText("B2");
  EXPECT_EQ(Texts(d), (std::vector<std::string>{"Dear Ann,", "A1", "", "", "B2", "", "Thanks"}));
  EXPECT_EQ(d.CellAt(4), (CellRef{0, 1, 1}));
  EXPECT_FALSE(d.CellAt(0).has_value());
  EXPECT_EQ(d.LineTextWithNames(0), u"Dear FirstAnn,");
  // A field's name takes no columns: "Dear " is 5, "Ann" 3 and the comma 1. LineTextWithNames
  // shows the name in front of the data, but its text is not what positions count.
  EXPECT_EQ(d.LineLength(0), 9);
  // A line number past the end answers empty text instead of failing.
  EXPECT_EQ(d.LineText(99), u"");
}

TEST(DocumentLines, ColumnsCountUtf16UnitsAndFieldsAsTheirData) {
  Document d = Letter({"\xF0\x9F\x98\x80{Name=Zo\xC3\xAB}x"});  // an emoji is two units
  // The emoji counts 2, "Zoë" 3 (three units, though four bytes in the UTF-8 source) and "x" 1.
  EXPECT_EQ(d.LineLength(0), 6);
  auto f = d.FieldAt({0, 2});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, "Name");
  EXPECT_EQ(f->length, 3);
  d.SetCaret({0, 4});  // inside the field: to its start
  EXPECT_EQ(d.Caret(), (Position{0, 2}));
  d.SetCaret({0, 6});
  // This one takes the "x" and leaves the caret at column 5, right behind the field. The next
  // Backspace removes columns 2 to 5 in one go, so the third starts at column 2, behind the
  // surrogate pair.
  EXPECT_TRUE(d.DeleteBackward());
  EXPECT_TRUE(d.DeleteBackward());  // the field whole
  EXPECT_EQ(d.LineText(0), u"\U0001F600");
  EXPECT_TRUE(d.DeleteBackward());  // both halves of the pair
  EXPECT_EQ(d.LineLength(0), 0);
}

TEST(DocumentFields, FindAsATable) {
  const Document base = Letter({"{Title=Mr} {FirstName=Ann}", "{LastName=Lee} {firstname2=X}", "{Title=Dr}"});
  struct Case {
    std::string name;
    // With fromStart the caret's place has no effect: "Title" is found at {0, 0} even from {2, 0}.
    // Without it a field starting exactly at the caret is passed over, so repeated calls move on
    // instead of finding the same field again.
    bool fromStart, exact;
    Position caret;
    std::optional<Position> found;
  } cases[] = {
      {"Title", true, true, {2, 0}, Position{0, 0}},
      {"Title", false, true, {0, 0}, Position{2, 0}},   // next: behind the caret
      {"Title", false, true, {2, 0}, std::nullopt},
      {"title", true, true, {0, 0}, std::nullopt},       // exact names are equal names
      {"first", true, false, {0, 0}, Position{0, 3}},    // otherwise contained, any case
      {"first", false, false, {0, 3}, Position{1, 4}},
      {"Missing", true, false, {0, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    Document d = base;
    d.SetCaret(c.caret);
    auto f = d.FindField(c.name, c.fromStart, c.exact);
    SCOPED_TRACE(c.name);
    ASSERT_EQ(f.has_value(), c.found.has_value());
    if (f) {
      EXPECT_EQ(f->at, *c.found);
      // A hit moves the caret to the field's start, which is where the next search begins. A miss
      // leaves it where it was.
      EXPECT_EQ(d.Caret(), *c.found);
    } else {
      EXPECT_EQ(d.Caret(), c.caret);
    }
  }
}

TEST(DocumentFields, ChangeDeleteAndMerge) {
  struct Case {
    const char* what;
    std::function<int(Document&)> act;
    // Calls that answer bool are cast to 0 or 1; the others give the number of fields changed. The
    // merge of three names answers 3 for one First and two Last: "None" matches no field and adds
    // nothing, and an empty value still counts as a change. With lists of unequal length, the
    // names without a value are left alone.
    int answer;
    std::vector<std::string> lines;
  } cases[] = {
      {"change at", [](Document& d) { return int(d.ChangeFieldAt({0, 5}, "Bob")); }, 1, {"Dear Bob Lee,", "Lee"}},
      {"change at no field", [](Document& d) { return int(d.ChangeFieldAt({0, 1}, "Bob")); }, 0, {"Dear Ann Lee,", "Lee"}},
      {"change by name", [](Document& d) { return d.ChangeFields("last", "Kim"); }, 2, {"Dear Ann Kim,", "Kim"}},
      {"merge", [](Document& d) { return d.Merge({"First", "Last", "None"}, {"Zoe", "", "x"}); }, 3, {"Dear Zoe ,", ""}},
      {"merge uneven lists", [](Document& d) { return d.Merge({"First", "Last"}, {"Zoe"}); }, 1, {"Dear Zoe Lee,", "Lee"}},
      {"delete", [](Document& d) { return int(d.DeleteFieldAt({0, 9})); }, 1, {"Dear Ann ,", "Lee"}},
      {"delete no field", [](Document& d) { return int(d.DeleteFieldAt({0, 10})); }, 0, {"Dear Ann Lee,", "Lee"}},
  };
  // The first line reads "Dear Ann Lee,", so First covers columns 5 to 8 and Last starts at 9.
  // Column 10 lies inside Last but is not its start, so DeleteFieldAt refuses it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document d = Letter({"Dear {First=Ann} {Last=Lee},", "{Last=Lee}"});
    EXPECT_EQ(c.act(d), c.answer);
    EXPECT_EQ(Texts(d), c.lines);
    // One Undo must take back the whole call, even the merge that changed three fields over two
    // lines. Cases answering 0 changed nothing, so there is no step to undo.
    if (c.answer) {
      ASSERT_TRUE(d.Undo());
      EXPECT_EQ(Texts(d), (std::vector<std::string>{"Dear Ann Lee,", "Lee"}));
    }
  }
}

// A field without data has length 0, so it shares column 1 with the "b" behind it. A lookup by a
// range of columns would find nothing there; the start position has to be enough.
TEST(DocumentFields, EmptyFieldIsDeletedByItsPosition) {
  Document d = Letter({"a{Empty=}b"});
  EXPECT_TRUE(d.DeleteFieldAt({0, 1}));
  EXPECT_TRUE(d.Fields().empty());
  EXPECT_EQ(d.LineText(0), u"ab");
}

// The collection keeps the order of first appearance and drops a repeated pair, so the second
// Title with "Mr" adds no entry. The changes by name still reach each field: "TITLE" colours
// three, and letter case does not matter. Adjacent fields are separate items, which puts the first
// Title at items[1] and FirstName at items[3].
TEST(DocumentFields, CollectionColourAndFlag) {
  Document d = Letter({"{Abc=1}{Title=Mr}{Title=Dr}{FirstName=Ann}{Title=Mr}"});
  // Listed by name and shown text together; a name of three characters is left out.
  EXPECT_EQ(d.FieldsCollection(), (std::vector<std::string>{"Title~::~Mr", "Title~::~Dr", "FirstName~::~Ann"}));
  EXPECT_EQ(d.ChangeFieldColor("TITLE", 0xFF0000), 3);
  EXPECT_EQ(std::get<Field>(d.LineParagraph(0)->items[1]).color, 0xFF0000u);
  EXPECT_EQ(d.SetFieldFlag("firstname", 255), 1);
  EXPECT_EQ(std::get<Field>(d.LineParagraph(0)->items[3]).flag, 255);
}

TEST(DocumentFields, TypingAtAFieldLandsBehindItAndKeysTakeItWhole) {
  Document d = Letter({"x{First=Ann}y"});
  d.SetCaret({0, 1});
  EXPECT_TRUE(d.DeleteForward());  // Delete on the field removes it whole
  EXPECT_EQ(d.LineText(0), u"xy");
  d.Undo();
  // Column 4 is the field's end, not its inside, so SetCaret leaves the caret there.
  d.SetCaret({0, 4});
  d.InsertText("!");
  EXPECT_EQ(d.LineText(0), u"xAnn!y");
  EXPECT_EQ(d.Caret(), (Position{0, 5}));
  d.SetCaret({0, 4});
  // That the field goes and "!" stays proves the typed character became text of its own, not part
  // of the field's data.
  EXPECT_TRUE(d.DeleteBackward());
  EXPECT_EQ(d.LineText(0), u"x!y");
}

TEST(DocumentLines, DeleteParagraphAsATable) {
  struct Case {
    int line;
    bool answer;
    std::vector<std::string> lines;
  } cases[] = {
      {0, true, {"b", "c", "d"}}, {2, true, {"a", "b", "d"}},  // line 2 is the cell's only paragraph: emptied
      {4, false, {"a", "b", "c", "d"}}, {-1, false, {"a", "b", "c", "d"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Document d = Letter({"a", "b", "d"});
    d.SetCaret({2, 0});
    ASSERT_TRUE(d.InsertTable(1, 1));
    d.InsertText("c");
    EXPECT_EQ(d.DeleteParagraph(c.line), c.answer);
    std::vector<std::string> texts = Texts(d);
    texts.erase(std::remove(texts.begin(), texts.end(), ""), texts.end());
    EXPECT_EQ(texts, c.lines);
  }
}

// A document keeps at least one line, so that the caret has somewhere to stand. Deleting the last
// one clears its text and still answers true.
TEST(DocumentLines, OnlyParagraphIsEmptiedNotRemoved) {
  Document d = Letter({"only"});
  EXPECT_TRUE(d.DeleteParagraph(0));
  EXPECT_EQ(d.LineCount(), 1);
  EXPECT_TRUE(d.ShowsNothing(0));
}

TEST(DocumentFields, SuppressEmptyFieldsAsATable) {
  struct Case {
    // A comma-separated list in which part of a field's name is enough: "Addr" covers Addr1, Addr2
    // and Addr3.
    std::string names;
    // Asks for a look at the line behind a removed one as well. In the last case Org's line goes,
    // the empty line behind it then follows the empty line after "Town", and so it is removed too.
    bool next;
    std::vector<std::string> lines;
  } cases[] = {
      {"", false, {"Ann", "Main St", "", "Town", "", "", "end"}},
      {"Addr", false, {"Ann", "Main St", "", "Town", "", "", "", "end"}},
      {"Org", false, {"Ann", "", "Main St", "", "", "Town", "", "", "end"}},
      {"addr", false, {"Ann", "", "Main St", "", "", "Town", "", "", "", "end"}},  // case-sensitive
      // An empty entry of the list matches every line that holds a field, as no list does.
      {"Org,", false, {"Ann", "Main St", "", "Town", "", "", "end"}},
      // The empty line that moves up behind another empty line goes too.
      {"Addr,Org", true, {"Ann", "Main St", "", "Town", "", "end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    Document d = Letter({"{Name=Ann}", "{Addr1=}", "{Addr2=Main St}", "", "{Addr3=}", "{City=Town}", "",
                         "{Org=}", "", "end"});
    d.SuppressEmptyFields(c.names, c.next);
    EXPECT_EQ(Texts(d), c.lines);
  }
}

TEST(DocumentEdits, UndoAndRedoRestoreEveryStep) {
  Document d = Letter({"Dear {First=Ann},", "Thanks"});
  // states[i] is the document after i edits, with the untouched one at 0.
  std::vector<Document> states{d};
  // Every entry must record exactly one undo step, because the loops below call Undo and Redo once
  // per entry. Moving the caret or selecting is no step, so an entry may begin with either; an
  // entry with two changes would shift all later comparisons.
  std::vector<std::function<void(Document&)>> edits = {
      [](Document& x) { x.SetCaret({1, 6}); x.InsertText(" a lot"); },
      [](Document& x) { x.SplitParagraph(); },
      [](Document& x) { x.InsertText("line\nbreaks"); },
      [](Document& x) { x.SetCaret({0, 5}); x.DeleteForward(); },
      [](Document& x) { x.InsertField("Last", "Lee"); },
      [](Document& x) { x.SetCaret({1, 0}); x.InsertTable(2, 3); },
      [](Document& x) { x.SetRowHeight(0, 1, 400, true); },
      [](Document& x) { x.SetCaret({0, 2}); x.InsertSectionBreak(); },
      [](Document& x) { x.Select({2, 1}, {3, 2}); x.DeleteBackward(); },
      [](Document& x) { x.Merge({"Last"}, {"Kim"}); },
  };
  for (auto& e : edits) {
    e(d);
    states.push_back(d);
  }
  // The last state is the present one, so undoing starts at the one before: with 10 edits, from
  // states[9] down to states[0]. The index is signed so that the loop can end below 0.
  for (int i = static_cast<int>(states.size()) - 2; i >= 0; --i) {
    ASSERT_TRUE(d.Undo());
    EXPECT_TRUE(d.SameContents(states[i])) << "undo to " << i;
  }
  EXPECT_FALSE(d.Undo());
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(d.Redo());
    EXPECT_TRUE(d.SameContents(states[i])) << "redo to " << i;
  }
  EXPECT_FALSE(d.Redo());
}

TEST(DocumentEdits, TypingIsOneUndoStepUntilTheCaretMoves) {
  Document d = Letter({""});
  // Three separate insertions, yet the second Undo below removes "abc" whole: typing that
  // continues at the caret joins the step before it. SetCaret closes that step, so "X" gets its
  // own.
  for (char c : std::string("abc")) d.InsertText(std::string(1, c));
  d.SetCaret({0, 0});
  d.InsertText("X");
  EXPECT_EQ(d.LineText(0), u"Xabc");
  d.Undo();
  EXPECT_EQ(d.LineText(0), u"abc");
  d.Undo();
  EXPECT_EQ(d.LineText(0), u"");
}

TEST(DocumentEdits, BackspaceJoinsParagraphsAndRemovesPageBreaks) {
  Document d = Letter({"one", "two"});
  d.SetCaret({1, 0});
  EXPECT_TRUE(d.InsertPageBreak());
  EXPECT_EQ(d.LineCount(), 3);  // "one", "" (before the break), "two"
  d.SetCaret({2, 0});
  EXPECT_TRUE(d.DeleteBackward());  // the page break
  // A page break is a block between paragraphs and not a line, so neither LineCount nor Texts
  // would show that it is gone. The blocks themselves have to be counted.
  EXPECT_EQ(std::count_if(d.Sections()[0].blocks.begin(), d.Sections()[0].blocks.end(),
                          [](const Block& b) { return std::holds_alternative<PageBreak>(b); }),
            0);
  // With the break gone, this joins "two" to the empty paragraph, and the next call joins the
  // result to "one". The caret ends at the seam, column 3.
  EXPECT_TRUE(d.DeleteBackward());
  EXPECT_TRUE(d.DeleteBackward());
  EXPECT_EQ(Texts(d), (std::vector<std::string>{"onetwo"}));
  EXPECT_EQ(d.Caret(), (Position{0, 3}));
  d.SetCaret({0, 0});
  EXPECT_FALSE(d.DeleteBackward());
}

TEST(DocumentEdits, CopyAndFragmentsKeepFieldsAndFonts) {
  Document d = Letter({"Dear {First=Ann},", "Thanks", "Bye"});
  const int big = d.CreateFont("Times New Roman", 40, true);
  EXPECT_EQ(d.FontInfoOf(big).face, "Times New Roman");
  d.SetCaret({2, 3});
  d.InsertText(" now", big);
  d.Select({0, 5}, {2, 5});
  Document part = d.Copy();
  EXPECT_EQ(Texts(part), (std::vector<std::string>{"Ann,", "Thanks", "Bye n"}));
  Document target = Letter({"[]"});
  target.SetCaret({0, 1});
  target.InsertDocument(part);
  EXPECT_EQ(Texts(target), (std::vector<std::string>{"[Ann,", "Thanks", "Bye n]"}));
  EXPECT_EQ(target.Fields().size(), 1u);
  // The copy cut " now" down to " n", which stays a run of its own behind "Bye" because its font
  // differs; hence items[1].
  const auto& run = std::get<TextRun>(target.LineParagraph(2)->items[1]);
  // A style holds an index into its own document's font list, so the number made in the source
  // means nothing here. Pasting has to translate it, and looking the face up through the target's
  // list proves that it did.
  EXPECT_EQ(target.Fonts()[run.style.font], "Times New Roman");
  EXPECT_TRUE(run.style.bold);
  // Into a cell.
  target.SetCaret({2, 0});
  target.InsertTable(1, 1);
  target.InsertDocument(part);
  EXPECT_EQ(target.LineText(2), u"Ann,");
  EXPECT_EQ(target.CellAt(4), (CellRef{0, 0, 0}));
}

TEST(DocumentTables, GeometryOperationsRefuseWhatIsNotThere) {
  Document d = Letter({"x"});
  EXPECT_TRUE(d.InsertTable(2, 4));
  // The columns share the width evenly: 9360 / 4 = 2340.
  EXPECT_EQ(d.TableAt(0)->rows[0].cells[0].widthTw, (12240 - 2880) / 4);
  EXPECT_FALSE(d.InsertTable(1, 1));  // not inside a cell
  EXPECT_TRUE(d.SetColumnWidth(0, 3, 2000));
  EXPECT_FALSE(d.SetColumnWidth(0, 4, 2000));
  EXPECT_FALSE(d.SetRowHeight(1, 0, 10, true));
  EXPECT_TRUE(d.SetCellVAlign({0, 1, 2}, VAlign::Bottom));
  EXPECT_EQ(d.TableAt(0)->rows[1].cells[2].valign, VAlign::Bottom);
  EXPECT_FALSE(d.CaretToCell({0, 2, 0}));
  EXPECT_FALSE(d.InsertTable(0, 3));
}

// A 2 × 3 table whose cells show where they began ("r0c0" …), behind the letter's line.
Document Grid() {
  Document d = Letter({"x"});
  d.SetCaret({0, 1});
  d.InsertTable(2, 3);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      d.CaretToCell({0, r, c});
      d.InsertText("r" + std::to_string(r) + "c" + std::to_string(c));
    }
  return d;
}

// The table as text: rows by "|", cells by ",", a cell's paragraphs by "+".
std::string Shape(const Document& d) {
  const Table* t = d.TableAt(0);
  // Tells a deleted table from one whose cells are empty; the cases that remove every row or
  // column expect this text.
  if (!t) return "no table";
  std::string out;
  for (const Row& r : t->rows) {
    if (!out.empty()) out += "|";
    for (std::size_t c = 0; c < r.cells.size(); ++c) {
      if (c) out += ",";
      // An empty paragraph adds no characters, so a new row of three empty cells reads ",,".
      for (std::size_t p = 0; p < r.cells[c].paragraphs.size(); ++p)
        out += (p ? "+" : "") + com::Utf16ToUtf8(ParagraphText(r.cells[c].paragraphs[p]));
    }
  }
  return out;
}

TEST(DocumentTables, RowAndColumnEditsAsATable) {
  struct Case {
    const char* name;
    std::function<bool(Document&)> edit;
    bool done;
    std::string shape;
    std::optional<CellRef> caret;  // nullopt: the caret is in the body
  };
  // After a successful edit the caret stands in the cell concerned: the new one for an insertion
  // or split, the one that moved into the place for a deletion. Inserting above {0, 1, 2} gives
  // {0, 1, 2} again, below {0, 1, 0} gives {0, 2, 0}. Repeated deletions name index 0 each time
  // because the rest moves up, and removing the last row or column takes the table along.
  // MergeCells joins two cells unless told otherwise and keeps their paragraphs apart.
  const std::vector<Case> cases = {
      {"row above", [](Document& d) { return d.InsertRow({0, 1, 2}); }, true, "r0c0,r0c1,r0c2|,,|r1c0,r1c1,r1c2", CellRef{0, 1, 2}},
      {"row below", [](Document& d) { return d.InsertRow({0, 1, 0}, true); }, true, "r0c0,r0c1,r0c2|r1c0,r1c1,r1c2|,,", CellRef{0, 2, 0}},
      {"column before", [](Document& d) { return d.InsertColumn({0, 0, 1}); }, true, "r0c0,,r0c1,r0c2|r1c0,,r1c1,r1c2", CellRef{0, 0, 1}},
      {"column behind the last", [](Document& d) { return d.InsertColumn({0, 1, 2}, true); }, true, "r0c0,r0c1,r0c2,|r1c0,r1c1,r1c2,", CellRef{0, 1, 3}},
      {"row deleted", [](Document& d) { return d.DeleteRow({0, 0, 1}); }, true, "r1c0,r1c1,r1c2", CellRef{0, 0, 1}},
      {"column deleted", [](Document& d) { return d.DeleteColumn({0, 1, 0}); }, true, "r0c1,r0c2|r1c1,r1c2", CellRef{0, 1, 0}},
      {"both rows: the table goes", [](Document& d) { return d.DeleteRow({0, 0, 0}) && d.DeleteRow({0, 0, 0}); }, true, "no table", std::nullopt},
      {"every column: the table goes", [](Document& d) { return d.DeleteColumn({0, 0, 0}) && d.DeleteColumn({0, 0, 0}) && d.DeleteColumn({0, 0, 0}); }, true, "no table", std::nullopt},
      {"two cells merged", [](Document& d) { return d.MergeCells({0, 0, 1}); }, true, "r0c0,r0c1+r0c2|r1c0,r1c1,r1c2", CellRef{0, 0, 1}},
      {"a whole row merged", [](Document& d) { return d.MergeCells({0, 1, 0}, 3); }, true, "r0c0,r0c1,r0c2|r1c0+r1c1+r1c2", CellRef{0, 1, 0}},
      {"cell split", [](Document& d) { return d.SplitCell({0, 1, 1}); }, true, "r0c0,r0c1,r0c2|r1c0,r1c1,,r1c2", CellRef{0, 1, 2}},
      {"merge past the row's end refused", [](Document& d) { return d.MergeCells({0, 0, 2}); }, false, "r0c0,r0c1,r0c2|r1c0,r1c1,r1c2", std::nullopt},
      {"merge of one cell refused", [](Document& d) { return d.MergeCells({0, 0, 0}, 1); }, false, "r0c0,r0c1,r0c2|r1c0,r1c1,r1c2", std::nullopt},
      {"no such row", [](Document& d) { return d.InsertRow({0, 2, 0}); }, false, "r0c0,r0c1,r0c2|r1c0,r1c1,r1c2", std::nullopt},
      {"no such table", [](Document& d) { return d.DeleteColumn({1, 0, 0}); }, false, "r0c0,r0c1,r0c2|r1c0,r1c1,r1c2", std::nullopt},
      {"no such column", [](Document& d) { return d.SplitCell({0, 0, 3}); }, false, "r0c0,r0c1,r0c2|r1c0,r1c1,r1c2", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d = Grid();
    const Document before = d;
    // The caret starts in the body, so a caret found in a cell afterwards was put there by the
    // edit. SameContents ignores this move: "before" has its caret in the last cell, and refused
    // edits must still compare equal.
    d.SetCaret({0, 0});
    EXPECT_EQ(c.edit(d), c.done);
    EXPECT_EQ(Shape(d), c.shape);
    if (!c.done) {
      EXPECT_TRUE(d.SameContents(before));
      continue;
    }
    EXPECT_EQ(d.CellAt(d.Caret().line), c.caret);
    EXPECT_EQ(d.LineText(0), u"x");  // the body line before the table stays
    // Undone step by step, the table is as it was; redone, as edited.
    while (!d.SameContents(before) && d.Undo()) {
    }
    // The loop above also ends when there is nothing left to undo, so this check is what tells
    // success from running out. It loops because some cases make several calls, such as three
    // column deletions.
    EXPECT_TRUE(d.SameContents(before));
    while (d.Redo()) {
    }
    EXPECT_EQ(Shape(d), c.shape);
  }
}

TEST(DocumentTables, CellWidthAndRotationAreTheCellsOwn) {
  Document d = Grid();
  const int width = d.TableAt(0)->rows[0].cells[0].widthTw;
  EXPECT_TRUE(d.SplitCell({0, 0, 0}));
  EXPECT_EQ(d.TableAt(0)->rows[0].cells[0].widthTw + d.TableAt(0)->rows[0].cells[1].widthTw, width);
  EXPECT_TRUE(d.SetCellWidth({0, 1, 1}, 2500));
  EXPECT_EQ(d.TableAt(0)->rows[1].cells[1].widthTw, 2500);
  // The split gave row 0 a fourth cell, so the cell above {0, 1, 1} now has index 2, not 1.
  EXPECT_EQ(d.TableAt(0)->rows[0].cells[2].widthTw, width);  // the column's other cell keeps its width
  EXPECT_FALSE(d.SetCellWidth({0, 1, 1}, 0));
  EXPECT_TRUE(d.SetCellRotation({0, 1, 2}, 90));
  EXPECT_FALSE(d.SetCellRotation({0, 1, 2}, 45));
  EXPECT_EQ(d.TableAt(0)->rows[1].cells[2].rotation, 90);
  // The refused rotation of 45 must leave no step behind; otherwise this single Undo would not
  // bring the accepted 90 back to 0.
  EXPECT_TRUE(d.Undo());
  EXPECT_EQ(d.TableAt(0)->rows[1].cells[2].rotation, 0);
}

// A header edited in place: its paragraphs are the lines; copying, pasting and deleting across
// its lines stay in it, tables and breaks are refused there, a new paragraph keeps the stops,
// and the body is untouched.
TEST(DocumentStory, EditingAHeaderInPlaceStaysInTheHeader) {
  Document d = Letter({"Body one", "Body two"});
  Paragraph a = Para("Head {Org=Hope} one");
  a.tabs = {{4320, TabAlign::Right, TabLeader::None}};
  d.Sections()[0].header = {a, Para("Head two")};
  // The header was assigned directly through Sections(), past the editing operations, so the
  // document is told here. The assignment is no undo step: undoing everything at the end stops at
  // this header, not at an empty one.
  d.Changed();
  // This place in the body is remembered while the header is edited; EditBody returns to it below.
  d.SetCaret({1, 4});
  ASSERT_TRUE(d.EditStory(0, false));
  EXPECT_EQ(d.LineCount(), 2);
  EXPECT_EQ(d.LineText(0), u"Head Hope one");
  EXPECT_EQ(d.Caret(), (Position{1, 8}));  // the story's end
  EXPECT_FALSE(d.InsertTable(1, 1));
  EXPECT_FALSE(d.InsertPageBreak());
  EXPECT_FALSE(d.InsertSectionBreak());
  // Copied from the header and pasted into it: the field comes along, the body does not.
  d.Select({0, 5}, {0, 9});
  const Document part = d.Copy();
  EXPECT_EQ(part.LineCount(), 1);
  EXPECT_EQ(part.Fields().size(), 1u);
  d.SetCaret({1, 8});
  d.InsertDocument(part);
  EXPECT_EQ(d.LineText(1), u"Head twoHope");
  // While a story is edited, Fields() answers for the story: the original Org and the pasted one.
  EXPECT_EQ(d.Fields().size(), 2u);
  // Enter keeps the paragraph's stops; a delete across the header's lines joins them.
  d.SetCaret({0, 4});
  d.SplitParagraph();
  EXPECT_EQ(d.LineParagraph(1)->tabs, a.tabs);
  // The split left "Head", " Hope one" and "Head twoHope". Deleting from column 2 of the first to
  // column 4 of the last keeps "He" and " twoHope"; the middle line goes with its field.
  d.DeleteRange({0, 2}, {2, 4});
  EXPECT_EQ(d.LineCount(), 1);
  EXPECT_EQ(d.LineText(0), u"He twoHope");
  d.EditBody();
  EXPECT_EQ(Texts(d), (std::vector<std::string>{"Body one", "Body two"}));
  EXPECT_EQ(d.Caret(), (Position{1, 4}));
  EXPECT_EQ(d.StoryText(0, false), u"He twoHope");
  // Undone step by step, back in the header, to the header as it was.
  while (d.Undo()) {
  }
  // The steps were made in the header, so undoing them from the body switches back to it.
  EXPECT_TRUE(d.EditedStory());
  d.EditBody();
  EXPECT_EQ(d.Sections()[0].header, (std::vector<Paragraph>{a, Para("Head two")}));
  // An empty footer gets a line to type on; an empty line left behind is no footer in RTF.
  ASSERT_TRUE(d.EditStory(0, true));
  EXPECT_EQ(d.LineCount(), 1);
  d.EditBody();
  EXPECT_EQ(WriteRtf(d).find("{\\footer"), std::string::npos);
  // The document has one section, so there is no section 3 whose header could be opened.
  EXPECT_FALSE(d.EditStory(3, false));
}

}  // namespace
}  // namespace richtext
