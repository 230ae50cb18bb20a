// The merge-key vocabulary of a mailing: every key a prepared merge item carries, the kinds of
// mailing that write it, the column of the merge row it comes from and how its value is made.
// This table is the one place that says which keys exist; the preparation writes exactly these
// keys in this order, and docs/merge-keys.md lists them for the template editors and pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace donors::merge {

// The four kinds of preparation, by the job's content type and consolidation.
enum class Kind { Donors, Pledges, Donations, Consolidated };
inline constexpr unsigned kDonorsKind = 1, kPledgesKind = 2, kDonationsKind = 4, kConsolidatedKind = 8;
inline constexpr unsigned kGiftKinds = kDonationsKind | kConsolidatedKind, kAllKinds = 15;
unsigned KindBit(Kind kind);
std::string_view KindName(Kind kind);  // "donors", "pledges", "donations", "consolidated donations"

// How a key's value is made from its merge row.
enum class Rule : std::uint8_t {
  Column,      // the row's column, unchanged; a Null column writes the empty text
  Empty,       // the empty text (the pledge keys of the gift kinds, filled later for pledge payments)
  DateDigits,  // the column's date as yyyymmdd (the server: yymmdd), "00000000" without one
  Difference,  // the column minus `column2` (money), the empty text when either is Null
  SoftCredit,  // the column, only in a soft-credit mailing (content type 5)
  Computed,    // made by the preparation from several rows or documents (payment tables, totals, …)
};

// The block a key belongs to; blocks are written in the order of a kind's row (see KeysOf).
enum class Block : std::uint8_t { Display, Contact, Aggregates, Own, NameAddress, Trailer, Pledge };

struct MergeKey {
  std::string_view key;      // the merge key as templates name it
  std::string_view column;   // the merge row's column (empty for Empty and most Computed keys)
  std::string_view column2;  // the second column of Difference
  Rule rule;
  unsigned kinds;            // the kinds that write it (kDonorsKind | …)
  Block block;
};

// The whole vocabulary, in the order a row writes it.
const std::vector<MergeKey>& MergeKeys();
// The keys one kind writes, in its row order (the pledge block of the gift kinds comes last:
// it is written after the rows, for the items whose gift pays a pledge).
std::vector<const MergeKey*> KeysOf(Kind kind);

}  // namespace donors::merge
