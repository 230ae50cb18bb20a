// The seven gift and donation row sources of schema 31 in either dialect (a view on a server, a
// stored query on a file), as the step to 31 makes them and a new database makes them too.
#pragma once

#include <vector>

#include "schema/RowSources.h"
#include "schema/Target.h"

namespace benivo::schema {

// One row per gift with payments: its sums, counts, first and last dates and next payment due.
RowSource GiftPaymentSummary(bool server);
// Every payment with its types, card and matches.
RowSource GiftPaymentQuery(bool server);
// Every payment of a gift with the gift, the donor and the names behind it.
RowSource DonationHistory(bool server);
// Every active ledger transaction of a payment, with the same names as the history.
RowSource TransactionHistory(bool server);
// Every payment of a gift that is not deleted, with its donor's fields.
RowSource GiftPaymentsQuery(bool server);
// Every gift with its payment summary, names and lists; on a file the newest gift first.
RowSource GiftListQuery(bool server);
// The same rows and columns in no order of their own, which the program's own readers read
// when they count, average or give their own order (`kGiftListRows`).
extern const char* const kGiftListRows;
RowSource GiftListRows(bool server);

// On a file, the listed payment subtypes (those of a type in the type list) as a sub-select of
// their keys, which a payment's type is tested against (`IN`): gathered once per statement.
std::string ListedPaymentSubtypes();
// On a file, the test that subtype `ls` (a payment's, joined by key) is of a listed type.
std::string ListedSubtypeTest();

// The orders of the gift queries on a file, with the semicolon that closes the stored query:
// newest gift first, and the payments by gift with the latest expected first.
extern const char* const kJetNewestGiftFirst;
extern const char* const kJetPaymentsByGift;

// All seven in the order they are made (each reads only those before it, the tables and the
// donor list and membership row sources).
std::vector<RowSource> GiftRowSources(bool server);

// The donors with their donor type, which the histories and the matching chains read: on a file
// the stored query of the step to 26 (6 columns, donors of no type too), on a server the view a
// server install has (5 columns, no profile).
RowSource SimpleDonorList(bool server);

// The row sources the program's own pages, lists and reports read that no schema step makes
// (the same text in both dialects): the gifts that are not pledges with their editable columns,
// each donor with its donation figures, and each funder's grants counted and summed.
RowSource UpdateableGiftList();
RowSource DonorSummary();
RowSource GrantSummary();
std::vector<RowSource> SummaryRowSources();

// What a new database makes of these once its tables and its own views stand: the simple donor
// list, the single payment, the two histories, the gift payments, the payment summary, the gift
// list and its unordered twin, then the three summaries.
std::vector<RowSource> NewDatabaseRowSources(bool server);
// Each of `sources` dropped (any failure passed over: where it still stands, its creation fails)
// and made, in order.
void InstallRowSources(const std::vector<RowSource>& sources, const Target& target);
void InstallNewDatabaseRowSources(const Target& target);

}  // namespace benivo::schema
