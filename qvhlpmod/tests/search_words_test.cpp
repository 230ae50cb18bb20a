// The search words: stop words, stemming, the search text made into the query, and texts made
// of query notation that must not reach the search service as notation.
#include <gtest/gtest.h>

#include "qvhlpmod/SearchUtils.h"

namespace qvhlpmod {
namespace {

TEST(StopWords, ShortWordsAndListedWordsInAnyCase) {
  struct Case {
    const char* word;
    bool stop;
  } cases[] = {
      {"Where", true}, {"where", true}, {"WHERE", true}, {"xy", true}, {"a", true}, {"", true},
      {"the", true},   {"first", true}, {"System", true}, {"yourselves", true},
      {"help", false}, {"donor", false}, {"label", false}, {"wherever2", false},
      // Two characters whose UTF-8 form is longer are still a short word; three are not.
      {"n\xC3\xA9", true}, {"\xC3\xA9t\xC3\xA9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsStopWord(c.word), c.stop) << c.word;
}

TEST(StemWord, IngThenFinalSInTheirLetterCase) {
  struct Case {
    const char* word;
    const char* stem;
  } cases[] = {
      {"Running", "Runn"}, {"labels", "label"}, {"RUNNING", "RUNNING"}, {"LABELS", "LABELS"},
      {"things", "thing"}, {"print", "print"},  {"ing", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StemWord(c.word), c.stem) << c.word;
}

TEST(SearchQuery, EveryWordIsRequiredAsAWordsStartInAnyOfTheThreeFields) {
  struct Case {
    const char* text;
    const char* normalized;
    const char* query;
  } cases[] = {
      {"printing labels", "print label",
       "(keywords/print*:5 or title/print*:4 or content/print*:1) and "
       "(keywords/label*:5 or title/label*:4 or content/label*:1)"},
      {"recurring gift", "recurr gift",
       "(keywords/recurr*:5 or title/recurr*:4 or content/recurr*:1) and "
       "(keywords/gift*:5 or title/gift*:4 or content/gift*:1)"},
      {"the and of", "", "keywords/*:5 or title/*:4 or content/*:1"},
      {"donor", "donor", "(keywords/donor*:5 or title/donor*:4 or content/donor*:1)"},
      // Two spaces leave an empty part, which is dropped like a stop word.
      {"gift  aid", "gift aid",
       "(keywords/gift*:5 or title/gift*:4 or content/gift*:1) and (keywords/aid*:5 or title/aid*:4 or content/aid*:1)"},
      // Stop words are tested before stemming: "thes" is no stop word, its stem "the" stays.
      {"thes", "the", "(keywords/the*:5 or title/the*:4 or content/the*:1)"},
      // A stem of one or two letters would ask for nearly every word: the word is searched whole.
      {"ring things", "ring thing",
       "(keywords/ring*:5 or title/ring*:4 or content/ring*:1) and (keywords/thing*:5 or title/thing*:4 or content/thing*:1)"},
      // Letters are counted as characters: the stem of "\xC3\xA9ts" has two, so the word stays whole.
      {"\xC3\xA9ts", "\xC3\xA9ts", "(keywords/\xC3\xA9ts*:5 or title/\xC3\xA9ts*:4 or content/\xC3\xA9ts*:1)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeSearchText(c.text), c.normalized) << c.text;
    EXPECT_EQ(BuildSearchQuery(NormalizeSearchText(c.text)), c.query) << c.text;
  }
}

TEST(SearchQuery, QueryNotationTypedIsDroppedNotPassedOn) {
  struct Case {
    const char* text;
    const char* normalized;
  } cases[] = {
      {"print near label", "print label"},
      {"print ANDNOT label", "print label"},
      {"(print) || label && gift &! fund", "print label gift fund"},
      {"\"print label\"", "print label"},
      {"title/print donor:5", "titleprint donor5"},
      {"gift* {date}", "gift date"},
      {"back\\slash it's", "backslash it'"},
      {"( ) && || \" / :", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeSearchText(c.text), c.normalized) << c.text;
}

TEST(DocumentQueries, TaskAndFileNameTokensWithTheModule) {
  EXPECT_EQ(TaskQuery("donor", "donor-overview"), "task/XXXdonor-overviewXXX:3 and module/donor");
  EXPECT_EQ(FileQuery("help", "more.qvp"), "filename/YYYmore.qvpYYY:3 and module/help");
  // Names from a URL cannot add notation: blanks are joined, notation dropped.
  EXPECT_EQ(TaskQuery("do(nor", "a b/c:d"), "task/XXXa-bcdXXX:3 and module/donor");
}

}  // namespace
}  // namespace qvhlpmod
