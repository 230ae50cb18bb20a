// A usage log of 10,000 tasks (each with a URL and two actions, some values holding "]]>" and
// line ends) written and parsed back by libxml2, against the baseline of libxml2 parsing the
// same text alone. Throughput is the log's bytes per second of the whole round.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include "com/convert.h"
#include "qvbase/UsageLog.h"

namespace {

qvbase::UsageRun MakeRun() {
  qvbase::UsageRun run{com::Date{com::Now() - 0.1}, com::Date{com::Now()}, "{5E1D0A77-1C2B-4F0A-9C1E-2B9F0D7A1C33}", {}};
  run.tasks.reserve(10000);
  for (int i = 0; i < 10000; ++i) {
    qvbase::UsageTask task{i % 3 == 0 ? 1 : 0, com::Date{com::Now() - 0.05}, "quorvane://donors/view?id=" + std::to_string(i), {}};
    task.actions.push_back({"donor-" + std::to_string(i), "Opened the donor \"Ann\" record"});
    task.actions.push_back({i % 50 == 0 ? "a]]>b\r\nc" : "gift", "Saved a gift of 25.00 <USD>"});
    run.tasks.push_back(std::move(task));
  }
  return run;
}

bool Parses(const std::string& text) {
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "usage.xml", nullptr, XML_PARSE_NONET);
  if (!doc) return false;
  xmlFreeDoc(doc);
  return true;
}

void BM_UsageLogWrittenAndParsed(benchmark::State& state) {
  const qvbase::UsageRun run = MakeRun();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string log = qvbase::BuildUsageLog(run);
    if (!Parses(log)) state.SkipWithError("the log does not parse");
    bytes += log.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_UsageLogWrittenAndParsed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineParseOnly(benchmark::State& state) {
  const std::string log = qvbase::BuildUsageLog(MakeRun());
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (!Parses(log)) state.SkipWithError("the log does not parse");
    bytes += log.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_BaselineParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
