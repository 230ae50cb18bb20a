// Searching a database: terms, truncation and phrases found in the index, field restrictions,
// weights ranking the hits, the operators, record keys and deleted records.
#include <gtest/gtest.h>

#include "db/Idb.h"
#include "fixture.h"
#include "idb/IrSet.h"
#include "idb/Messages.h"
#include "idb/SearchQuery.h"

namespace {

// A database over one file holding the given records back to back, keyed k1, k2, ...
class SearchDb {
 public:
  // Each record gets an inclusive byte range in the shared file, so the running start must advance
  // by the full size of every record, in the order they were written. For records of 9 and 10
  // bytes the ranges are 0 to 8 and 9 to 18. All records are added before the single Index call.
  // The checks are EXPECT because a constructor cannot use gtest's ASSERT macros.
  explicit SearchDb(const std::vector<std::string>& records) {
    std::string all;
    for (const std::string& r : records) all += r;
    dir.Write("pages.qvc", all);
    db = std::make_unique<IDB>(STRING(dir.Path().c_str()), STRING("qvp"));
    db->ResetDatabase();
    db->SetDefaultDocType(STRING("HTML"));
    int start = 0, n = 0;
    for (const std::string& r : records) {
      RECORD record;
      record.SetKey(STRING(("k" + std::to_string(++n)).c_str()));
      record.SetPath(STRING(dir.Path().c_str()));
      record.SetFileName(STRING("pages.qvc"));
      record.SetDocumentType(STRING("HTML"));
      record.SetRecordStart(start);
      record.SetRecordEnd(start + static_cast<int>(r.size()) - 1);
      db->AddRecord(record);
      start += static_cast<int>(r.size());
    }
    EXPECT_EQ(db->Index(), 1);
    EXPECT_EQ(db->WriteDbInfo(), 1);
  }

  // The keys of the hits of an infix query, best first.
  std::vector<std::string> Keys(const char* infix) {
    // The search takes postfix, so the parser rewrites the infix text first. A query that does not
    // parse fails the test, yet the search still runs, and the query text in the message tells
    // which one it was.
    STRING postfix;
    INFIXPARSER parser(STRING(infix), &postfix);
    EXPECT_EQ(parser.IsValid(), 1) << infix;
    SEARCHQUERY query;
    query.SetPostfix(postfix);
    return KeysOf(db->Search(query));
  }

  // Takes ownership of the set and frees it on return, so callers pass a search result straight in
  // and must not keep it. Sorting has to come before the loop, since the keys are collected in
  // entry order.
  std::vector<std::string> KeysOf(IRSET* found) {
    std::unique_ptr<IRSET> set(found);
    set->SortByScore();
    std::vector<std::string> keys;
    IRSETENTRY e;
    // Entries are numbered from 1 to the total inclusive. An entry holds only an index into the
    // document table, and the key is read from the record found there.
    for (int i = 1; i <= set->GetTotalEntries(); ++i) {
      set->GetEntry(i, &e);
      MDTRECORD r;
      db->GetDocumentTable()->GetEntry(e.GetMdtIndex(), &r);
      STRING key;
      r.GetKey(&key);
      keys.push_back(key.Str());
    }
    return keys;
  }

  // Declared before the database, so it is destroyed after it: members go in reverse order, and
  // the database works on files in this folder.
  TempDir dir;
  std::unique_ptr<IDB> db;
};

using Keys = std::vector<std::string>;

// Wraps the two texts in elements, whose names then serve as the fields "title" and "content" in
// the queries. The texts go in unescaped.
std::string Page(const char* title, const char* content) {
  return std::string("<html><title>") + title + "</title><content>" + content + "</content></html>";
}

TEST(SearchTest, TermsTruncationAndPhrases) {
  // The fourth page has two blanks between "new" and "york", which is why the phrase query finds
  // only k3. The titles are number words, so "title/bank*" must stay empty while "title/o*" picks
  // out "One" alone.
  SearchDb s({Page("One", "a bank."), Page("Two", "banks and banking"), Page("Three", "New York office"),
              Page("Four", "new  york"), Page("Five", "the BANK")});
  struct Case {
    const char* query;
    Keys keys;
  } cases[] = {
      {"bank", {"k1", "k5"}},
      {"bank*", {"k1", "k2", "k5"}},
      {"banking", {"k2"}},
      {"\"new york\"", {"k3"}},
      {"nothing", {}},
      {"content/bank*", {"k1", "k2", "k5"}},
      {"title/bank*", {}},
      {"title/o*", {"k1"}},
  };
  for (const Case& c : cases) {
    Keys got = s.Keys(c.query);
    // Rank does not matter here: the hits are sorted by key to compare with lists written in key
    // order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.keys) << c.query;
  }
}

// Bytes 128 to 255 are word characters and case folding is ASCII only: an accented word is found
// whole, by its stem with "*", and in upper-case ASCII letters around its accented ones, but
// never as the plain letters it resembles nor cut at its accent.
TEST(SearchTest, AccentedWordsAreFoundWhole) {
  // In these literals the letter after a hex escape must not be a hex digit, or it would be
  // absorbed into the escape. Here "m" and "r" end them properly; an "a" to "f" would need the
  // string split in two.
  SearchDb s({Page("Caf\xC3\xA9", "caf\xC3\xA9 cr\xC3\xA8me"), Page("Plain", "cafe creme"),
              Page("Gift", "Spende f\xC3\xBCr M\xC3\xBCller"), Page("Cut", "caf")});
  struct Case {
    const char* query;
    Keys keys;
  } cases[] = {
      {"caf\xC3\xA9", {"k1"}},
      {"CAF\xC3\xA9", {"k1"}},
      {"cafe", {"k2"}},
      {"caf", {"k4"}},
      {"caf*", {"k1", "k2", "k4"}},
      {"cr\xC3\xA8*", {"k1"}},
      {"f\xC3\xBCr", {"k3"}},
      {"m\xC3\xBCller", {"k3"}},
      {"\"spende f\xC3\xBCr\"", {"k3"}},
      {"title/caf\xC3\xA9", {"k1"}},
      {"fur", {}},
  };
  for (const Case& c : cases) {
    Keys got = s.Keys(c.query);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.keys) << c.query;
  }
}

TEST(SearchTest, OperatorsCombineTheTermsSets) {
  // Two terms side by side act as AND, and ANDNOT depends on the order of its operands. In the
  // bracketed case the OR gives k1, k2 and k3, of which only k1 and k3 contain "pear".
  SearchDb s({Page("One", "apple pear"), Page("Two", "apple"), Page("Three", "pear plum")});
  struct Case {
    const char* query;
    Keys keys;
  } cases[] = {
      {"apple AND pear", {"k1"}},
      {"apple pear", {"k1"}},
      {"apple OR plum", {"k1", "k2", "k3"}},
      {"apple ANDNOT pear", {"k2"}},
      {"pear ANDNOT apple", {"k3"}},
      {"apple NEAR pear", {"k1"}},
      {"(apple OR plum) AND pear", {"k1", "k3"}},
  };
  for (const Case& c : cases) {
    Keys got = s.Keys(c.query);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.keys) << c.query;
  }
}

TEST(SearchTest, WeightsRankTheHits) {
  // The word is in the content of k1 and in the title of k2, so whichever field carries weight 5
  // decides the first place. These results are left unsorted, because the order is what is tested.
  SearchDb s({Page("Report", "budget"), Page("Budget", "report"), Page("Other", "nothing")});
  EXPECT_EQ(s.Keys("title/budget:5 or content/budget:1"), (Keys{"k2", "k1"}));
  EXPECT_EQ(s.Keys("title/budget:1 or content/budget:5"), (Keys{"k1", "k2"}));
}

TEST(SearchTest, ATermRunningPastItsRecordIsDropped) {
  // One file cut between "new" and "york": the text at "new" reads on into the next record.
  SearchDb s({"alpha new", " york beta"});
  EXPECT_EQ(s.Keys("\"new york\""), Keys{});
  EXPECT_EQ(s.Keys("york"), Keys{"k2"});
}

TEST(SearchTest, RecordKeysDeletedRecordsAndMissingFields) {
  SearchDb s({Page("One", "apple"), Page("Two", "apple"), Page("Three", "apple")});
  // A record-key term answers that record alone, whatever the other operands.
  QUERYSTACK stack;
  // The stack is filled by hand in postfix order, both operands and then the operator. A plain OR
  // would return all three records, since each contains "apple".
  QUERYTERM apple, key;
  apple.SetTerm(STRING("apple"));
  stack.Push(&apple);
  ATTRIBUTELIST keyAttributes;
  keyAttributes.SetAttribute(STRING("1.2.840.10003.3.5"), 1, 12);
  key.SetTerm(STRING("k2"));
  key.SetAttributes(keyAttributes);
  stack.Push(&key);
  QUERYOPERATOR orOp;
  orOp.SetOperatorType(1);
  stack.Push(&orOp);
  SEARCHQUERY query;
  query.SetQueryStack(stack);
  std::unique_ptr<IRSET> byKey(s.db->Search(query));
  ASSERT_EQ(byKey->GetTotalEntries(), 1);
  IRSETENTRY e;
  byKey->GetEntry(1, &e);
  EXPECT_EQ(e.GetScore(), 1.0);

  // The database is not indexed again after the deletion, so the search itself has to leave k1
  // out.
  ASSERT_EQ(s.db->DeleteRecord(STRING("k1")), 1);
  Keys left = s.Keys("apple");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (Keys{"k2", "k3"}));

  std::vector<std::string> traced;
  // The sink writes into a local vector by reference, so the previous one must be put back before
  // the test returns.
  const auto previous = derozav::SetTraceSink([&](const std::string&, const std::string& l) { traced.push_back(l); });
  EXPECT_EQ(s.Keys("nosuch/apple"), Keys{});
  // A term found nowhere never reaches the field's data: no message.
  EXPECT_EQ(s.Keys("nosuch/zebra"), Keys{});
  derozav::SetTraceSink(previous);
  EXPECT_EQ(traced, (std::vector<std::string>{"Field NOSUCH not present in this index."}));
}

TEST(SearchTest, SoundAlikeWords) {
  // "Robin" shares its opening with the word sought and "Albert" its ending, yet neither may
  // match. The index is asked directly, without the query parser, and KeysOf frees the set.
  SearchDb s({Page("One", "Robert"), Page("Two", "Rupert"), Page("Three", "Robin"), Page("Four", "Albert")});
  Keys found = s.KeysOf(s.db->GetIndex()->SearchPhonetic(STRING("robert"), STRING("")));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Keys{"k1", "k2"}));
}

TEST(SearchTest, TheLocatorRecordNamesTheDatabase) {
  SearchDb s({Page("One", "apple")});
  STRING text("");
  BuildLocatorRecord(*s.db, &text);
  const std::string record = text.Str(), stem = s.dir.File("qvp");
  // With position 0, rfind can only match at the very start, which makes this a prefix test.
  EXPECT_EQ(record.rfind("<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\" ?>\n<!DOCTYPE Locator SYSTEM \"xml.dtd\" >\n<Locator>\n\n"
                         "<Title>\n" + stem + "\n</Title>\n\n",
                         0),
            0u);
  EXPECT_NE(record.find("<Methodology>\nAutomatically generated by ORVANT Zorire\n</Methodology>\n<Control-Identifier>\n" +
                        stem + "\n</Control-Identifier>\n\n"),
            std::string::npos);
  const std::string tail = "\n</Date-of-Last-Modification>\n\n<Record-Source> </Record-Source>\n";
  // Keeps the subtraction below from wrapping around when the record is too short to hold the tail
  // and the eight date characters.
  ASSERT_GT(record.size(), tail.size() + 8);
  EXPECT_EQ(record.substr(record.size() - tail.size()), tail);
  // The date changes with the run, so only its form is checked: eight digits directly before the
  // tail.
  const std::string date = record.substr(record.size() - tail.size() - 8, 8);
  EXPECT_EQ(std::count_if(date.begin(), date.end(), ::isdigit), 8) << date;
}

TEST(SearchTest, DocumentTextIsReadThroughTheFileCache) {
  SearchDb s({Page("One", "apple"), Page("Two", "pear")});
  // Taken after indexing, so that only what the searches themselves open is counted.
  const int before = s.db->GetFileCache().GetCount();
  EXPECT_EQ(s.Keys("pear"), Keys{"k2"});
  EXPECT_EQ(s.Keys("apple"), Keys{"k1"});
  // The one document stays open between probes and searches.
  EXPECT_EQ(s.db->GetFileCache().GetCount(), before + 1);
}

}  // namespace
