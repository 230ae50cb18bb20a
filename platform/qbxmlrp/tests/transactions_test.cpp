// Journal entries and the transaction-wide requests: balance, references, postings into the
// balances, deleting, voiding, the cleared status, a list record in use, and the deleted
// records' query.
#include "peer_fixture.h"
#include "testing/sqlite_query.h"

namespace qbxmlrp_test {
namespace {

// Enters journal entries through XML requests and checks what they do to account balances,
// queries, deletes and the cleared status. The helpers build on each other: Line makes one side,
// Entry wraps the lines in an add with a fixed date and number, and Balance reads an account back
// through a query. Customer Ada is there from the start as an entity for lines to name. Some tests
// also look into the company's SQLite file, for what the replies do not show, and the last one
// closes the company first to change its table by hand.
class ResponderTransactions : public PeerTest {
 protected:
  void SetUp() override {
    PeerTest::SetUp();
    Send(CustomerAdd("Ada"));
  }
  // `side` is Debit or Credit and completes both the opening and the closing tag. `more` goes
  // behind the amount, the place for the entity and class references.
  static std::string Line(const char* side, const std::string& account, const char* amount, const std::string& more = "") {
    return std::string("<Journal") + side + "Line><AccountRef><FullName>" + account + "</FullName></AccountRef><Amount>" + amount +
           "</Amount>" + more + "</Journal" + side + "Line>";
  }
  // Returns the whole reply, so that a caller can take the status, the TxnID or a line's id from
  // it. The number G-1 is the same for each entry made this way; tests that tell entries apart by
  // number build their own request.
  std::string Entry(const std::string& lines) {
    return Send("<JournalEntryAddRq><JournalEntryAdd><TxnDate>2026-12-01</TxnDate><RefNumber>G-1</RefNumber>" + lines +
                "</JournalEntryAdd></JournalEntryAddRq>");
  }
  std::string Balance(const std::string& account) {
    return At(Send("<AccountQueryRq><FullName>" + account + "</FullName></AccountQueryRq>"), "//AccountRet/Balance");
  }
};

TEST_F(ResponderTransactions, ABalancedEntryPostsEveryLineAndReferencesAreChecked) {
  std::string reply = Entry(Line("Debit", "Checking", "150.00") +
                            Line("Credit", "Contributions:Individual Gifts", "150.00",
                                 "<EntityRef><FullName>Ada</FullName></EntityRef><ClassRef><FullName>Unrestricted</FullName></ClassRef>"));
  EXPECT_EQ(At(reply, "//JournalEntryAddRs/@statusCode"), "0");
  EXPECT_EQ(At(reply, "count(//JournalEntryRet/JournalDebitLine|//JournalEntryRet/JournalCreditLine)"), "2");
  EXPECT_EQ(At(reply, "//JournalCreditLine/EntityRef/FullName"), "Ada");
  EXPECT_EQ(Balance("Checking"), "150.00");
  // The credit reads as a positive 150.00 here just as the debit does on Checking, so the balance
  // is not simply debits less credits.
  EXPECT_EQ(Balance("Contributions:Individual Gifts"), "150.00");

  // The first entry is out of balance by one cent, 10.00 against 9.99. The others balance, so
  // their 3140 comes from the unknown account, entity or class alone.
  struct Case {
    std::string lines;
    const char* code;
  } refused[] = {
      {Line("Debit", "Checking", "10.00") + Line("Credit", "Contributions", "9.99"), "3180"},
      {Line("Debit", "Nowhere", "10.00") + Line("Credit", "Contributions", "10.00"), "3140"},
      {Line("Debit", "Checking", "10.00") + Line("Credit", "Contributions", "10.00", "<EntityRef><FullName>Nobody</FullName></EntityRef>"), "3140"},
      {Line("Debit", "Checking", "10.00") + Line("Credit", "Contributions", "10.00", "<ClassRef><FullName>Nope</FullName></ClassRef>"), "3140"},
  };
  for (const Case& c : refused) EXPECT_EQ(At(Entry(c.lines), "//JournalEntryAddRs/@statusCode"), c.code) << c.lines;
  EXPECT_EQ(Balance("Checking"), "150.00");
  // Only the two lines of the accepted entry are in the table: a refused entry leaves no posting
  // behind, not even for its valid line.
  EXPECT_EQ(testing_support::SqliteQuery(peer->DefaultCompany(), "SELECT count(*) FROM postings"), "2");
}

TEST_F(ResponderTransactions, EntryQueriesFilterByDateNameAccountAndNumberWithOrWithoutLines) {
  // The date macros below count from this clock: ThisMonthToDate takes in the two December entries
  // and LastMonth the one of November 20.
  peer->Control({"clock", "1797336000"});  // 2026-12-15
  Send(CustomerAdd("Ada:Gala"));
  // Unlike Entry, this sets the date and number per entry and derives the memo from the number,
  // which the check of "batch G-1" at the end relies on.
  const auto add = [&](const char* date, const char* ref, const std::string& lines) {
    return At(Send(std::string("<JournalEntryAddRq><JournalEntryAdd><TxnDate>") + date + "</TxnDate><RefNumber>" + ref +
                   "</RefNumber><Memo>batch " + ref + "</Memo>" + lines + "</JournalEntryAdd></JournalEntryAddRq>"),
              "//JournalEntryAddRs/@statusCode");
  };
  const std::string ada = "<EntityRef><FullName>Ada</FullName></EntityRef>";
  ASSERT_EQ(add("2026-12-01", "G-1", Line("Debit", "Checking", "10.00") + Line("Credit", "Contributions:Individual Gifts", "10.00", ada)), "0");
  ASSERT_EQ(add("2026-12-02", "G-2", Line("Debit", "Checking", "20.00") + Line("Credit", "Contributions", "20.00")), "0");
  ASSERT_EQ(add("2026-11-20", "H-10", Line("Debit", "Checking", "5.00") +
                Line("Credit", "Contributions", "5.00", "<EntityRef><FullName>Ada:Gala</FullName></EntityRef>")), "0");
  struct Case {
    std::string filter;
    std::string refs;  // the entries answered, in number order
  };
  // G-1 credits the subaccount for Ada, G-2 credits Contributions with no entity, and H-10 credits
  // Contributions for Ada:Gala. Filtering by Contributions alone therefore misses G-1, and adding
  // the children brings it in. Ada together with plain Contributions finds nothing, as no entry
  // meets both. An empty ToRefNumber leaves the range open at its upper end.
  const Case cases[] = {
      {"", "G-1 G-2 H-10"},
      {"<MaxReturned>2</MaxReturned>", "G-1 G-2"},
      {"<TxnDateRangeFilter><FromTxnDate>2026-12-02</FromTxnDate></TxnDateRangeFilter>", "G-2"},
      {"<TxnDateRangeFilter><DateMacro>ThisMonthToDate</DateMacro></TxnDateRangeFilter>", "G-1 G-2"},
      {"<TxnDateRangeFilter><DateMacro>LastMonth</DateMacro></TxnDateRangeFilter>", "H-10"},
      {"<EntityFilter><FullName>Ada</FullName></EntityFilter>", "G-1"},
      {"<EntityFilter><FullNameWithChildren>Ada</FullNameWithChildren></EntityFilter>", "G-1 H-10"},
      {"<AccountFilter><FullName>Contributions</FullName></AccountFilter>", "G-2 H-10"},
      {"<AccountFilter><FullNameWithChildren>Contributions</FullNameWithChildren></AccountFilter>", "G-1 G-2 H-10"},
      {"<EntityFilter><FullName>Ada</FullName></EntityFilter><AccountFilter><FullName>Contributions</FullName></AccountFilter>", ""},
      {"<RefNumberFilter><MatchCriterion>StartsWith</MatchCriterion><RefNumber>G-</RefNumber></RefNumberFilter>", "G-1 G-2"},
      {"<RefNumberFilter><MatchCriterion>EndsWith</MatchCriterion><RefNumber>0</RefNumber></RefNumberFilter>", "H-10"},
      {"<RefNumberRangeFilter><FromRefNumber>G-2</FromRefNumber><ToRefNumber></ToRefNumber></RefNumberRangeFilter>", "G-2 H-10"},
  };
  for (const Case& c : cases) {
    const std::string reply = Send("<JournalEntryQueryRq>" + c.filter + "</JournalEntryQueryRq>");
    std::string refs;
    auto nodes = Parse(reply)->SelectNodes("//JournalEntryRet/RefNumber");
    // Joined with single blanks, the numbers check the order as well as the choice of entries; no
    // match leaves an empty string.
    for (long i = 0; i < nodes->length(); ++i) refs += (refs.empty() ? "" : " ") + nodes->item(i)->text();
    EXPECT_EQ(refs, c.refs) << c.filter;
    // A query that finds nothing answers status 1, not 0.
    EXPECT_EQ(At(reply, "//@statusCode"), c.refs.empty() ? "1" : "0") << c.filter;
    EXPECT_EQ(At(reply, "count(//JournalDebitLine)"), "0") << c.filter;
  }
  // Lines only when asked, in their order, with the memo of the entry.
  const std::string reply =
      Send("<JournalEntryQueryRq><RefNumber>G-1</RefNumber><IncludeLineItems>true</IncludeLineItems></JournalEntryQueryRq>");
  EXPECT_EQ(At(reply, "//JournalEntryRet/Memo"), "batch G-1");
  EXPECT_EQ(At(reply, "count(//JournalEntryRet/JournalDebitLine|//JournalEntryRet/JournalCreditLine)"), "2");
  EXPECT_EQ(At(reply, "//JournalCreditLine/EntityRef/FullName"), "Ada");
  EXPECT_EQ(At(reply, "//JournalCreditLine/Amount"), "10.00");
}

TEST_F(ResponderTransactions, VoidingStopsThePostingsAndDeletingRemovesTheEntry) {
  const std::string first = At(Entry(Line("Debit", "Checking", "40.00") + Line("Credit", "Contributions", "40.00")), "//TxnID");
  const std::string second = At(Entry(Line("Debit", "Checking", "60.00") + Line("Credit", "Contributions", "60.00")), "//TxnID");
  // Both entries count at first, 40.00 and 60.00. Voiding the first leaves 60.00, and deleting the
  // second leaves 0.00.
  EXPECT_EQ(Balance("Checking"), "100.00");
  EXPECT_EQ(At(Send("<TxnVoidRq><TxnVoidType>JournalEntry</TxnVoidType><TxnID>" + first + "</TxnID></TxnVoidRq>"), "//@statusCode"), "0");
  EXPECT_EQ(Balance("Checking"), "60.00");
  std::string del = Send("<TxnDelRq><TxnDelType>JournalEntry</TxnDelType><TxnID>" + second + "</TxnID></TxnDelRq>");
  EXPECT_EQ(At(del, "//TxnDelRs/TxnID"), second);
  EXPECT_EQ(Balance("Checking"), "0.00");
  // Asking for a deleted id is a query without a match, status 1, while deleting it again is
  // refused with 3120.
  EXPECT_EQ(At(Send("<JournalEntryQueryRq><TxnID>" + second + "</TxnID></JournalEntryQueryRq>"), "//@statusCode"), "1");
  EXPECT_EQ(At(Send("<TxnDelRq><TxnDelType>JournalEntry</TxnDelType><TxnID>" + second + "</TxnID></TxnDelRq>"), "//@statusCode"), "3120");
  // One row is expected, for the second entry; the voided first one is not recorded as deleted.
  EXPECT_EQ(testing_support::SqliteQuery(peer->DefaultCompany(), "SELECT object_type || ':' || id FROM deleted"), "JournalEntry:" + second);
}

TEST_F(ResponderTransactions, TheClearedStatusIsSetPerEntryOrLine) {
  std::string entry = Entry(Line("Debit", "Checking", "25.00") + Line("Credit", "Contributions", "25.00"));
  const std::string txn = At(entry, "//TxnID"), line = At(entry, "//JournalDebitLine/TxnLineID");
  std::string reply = Send("<ClearedStatusModRq><ClearedStatusMod><TxnID>" + txn + "</TxnID><TxnLineID>" + line +
                           "</TxnLineID><ClearedStatus>Cleared</ClearedStatus></ClearedStatusMod></ClearedStatusModRq>");
  EXPECT_EQ(At(reply, "//ClearedStatusRet/ClearedStatus"), "Cleared");
  // The query helper runs the two rows together without a separator: Cleared for the debit line
  // that was named, NotCleared for the credit line that was not.
  EXPECT_EQ(testing_support::SqliteQuery(peer->DefaultCompany(), "SELECT cleared_status FROM postings ORDER BY id"), "ClearedNotCleared");
  EXPECT_EQ(At(Send("<ClearedStatusModRq><ClearedStatusMod><TxnID>9-9</TxnID><ClearedStatus>Cleared</ClearedStatus>"
                    "</ClearedStatusMod></ClearedStatusModRq>"),
               "//@statusCode"),
            "3120");
}

TEST_F(ResponderTransactions, AListRecordInUseIsNotDeleted) {
  // This posting is what ties Ada to a transaction; Bo, added next, has none and can be deleted.
  Entry(Line("Debit", "Checking", "5.00") + Line("Credit", "Contributions", "5.00", "<EntityRef><FullName>Ada</FullName></EntityRef>"));
  std::string bo = At(Send(CustomerAdd("Bo")), "//ListID");
  std::string ada = At(Send("<CustomerQueryRq><FullName>Ada</FullName></CustomerQueryRq>"), "//ListID");
  auto del = [&](const std::string& id) {
    return Send("<ListDelRq><ListDelType>Customer</ListDelType><ListID>" + id + "</ListID></ListDelRq>");
  };
  EXPECT_EQ(At(del(ada), "//@statusCode"), "3170");
  EXPECT_EQ(At(del(bo), "//ListDelRs/FullName"), "Bo");
  // Its name is free again.
  EXPECT_EQ(At(Send("<VendorAddRq><VendorAdd><Name>Bo</Name></VendorAdd></VendorAddRq>"), "//@statusCode"), "0");
}

// A deleted record answers when it was made as well as when it was deleted, for records of
// the lists, the items and the transactions (each deleted its own way).
TEST_F(ResponderTransactions, DeletedRecordsAnswerWhenTheyWereMadeAndWhenTheyWereDeleted) {
  peer->Control({"clock", "1767000000"});  // 2025-12-29T09:20:00
  const std::string bo = At(Send(CustomerAdd("Bo")), "//ListID");
  const std::string item = At(Send("<ItemServiceAddRq><ItemServiceAdd><Name>Staff Time</Name><SalesOrPurchase><Price>1.00"
                                   "</Price><AccountRef><FullName>Contributions</FullName></AccountRef></SalesOrPurchase>"
                                   "</ItemServiceAdd></ItemServiceAddRq>"),
                              "//ListID");
  // The entry's own TxnDate is 2026-12-01, far from the clock, so the creation time expected below
  // cannot come from it.
  const std::string entry = At(Entry(Line("Debit", "Checking", "5.00") + Line("Credit", "Contributions", "5.00")), "//TxnID");
  // The step is 90000 seconds, 25 hours, so the two expected times differ in the hour as well as
  // the day.
  peer->Control({"clock", "1767090000"});  // a day later
  for (const std::string& rq : {"<ListDelRq><ListDelType>Customer</ListDelType><ListID>" + bo + "</ListID></ListDelRq>",
                                "<ListDelRq><ListDelType>ItemService</ListDelType><ListID>" + item + "</ListID></ListDelRq>",
                                "<TxnDelRq><TxnDelType>JournalEntry</TxnDelType><TxnID>" + entry + "</TxnID></TxnDelRq>"})
    ASSERT_EQ(At(Send(rq), "//@statusCode"), "0") << rq;
  const std::string lists = Send(
      "<ListDeletedQueryRq><ListDelType>Customer</ListDelType><ListDelType>ItemService</ListDelType></ListDeletedQueryRq>");
  const std::string txns = Send("<TxnDeletedQueryRq><TxnDelType>JournalEntry</TxnDelType></TxnDeletedQueryRq>");
  // `reply` is a reference to `lists` or `txns`, which both outlive the loop. `ret` is an XPath
  // step; the list records need their id in it because one reply holds both, while the
  // transactions' reply has a single record.
  struct Case {
    const std::string& reply;
    std::string ret, id;
  };
  for (const Case& c : {Case{lists, "ListDeletedRet[ListID='" + bo + "']", bo},
                        Case{lists, "ListDeletedRet[ListID='" + item + "']", item},
                        Case{txns, "TxnDeletedRet", entry}}) {
    SCOPED_TRACE(c.ret);
    EXPECT_EQ(At(c.reply, "//" + c.ret + "/TimeCreated"), "2025-12-29T09:20:00+00:00");
    EXPECT_EQ(At(c.reply, "//" + c.ret + "/TimeDeleted"), "2025-12-30T10:20:00+00:00");
    // In the package's order: the id, when made, when deleted.
    EXPECT_EQ(At(c.reply, "count(//" + c.ret + "/TimeCreated/preceding-sibling::*[1][self::ListID or self::TxnID])"), "1")
        << c.reply;
    EXPECT_EQ(At(c.reply, "count(//" + c.ret + "/TimeCreated/following-sibling::*[1][self::TimeDeleted])"), "1");
  }
}

// A company file made before creation times were kept still answers its deleted records,
// without the time it does not know, and keeps the times of records deleted since.
TEST_F(ResponderTransactions, AnOlderCompanyFilesDeletedRecordsAnswerWithoutTheirCreationTime) {
  const std::string bo = At(Send(CustomerAdd("Bo")), "//ListID");
  Send("<ListDelRq><ListDelType>Customer</ListDelType><ListID>" + bo + "</ListID></ListDelRq>");
  // The session, the connection and the company file are given up in this order before the table
  // is altered directly. Bo's row is already in it, so it loses its creation time with the column.
  rp->EndSession(ticket);
  rp.reset();
  peer->Control({"close"});
  testing_support::SqliteQuery(peer->DefaultCompany(), "ALTER TABLE deleted DROP COLUMN time_created");
  // Makes sure the column is really gone; otherwise the rest would pass without testing an older
  // file.
  ASSERT_EQ(testing_support::SqliteQuery(peer->DefaultCompany(),
                                         "SELECT count(*) FROM pragma_table_info('deleted') WHERE name = 'time_created'"),
            "0");
  peer->Control({"open", peer->DefaultCompany().string()});
  rp = Connect();
  ticket = rp->BeginSession("", 2);
  // Cy is made and deleted after the reopening, so this row can be written with its creation time.
  const std::string cy = At(Send(CustomerAdd("Cy")), "//ListID");
  Send("<ListDelRq><ListDelType>Customer</ListDelType><ListID>" + cy + "</ListID></ListDelRq>");
  const std::string reply = Send("<ListDeletedQueryRq><ListDelType>Customer</ListDelType></ListDeletedQueryRq>");
  EXPECT_EQ(At(reply, "count(//ListDeletedRet)"), "2");
  // The element must be absent for Bo, not present and empty, which is why it is counted and not
  // read.
  EXPECT_EQ(At(reply, "count(//ListDeletedRet[ListID='" + bo + "']/TimeCreated)"), "0");
  EXPECT_NE(At(reply, "//ListDeletedRet[ListID='" + cy + "']/TimeCreated"), "");
}

}  // namespace
}  // namespace qbxmlrp_test
