// The builder's speed in megabytes of message text a second, and reading a reply's responses
// against the XML layer's parse of the same text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "com/convert.h"
#include "tandrel/Conversions.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "tandrel/Company.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/banking/JournalEntries.h"
#include "tandrel/items/Items.h"
#include "tandrel/names/Customers.h"
#include "tandrel/names/Entities.h"
#include "tandrel/names/Vendors.h"
#include "tandrel/purchasing/PurchaseKinds.h"
#include "tandrel/sales/SalesKinds.h"
#include "tandrel/taxes/SalesTaxCodes.h"
#include "tandrel/simplelists/Classes.h"
#include "../tests/fake_processor.h"

namespace {

// The add message and its canned reply both number their requests from 1 to this count, which is
// what lets each response find its request.
constexpr int kCustomers = 10000;

// Writes one add request per customer into the builder. The two closing calls at the end match no
// opening call here: NewClear begins the message with those outer elements already open. The
// ampersand and the apostrophe in the names give the builder's escaping something to do.
void BuildAddMessage(tandrel::xmlBldr& b) {
  b.NewClear();
  for (int i = 1; i <= kCustomers; ++i) {
    const std::string n = std::to_string(i);
    b.OpenAggregate("CustomerAddRq", "requestID", n);
    b.OpenAggregateOnly("CustomerAdd");
    b.CreateElement("Name", "Donor " + n + " & Family");
    b.CreateElement("CompanyName", "Friends of the Library Association");
    b.CreateElement("FirstName", "Margaret");
    b.CreateElement("LastName", "O'Neil-Smith");
    b.OpenAggregateOnly("BillAddress");
    b.CreateElement("Addr1", "1234 Long Meadow Road, Apartment 56");
    b.CreateElement("City", "Springfield");
    b.CreateElement("State", "IL");
    b.CreateElement("PostalCode", "62704");
    b.EndAggregate("BillAddress");
    b.CreateElement("Phone", "(217) 555-0100");
    b.CreateElement("Email", "margaret.oneil@example.org");
    b.CreateElement("Notes", "Gave at the spring gala; prefers letters to e-mail.");
    b.EndAggregate("CustomerAdd");
    b.EndAggregate("CustomerAddRq");
  }
  b.EndAggregate("QBXMLMsgsRq");
  b.EndAggregate("QBXML");
}

void BM_BuildCustomerAddMessage(benchmark::State& state) {
  // The version goes into the shared session before a message is begun.
  tandrel::State().session.qbxmlVersion = "13.0";
  tandrel::State().session.versionNumber = 130000;
  auto b = com::MakeObject<tandrel::xmlBldr>();
  std::size_t bytes = 0;
  for (auto _ : state) {
    BuildAddMessage(*b);
    // Reading the text out is part of the timed work. The message is the same in each iteration,
    // so the last size can stand for all of them when the bytes are added up below.
    bytes = b->GetXML().ToString().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["message_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_BuildCustomerAddMessage)->Unit(benchmark::kMillisecond);

// Gives one answer per request of the add message, highest number first: the first response
// carries requestID 10000 and the last 1. Pairing by position would therefore match the wrong
// ones.
std::string Reply() {
  std::string r = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs>";
  for (int i = kCustomers; i >= 1; --i)  // out of order, as a package may answer
    r += "<CustomerAddRs requestID=\"" + std::to_string(i) +
         "\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"><CustomerRet><ListID>80000001-1767000000"
         "</ListID><Name>Donor</Name></CustomerRet></CustomerAddRs>";
  return r + "</QBXMLMsgsRs></QBXML>";
}

// The baseline for BM_ParseAndPairReply: the time between the two is what the pairing costs.
void BM_ParseReplyOnly(benchmark::State& state) {
  const std::string reply = Reply();
  for (auto _ : state) {
    // A new document for each round, so that no parse has to clear away the tree of the one before
    // it. Its making and release are timed too.
    auto doc = com::MakeObject<xml::Document>();
    benchmark::DoNotOptimize(doc->LoadXml(reply));
  }
}
BENCHMARK(BM_ParseReplyOnly)->Unit(benchmark::kMillisecond);

void BM_ParseAndPairReply(benchmark::State& state) {
  const std::string reply = Reply();
  auto b = com::MakeObject<tandrel::xmlBldr>();
  // The requests are written once, outside the loop, and the same builder is paired against a
  // newly parsed reply in each iteration.
  BuildAddMessage(*b);
  for (auto _ : state) {
    auto doc = com::MakeObject<xml::Document>();
    doc->LoadXml(reply);
    auto paired = b->PairResponses(*doc);
    benchmark::DoNotOptimize(paired);
  }
}
BENCHMARK(BM_ParseAndPairReply)->Unit(benchmark::kMillisecond);

// A query reply of 100,000 customers, loaded into the customer list against its parse alone.
constexpr int kLoadedCustomers = 100000;
// One response holding all the records, unlike the add reply above, which has a response per
// record. The running number makes each ListID, name and e-mail address distinct, so the list
// cannot fold records together.
std::string CustomerQueryReply() {
  std::string r = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><CustomerQueryRs requestID=\"1\" statusCode=\"0\" "
                  "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
  for (int i = 1; i <= kLoadedCustomers; ++i) {
    const std::string n = std::to_string(i);
    r += "<CustomerRet><ListID>" + n + "-1767000000</ListID><TimeCreated>2026-01-02T10:00:00</TimeCreated>"
         "<EditSequence>1767000000</EditSequence><Name>Donor " + n + "</Name><FullName>Donor " + n +
         "</FullName><IsActive>true</IsActive><FirstName>Ann</FirstName><LastName>Donor</LastName>"
         "<BillAddress><Addr1>1 High Street</Addr1><City>Leeds</City><PostalCode>LS1</PostalCode></BillAddress>"
         "<Phone>0113 000</Phone><Email>donor" + n + "@example.org</Email><Balance>0.00</Balance></CustomerRet>";
  }
  return r + "</CustomerQueryRs></QBXMLMsgsRs></QBXML>";
}

// The parse alone, in records a second, so that its figure can be set directly beside that of
// BM_LoadCustomers.
void BM_ParseCustomerQueryReplyOnly(benchmark::State& state) {
  const std::string reply = CustomerQueryReply();
  for (auto _ : state) {
    auto doc = com::MakeObject<xml::Document>();
    benchmark::DoNotOptimize(doc->LoadXml(reply));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kLoadedCustomers) * state.iterations());
}
BENCHMARK(BM_ParseCustomerQueryReplyOnly)->Unit(benchmark::kMillisecond);

void BM_LoadCustomers(benchmark::State& state) {
  const std::string reply = CustomerQueryReply();
  auto processor = com::MakeObject<tandrel::testing::FakeProcessor>();
  // The session is shared by the whole process, so what is set here lasts until the reset at the
  // end of the benchmark.
  auto& s = tandrel::State().session;
  s.qbxmlVersion = "13.0";
  s.versionNumber = 130000;
  s.processor = processor;
  s.ticket = "T-1";
  auto customers = com::MakeObject<tandrel::Customers>();
  for (auto _ : state) {
    // Each load needs its own queued reply. The text is copied into the queue inside the timed
    // loop, so that copy counts toward the load but not toward the parse it is compared with.
    processor->replies.push_back(reply);
    benchmark::DoNotOptimize(customers->GetAll());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kLoadedCustomers) * state.iterations());
  // Puts the shared session back, so that a benchmark run later in the process does not inherit
  // this one's processor and ticket.
  tandrel::ResetLibraryState();
}
BENCHMARK(BM_LoadCustomers)->Unit(benchmark::kMillisecond);


// 10,000 journal entries of three lines posted against warm masters (1,000 donors, the
// accounts and a class): added, filled in as the export fills them, validated and committed
// against a canned reply, beside the parse of that reply alone.
constexpr int kEntries = 10000;
// The entries take their donors in turn from this many, so the names repeat: 10,000 entries use
// each of the 1,000 donors ten times.
constexpr int kDonors = 1000;

// Puts records into a reply with a single successful response. `rs` names both the opening and the
// closing tag, so it must be the bare element name, such as ClassQueryRs.
std::string Wrapped(const std::string& rs, const std::string& records) {
  return "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><" + rs +
         " requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">" + records + "</" + rs +
         "></QBXMLMsgsRs></QBXML>";
}
// Makes a list record whose full name equals its name, as for an entry with no parent. `extra` is
// put in as it stands before the closing tag, so it has to be complete elements, such as an
// AccountType; left out, it adds nothing.
std::string Named(const char* ret, const std::string& id, const std::string& name, const std::string& extra = {}) {
  return std::string("<") + ret + "><ListID>" + id + "</ListID><Name>" + name + "</Name><FullName>" + name +
         "</FullName><IsActive>true</IsActive>" + extra + "</" + ret + ">";
}

// Answers the entries in the order they are posted, with requestID 1 to 10,000. Each answer has
// one debit and two credit lines, the shape that BM_PostJournalEntries builds, and their line ids
// end in -a, -b and -c.
std::string JournalAddReply() {
  std::string r = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs>";
  const std::string line = "<AccountRef><ListID>A1</ListID><FullName>Checking</FullName></AccountRef><Amount>10.00</Amount>";
  for (int i = 1; i <= kEntries; ++i) {
    const std::string n = std::to_string(i);
    r += "<JournalEntryAddRs requestID=\"" + n +
         "\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"><JournalEntryRet><TxnID>" + n +
         "-1767000000</TxnID><TimeCreated>2026-01-02T10:00:00</TimeCreated><TimeModified>2026-01-02T10:00:00"
         "</TimeModified><EditSequence>1767000000</EditSequence><TxnNumber>" + n +
         "</TxnNumber><TxnDate>2026-01-02</TxnDate><RefNumber>G-" + n + "</RefNumber><JournalDebitLine><TxnLineID>" + n +
         "-a</TxnLineID>" + line + "</JournalDebitLine><JournalCreditLine><TxnLineID>" + n + "-b</TxnLineID>" + line +
         "</JournalCreditLine><JournalCreditLine><TxnLineID>" + n + "-c</TxnLineID>" + line +
         "</JournalCreditLine></JournalEntryRet></JournalEntryAddRs>";
  }
  return r + "</QBXMLMsgsRs></QBXML>";
}

// Shows how much of the posting benchmark's time would go to parsing the reply by itself.
void BM_ParseJournalReplyOnly(benchmark::State& state) {
  const std::string reply = JournalAddReply();
  for (auto _ : state) {
    auto doc = com::MakeObject<xml::Document>();
    benchmark::DoNotOptimize(doc->LoadXml(reply));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kEntries) * state.iterations());
}
BENCHMARK(BM_ParseJournalReplyOnly)->Unit(benchmark::kMillisecond);

void BM_PostJournalEntries(benchmark::State& state) {
  const std::string reply = JournalAddReply();
  auto processor = com::MakeObject<tandrel::testing::FakeProcessor>();
  auto company = com::MakeObject<tandrel::Company>();
  auto& s = tandrel::State().session;
  s.qbxmlVersion = "13.0";
  s.versionNumber = 130000;
  s.processor = processor;
  s.ticket = "T-1";
  s.company = company;
  std::string donors;
  for (int i = 1; i <= kDonors; ++i) donors += Named("CustomerRet", "C" + std::to_string(i), "Donor " + std::to_string(i));
  // The replies stand in the order of the three GetAll calls below: accounts, classes, entities.
  // Reordering one side alone would hand a list the records of another kind.
  processor->replies = {
      Wrapped("AccountQueryRs", Named("AccountRet", "A1", "Checking", "<AccountType>Bank</AccountType>") +
                                    Named("AccountRet", "A2", "Gifts", "<AccountType>Income</AccountType>")),
      Wrapped("ClassQueryRs", Named("ClassRet", "K1", "Unrestricted")),
      Wrapped("EntityQueryRs", donors),
  };
  dynamic_cast<tandrel::Accounts*>(company->Collection("Accounts").get())->GetAll();
  dynamic_cast<tandrel::Classes*>(company->Collection("Classes").get())->GetAll();
  dynamic_cast<tandrel::Entities*>(company->Collection("Entities").get())->GetAll();
  // A plain pointer into a collection that the company holds. It owns nothing, so it must not be
  // used once the company is released.
  auto* entries = dynamic_cast<tandrel::JournalEntries*>(company->Collection("JournalEntries").get());
  // Currency counts ten-thousandths: 100000 is 10.00 and 50000 is 5.00. The one debit of ten
  // equals the two credits of five, so each entry balances when it is validated.
  const com::Currency ten{100000}, five{50000};
  for (auto _ : state) {
    // The same list is emptied and filled again in each iteration. The timer is not paused, so
    // adding and filling the entries belong to the measured time.
    entries->Clear();
    for (int i = 1; i <= kEntries; ++i) {
      auto entry = entries->Add();
      entry->SetRefNumber("G-" + std::to_string(i));
      entry->SetUserData(com::Variant(i));
      // The remainder keeps the number within the loaded donors: i = 1 gives Donor 2, i = 999
      // gives Donor 1000 and i = 1000 wraps to Donor 1.
      const std::string donor = "Donor " + std::to_string(i % kDonors + 1);
      auto& lines = entry->HeldLines();
      auto debit = lines.Add();
      debit->SetAccount("Checking");
      debit->SetAmount(ten);
      debit->SetIsDebit(true);
      for (int half = 0; half < 2; ++half) {
        auto credit = lines.Add();
        credit->SetAccount("Gifts");
        credit->SetAmount(five);
        credit->SetEntity(donor);
        credit->SetMemo("Gift");
        credit->SetClass("Unrestricted");
      }
    }
    processor->replies.push_back(reply);
    // Validation runs before the commit, and a failure marks the benchmark as an error, so a time
    // for entries that did not pass is not taken for a result.
    if (!entries->Validate()) state.SkipWithError("an entry failed its checks");
    benchmark::DoNotOptimize(entries->Commit());
    // The processor keeps the messages it was sent; dropping them stops memory from growing by a
    // full message with each iteration.
    processor->sent.clear();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kEntries) * state.iterations());
  // The locals let go first, so that nothing here still points into the company when the reset
  // drops the session's state.
  entries = nullptr;
  company = nullptr;
  tandrel::ResetLibraryState();
}
BENCHMARK(BM_PostJournalEntries)->Unit(benchmark::kMillisecond);


// 20,000 items of mixed kinds (services with their blocks, inventory parts, other charges)
// loaded into the item list, beside the parse of the same reply alone.
constexpr int kItems = 20000;

// Makes one response in which the three kinds alternate, so a loader meets a change of kind at
// each record and not in long runs.
std::string ItemQueryReply() {
  std::string r = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><ItemQueryRs requestID=\"1\" statusCode=\"0\" "
                  "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
  const char* kinds[] = {"ItemServiceRet", "ItemInventoryRet", "ItemOtherChargeRet"};
  for (int i = 1; i <= kItems; ++i) {
    // The remainder picks the kind: item 1 is an inventory part, item 2 an other charge, item 3 a
    // service. Of 20,000 items, 6,666 are services and 6,667 fall to each of the other kinds.
    const std::string n = std::to_string(i), kind = kinds[i % 3];
    r += "<" + kind + "><ListID>" + n + "-1767000000</ListID><TimeCreated>2026-01-02T10:00:00</TimeCreated>"
         "<TimeModified>2026-01-02T10:00:00</TimeModified><EditSequence>1767000000</EditSequence><Name>Item " + n +
         "</Name><FullName>Item " + n + "</FullName><IsActive>true</IsActive><Sublevel>0</Sublevel>"
         "<SalesTaxCodeRef><ListID>80000002-1</ListID><FullName>Non</FullName></SalesTaxCodeRef>"
         "<SalesOrPurchase><Desc>Program work, hour " + n + "</Desc><Price>45.00</Price><AccountRef><ListID>80000010-1"
         "</ListID><FullName>Program Fees</FullName></AccountRef></SalesOrPurchase></" + kind + ">";
  }
  return r + "</ItemQueryRs></QBXMLMsgsRs></QBXML>";
}

// The baseline for BM_LoadItems, counted in items a second as that one is.
void BM_ParseItemQueryReplyOnly(benchmark::State& state) {
  const std::string reply = ItemQueryReply();
  for (auto _ : state) {
    auto doc = com::MakeObject<xml::Document>();
    benchmark::DoNotOptimize(doc->LoadXml(reply));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kItems) * state.iterations());
}
BENCHMARK(BM_ParseItemQueryReplyOnly)->Unit(benchmark::kMillisecond);

void BM_LoadItems(benchmark::State& state) {
  const std::string reply = ItemQueryReply();
  auto processor = com::MakeObject<tandrel::testing::FakeProcessor>();
  auto& s = tandrel::State().session;
  s.qbxmlVersion = "13.0";
  s.versionNumber = 130000;
  s.processor = processor;
  s.ticket = "T-1";
  auto items = com::MakeObject<tandrel::Items>();
  for (auto _ : state) {
    // Queued anew for each load, inside the timed loop, so the copy of the text is part of the
    // load's time.
    processor->replies.push_back(reply);
    benchmark::DoNotOptimize(items->GetAll());
    processor->sent.clear();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kItems) * state.iterations());
  // The list is released while the session it was loaded through is still in place, and the reset
  // follows.
  items = nullptr;
  tandrel::ResetLibraryState();
}
BENCHMARK(BM_LoadItems)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// ---- sales: loading 5,000 ten-line invoices, and a validated commit message of 1,000 ----

constexpr int kInvoices = 5000, kInvoiceLines = 10, kCommitted = 1000;

// Makes invoices whose sums agree: ten lines of 25.00 give the subtotal and the open balance of
// 250.00. If the number of lines changes, those fixed amounts have to change with it.
std::string InvoiceQueryReply() {
  std::string r = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><InvoiceQueryRs requestID=\"1\" statusCode=\"0\" "
                  "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
  for (int i = 1; i <= kInvoices; ++i) {
    const std::string n = std::to_string(i);
    r += "<InvoiceRet><TxnID>" + n + "-1767000000</TxnID><TimeCreated>2026-01-02T10:00:00</TimeCreated>"
         "<EditSequence>1767000000</EditSequence><TxnNumber>" + n + "</TxnNumber><CustomerRef><ListID>C" + n +
         "</ListID><FullName>Donor " + n + "</FullName></CustomerRef><ARAccountRef><FullName>AR</FullName>"
         "</ARAccountRef><TxnDate>2026-01-02</TxnDate><RefNumber>" + n + "</RefNumber><BillAddress><Addr1>1 High "
         "Street</Addr1><City>Leeds</City></BillAddress><IsPending>false</IsPending><DueDate>2026-02-01</DueDate>"
         "<Subtotal>250.00</Subtotal><SalesTaxPercentage>0</SalesTaxPercentage><SalesTaxTotal>0.00</SalesTaxTotal>"
         "<AppliedAmount>0.00</AppliedAmount><BalanceRemaining>250.00</BalanceRemaining><Memo>Dues</Memo>"
         "<IsToBePrinted>false</IsToBePrinted>";
    for (int l = 1; l <= kInvoiceLines; ++l)
      r += "<InvoiceLineRet><TxnLineID>" + n + "-" + std::to_string(l) + "</TxnLineID><ItemRef><FullName>Dues"
           "</FullName></ItemRef><Desc>Yearly dues</Desc><Quantity>1</Quantity><Rate>25</Rate><Amount>25.00</Amount>"
           "</InvoiceLineRet>";
    r += "</InvoiceRet>";
  }
  return r + "</InvoiceQueryRs></QBXMLMsgsRs></QBXML>";
}

// Points the shared session at the given processor and company. It queues no replies, which is
// left to the caller, and whoever calls it has to reset the library state when done.
void UseCannedSession(const com::ComPtr<tandrel::testing::FakeProcessor>& processor,
                      const com::ComPtr<tandrel::Company>& company) {
  auto& s = tandrel::State().session;
  s.qbxmlVersion = "13.0";
  s.versionNumber = 130000;
  s.processor = processor;
  s.ticket = "T-1";
  s.company = company;
}

void BM_ParseInvoiceQueryReplyOnly(benchmark::State& state) {
  const std::string reply = InvoiceQueryReply();
  for (auto _ : state) {
    auto doc = com::MakeObject<xml::Document>();
    benchmark::DoNotOptimize(doc->LoadXml(reply));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kInvoices) * state.iterations());
}
BENCHMARK(BM_ParseInvoiceQueryReplyOnly)->Unit(benchmark::kMillisecond);

// Loads the invoices into a list made on its own, not taken from the company. Set against the
// parse alone, the difference is the cost of turning the records into objects.
void BM_LoadInvoices(benchmark::State& state) {
  const std::string reply = InvoiceQueryReply();
  auto processor = com::MakeObject<tandrel::testing::FakeProcessor>();
  auto company = com::MakeObject<tandrel::Company>();
  UseCannedSession(processor, company);
  auto invoices = com::MakeObject<tandrel::Invoices>();
  for (auto _ : state) {
    processor->replies.push_back(reply);
    // The count is checked so that a load which stops early or skips records shows as an error,
    // not as a faster run.
    if (invoices->GetAll() != kInvoices) state.SkipWithError("not every invoice was read");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kInvoices) * state.iterations());
  invoices = nullptr;
  company = nullptr;
  tandrel::ResetLibraryState();
}
BENCHMARK(BM_LoadInvoices)->Unit(benchmark::kMillisecond);

// 1,000 invoices of ten lines against warm masters, validated and written into one message;
// `queries` counts what the names cost (one name no list holds is asked once).
void BM_BuildInvoiceCommit(benchmark::State& state) {
  auto processor = com::MakeObject<tandrel::testing::FakeProcessor>();
  auto company = com::MakeObject<tandrel::Company>();
  UseCannedSession(processor, company);
  std::string donors;
  for (int i = 1; i <= 100; ++i) donors += Named("CustomerRet", "C" + std::to_string(i), "Donor " + std::to_string(i));
  // Five replies for five askings in this order: accounts, customers, tax codes, items, and a
  // second account query for the default receivable account. A new master needs its reply at the
  // matching place.
  processor->replies = {
      Wrapped("AccountQueryRs", Named("AccountRet", "A1", "AR", "<AccountType>AccountsReceivable</AccountType>") +
                                    Named("AccountRet", "A2", "Dues", "<AccountType>Income</AccountType>")),
      Wrapped("CustomerQueryRs", donors),
      Wrapped("SalesTaxCodeQueryRs", "<SalesTaxCodeRet><ListID>S1</ListID><Name>Non</Name><IsTaxable>false"
                                     "</IsTaxable></SalesTaxCodeRet>"),
      Wrapped("ItemQueryRs", "<ItemServiceRet><ListID>I1</ListID><Name>Dues</Name><FullName>Dues</FullName>"
                             "<SalesTaxCodeRef><FullName>Non</FullName></SalesTaxCodeRef><SalesOrPurchase><Price>25"
                             "</Price><AccountRef><FullName>Dues</FullName></AccountRef></SalesOrPurchase>"
                             "</ItemServiceRet>"),
      Wrapped("AccountQueryRs", Named("AccountRet", "A1", "AR", "<AccountType>AccountsReceivable</AccountType>"))};
  dynamic_cast<tandrel::Accounts*>(company->Collection("Accounts").get())->GetAll();
  dynamic_cast<tandrel::Customers*>(company->Collection("Customers").get())->GetAll();
  dynamic_cast<tandrel::SalesTaxCodes*>(company->Collection("SalesTaxCodes").get())->GetAll();
  dynamic_cast<tandrel::Items*>(company->Collection("Items").get())->GetAll();
  company->DefaultARAccount();
  auto* invoices = dynamic_cast<tandrel::Invoices*>(company->Collection("Invoices").get());
  // Forgets the queries that warmed the masters, so that the `queries` counter starts from
  // nothing.
  processor->sent.clear();
  for (auto _ : state) {
    // Filling the list is not timed, but the queries it causes are still recorded by the processor
    // and so count in `queries`.
    state.PauseTiming();
    invoices->Clear();
    for (int i = 1; i <= kCommitted; ++i) {
      // Customers run over the 100 loaded donors: i = 1 takes Donor 2, i = 99 takes Donor 100 and
      // i = 100 takes Donor 1.
      auto invoice = invoices->Add({.Customer = "Donor " + std::to_string(i % 100 + 1)});
      for (int l = 0; l < kInvoiceLines; ++l) invoice->ItemLines()->Add("Dues", 1);
      // A class no list holds yet: asked once for the whole message.
      invoice->SetRefName<tandrel::TxnField::Class, tandrel::Guard::Restricted>("Unknown class");
    }
    state.ResumeTiming();
    tandrel::xmlBldr& b = invoices->Builder();  // the list's own, kept from commit to commit
    // The message is begun anew before validating and writing; otherwise the requests of the
    // previous iteration would still stand in the reused builder.
    b.NewClear();
    if (!invoices->Validate()) state.SkipWithError("an invoice failed its checks");
    // The list counts from 1, and the same number is passed along with the record to the builder.
    for (std::int32_t i = 1; i <= invoices->Count(); ++i) b.InsertAddRq(*invoices->Item(com::Variant(i)), i);
    benchmark::DoNotOptimize(b.GetXML().ToString().size());
  }
  // The messages recorded over the whole run, divided by the iterations: three messages in three
  // iterations would show as 1.
  state.counters["queries"] = static_cast<double>(processor->sent.size()) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(kCommitted) * state.iterations());
  invoices = nullptr;
  company = nullptr;
  tandrel::ResetLibraryState();
}
BENCHMARK(BM_BuildInvoiceCommit)->Unit(benchmark::kMillisecond);

// ---- purchasing: loading 5,000 ten-line bills, and a commit message of 1,000 purchase orders ----

constexpr int kBills = 5000, kOrders = 1000, kOrderLines = 10;

// Makes bills that add up: five expense lines and five item lines of 25.00 give the 250.00 due and
// open. The -e and -i in the line ids keep the two sets apart, as both count from 1.
std::string BillQueryReply() {
  std::string r = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs><BillQueryRs requestID=\"1\" statusCode=\"0\" "
                  "statusSeverity=\"Info\" statusMessage=\"Status OK\">";
  for (int i = 1; i <= kBills; ++i) {
    const std::string n = std::to_string(i);
    r += "<BillRet><TxnID>" + n + "-1767000000</TxnID><TimeCreated>2026-01-02T10:00:00</TimeCreated>"
         "<EditSequence>1767000000</EditSequence><TxnNumber>" + n + "</TxnNumber><VendorRef><ListID>V" + n +
         "</ListID><FullName>Vendor " + n + "</FullName></VendorRef><APAccountRef><FullName>AP</FullName>"
         "</APAccountRef><TxnDate>2026-01-02</TxnDate><DueDate>2026-02-01</DueDate><AmountDue>250.00</AmountDue>"
         "<RefNumber>" + n + "</RefNumber><Memo>Supplies</Memo><IsPaid>false</IsPaid>";
    // Five expense lines and five item lines.
    for (int l = 1; l <= 5; ++l)
      r += "<ExpenseLineRet><TxnLineID>" + n + "-e" + std::to_string(l) + "</TxnLineID><AccountRef><FullName>Rent"
           "</FullName></AccountRef><Amount>25.00</Amount><Memo>Rent</Memo></ExpenseLineRet>";
    for (int l = 1; l <= 5; ++l)
      r += "<ItemLineRet><TxnLineID>" + n + "-i" + std::to_string(l) + "</TxnLineID><ItemRef><FullName>Paper"
           "</FullName></ItemRef><Desc>Paper</Desc><Quantity>1</Quantity><Cost>25</Cost><Amount>25.00</Amount>"
           "</ItemLineRet>";
    r += "<OpenAmount>250.00</OpenAmount></BillRet>";
  }
  return r + "</BillQueryRs></QBXMLMsgsRs></QBXML>";
}

// The baseline for BM_LoadBills, on the same text.
void BM_ParseBillQueryReplyOnly(benchmark::State& state) {
  const std::string reply = BillQueryReply();
  for (auto _ : state) {
    auto doc = com::MakeObject<xml::Document>();
    benchmark::DoNotOptimize(doc->LoadXml(reply));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kBills) * state.iterations());
}
BENCHMARK(BM_ParseBillQueryReplyOnly)->Unit(benchmark::kMillisecond);

// Times reading the bills through the list, parse included, and checks that the full number
// arrived.
void BM_LoadBills(benchmark::State& state) {
  const std::string reply = BillQueryReply();
  auto processor = com::MakeObject<tandrel::testing::FakeProcessor>();
  auto company = com::MakeObject<tandrel::Company>();
  UseCannedSession(processor, company);
  auto bills = com::MakeObject<tandrel::Bills>();
  for (auto _ : state) {
    processor->replies.push_back(reply);
    if (bills->GetAll() != kBills) state.SkipWithError("not every bill was read");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kBills) * state.iterations());
  bills = nullptr;
  company = nullptr;
  tandrel::ResetLibraryState();
}
BENCHMARK(BM_LoadBills)->Unit(benchmark::kMillisecond);

// The processor the purchase-order messages are handed to, through the late-bound call a
// commit makes: it reads the message's length and answers with an empty reply, so that the
// hand-over is timed and the reply's reading is not.
class MessageSink : public com::Object {
 public:
  std::size_t bytes = 0;
  // The first argument is ignored. The length kept here is what Send returns and what the byte
  // rates are computed from.
  std::string ProcessRequest(const std::string&, const std::string& request) {
    bytes = request.size();
    return "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs/></QBXML>";
  }
  // The table is built on the first call and shared by all sinks. A late-bound caller finds
  // ProcessRequest by the name given here, so renaming the method alone does not change what
  // callers ask for.
  const com::DispatchTable& Table() const override {
    static const auto table =
        com::DispatchTable::Build<MessageSink>("MessageSink").Method("ProcessRequest", &MessageSink::ProcessRequest).Done();
    return table;
  }
};

// 1,000 ten-line purchase orders against warm masters, validated and written into one message,
// against appending the same requests' text, already made, into one string.
struct OrderCommit {
  com::ComPtr<tandrel::testing::FakeProcessor> processor = com::MakeObject<tandrel::testing::FakeProcessor>();
  com::ComPtr<tandrel::Company> company = com::MakeObject<tandrel::Company>();
  com::ComPtr<MessageSink> sink = com::MakeObject<MessageSink>();
  // Borrowed from the company's own collection, so it is valid only while the company lives; the
  // destructor clears it first.
  tandrel::PurchaseOrders* orders = nullptr;

  OrderCommit() {
    UseCannedSession(processor, company);
    std::string vendors;
    for (int i = 1; i <= 100; ++i) vendors += Named("VendorRet", "V" + std::to_string(i), "Vendor " + std::to_string(i));
    // Vendors first, then items, as the two loads below ask for them. The item's price of 25 is
    // the source of the rate and amount in the written lines.
    processor->replies = {Wrapped("VendorQueryRs", vendors),
                          Wrapped("ItemQueryRs", "<ItemServiceRet><ListID>I1</ListID><Name>Paper</Name><FullName>Paper"
                                                 "</FullName><SalesOrPurchase><Price>25</Price></SalesOrPurchase>"
                                                 "</ItemServiceRet>")};
    dynamic_cast<tandrel::Vendors*>(company->Collection("Vendors").get())->GetAll();
    dynamic_cast<tandrel::Items*>(company->Collection("Items").get())->GetAll();
    orders = dynamic_cast<tandrel::PurchaseOrders*>(company->Collection("PurchaseOrders").get());
    tandrel::State().session.processor = sink;  // the masters are warm: from here messages only go out
  }
  // Resets the whole library, not just what the constructor set. Code that needs a session after
  // one of these objects has to set it up again, and two of them should not be alive at once.
  ~OrderCommit() {
    orders = nullptr;
    company = nullptr;
    tandrel::ResetLibraryState();
  }
  // Replaces the orders with 1,000 new ones of ten lines. Vendors repeat over the 100 loaded ones:
  // order 1 takes Vendor 2 and order 100 takes Vendor 1.
  void Fill() {
    orders->Clear();
    for (int i = 1; i <= kOrders; ++i) {
      tandrel::PurchaseAddArgs args{.Vendor = "Vendor " + std::to_string(i % 100 + 1)};
      auto order = orders->Add(args);
      for (int l = 0; l < kOrderLines; ++l) order->ItemLines()->Add("Paper", 1);
    }
  }
  // The bytes handed to the processor, 0 when an order fails its checks.
  std::size_t Send() {
    // As a commit builds and sends: in the list's own builder, kept from commit to commit,
    // each order validated and then written by the commit's own loop, the message closed and
    // handed over.
    const tandrel::ReferenceMissScope misses;
    tandrel::xmlBldr& b = orders->Builder();
    b.NewClear();
    // The result has one entry per written order, so a smaller size than the list's means that an
    // order was left out. The return then comes before anything is handed over.
    if (orders->WriteCommitRequests(b).size() != static_cast<std::size_t>(orders->Count())) return 0;
    // Closes the message and gives it to the session's processor, which is the sink, so its byte
    // count is up to date by the next line.
    b.NewSendRequest();
    return sink->bytes;
  }
  // A reference into the list's builder: it holds the last message after Send, changes with the
  // next one and ends with this object. Copy it to keep the text longer.
  const std::string& Sent() const { return orders->Builder().MessageText(); }
};

// The commit timed on freshly filled orders; `warm`: sent once untimed first, so its orders'
// memory was just read and what is timed is the writers' own time, without the wait for memory
// the orders' filling left cold.
void TimeOrderCommit(benchmark::State& state, bool warm) {
  OrderCommit commit;
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // New orders for each iteration, made while the timer is stopped, so that no iteration sends
    // objects already written by an earlier timed one.
    commit.Fill();
    if (warm) commit.Send();
    state.ResumeTiming();
    bytes = commit.Send();
    if (bytes == 0) state.SkipWithError("an order failed its checks");
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void BM_BuildPurchaseOrderCommit(benchmark::State& state) { TimeOrderCommit(state, false); }
BENCHMARK(BM_BuildPurchaseOrderCommit)->Unit(benchmark::kMillisecond);

void BM_BuildPurchaseOrderCommitWarm(benchmark::State& state) { TimeOrderCommit(state, true); }
BENCHMARK(BM_BuildPurchaseOrderCommitWarm)->Unit(benchmark::kMillisecond);

// The lower bound for the commit: the same request texts are only joined together, with no objects
// and no escaping. What the commit takes beyond this is the price of making the text.
void BM_WritePurchaseOrderBytesOnly(benchmark::State& state) {
  std::vector<std::string> requests;
  {
    // The inner scope ends the commit's objects and resets the library before the timed loop; the
    // copies in `requests` are what remains.
    OrderCommit commit;
    commit.Fill();
    commit.Send();
    // Each order's request as the builder framed it, cut from one message.
    const std::string& message = commit.Sent();
    for (std::size_t at = message.find("<PurchaseOrderAddRq"); at != std::string::npos;) {
      // The closing tag is 21 characters long, so `end` lies just past it and the piece holds the
      // complete request. The search goes on from there, giving one piece per order.
      const std::size_t end = message.find("</PurchaseOrderAddRq>", at) + 21;
      requests.push_back(message.substr(at, end - at));
      at = message.find("<PurchaseOrderAddRq", end);
    }
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The string starts small in each round, so its growth while appending is part of the measured
    // time.
    std::string out = "<?xml version=\"1.0\" ?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"continueOnError\">";
    for (const auto& r : requests) out += r;
    out += "</QBXMLMsgsRq></QBXML>";
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_WritePurchaseOrderBytesOnly)->Unit(benchmark::kMillisecond);

// The same message written element by element through the builder, with no objects behind it:
// the texts already made, so what is left is the builder's own work. The result must be the
// commit's message byte for byte. The tags are named (each name's length known, as a literal
// gives it) or made once (`ElementName`, as the commit's writers hold them).
template <class Tag>
struct OrderTags {
  // The members follow the elements of one order. Tag is either a string_view or an ElementName,
  // and both are built from the same literals, so the two benchmarks differ in how a name is held
  // and not in what is written.
  Tag add{"PurchaseOrderAdd"}, vendorRef{"VendorRef"}, fullName{"FullName"}, txnDate{"TxnDate"},
      addresses[2]{Tag{"VendorAddress"}, Tag{"ShipAddress"}},
      addressLines[9]{Tag{"Addr1"}, Tag{"Addr2"}, Tag{"Addr3"}, Tag{"Addr4"}, Tag{"Addr5"}, Tag{"City"}, Tag{"State"},
                      Tag{"PostalCode"}, Tag{"Country"}},
      texts[3]{Tag{"FOB"}, Tag{"Memo"}, Tag{"VendorMsg"}}, toBePrinted{"IsToBePrinted"}, toBeEmailed{"IsToBeEmailed"},
      other1{"Other1"}, other2{"Other2"}, line{"PurchaseOrderLineAdd"}, itemRef{"ItemRef"},
      lineElements[6]{Tag{"Desc"}, Tag{"Quantity"}, Tag{"Rate"}, Tag{"Amount"}, Tag{"Other1"}, Tag{"Other2"}};
};
// Texts for the six line elements, matched by position: the second is the Quantity of 1, the third
// the Rate of 25 and the fourth their Amount, 25.00. The array must stay as long as
// `lineElements`, whose size bounds the loop that reads it.
constexpr std::string_view kOrderLineTexts[] = {"", "0000001.00000", "0000025.00000", "25.00", "", ""};

template <class Tag>
void WriteOrderElements(tandrel::xmlBldr& b, const std::string& txnDate, const OrderTags<Tag>& t) {
  // Begins a new message and writes the orders, but leaves the outer elements open; the caller's
  // NewSendRequest closes them. The order of the calls is the order of elements in the commit's
  // message and has to follow it exactly.
  b.NewClear();
  for (int i = 1; i <= kOrders; ++i) {
    b.OpenAggregate("PurchaseOrderAddRq", "requestID", std::to_string(i));
    b.OpenAggregateOnly(t.add);
    b.OpenAggregateOnly(t.vendorRef);
    // The same rule as in OrderCommit's Fill, so that each order names the same vendor in both
    // messages.
    b.CreateElement(t.fullName, "Vendor " + std::to_string(i % 100 + 1));
    b.EndAggregate(t.vendorRef);
    b.CreateElement(t.txnDate, txnDate);
    for (const auto& address : t.addresses) {
      b.OpenAggregateOnly(address);
      // Both addresses are written with nine empty lines each, since the orders being matched were
      // given none.
      for (const auto& e : t.addressLines) b.CreateElement(e, "");
      b.EndAggregate(address);
    }
    for (const auto& e : t.texts) b.CreateElement(e, "");
    b.CreateElement(t.toBePrinted, "0");
    b.CreateElement(t.toBeEmailed, "0");
    b.CreateElement(t.other1, "");
    b.CreateElement(t.other2, "");
    for (int l = 0; l < kOrderLines; ++l) {
      b.OpenAggregateOnly(t.line);
      b.OpenAggregateOnly(t.itemRef);
      b.CreateElement(t.fullName, "Paper");
      b.EndAggregate(t.itemRef);
      for (std::size_t e = 0; e < std::size(t.lineElements); ++e) b.CreateElement(t.lineElements[e], kOrderLineTexts[e]);
      b.EndAggregate(t.line);
    }
    b.EndAggregate(t.add);
    b.EndAggregate("PurchaseOrderAddRq");
  }
}

template <class Tag>
void WritePurchaseOrderElements(benchmark::State& state) {
  // Takes a copy of a real commit's message to compare with. The copy is needed because the
  // builder behind Sent goes away with the commit at the end of the scope.
  std::string expected;
  {
    OrderCommit commit;
    commit.Fill();
    commit.Send();
    expected = commit.Sent();
  }
  // The commit's destructor has just reset the library, so the version and the processor are set
  // again here. Doing this before the scope above would be undone by that reset.
  auto& session = tandrel::State().session;
  session.qbxmlVersion = "13.0";
  session.versionNumber = 130000;
  const auto sink = com::MakeObject<MessageSink>();
  session.processor = sink;
  // Fill sets no date on the orders, so the text to match carries the day they were made. Rounding
  // Now down drops the fraction that is the time of day.
  const std::string txnDate = tandrel::DateToXml(com::Date{std::floor(com::Now())});
  const OrderTags<Tag> tags;
  {
    // An untimed trial with a builder of its own. The message has to be closed before the texts
    // can be equal, hence the send first. A difference means that the timed loop would measure
    // other work than the commit's, so the run is marked as an error.
    tandrel::xmlBldr b;
    WriteOrderElements(b, txnDate, tags);
    b.NewSendRequest();
    if (b.MessageText() != expected) state.SkipWithError("the elements are not the commit's message");
  }
  std::size_t bytes = 0;
  tandrel::xmlBldr b;  // kept, as a list keeps its builder
  for (auto _ : state) {
    WriteOrderElements(b, txnDate, tags);
    b.NewSendRequest();  // handed over as the commit hands its message
    bytes = sink->bytes;
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  tandrel::ResetLibraryState();
}

// The tags are held as plain text with a known length, so the builder starts from the bare name at
// each call.
void BM_WritePurchaseOrderElementsOnly(benchmark::State& state) { WritePurchaseOrderElements<std::string_view>(state); }
BENCHMARK(BM_WritePurchaseOrderElementsOnly)->Unit(benchmark::kMillisecond);

// The tags are made once before the loop. Compared with the variant above, this shows what having
// the names prepared saves.
void BM_WritePurchaseOrderMadeTagsOnly(benchmark::State& state) {
  WritePurchaseOrderElements<tandrel::ElementName>(state);
}
BENCHMARK(BM_WritePurchaseOrderMadeTagsOnly)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies the program's main, which runs the benchmarks registered above; a second main cannot be
// linked into the same program.
BENCHMARK_MAIN();
