// Result sets and the query stack.
#include <gtest/gtest.h>

#include <memory>

#include "fixture.h"
#include "idb/IdbObj.h"
#include "idb/IrSet.h"
#include "idb/Mdt.h"

namespace {

// A database of ten records, enough for scoring.
class TenRecords : public IDBOBJ {
 public:
  // Pass i writes key k(i+1) with the range i*10 to i*10+9, so k3 covers 20 to 29. Entries count
  // the table from 1, which makes index 5 the record k5. The keys and ranges expected by the
  // result table and dump tests follow from this layout.
  TenRecords() : Mdt(STRING(Dir.File("db").c_str()), 0) {
    for (uint32_t i = 0; i < 10; ++i) {
      MDTRECORD r;
      r.SetKey(STRING(("k" + std::to_string(i + 1)).c_str()));
      r.SetPath(STRING("/help/"));
      r.SetFileName(STRING("a.qvc"));
      r.SetLocalRecordStart(i * 10);
      r.SetLocalRecordEnd(i * 10 + 9);
      // Marks only the fifth record, k5, as deleted. The result table and dump tests refer to it
      // by index 5.
      r.SetDeleted(i == 4);
      Mdt.AddEntry(r);
    }
  }
  void AddFieldDefinition(const FIELDDEF&) override {}
  int IsStopWord(const char*, int) override { return 0; }
  int ParseWords(const STRING&, char*, int, int, int*, int) override { return 0; }
  MDT* GetDocumentTable() override { return &Mdt; }
  // Members are built in declaration order and the constructor takes the table's path from Dir, so
  // Dir has to stay declared before Mdt. It is then also destroyed after the table.
  TempDir Dir;
  MDT Mdt;
};

// The index is the record's place in the document table, counted from 1. The score can stay 0
// where a test looks only at membership or lets ComputeScores fill it in.
IRSETENTRY Entry(int index, int hits, double score = 0.0) {
  IRSETENTRY e;
  e.SetMdtIndex(index);
  e.SetHitCount(hits);
  e.SetScore(score);
  return e;
}

std::vector<int> Indexes(const IRSET& set) {
  std::vector<int> out;
  // GetEntry counts from 1, so the loop includes the total. Indexes are listed in the order the
  // set holds them, which lets callers check sorting as well as membership.
  for (int i = 1; i <= set.GetTotalEntries(); ++i) {
    IRSETENTRY e;
    set.GetEntry(i, &e);
    out.push_back(e.GetMdtIndex());
  }
  return out;
}

// Answers the first entry found for the record, which matters in the copy test, where record 2 is
// held twice. The -1 for a missing record equals none of the expected scores, so an absent entry
// fails the comparison.
double ScoreOf(const IRSET& set, int index) {
  for (int i = 1; i <= set.GetTotalEntries(); ++i) {
    IRSETENTRY e;
    set.GetEntry(i, &e);
    if (e.GetMdtIndex() == index) return e.GetScore();
  }
  return -1;
}

TEST(IrSetTest, ScoresTermsAgainstTheTableSize) {
  TenRecords db;
  // The figures equal weight times hits over the square root of 10: 3 / 3.16228 = 0.94868 and 1 /
  // 3.16228 = 0.31623. Weight 3 turns them into 2.84605 and 0.94868.
  const struct { int weight; double first, second; } cases[] = {{1, 0.94868, 0.31623}, {3, 2.84605, 0.94868}};
  for (const auto& c : cases) {
    IRSET set(&db);
    // Before any score is seen the maximum is low and the minimum high, so the first score in
    // between replaces both.
    EXPECT_DOUBLE_EQ(set.GetMaxScore(), 0.0);
    EXPECT_DOUBLE_EQ(set.GetMinScore(), 999999.0);
    set.AppendEntry(Entry(2, 3));
    set.AppendEntry(Entry(6, 1));
    set.ComputeScores(c.weight);
    EXPECT_NEAR(ScoreOf(set, 2), c.first, 1e-5);
    EXPECT_NEAR(ScoreOf(set, 6), c.second, 1e-5);
    EXPECT_NEAR(set.GetMaxScore(), c.first, 1e-5);
    EXPECT_NEAR(set.GetMinScore(), c.second, 1e-5);
  }
}

TEST(IrSetTest, SortsByIndexAndByScore) {
  TenRecords db;
  IRSET set(&db);
  set.AppendEntry(Entry(7, 1, 0.5));
  set.AppendEntry(Entry(3, 1, 0.9));
  set.AppendEntry(Entry(2, 1, 0.5));
  // Scores run from high to low. Records 7 and 2 tie at 0.5, and the lower index comes first
  // although 7 was appended before 2.
  set.SortByScore();
  EXPECT_EQ(Indexes(set), (std::vector<int>{3, 2, 7}));
  // Sorting by index runs from the highest index down, the opposite direction to the tie rule
  // above.
  set.SortByIndex();
  EXPECT_EQ(Indexes(set), (std::vector<int>{7, 3, 2}));
}

TEST(IrSetTest, CombinesSets) {
  TenRecords db;
  const auto make = [&](std::vector<IRSETENTRY> entries) {
    auto set = std::make_unique<IRSET>(&db);
    for (const auto& e : entries) set->AppendEntry(e);
    return set;
  };
  auto left = make({Entry(1, 1, 0.2)});
  auto right = make({Entry(1, 4, 0.3), Entry(2, 1, 0.1)});
  // The set called receives the result, and the argument is only lent through get(). Record 1 is
  // in both, so its scores add up to 0.3 + 0.2 = 0.5. The result is ordered by falling index.
  right->Or(left.get());
  EXPECT_EQ(Indexes(*right), (std::vector<int>{2, 1}));
  EXPECT_NEAR(ScoreOf(*right, 1), 0.5, 1e-12);
  EXPECT_NEAR(ScoreOf(*right, 2), 0.1, 1e-12);

  auto a = make({Entry(1, 1, 1), Entry(2, 1, 1), Entry(3, 2, 1)});
  auto b = make({Entry(2, 3, 0.5), Entry(3, 1, 0.5), Entry(4, 1, 0.5)});
  b->And(a.get());
  EXPECT_EQ(Indexes(*b), (std::vector<int>{3, 2}));
  IRSETENTRY e;
  // Falling order puts record 3 first. Its hits add up to 1 + 2 = 3 and its scores to 0.5 + 1 =
  // 1.5.
  b->GetEntry(1, &e);
  EXPECT_EQ(e.GetHitCount(), 3);
  EXPECT_DOUBLE_EQ(e.GetScore(), 1.5);

  // Evaluated on the right operand with the left one as argument: left without right.
  auto l = make({Entry(1, 1), Entry(2, 1), Entry(3, 1)});
  auto r = make({Entry(2, 1)});
  r->AndNot(l.get());
  EXPECT_EQ(Indexes(*r), (std::vector<int>{3, 1}));

  auto empty = make({});
  auto some = make({Entry(5, 1)});
  some->And(empty.get());
  EXPECT_EQ(some->GetTotalEntries(), 0);
  auto none = make({});
  auto other = make({Entry(5, 1)});
  none->Or(other.get());
  EXPECT_EQ(Indexes(*none), (std::vector<int>{5}));
}

// An argument gathered from several sets may hold one record twice: the combined set counts
// the entries it keeps, one per record.
TEST(IrSetTest, AnArgumentHoldingARecordTwiceLeavesOneEntryOfIt) {
  TenRecords db;
  const auto make = [&](std::vector<int> indexes) {
    auto set = std::make_unique<IRSET>(&db);
    for (int i : indexes) set->AppendEntry(Entry(i, 1, 0.5));
    return set;
  };
  struct Case {
    bool andNot;
    // self is the set called and takes the result, other is the argument. In the AndNot case
    // record 7 is not in other, so it removes nothing and does not appear in the result either.
    std::vector<int> self, other, kept;
  };
  const Case cases[] = {
      {false, {2, 3}, {2, 2}, {2}},
      {true, {7}, {2, 2, 3}, {3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.andNot ? "AndNot" : "And");
    auto self = make(c.self);
    auto other = make(c.other);
    if (c.andNot) self->AndNot(other.get());
    else self->And(other.get());
    EXPECT_EQ(Indexes(*self), c.kept);
    // The capacity must equal the number of kept entries. Counting record 2 twice would give 2
    // instead of 1 for And, and 3 instead of 2 for AndNot.
    EXPECT_EQ(self->GetCapacity(), static_cast<int>(c.kept.size()));
  }
}

TEST(IrSetTest, CopyStartsOverAndMergesEntriesOfOneRecord) {
  TenRecords db;
  IRSET set(&db);
  for (int i = 1; i <= 3; ++i) set.AppendEntry(Entry(i, i));
  set.ComputeScores(1);
  // Appended after scoring, so the 0.25 is not recomputed. AppendEntry does not merge, which
  // leaves the set with four entries, two of them for record 2.
  set.AppendEntry(Entry(2, 7, 0.25));
  std::unique_ptr<QUERYOBJ> copy(set.Duplicate());
  auto* copied = static_cast<IRSET*>(copy.get());
  EXPECT_EQ(Indexes(*copied), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(copied->GetDbPtr(), &db);
  // Record 2's second entry adds its score, not its hits, and is the only score the range saw.
  IRSETENTRY two;
  copied->GetEntry(2, &two);
  EXPECT_EQ(two.GetHitCount(), 2);
  EXPECT_DOUBLE_EQ(two.GetScore(), ScoreOf(set, 2) + 0.25);
  EXPECT_DOUBLE_EQ(copied->GetMaxScore(), 0.25);
  EXPECT_DOUBLE_EQ(copied->GetMinScore(), 0.25);
  // Unlike an And or AndNot result, a copy's capacity is not cut down to its entries.
  EXPECT_EQ(copied->GetCapacity(), 1000);
  IRSET plain(&db);
  for (int i = 1; i <= 3; ++i) plain.AppendEntry(Entry(i, i));
  // This set is scored too but holds no record twice. Copying it merges nothing, so the copy's
  // range stays at its start values.
  plain.ComputeScores(1);
  std::unique_ptr<QUERYOBJ> fresh(plain.Duplicate());
  EXPECT_DOUBLE_EQ(static_cast<IRSET*>(fresh.get())->GetMaxScore(), 0.0);
  EXPECT_DOUBLE_EQ(static_cast<IRSET*>(fresh.get())->GetMinScore(), 999999.0);
  // The entries are copied, not the attributes: a duplicate has none, and a set copied into
  // keeps its own.
  const auto fieldOf = [](const QUERYOBJ& o) {
    ATTRIBUTELIST a;
    STRING field("");
    o.GetAttributes(&a);
    a.GetFieldName(&field);
    return field.Str();
  };
  ATTRIBUTELIST title, body;
  title.SetFieldName(STRING("title"));
  body.SetFieldName(STRING("body"));
  plain.SetAttributes(title);
  std::unique_ptr<QUERYOBJ> bare(plain.Duplicate());
  EXPECT_EQ(fieldOf(*bare), "");
  IRSET own(&db);
  own.SetAttributes(body);
  own.CopyFrom(plain);
  // Field names are read back in upper case, so body becomes BODY.
  EXPECT_EQ(fieldOf(own), "BODY");
  EXPECT_EQ(Indexes(own), (std::vector<int>{1, 2, 3}));
}

TEST(IrSetTest, ResultTablesSkipDeletedRecordsAndFillRanges) {
  TenRecords db;
  IRSET set(&db);
  set.AppendEntry(Entry(5, 1, 0.7));  // deleted
  set.AppendEntry(Entry(3, 1, 0.4));
  // Without arguments the table leaves out deleted records: k5 is dropped and k3 becomes entry 1.
  std::unique_ptr<RESULTTABLE> table(set.MakeResultTable());
  ASSERT_EQ(table->GetTotalEntries(), 1);
  RESULT r;
  table->GetEntry(1, &r);
  STRING key;
  r.GetKey(&key);
  EXPECT_EQ(key.Str(), "k3");
  EXPECT_EQ(r.GetRecordStart(), 20);
  EXPECT_EQ(r.GetRecordEnd(), 29);
  set.SetDocumentTable(&db.Mdt);
  // The form with a range keeps the deleted k5. After both calls the table holds two entries, not
  // four.
  std::unique_ptr<RESULTTABLE> range(set.MakeResultTable(0, 2));
  set.FillResults(0, 2, range.get());
  ASSERT_EQ(range->GetTotalEntries(), 2);
  range->GetEntry(1, &r);
  r.GetKey(&key);
  EXPECT_EQ(key.Str(), "k5");
  EXPECT_DOUBLE_EQ(r.GetScore(), 0.7);
}

// The dump lists every entry, deleted records included, with its path, file, key and range.
TEST(IrSetTest, DumpWritesAHeaderAndTwoLinesPerEntry) {
  TenRecords db;
  IRSET set(&db);
  set.AppendEntry(Entry(5, 1, 0.7));  // deleted
  set.AppendEntry(Entry(2, 2, 0.3));
  // Capturing has to begin before Dump writes. The number after Result# is the entry's position in
  // the set, not its table index.
  testing::internal::CaptureStderr();
  set.Dump();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\nIRSET Dump:\n"
            "   -Result#1 /help/a.qvc\n    Key=k5 [40, 49]\n"
            "   -Result#2 /help/a.qvc\n    Key=k2 [10, 19]\n");
}

TEST(QueryStackTest, CopiesAreDeepAndInOrder) {
  auto stack = std::make_unique<QUERYSTACK>();
  QUERYTERM a, b;
  a.SetTerm(STRING("a"));
  b.SetTerm(STRING("b"));
  ATTRIBUTELIST attributes;
  attributes.SetFieldName(STRING("title"));
  b.SetAttributes(attributes);
  QUERYOPERATOR op;
  op.SetOperatorType(1);
  // The operands are locals, yet the objects popped later are deleted, so what comes out must be
  // separate heap objects that the caller owns.
  stack->Push(&a);
  stack->Push(&b);
  stack->Push(&op);
  QUERYSTACK copy;
  copy = *stack;
  // Destroying the source first means that an object still shared with it would be gone by the
  // time the copy is popped.
  stack.reset();
  QUERYOBJ* top;
  ASSERT_NE(copy.Pop(&top), nullptr);
  EXPECT_EQ(top->GetObjectType(), 2);
  EXPECT_EQ(top->GetOperatorType(), 1);
  delete top;
  copy.Pop(&top);
  STRING term, field;
  top->GetTerm(&term);
  ATTRIBUTELIST got;
  top->GetAttributes(&got);
  got.GetFieldName(&field);
  EXPECT_EQ(term.Str(), "b");
  EXPECT_EQ(field.Str(), "TITLE");
  delete top;
  copy.Pop(&top);
  top->GetTerm(&term);
  EXPECT_EQ(term.Str(), "a");
  delete top;
  // Popping an empty stack returns null and also sets the output pointer to null, so top does not
  // keep the object just deleted.
  EXPECT_EQ(copy.Pop(&top), nullptr);
  EXPECT_EQ(top, nullptr);
  copy.Reverse();
  EXPECT_EQ(copy.Pop(&top), nullptr);
  // Reversing a stack of one object leaves that object on top.
  auto* only = new QUERYOPERATOR;
  // PushObject stores the pointer itself: Pop gives back the same address. The test deletes it
  // once, after it has left the stack.
  copy.PushObject(only);
  copy.Reverse();
  EXPECT_EQ(copy.Pop(&top), only);
  EXPECT_EQ(copy.Pop(&top), nullptr);
  delete only;
  IRSETENTRY e;
  // A new entry's score starts at 0, so one increment of 0.5 is the whole score.
  e.IncScore(0.5);
  EXPECT_DOUBLE_EQ(e.GetScore(), 0.5);
}

// A stack given itself keeps its objects rather than emptying itself before copying.
TEST(QueryStackTest, AStackAssignedToItselfKeepsItsObjects) {
  QUERYSTACK stack;
  QUERYTERM a;
  a.SetTerm(STRING("a"));
  QUERYOPERATOR op;
  op.SetOperatorType(3);
  stack.Push(&a);
  stack.Push(&op);
  // Through the reference, source and target of the assignment are the same object. Both entries
  // must survive in their order, the operator on top.
  QUERYSTACK& same = stack;
  stack = same;
  QUERYOBJ* top;
  ASSERT_NE(stack.Pop(&top), nullptr);
  EXPECT_EQ(top->GetOperatorType(), 3);
  delete top;
  ASSERT_NE(stack.Pop(&top), nullptr);
  STRING term;
  top->GetTerm(&term);
  EXPECT_EQ(term.Str(), "a");
  delete top;
  EXPECT_EQ(stack.Pop(&top), nullptr);
}

}  // namespace
