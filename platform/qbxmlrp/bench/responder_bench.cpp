// The responder's speed, each against a baseline measured in the same run:
// - a 10,000-customer add message answered (through the processor and the socket) in at
//   most twice the time SQLite takes to insert those rows in one transaction ("ratio"): each
//   customer's row and its shared name, as the company file keeps them; "settled ratio"
//   counts the responder's checkpoint after the answer too (the baseline's commit holds its own);
// - a 100,000-customer query reply written at 50,000 records a second or more
//   ("records/s"), beside the time SQLite takes to read those rows ("read ms").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "CompanyFile.h"
#include "qbxmlrp/RequestProcessor.h"
#include "testing/accounting_peer.h"
#include "testing/bench_goal.h"
#include "testing/bench_timing.h"

namespace {

std::string Name(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "Donor %06d", i);
  return text;
}

std::string AddMessage(int count, int offset = 0) {
  std::string m = "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"continueOnError\">";
  for (int i = 0; i < count; ++i)
    m += "<CustomerAddRq requestID=\"" + std::to_string(i) + "\"><CustomerAdd><Name>" + Name(offset + i) +
         "</Name><CompanyName>Harbor Trust</CompanyName><FirstName>Ada</FirstName><LastName>Brandt</LastName>"
         "<BillAddress><Addr1>12 Quay Street</Addr1><City>Portland</City><State>ME</State><PostalCode>04101</PostalCode>"
         "</BillAddress><Phone>207-555-0100</Phone><Email>ada@example.org</Email></CustomerAdd></CustomerAddRq>";
  return m + "</QBXMLMsgsRq></QBXML>";
}

// SQLite's own insert of what the message adds, in one transaction, in a fresh company file:
// each customer's row and, with `sharedNames`, its row in the names the name lists share
// (the rows, tables and indexes an added customer is kept in). Without it, the customer rows
// alone: the baseline quoted before, kept as a second ratio.
double BaselineInsert(const std::string& path, int count, bool sharedNames) {
  qbxmlrp::ResponderClock clock;
  auto company = qbxmlrp::CompanyFile::Create(path, "Baseline", clock);
  return testing_support::Millis([&] {
    auto& db = company->db();
    db.Exec("BEGIN");
    auto& ins = db.Prepare(
        "INSERT INTO customers(list_id, name, full_name, sublevel, is_active, edit_sequence, time_created, time_modified, "
        "company_name, first_name, last_name, bill_addr1, bill_city, bill_state, bill_postal_code, phone, email) "
        "VALUES(?, ?, ?, 0, 1, '1', '2026-12-28T00:00:00+00:00', '2026-12-28T00:00:00+00:00', 'Harbor Trust', 'Ada', "
        "'Brandt', '12 Quay Street', 'Portland', 'ME', '04101', '207-555-0100', 'ada@example.org')");
    auto& name = db.Prepare("INSERT INTO names(full_name, list_kind, list_id) VALUES(?, 'Customer', ?)");
    for (int i = 0; i < count; ++i) {
      const std::string n = Name(i), id = "8-" + std::to_string(i);
      ins.Bind(1, std::string_view(id)).Bind(2, std::string_view(n)).Bind(3, std::string_view(n)).Run();
      if (sharedNames) name.Bind(1, std::string_view(n)).Bind(2, std::string_view(id)).Run();
    }
    db.Exec("COMMIT");
  });
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void CustomerAddMessage(benchmark::State& state) {
  const int count = int(state.range(0));
  testing_support::AccountingPeer peer(BV_APP_DIR);
  peer.Control({"close"});  // each round opens a fresh company of its own
  const std::string message = AddMessage(count);
  std::vector<double> baseline, customerRows, answered, settled;
  int round = 0;
  for (auto _ : state) {
    const std::string n = std::to_string(round++);
    baseline.push_back(BaselineInsert((peer.dir() / ("baseline" + n + ".sqlite")).string(), count, true));
    customerRows.push_back(BaselineInsert((peer.dir() / ("customers" + n + ".sqlite")).string(), count, false));
    const std::string company = peer.MakeCompany("books" + n + ".sqlite").string();
    auto rp = com::MakeObject<qbxmlrp::RequestProcessor>();
    rp->OpenConnection("Benivo", "Benivo");
    std::string ticket = rp->BeginSession(company, 0);
    std::string reply;
    // The responder copies the log into the company file once the answer is out; the next
    // call waits for that, so "settled" counts it too.
    settled.push_back(testing_support::Millis([&] {
      answered.push_back(testing_support::Millis([&] { reply = rp->ProcessRequest(ticket, message); }));
      rp->GetCurrentCompanyFileName(ticket);
    }));
    if (reply.find("statusCode=\"3") != std::string::npos) state.SkipWithError("a customer was refused");
    rp->EndSession(ticket);
    state.SetIterationTime(answered.back() / 1000.0);
  }
  const double b = Median(baseline), c = Median(customerRows), a = Median(answered), s = Median(settled);
  state.counters["baseline ms"] = b;
  state.counters["answered ms"] = a;
  state.counters["ratio"] = a / b;
  testing_support::GoalAtMost("the responder's answer against the baseline", a / b, 2, "x");
  state.counters["settled ms"] = s;
  state.counters["settled ratio"] = s / b;  // the answer and the checkpoint after it
  state.counters["customer rows ms"] = c;
  state.counters["ratio to customer rows"] = a / c;
}
BENCHMARK(CustomerAddMessage)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void CustomerQueryReply(benchmark::State& state) {
  const int count = int(state.range(0));
  testing_support::AccountingPeer peer(BV_APP_DIR);
  peer.Control({"close"});
  const std::string company = peer.MakeCompany("books.sqlite").string();
  auto rp = com::MakeObject<qbxmlrp::RequestProcessor>();
  rp->OpenConnection("Benivo", "Benivo");
  std::string ticket = rp->BeginSession(company, 0);
  for (int from = 0; from < count; from += 10000) rp->ProcessRequest(ticket, AddMessage(10000, from));
  const std::string query = "<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"stopOnError\">"
                            "<CustomerQueryRq requestID=\"1\"/></QBXMLMsgsRq></QBXML>";
  double read = 0;
  {
    qbxmlrp::Database db(company, false);
    read = testing_support::Millis([&] {
      auto& s = db.Prepare("SELECT * FROM customers ORDER BY full_name COLLATE NOCASE");
      std::size_t bytes = 0;
      while (s.Step()) bytes += s.Text(2).size();
      benchmark::DoNotOptimize(bytes);
    });
  }
  std::size_t size = 0;
  for (auto _ : state) {
    std::string reply = rp->ProcessRequest(ticket, query);
    size = reply.size();
    benchmark::DoNotOptimize(reply);
  }
  state.counters["records/s"] = benchmark::Counter(double(count) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["read ms"] = read;
  state.counters["reply MB"] = double(size) / 1e6;
}
BENCHMARK(CustomerQueryReply)->Arg(100000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
