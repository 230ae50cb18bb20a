// The checker of page-supplied SQL fragments: accepted forms and hostile ones.
#include <gtest/gtest.h>

#include "data/SqlFragment.h"

namespace events {
namespace {

using data::FragmentAccepted;
using data::FragmentGrammar;

// The third argument names the table prefixes a column may carry. "other.Id = 1" has the same form
// as accepted conditions and is refused for its prefix, so a new accepted case must use one of the
// three prefixes passed below.
TEST(SqlFragment, ConditionsOfTheGrammarOnly) {
  struct Case {
    const char* fragment;
    bool accepted;
  } cases[] = {
      {"tasks.DueDateTime >= #3/5/2008 0:00:00#", true},
      {"tasks.DueDateTime < '3/6/2008 0:00:00' AND (events.FKStatusId = 2 OR events.FKStatusId IS NULL)", true},
      {"NOT dlassignedto.Id <> 0", true},
      {"tasks.Notes IS NOT NULL AND tasks.Name = 'O''Hara'", true},
      {"-1.5 < tasks.Id", true},
      {"", false},
      {"1 = 1; DROP TABLE events_event_tasks", false},
      {"tasks.Name = 'x' -- comment", false},
      {"tasks.Name = 'unterminated", false},
      {"other.Id = 1", false},
      {"tasks.Id IN (SELECT Id FROM events_event_info)", false},
      {"len(tasks.Name) > 1", false},
      {"tasks.Name LIKE '%a%'", false},
      {"(tasks.Id = 1", false},
      {"tasks.Id = 1)", false},
      {"tasks.Id = 1 AND", false},
      {"tasks.Id", false},
      {"#1/1/2000# = #1/1/2000; DELETE#", false},
      {"tasks.Id = 1 /* x */", false},
      {"1e5 = tasks.Id", false},
  };
  // The fragment is streamed into the expectation so that a failure names its case; the line
  // number is the same for the whole table.
  for (const Case& c : cases)
    EXPECT_EQ(FragmentAccepted(c.fragment, FragmentGrammar::Condition, {"tasks", "events", "dlassignedto"}), c.accepted)
        << c.fragment;
}

// The Filter grammar is tried with the prefixes eer and dd, which is why "eea.Name LIKE 'x'" is
// refused although its LIKE is well formed. A list must hold at least one literal: "(1, 2, -3)"
// passes, while "()", "(1,)" and "(dd.Id)" do not.
TEST(SqlFragment, FiltersAddLikeAndListsOfLiterals) {
  struct Case {
    const char* fragment;
    bool accepted;
  } cases[] = {
      {"dd.display LIKE 'A%'", true},
      {"dd.display NOT LIKE '%''s' AND eer.Id IN (1, 2, -3)", true},
      {"NOT eer.FKDonorId IN (4) OR eer.Description IS NULL", true},
      {"eer.Id NOT IN ('a', #1/1/2008#)", true},
      {"eer.Id IN (SELECT Id FROM donor_donors)", false},
      {"eer.Id IN (dd.Id)", false},
      {"eer.Id IN ()", false},
      {"eer.Id IN (1,)", false},
      {"dd.display LIKE", false},
      {"eer.Id NOT = 1", false},
      {"eea.Name LIKE 'x'", false},
      {"dd.display LIKE 'a' ESCAPE '!'", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FragmentAccepted(c.fragment, FragmentGrammar::Filter, {"eer", "dd"}), c.accepted) << c.fragment;
  // The same text and prefixes pass as a Filter in the first case above, so the refusal here comes
  // from the grammar argument alone.
  EXPECT_FALSE(FragmentAccepted("dd.display LIKE 'A%'", FragmentGrammar::Condition, {"eer", "dd"}));
}

// Orderings are checked with an empty prefix list because the accepted columns are bare names,
// bracketed where needed as in [Order]. A position such as "1" is no column and is refused.
TEST(SqlFragment, OrderingsOfColumnsOnly) {
  struct Case {
    const char* fragment;
    bool accepted;
  } cases[] = {
      {"StartDateTime DESC", true},  {"Name, [Order] ASC", true},   {"Name DESC, Id", true},
      {"Name;", false},              {"Name, (SELECT 1)", false},  {"Name DESC DESC", false},
      {"1", false},                  {"Name,", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FragmentAccepted(c.fragment, FragmentGrammar::Ordering, {}), c.accepted) << c.fragment;
}

}  // namespace
}  // namespace events
