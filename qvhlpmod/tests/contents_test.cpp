// The table of contents' branches: opening one level, closing every level below, and the walk's
// ends.
#include <gtest/gtest.h>

#include "qvhlpmod/Contents.h"

namespace qvhlpmod {
namespace {

// A contents table as rows of depth, shown and expander glyph.
struct Row {
  int depth;
  bool shown;
  std::string glyph;
};

class TableRow : public ContentsRow {
 public:
  TableRow(std::vector<Row>& rows, std::size_t at) : rows_(rows), at_(at) {}
  std::optional<int> Depth() override { return rows_[at_].depth < 0 ? std::nullopt : std::optional<int>(rows_[at_].depth); }
  bool Shown() override { return rows_[at_].shown; }
  void Show(bool shown) override { rows_[at_].shown = shown; }
  std::string Expander() override { return rows_[at_].glyph; }
  void SetExpander(const std::string& glyph) override { rows_[at_].glyph = glyph; }
  std::unique_ptr<ContentsRow> Next() override {
    return at_ + 1 < rows_.size() ? std::make_unique<TableRow>(rows_, at_ + 1) : nullptr;
  }

 private:
  std::vector<Row>& rows_;
  std::size_t at_;
};

std::string Picture(const std::vector<Row>& rows) {
  std::string out;
  for (const Row& r : rows) out += std::to_string(r.depth) + (r.shown ? "+" : "-") + (r.glyph.empty() ? "." : r.glyph) + " ";
  return out;
}

TEST(ExpandChildren, OpensOneLevelAndClosesEveryLevelBelow) {
  // Two top branches; the first holds a leaf and a branch with two leaves; the closing row.
  const std::vector<Row> closed{{1, true, "4"}, {2, false, ""}, {2, false, "4"}, {3, false, ""},
                                {3, false, ""}, {1, true, "4"}, {2, false, ""},  {0, true, ""}};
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
  };
  for (Case& c : cases) {
    TableRow clicked(c.rows, c.clicked);
    EXPECT_EQ(ExpandChildren(clicked), c.opened) << c.name;
    EXPECT_EQ(Picture(c.rows), c.after) << c.name;
  }
}

TEST(ExpandChildren, OpeningThenClosingGivesTheTableBack) {
  std::vector<Row> rows{{1, true, "4"}, {2, false, "4"}, {3, false, ""}, {2, false, ""}, {1, true, "4"}, {0, true, ""}};
  const std::string before = Picture(rows);
  TableRow top(rows, 0), inner(rows, 1);
  ExpandChildren(top);
  ExpandChildren(inner);
  EXPECT_EQ(Picture(rows), "1+6 2+6 3+. 2+. 1+4 0+. ");
  ExpandChildren(top);
  EXPECT_EQ(Picture(rows), before);
}

}  // namespace
}  // namespace qvhlpmod
