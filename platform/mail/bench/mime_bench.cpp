// MIME assembly of a typical mailing letter: a 50 kB HTML body (with non-ASCII text, so it goes
// in base64), its plain-text alternative, and a 200 kB PDF attachment. The goal is at least
// 2,000 messages a second; the counter "messages/s" reports the rate.
#include <benchmark/benchmark.h>

#include <chrono>

#include "mail/message.h"
#include "testing/bench_goal.h"

namespace {

mail::SmtpMessage Letter() {
  mail::SmtpMessage m;
  m.from = {"Benivo Office", "office@example.org"};
  m.to = {{"Zoë Brandt", "zoe@example.org"}};
  m.subject = "Ihre Spendenbestätigung 2026";
  const std::string paragraph = "<p>Liebe Zoë, vielen herzlichen Dank für Ihre großzügige Spende.</p>\r\n";
  while (m.html.size() < 50 * 1024) m.html += paragraph;
  m.text = "Liebe Zoë, vielen herzlichen Dank für Ihre großzügige Spende.\r\n";
  mail::Attachment pdf{"Bestätigung.pdf", "", std::string()};
  pdf.data.resize(200 * 1024);
  for (std::size_t i = 0; i < pdf.data.size(); ++i) pdf.data[i] = static_cast<char>((i * 131 + 7) & 0xFF);
  m.attachments.push_back(std::move(pdf));
  return m;
}

void BM_AssembleLetterWithAttachment(benchmark::State& state) {
  const mail::SmtpMessage m = Letter();
  std::size_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::string text = mail::AssembleMime(m);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["bytes"] = static_cast<double>(bytes);
  // The framework's first, short runs only find the number of iterations.
  if (spent.count() >= 0.1)
    testing_support::GoalAtLeast("MIME assembly of the letter with its attachment",
                                 static_cast<double>(state.iterations()) / spent.count(), 2000, " messages/s");
}
BENCHMARK(BM_AssembleLetterWithAttachment);

}  // namespace

BENCHMARK_MAIN();
