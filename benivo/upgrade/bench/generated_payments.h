// The payments the benchmarks generate for their gifts, in both dialects.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "database_shape.h"

namespace benivo::testupgrade {

// The payments of a generated database's gifts (donor d's gifts d * 3 to d * 3 + 2, the first a
// pledge), five per donor, as INSERT … SELECT statements over the donors and bench_digits: the
// pledge's three instalments of 10 a month apart (ids d * 5 to d * 5 + 2; the first two received,
// the third still expected), then one received payment of 10 for each other gift (d * 5 + 3 and
// + 4). A date literal is `quote`d (# on a file, ' on a server); `column` and `value` add a
// column the back end wants set on every payment.
inline std::vector<std::string> PledgePayments(const std::string& quote, const std::string& column,
                                               const std::string& value) {
  const auto date = [&](const char* d) { return quote + d + quote; };
  const std::string into = "INSERT INTO donor_gifts_payments (id, giftId, paymentType, expectedDate, actualDate, "
                           "expectedAmount, actualAmount" + column + ") SELECT ";
  const char* months[] = {"2024-01-01", "2024-02-01", "2024-03-01"};
  std::vector<std::string> sql;
  for (int i = 0; i < 3; ++i)
    sql.push_back(into + "d.id * 5 + " + std::to_string(i) + ", d.id * 3, 2, " + date(months[i]) + ", " +
                  (i < 2 ? date(months[i]) + ", 10, 10" : std::string("Null, 10, 0")) + value + " FROM donor_donors AS d");
  sql.push_back(into + "d.id * 5 + 2 + k.i, d.id * 3 + k.i, 2, " + date(months[0]) + ", " + date(months[0]) + ", 10, 10" +
                value + " FROM donor_donors AS d, bench_digits AS k WHERE k.i BETWEEN 1 AND 2");
  return sql;
}

// The generated gifts, payments and ledger rows as counters, so that a run shows what it timed.
inline void CountGeneratedRows(benchmark::State& state, const Query& run) {
  for (const char* table : {"donor_gifts", "donor_gifts_payments", "donor_gifts_payments_transactions"})
    state.counters[std::string(table) + " rows"] = std::stod(RowsOf(run, std::string("SELECT COUNT(*) FROM ") + table).at(0));
}

}  // namespace benivo::testupgrade
