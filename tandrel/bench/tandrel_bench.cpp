// The builder's speed in megabytes of message text a second, and reading a reply's responses
// against the XML layer's parse of the same text.
#include <benchmark/benchmark.h>

#include <string>

#include "tandrel/LibraryState.h"
#include "tandrel/xmlBldr.h"
#include "tandrel/names/Customers.h"
#include "../tests/fake_processor.h"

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

// A query reply of 100,000 customers, loaded into the customer list against its parse alone.
constexpr int kLoadedCustomers = 100000;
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
  auto& s = tandrel::State().session;
  s.qbxmlVersion = "13.0";
  s.versionNumber = 130000;
  s.processor = processor;
  s.ticket = "T-1";
  auto customers = com::MakeObject<tandrel::Customers>();
  for (auto _ : state) {
    processor->replies.push_back(reply);
    benchmark::DoNotOptimize(customers->GetAll());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(kLoadedCustomers) * state.iterations());
  tandrel::ResetLibraryState();
}
BENCHMARK(BM_LoadCustomers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
