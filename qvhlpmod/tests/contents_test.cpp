// The table of contents' branches: opening one level, closing every level below, and the walk's
// ends.
#include <gtest/gtest.h>

#include <map>

#include "com/late.h"
#include "qvhlpmod/Contents.h"

namespace qvhlpmod {
namespace {

// A contents table as rows of depth, shown and expander glyph.
struct Row {
  // A negative depth stands for a row that has none; TableRow reports it as nullopt.
  int depth;
  bool shown;
  // "4" is the glyph of a closed branch, "6" that of an open one, and an empty text means a row
  // without an expander.
  std::string glyph;
};

// A row is just a position in a shared vector: what the walk changes through one TableRow is seen
// through the others, and the vector must outlive them.
class TableRow : public ContentsRow {
 public:
  TableRow(std::vector<Row>& rows, std::size_t at) : rows_(rows), at_(at) {}
  std::optional<int> Depth() override { return rows_[at_].depth < 0 ? std::nullopt : std::optional<int>(rows_[at_].depth); }
  bool Shown() override { return rows_[at_].shown; }
  void Show(bool shown) override { rows_[at_].shown = shown; }
  std::string Expander() override { return rows_[at_].glyph; }
  void SetExpander(const std::string& glyph) override { rows_[at_].glyph = glyph; }
  std::unique_ptr<ContentsRow> Next() override {
    // Null after the last row is how the walk learns that the table has ended.
    return at_ + 1 < rows_.size() ? std::make_unique<TableRow>(rows_, at_ + 1) : nullptr;
  }

 private:
  std::vector<Row>& rows_;
  std::size_t at_;
};

// Writes a row as its depth, "+" for shown or "-" for hidden, then the glyph or "." for none, so
// {2, false, "4"} reads "2-4 ". One string compare thus covers the whole table, including rows
// that must stay untouched.
std::string Picture(const std::vector<Row>& rows) {
  std::string out;
  for (const Row& r : rows) out += std::to_string(r.depth) + (r.shown ? "+" : "-") + (r.glyph.empty() ? "." : r.glyph) + " ";
  return out;
}

TEST(ExpandChildren, OpensOneLevelAndClosesEveryLevelBelow) {
  // Two top branches; the first holds a leaf and a branch with two leaves; the closing row.
  const std::vector<Row> closed{{1, true, "4"}, {2, false, ""}, {2, false, "4"}, {3, false, ""},
                                {3, false, ""}, {1, true, "4"}, {2, false, ""},  {0, true, ""}};
  // The cases hold their own copies of the rows, since expanding writes into them. The result is
  // true when the branch was opened, and false when it was closed or had no row below it.
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::size_t clicked;
    const char* after;
    bool opened;
  } cases[] = {
      {"open the first branch: only its own level", closed, 0, "1+6 2+. 2+4 3-. 3-. 1+4 2-. 0+. ", true},
      {"open the last branch: the closing row ends it", closed, 5, "1+4 2-. 2-4 3-. 3-. 1+6 2+. 0+. ", true},
      {"close with an open branch inside: all hidden, inner glyph closed",
       {{1, true, "6"}, {2, true, ""}, {2, true, "6"}, {3, true, ""}, {3, true, ""}, {1, true, "4"}, {2, false, ""}, {0, true, ""}},
       0, "1+4 2-. 2-4 3-. 3-. 1+4 2-. 0+. ", false},
      {"open an inner branch", {{1, true, "6"}, {2, true, ""}, {2, true, "4"}, {3, false, ""}, {3, false, ""}, {1, true, "4"}}, 2,
       "1+6 2+. 2+6 3+. 3+. 1+4 ", true},
      {"a row without depth ends the walk", {{1, true, "4"}, {2, false, ""}, {-1, false, ""}, {2, false, ""}}, 0,
       "1+6 2+. -1-. 2-. ", true},
      {"the last row: nothing below", {{1, true, "4"}}, 0, "1+4 ", false},
      {"the next row without depth: the glyph turns alone", {{1, true, "4"}, {-1, false, ""}, {2, false, ""}}, 0,
       "1+6 -1-. 2-. ", true},
  };
  // Taken by reference, so that Picture reads the same rows that the clicked row changed.
  for (Case& c : cases) {
    TableRow clicked(c.rows, c.clicked);
    EXPECT_EQ(ExpandChildren(clicked), c.opened) << c.name;
    EXPECT_EQ(Picture(c.rows), c.after) << c.name;
  }
}

TEST(ExpandChildren, OpeningThenClosingGivesTheTableBack) {
  std::vector<Row> rows{{1, true, "4"}, {2, false, "4"}, {3, false, ""}, {2, false, ""}, {1, true, "4"}, {0, true, ""}};
  const std::string before = Picture(rows);
  // Both rows work on the one table, as two clicks on a page would.
  TableRow top(rows, 0), inner(rows, 1);
  ExpandChildren(top);
  ExpandChildren(inner);
  EXPECT_EQ(Picture(rows), "1+6 2+6 3+. 2+. 1+4 0+. ");
  // The inner branch is still open at this point. Closing the top one has to turn its glyph back
  // to "4" as well, or the table would differ from the picture taken before.
  ExpandChildren(top);
  EXPECT_EQ(Picture(rows), before);
}

// A node of a page as the pane's page lends it to the program: an element (a row, a cell, the
// expander) or the text between rows, with the members the rows are reached through.
class PageNode : public com::Object {
 public:
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<PageNode>("HTMLElement")
        .Method("getAttribute", &PageNode::GetAttribute)
        .Method("setAttribute", &PageNode::SetAttribute)
        .Get("nextSibling", &PageNode::NextSibling)
        .Get("nodeType", &PageNode::NodeType)
        .Get("style", &PageNode::Style)
        .Property("display", &PageNode::Display, &PageNode::SetDisplay)
        .Get("cells", &PageNode::Cells)
        .Method("item", &PageNode::Item)
        .Get("firstElementChild", &PageNode::FirstElementChild)
        .Property("innerHTML", &PageNode::InnerHtml, &PageNode::SetInnerHtml)
        .Done();
    return table;
  }
  com::Variant GetAttribute(const std::string& name) {
    const auto it = attributes.find(name);
    // A missing attribute is Null, as in a page, and not an empty text; the text nodes between the
    // rows answer this way for "depth".
    return it == attributes.end() ? com::Variant::Null() : com::Variant(it->second);
  }
  void SetAttribute(const std::string& name, const std::string& value) { attributes[name] = value; }
  com::Variant NextSibling() { return next ? com::Variant(next) : com::Variant::Null(); }
  // The DOM's numbers: 3 for a text node, 1 for an element.
  std::int32_t NodeType() const { return text ? 3 : 1; }
  com::Variant Style() { return com::Variant(com::ComPtr<PageNode>(this)); }  // the row is its own style
  std::string Display() const { return display; }
  void SetDisplay(const std::string& value) { display = value; }
  // The row also stands in for its cell collection, so item() is then asked of the row itself.
  com::Variant Cells() { return com::Variant(com::ComPtr<PageNode>(this)); }
  // Counted from 0; an index outside the row gives Null.
  com::Variant Item(std::int32_t at) { return at >= 0 && at < static_cast<int>(cells.size()) ? com::Variant(cells[at]) : com::Variant::Null(); }
  com::Variant FirstElementChild() { return child ? com::Variant(child) : com::Variant::Null(); }
  std::string InnerHtml() const { return html; }
  void SetInnerHtml(const std::string& value) { html = value; }

  std::map<std::string, std::string> attributes;
  com::ComPtr<PageNode> next, child;
  std::vector<com::ComPtr<PageNode>> cells;
  std::string display, html;
  bool text = false;
};

// A row of depth d with its expander (or none) in cell d; rows joined by text nodes.
com::ComPtr<PageNode> PageRowOf(int depth, const std::string& glyph, const std::string& display) {
  auto row = com::MakeObject<PageNode>();
  row->attributes["depth"] = std::to_string(depth);
  row->display = display;
  // A row of depth 0 still gets one cell, so there is a last cell to look at in any row.
  for (int i = 0; i < std::max(depth, 1); ++i) row->cells.push_back(com::MakeObject<PageNode>());
  if (!glyph.empty() && depth >= 1) {
    // The expander sits in the last of the cells: a row of depth 2 has two, and its expander is in
    // cells[1]. The glyph is kept both as the element's text and as its "state", and the test
    // expects the two to change together.
    row->cells[depth - 1]->child = com::MakeObject<PageNode>();
    row->cells[depth - 1]->child->html = glyph;
    row->cells[depth - 1]->child->attributes["state"] = glyph;
  }
  return row;
}

TEST(ExpandChildren, ReachesThePagesRowsPastTheTextBetweenThem) {
  std::vector<com::ComPtr<PageNode>> rows{PageRowOf(1, "4", ""), PageRowOf(2, "4", "none"), PageRowOf(3, "", "none"),
                                          PageRowOf(2, "", "none"), PageRowOf(1, "4", ""), PageRowOf(0, "", "")};
  // Stops before the last row, whose next stays null and so ends the page.
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    auto space = com::MakeObject<PageNode>();
    space->text = true;
    space->attributes.clear();
    space->next = rows[i + 1];
    rows[i]->next = space;
  }
  // Gives null for a row built without a glyph, so it may be read through only for rows 0, 1 and
  // 4.
  const auto glyph = [&](std::size_t at) { return rows[at]->cells[rows[at]->cells.size() - 1]->child; };
  // Opening row 0 shows rows 1 and 3, its own level. Row 2 lies one level deeper and stays at
  // "none"; row 4 is the next top branch and is not touched.
  EXPECT_TRUE(ExpandChildren(*PageRow(com::Variant(rows[0]))));
  EXPECT_EQ(rows[1]->display, "");
  EXPECT_EQ(rows[2]->display, "none");
  EXPECT_EQ(rows[3]->display, "");
  EXPECT_EQ(rows[4]->display, "");
  EXPECT_EQ(glyph(0)->html, "6");
  EXPECT_EQ(glyph(0)->attributes["state"], "6");  // what the style sheet draws by
  EXPECT_TRUE(ExpandChildren(*PageRow(com::Variant(rows[1]))));
  EXPECT_EQ(rows[2]->display, "");
  // Closing the outer branch while the inner one is open hides rows 1 to 3 and puts the inner
  // glyph back to "4".
  EXPECT_FALSE(ExpandChildren(*PageRow(com::Variant(rows[0]))));
  for (std::size_t at : {1u, 2u, 3u}) EXPECT_EQ(rows[at]->display, "none") << at;
  EXPECT_EQ(glyph(1)->html, "4");
  EXPECT_EQ(glyph(0)->attributes["state"], "4");
}

}  // namespace
}  // namespace qvhlpmod
