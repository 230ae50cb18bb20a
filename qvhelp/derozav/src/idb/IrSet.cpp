/*
 * Holds the records a query matched, with hits and scores, and combines such sets with Or, And and
 * AndNot. The combinations sort by descending record number, which both the binary search and the
 * merging of neighbours depend on, and leave the result in that order. ComputeScores turns hit
 * counts into normalized scores. The result methods then pair entries with document records to
 * build a table for the caller. A running score range is kept that widens but is not recomputed
 * when entries go.
 */
#include "idb/IrSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "idb/IdbObj.h"
#include "idb/Mdt.h"
#include "idb/Messages.h"

namespace {
// Higher record numbers first.
inline bool ByIndex(const IRSETENTRY& a, const IRSETENTRY& b) { return a.GetMdtIndex() > b.GetMdtIndex(); }
// Higher scores first; equal scores by ascending record number.
inline bool ByScore(const IRSETENTRY& a, const IRSETENTRY& b) {
  if (a.GetScore() != b.GetScore()) return a.GetScore() > b.GetScore();
  return a.GetMdtIndex() < b.GetMdtIndex();
}
}  // namespace

IRSET::IRSET(IDBOBJ* db) : Db(db) { Entries.reserve(1000); }

// The caller owns the new set. It can hold fewer entries than this one, since CopyFrom merges
// repeated records.
QUERYOBJ* IRSET::Duplicate() const {
  auto* copy = new IRSET(Db);
  copy->CopyFrom(*this);
  return copy;
}

QUERYOBJ* IRSET::CopyFrom(const QUERYOBJ& other) {
  // A copy starts over as a new set: its score range is the one a new set has, and entries of
  // one record are merged as AddEntry merges them (scores summed, the first entry's hits kept).
  // Only the entries and the database are taken over; the set keeps its own attributes.
  Db = other.GetDbPtr();
  Entries.clear();
  Entries.reserve(1000);
  Capacity = 1000;
  SortedByScore = 0;
  MaxScore = 0.0;
  MinScore = 999999.0;
  // Maps a record number to its place in Entries, which spares the scan of the whole set that
  // AddEntry makes. Scores 2 and 3 for one record end as one entry with 5.
  std::unordered_map<int, size_t> positions;
  IRSETENTRY e;
  for (int i = 1; i <= other.GetTotalEntries(); ++i) {
    other.GetEntry(i, &e);
    const auto [at, added] = positions.emplace(e.GetMdtIndex(), Entries.size());
    if (added) {
      AppendEntry(e);
    } else {
      Entries[at->second].IncScore(e.GetScore());
      Widen(e.GetScore());
    }
  }
  return this;
}

void IRSET::GetEntry(int i, IRSETENTRY* out) const {
  if (i >= 1 && i <= GetTotalEntries()) *out = Entries[static_cast<size_t>(i - 1)];
}

// The range starts at 0 and 999999, so a first score of 4 sets both ends to 4.
void IRSET::Widen(double score) {
  if (score > MaxScore) MaxScore = score;
  if (score < MinScore) MinScore = score;
}

// Adds without looking for the same record, and leaves order and score range alone; callers that
// need unique records sort and merge afterwards.
void IRSET::AppendEntry(const IRSETENTRY& entry) {
  // Twice the count, but room for one at least: a set shrunk to nothing would otherwise "grow"
  // to no room and write past its array.
  if (GetTotalEntries() == Capacity) Resize(std::max(2 * GetTotalEntries(), 1));
  Entries.push_back(entry);
}

// Scans from the start, so it works in whatever order the set is. The hits of a repeated record
// are added just when addHits is set.
void IRSET::AddEntry(const IRSETENTRY& entry, int addHits) {
  for (IRSETENTRY& e : Entries) {
    if (e.GetMdtIndex() != entry.GetMdtIndex()) continue;
    if (addHits) e.IncHitCount(entry.GetHitCount());
    e.IncScore(entry.GetScore());
    Widen(entry.GetScore());
    return;
  }
  AppendEntry(entry);
}

void IRSET::Append(QUERYOBJ* other) {
  IRSETENTRY e;
  for (int i = 1; i <= other->GetTotalEntries(); ++i) {
    other->GetEntry(i, &e);
    AppendEntry(e);
  }
}

// Compares an entry with the last one merged, so equal records must be neighbours: call
// SortByIndex first. Records 9, 9, 4 with scores 1, 2, 5 become 9 with 3 and 4 with 5.
void IRSET::MergeDuplicates(int addHits) {
  if (Entries.empty()) return;
  std::vector<IRSETENTRY> merged;
  merged.reserve(Entries.size());
  merged.push_back(Entries[0]);
  for (size_t i = 1; i < Entries.size(); ++i) {
    const IRSETENTRY& e = Entries[i];
    IRSETENTRY& w = merged.back();
    if (e.GetMdtIndex() == w.GetMdtIndex()) {
      if (addHits) w.IncHitCount(e.GetHitCount());
      w.IncScore(e.GetScore());
      Widen(e.GetScore());
    } else {
      merged.push_back(e);
    }
  }
  // A sum can lie above the scores that made it, so the merged values must widen the range too.
  for (const IRSETENTRY& e : merged) Widen(e.GetScore());
  merged.shrink_to_fit();
  Entries = std::move(merged);
  Capacity = GetTotalEntries();
}

void IRSET::SortByIndex() {
  // A set already in order is left as it is; std::sort could reorder entries of the same record.
  if (!std::is_sorted(Entries.begin(), Entries.end(), ByIndex))
    std::sort(Entries.begin(), Entries.end(), [](const IRSETENTRY& a, const IRSETENTRY& b) { return ByIndex(a, b); });
  SortedByScore = 0;
}

// FindByIndex cannot be used after this until SortByIndex has run again.
void IRSET::SortByScore() {
  std::sort(Entries.begin(), Entries.end(), [](const IRSETENTRY& a, const IRSETENTRY& b) { return ByScore(a, b); });
  SortedByScore = 1;
}

// Multiplies hits by documents per entry, then scales the scores to a vector of length weight.
// With 100 documents, two entries of 3 and 4 hits and weight 10, the ratio is 50, the raw scores
// are 150 and 200, the length is 250 and the results are 6 and 8.
void IRSET::ComputeScores(int weight) {
  if (Entries.empty()) return;
  MDT* mdt = Db ? Db->GetDocumentTable() : nullptr;
  const double total = mdt ? mdt->GetTotalEntries() : 0;
  const double ratio = total / static_cast<double>(Entries.size());
  double sum = 0.0;
  for (IRSETENTRY& e : Entries) {
    e.SetScore(e.GetHitCount() * ratio);
    sum += e.GetScore() * e.GetScore();
  }
  // The sum is zero when there is no document table or no entry has hits; dividing by 1 then keeps
  // the scores at zero.
  const double length = sum == 0.0 ? 1.0 : std::sqrt(sum);
  for (IRSETENTRY& e : Entries) {
    e.SetScore(e.GetScore() / length * weight);
    Widen(e.GetScore());
  }
}

// Shrinking drops the last entries in the present order; a negative n is ignored.
void IRSET::Resize(int n) {
  if (n < 0) return;
  if (n < GetTotalEntries()) Entries.resize(static_cast<size_t>(n));
  Entries.reserve(static_cast<size_t>(n));
  Capacity = n;
}

// Moves the entries out without copying and leaves this set empty but usable, with room for two.
std::vector<IRSETENTRY> IRSET::TakeEntries() {
  std::vector<IRSETENTRY> taken = std::move(Entries);
  Entries = {};
  Entries.reserve(2);
  Capacity = 2;
  return taken;
}

// A binary search that needs the descending order of SortByIndex. The pointer is valid until
// entries are added, removed or reordered.
const IRSETENTRY* IRSET::FindByIndex(int mdtIndex) const {
  IRSETENTRY key;
  key.SetMdtIndex(mdtIndex);
  const auto it = std::lower_bound(Entries.begin(), Entries.end(), key, ByIndex);
  return it != Entries.end() && it->GetMdtIndex() == mdtIndex ? &*it : nullptr;
}

IRSETENTRY* IRSET::FindByIndex(int mdtIndex) {
  return const_cast<IRSETENTRY*>(static_cast<const IRSET*>(this)->FindByIndex(mdtIndex));
}

void IRSET::Or(QUERYOBJ* other) {
  Append(other);
  // Brings entries of one record together for the merge, which sums their scores and keeps one
  // entry's hits.
  SortByIndex();
  MergeDuplicates(0);
}

// Keeps the records found in both sets. A record with 2 hits and score 1.0 here and 3 hits and
// score 0.5 in the argument ends with 5 hits and score 1.5.
void IRSET::And(QUERYOBJ* other) {
  IRSET work(Db);
  SortByIndex();
  // These are the values of a new set, so an argument that is not an IRSET does not change the
  // range.
  double otherMax = 0.0, otherMin = 999999.0;
  if (const auto* set = dynamic_cast<const IRSET*>(other)) {
    otherMax = set->MaxScore;
    otherMin = set->MinScore;
  }
  IRSETENTRY e;
  for (int i = 1; i <= other->GetTotalEntries(); ++i) {
    other->GetEntry(i, &e);
    if (IRSETENTRY* found = FindByIndex(e.GetMdtIndex())) {
      found->IncHitCount(e.GetHitCount());
      found->IncScore(e.GetScore());
      Widen(e.GetScore());
      work.AppendEntry(*found);
    }
  }
  // The count is that of the merged entries, not of those appended: an argument that holds one
  // record twice appends it twice, and counting both would read past the merged array.
  work.SortByIndex();
  work.MergeDuplicates(0);
  // Must be read before TakeEntries, which resets the capacity of work to 2.
  const int capacity = work.Capacity;
  Entries = work.TakeEntries();
  Capacity = capacity;
  MaxScore = std::max(MaxScore, otherMax);
  MinScore = std::min(MinScore, otherMin);
}

// Leaves the entries of the argument whose records this set lacks, so the operands cannot be
// swapped: {5, 3} called with {8, 5} gives {8}.
void IRSET::AndNot(QUERYOBJ* other) {
  IRSET work(Db);
  SortByIndex();
  IRSETENTRY e;
  for (int i = 1; i <= other->GetTotalEntries(); ++i) {
    other->GetEntry(i, &e);
    if (!FindByIndex(e.GetMdtIndex())) work.AppendEntry(e);
  }
  // As in And: the merged entries are the count.
  work.SortByIndex();
  work.MergeDuplicates(0);
  const int capacity = work.Capacity;
  Entries = work.TakeEntries();
  Capacity = capacity;
}

int IRSET::GetTotalHits() const {
  int hits = 0;
  for (const IRSETENTRY& e : Entries) hits += e.GetHitCount();
  return hits;
}

void IRSET::SetDbIndex(int index) {
  for (IRSETENTRY& e : Entries) e.SetDbIndex(index);
}

// FillResults prefers an entry's own table to the database's; MakeResultTable() looks at the
// database's alone.
void IRSET::SetDocumentTable(MDT* mdt) {
  for (IRSETENTRY& e : Entries) e.SetMdt(mdt);
}


// The caller owns the table. Deleted records are left out, so it can be shorter than the set and
// positions need not agree.
RESULTTABLE* IRSET::MakeResultTable() const {
  auto* table = new RESULTTABLE;
  MDT* mdt = Db ? Db->GetDocumentTable() : nullptr;
  for (const IRSETENTRY& e : Entries) {
    MDTRECORD r;
    if (mdt) mdt->GetEntry(e.GetMdtIndex(), &r);
    if (r.GetDeleted()) continue;
    RESULT result;
    r.ToResult(&result);
    result.SetScore(e.GetScore());
    result.SetDbIndex(e.GetDbIndex());
    table->AddEntry(result);
  }
  return table;
}

// The range counts from 0, excludes end and is cut to the set: 10 to 20 over 15 entries gives five
// results. They carry score and database index; FillResults supplies the rest. The caller owns the
// table.
RESULTTABLE* IRSET::MakeResultTable(int start, int end) const {
  auto* table = new RESULTTABLE;
  for (int k = std::max(start, 0); k < std::min(end, GetTotalEntries()); ++k) {
    RESULT result;
    result.SetScore(Entries[static_cast<size_t>(k)].GetScore());
    result.SetDbIndex(Entries[static_cast<size_t>(k)].GetDbIndex());
    table->AddEntry(result);
  }
  return table;
}

void IRSET::FillResults(int start, int end, RESULTTABLE* table) const {
  int slot = 1;
  for (int k = std::max(start, 0); k < std::min(end, GetTotalEntries()); ++k, ++slot) {
    const IRSETENTRY& e = Entries[static_cast<size_t>(k)];
    RESULT result;
    table->GetEntry(k + 1, &result);
    MDTRECORD r;
    if (MDT* mdt = e.GetMdt() ? e.GetMdt() : (Db ? Db->GetDocumentTable() : nullptr)) mdt->GetEntry(e.GetMdtIndex(), &r);
    r.ToResult(&result);
    result.SetScore(e.GetScore());
    table->SetEntry(slot, result);
  }
}

void IRSET::Dump() const {
  RESULTTABLE* table = MakeResultTable(0, GetTotalEntries());
  // Path, file name and key come from the document records, so the table must be filled before it
  // is printed.
  FillResults(0, GetTotalEntries(), table);
  std::string text = "\nIRSET Dump:\n";
  for (int i = 1; i <= table->GetTotalEntries(); ++i) {
    RESULT r;
    table->GetEntry(i, &r);
    STRING path, file, key;
    r.GetPath(&path);
    r.GetFileName(&file);
    r.GetKey(&key);
    text += "   -Result#" + std::to_string(i) + " " + path.Str() + file.Str() + "\n";
    text += "    Key=" + key.Str() + " [" + std::to_string(r.GetRecordStart()) + ", " +
            std::to_string(r.GetRecordEnd()) + "]\n";
  }
  std::fputs(text.c_str(), stderr);
  delete table;
}
