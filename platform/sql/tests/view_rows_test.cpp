// The shape of a view's query as its row count goes: the first source, each left join's key
// columns, what narrows the rows or may gather them into one, and the plain columns of the first
// source by output name; nothing for any query whose rows the text cannot tie to its first source.
#include <gtest/gtest.h>

#include "sql/view_rows.h"

namespace sql {
namespace {

// The shape as one line: "first alias | joined.column=other.otherColumn(<) or joined.column={operand}(<) … |
// flags, where{condition} | name=column …".
std::string Shape(const std::optional<ViewRows>& r) {
  // A refusal prints as a word that no shape can equal, since a shape holds three bars, so one
  // string comparison covers both outcomes.
  if (!r) return "none";
  std::string out = r->first.name + " " + r->first.alias + " |";
  // Joins print in the order the reader lists them, so a swapped pair fails the test. A join with
  // an operand text shows that text in braces and leaves out the other side's alias and column.
  // The trailing < tells a.k = x.id from d.id = a.k, which otherwise print alike.
  for (const auto& j : r->joins)
    out += " " + j.source.name + " " + j.source.alias + "." + j.column + "=" +
           (j.expression.empty() ? j.other + "." + j.otherColumn : "{" + j.expression + "}") + (j.joinedFirst ? "<" : "");
  // An empty condition prints nothing. The braces make stray blanks at the end of a condition
  // visible, and the expected lines below count on that.
  out += std::string(" |") + (r->limited ? " limited" : "") + (r->calls ? " calls" : "") +
         (r->where.empty() ? "" : " where{" + r->where + "}") + " |";
  for (const auto& [name, column] : r->keys) out += " " + name + "=" + column;
  return out;
}

// Each case pairs a statement with its exact line, so a change to the spacing or order in Shape
// means changing the expected lines as well.
TEST(ViewRowsTest, ReadsTheFirstSourceAndItsLeftJoins) {
  // The cases also pin what is left out. Two outputs both named id leave no id in the list, and
  // s.total and the starred columns give no entry. Count inside a sub-select does not set calls,
  // while Max and IIf in the select list do. ORDER BY alone does not set limited, but LIMIT 5
  // does. Quoted names come out without their quotes.
  const std::pair<const char*, const char*> cases[] = {
      {"CREATE VIEW v AS SELECT donor_donors.*, s.total, donor_ext_aggregates.* FROM (donor_donors LEFT JOIN "
       "vw_summary AS s ON donor_donors.id = s.donorId) LEFT JOIN donor_ext_aggregates ON donor_donors.id = "
       "donor_ext_aggregates.FKdonorId",
       "donor_donors donor_donors | vw_summary s.donorId=donor_donors.id donor_ext_aggregates "
       "donor_ext_aggregates.FKdonorId=donor_donors.id | |"},
      {"CREATE VIEW \"v\" AS SELECT \"d\".\"id\" AS donorId, (SELECT Count(*) FROM g WHERE g.donorId = d.id) AS n, "
       "d.display FROM d WHERE EXISTS (SELECT 1 FROM g)",
       "d d | | where{EXISTS (SELECT 1 FROM g)} | donorId=id display=display"},
      {"CREATE VIEW v AS SELECT x.id, x.id AS id FROM donors x LEFT OUTER JOIN a ON (a.k = x.id) ORDER BY x.id LIMIT 5",
       "donors x | a a.k=x.id< | limited |"},
      {"CREATE VIEW v AS SELECT Max(d.id) AS top, IIf(d.a, 1, 0) AS b, d.c c FROM d", "d d | | calls | c=c"},
      {"CREATE VIEW v AS SELECT id FROM d", "d d | | | id=id"},
      {"CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN a ON d.id = a.k LEFT JOIN b ON a.j = b.k", 
       "d d | a a.k=d.id b b.k=a.j | | id=id"},
      // A key compared with an operand: its text as written, up to the condition's end.
      {"CREATE VIEW v AS SELECT k.donorId, t1.giftId FROM (donor_gifts AS k LEFT JOIN payments AS t1 ON t1.id = (SELECT "
       "Max(p.id) FROM payments AS p WHERE p.donorId = k.donorId)) LEFT JOIN donor_gifts AS dg1 ON t1.giftId = dg1.id "
       "WHERE NOT EXISTS (SELECT 1 FROM donor_gifts AS g0 WHERE g0.id < k.id) ORDER BY k.donorId",
       "donor_gifts k | payments t1.id={(SELECT Max(p.id) FROM payments AS p WHERE p.donorId = k.donorId)}< donor_gifts "
       "dg1.id=t1.giftId | where{NOT EXISTS (SELECT 1 FROM donor_gifts AS g0 WHERE g0.id < k.id) } | donorId=donorId"},
      {"CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN a ON ( bv_pick(d.id) = a.id ) LEFT JOIN b ON b.k = d.id",
       "d d | a a.id={bv_pick(d.id) } b b.k=d.id< | | id=id"},
  };
  // The statement is added to the failure message, because the loop's line is the same for all the
  // cases.
  for (const auto& [text, shape] : cases) EXPECT_EQ(Shape(ReadViewRows(text)), shape) << text;
}

// These statements must give no result at all; a partial shape would print as something other than
// none and fail.
TEST(ViewRowsTest, RefusesWhatTheTextCannotTieToTheFirstSource) {
  // DISTINCT, GROUP BY and UNION merge or add rows, and an inner or comma join can drop or
  // multiply them. A join condition has to be one equality with a column of the joined source on
  // one side: a second term, arithmetic after a column, or a.id = a.k is refused. (1) = (d.id)
  // names no column of a, and c.k names a source that the query does not have. Sub-selects and
  // nested joins as sources, a schema prefix, a column list after the view's name and an unclosed
  // string are refused too.
  for (const char* text : {
           "CREATE VIEW v AS SELECT DISTINCT d.id FROM d",
           "CREATE VIEW v AS SELECT d.id FROM d GROUP BY d.id",
           "CREATE VIEW v AS SELECT d.id FROM d UNION SELECT 1",
           "CREATE VIEW v (a) AS SELECT d.id FROM d",
           "CREATE VIEW v AS SELECT d.id FROM d INNER JOIN a ON d.id = a.k",
           "CREATE VIEW v AS SELECT d.id FROM d, a",
           "CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN a USING (id)",
           "CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN a ON d.id = a.k AND a.x = 1",
           "CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN a ON d.id = a.id + 1",
           "CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN a ON a.id = (1) OR 1",
           "CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN a ON a.id = (1) = 1",
           "CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN a ON a.id = d.id + 1",
           "CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN a ON (1) = (d.id)",
           "CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN a ON a.id = a.k",
           "CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN a ON d.id = c.k",
           "CREATE VIEW v AS SELECT d.id FROM (SELECT 1 AS id) AS d",
           "CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN (SELECT k FROM a) AS a ON d.id = a.k",
           "CREATE VIEW v AS SELECT d.id FROM d LEFT JOIN (a LEFT JOIN b ON a.k = b.k) ON d.id = a.k",
           "CREATE VIEW v AS SELECT d.id FROM main.d",
           "CREATE VIEW v AS SELECT 'unclosed FROM d",
       })
    EXPECT_EQ(Shape(ReadViewRows(text)), "none") << text;
}

}  // namespace
}  // namespace sql
