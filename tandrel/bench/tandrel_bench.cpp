// The builder's speed in megabytes of message text a second, and reading a reply's responses
// against the XML layer's parse of the same text.
#include <benchmark/benchmark.h>

#include <string>

#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"

namespace {

constexpr int kCustomers = 10000;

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
  tandrel::State().session.qbxmlVersion = "13.0";
  tandrel::State().session.versionNumber = 130000;
  auto b = com::MakeObject<tandrel::xmlBldr>();
  std::size_t bytes = 0;
  for (auto _ : state) {
    BuildAddMessage(*b);
    bytes = b->GetXML().ToString().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["message_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_BuildCustomerAddMessage)->Unit(benchmark::kMillisecond);

std::string Reply() {
  std::string r = "<?xml version=\"1.0\" ?><QBXML><QBXMLMsgsRs>";
  for (int i = kCustomers; i >= 1; --i)  // out of order, as a package may answer
    r += "<CustomerAddRs requestID=\"" + std::to_string(i) +
         "\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\"><CustomerRet><ListID>80000001-1767000000"
         "</ListID><Name>Donor</Name></CustomerRet></CustomerAddRs>";
  return r + "</QBXMLMsgsRs></QBXML>";
}

void BM_ParseReplyOnly(benchmark::State& state) {
  const std::string reply = Reply();
  for (auto _ : state) {
    auto doc = com::MakeObject<xml::Document>();
    benchmark::DoNotOptimize(doc->LoadXml(reply));
  }
}
BENCHMARK(BM_ParseReplyOnly)->Unit(benchmark::kMillisecond);

void BM_ParseAndPairReply(benchmark::State& state) {
  const std::string reply = Reply();
  auto b = com::MakeObject<tandrel::xmlBldr>();
  BuildAddMessage(*b);
  for (auto _ : state) {
    auto doc = com::MakeObject<xml::Document>();
    doc->LoadXml(reply);
    auto paired = b->PairResponses(*doc);
    benchmark::DoNotOptimize(paired);
  }
}
BENCHMARK(BM_ParseAndPairReply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
