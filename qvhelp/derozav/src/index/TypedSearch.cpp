// The typed-field side of the index: sorting the field data files after a run, the relational
// searches on them, and the vocabulary summary.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "idb/DocType.h"
#include "idb/IrSet.h"
#include "idb/Mdt.h"
#include "idb/Messages.h"
#include "idb/Paths.h"
#include "idb/SearchDate.h"
#include "index/Index.h"
#include "index/TypedFields.h"

namespace {
// These two tests decide which table class reads a field's file and how many sort orders it has;
// fields of other types are left alone by the sorting below.
bool IsNumeric(const STRING& type) { return type.CaseEquals("NUM") || type.CaseEquals("COMPUTED"); }
bool IsDate(const STRING& type) { return type.CaseEquals("DATE") || type.CaseEquals("DATE-RANGE"); }

// Joins b into a (a op b, the result in a) and deletes b; an absent operand counts as empty.
std::unique_ptr<IRSET> Join(std::unique_ptr<IRSET> a, IRSET* b, int op, IDBOBJ* db) {
  // Both operands are owned from here on. The returned set is the right operand's object, and the
  // left one is destroyed on return, so a caller must not keep a raw pointer to it.
  std::unique_ptr<IRSET> right(b ? b : new IRSET(db));
  if (!a) a = std::make_unique<IRSET>(db);
  // The set operations are written for the evaluator's order: called on the right operand with
  // the left one as argument.
  switch (op) {
    case 1: right->Or(a.get()); break;
    case 2: right->And(a.get()); break;
    default: right->AndNot(a.get()); break;
  }
  return right;
}
}  // namespace

// A field without a recorded type counts as TEXT, which the numeric and date searches turn away
// before they open a file.
STRING INDEX::FieldType(const STRING& fieldName) {
  STRING upper(fieldName), type;
  upper.UpperCase();
  Db->FieldTypes().GetValue(upper.GetBuffer(), &type);
  if (type.GetLength() == 0) type = "TEXT";
  return type;
}

namespace {
// Replaces the table's file by its sorted form: the count, then one table per order.
template <typename Table>
void WriteSorted(Table& table, const std::vector<std::function<void()>>& orders) {
  // WriteTable appends, so the old contents have to go first. With no entries left the file stays
  // removed, and the searches take a missing file as holding none.
  std::remove(table.GetFileName().GetBuffer());
  if (table.GetCount() == 0) return;
  int at = 0;
  // The place of a sort in the list is the table number the searches use later, so the order must
  // stay value, position for numbers and start, end, position for dates. The running total is 0
  // only for the first table, so the count is written once: 5 numbers give 4 + 2 * 5 * 12 = 124
  // bytes.
  for (const auto& sort : orders) {
    sort();
    table.WriteTable(at);
    at += table.GetCount();
  }
}
}  // namespace

// Field definitions are numbered from 1, so the loop includes the count itself.
void INDEX::ForEachField(const std::function<void(const STRING& name, const STRING& type, const STRING& file)>& visit) {
  for (int i = 1; i <= Db->GetFieldDefinitionCount(); ++i) {
    FIELDDEF def;
    Db->GetFieldDefinition(i, &def);
    STRING name, type, file;
    def.GetFieldName(&name);
    def.GetFieldType(&type);
    Db->GetFieldFileName(name, &file);
    visit(name, type, file);
  }
}

// Expects raw files: the count at the head of a sorted one would be taken for part of the first
// record. UnsortFieldData has to bring a sorted file back to raw form before this runs on it
// again. Files that are missing or hold no full record are left as they are.
void INDEX::SortFieldData() {
  ForEachField([](const STRING&, const STRING& type, const STRING& file) {
    if (IsNumeric(type)) {
      NUMERICTABLE table;
      table.SetFileName(file);
      if (table.LoadRaw(0, -1) > 0) WriteSorted(table, {[&] { table.SortByValue(); }, [&] { table.SortByGp(); }});
    } else if (IsDate(type)) {
      INTERVALTABLE table;
      table.SetFileName(file);
      if (table.LoadRaw(0, -1) > 0)
        WriteSorted(table, {[&] { table.SortByStart(); }, [&] { table.SortByEnd(); }, [&] { table.SortByGp(); }});
    }
  });
}

// Turns sorted files back into plain records by keeping one table and dropping the count. Each
// table holds the same entries, so nothing is lost, but they come back in position order and not
// in the order they were first appended.
void INDEX::UnsortFieldData() {
  ForEachField([](const STRING&, const STRING& type, const STRING& file) {
    // WriteRaw would create an empty file for a field that has no data yet.
    if (!FileExists(file)) return;
    // The position table is the last one: numbers 1, dates 2.
    if (IsNumeric(type)) {
      NUMERICTABLE table;
      table.SetFileName(file);
      table.LoadTable(0, -1, 1);
      table.WriteRaw();
    } else if (IsDate(type)) {
      INTERVALTABLE table;
      table.SetFileName(file);
      table.LoadTable(0, -1, 2);
      table.WriteRaw();
    }
  });
}

// Drops the entries whose position is no longer kept, renumbers the rest and rebuilds every table
// of the file. It works on a sorted file, and reading table 0 is enough because the other tables
// repeat the same entries.
void INDEX::ShiftTypedFieldData(const STRING& fieldName, const std::function<bool(uint32_t)>& keep,
                                const std::function<uint32_t(uint32_t)>& shift) {
  const STRING type = FieldType(fieldName);
  STRING file;
  Db->GetFieldFileName(fieldName, &file);
  const auto load = [&](auto& table) {
    table.SetFileName(file);
    // Without entries the answer is false and the file is not rewritten. If there were some but
    // none is kept, WriteSorted still runs and removes the file.
    if (table.LoadTable(0, -1, 0) < 1) return false;
    auto& entries = table.Entries();
    // The test needs the old positions, so it has to come before the renumbering.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const auto& e) { return !keep(static_cast<uint32_t>(e.Gp)); }),
                  entries.end());
    for (auto& e : entries) e.Gp = static_cast<int32_t>(shift(static_cast<uint32_t>(e.Gp)));
    return true;
  };
  if (IsNumeric(type)) {
    NUMERICTABLE table;
    if (load(table)) WriteSorted(table, {[&] { table.SortByValue(); }, [&] { table.SortByGp(); }});
  } else if (IsDate(type)) {
    INTERVALTABLE table;
    if (load(table))
      WriteSorted(table, {[&] { table.SortByStart(); }, [&] { table.SortByEnd(); }, [&] { table.SortByGp(); }});
  }
}

// Turns entry positions into a set of documents that the caller owns. The positions arrive in the
// order of a value table, so they are sorted for the lookup. Several of them may fall in one
// document, hence the merge at the end, which follows the sort by index.
IRSET* INDEX::RangeToSet(const std::vector<int32_t>& gps) {
  auto* set = new IRSET(Db);
  MDT* mdt = Db->GetDocumentTable();
  std::vector<uint32_t> sorted(gps.begin(), gps.end());
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> records;
  mdt->LookupSortedGps(sorted, &records);
  for (int record : records) {
    IRSETENTRY e;
    e.SetMdtIndex(record);
    e.SetHitCount(1);
    e.SetScore(0.0);
    e.SetMdt(mdt);
    set->AppendEntry(e);
  }
  set->SortByIndex();
  set->MergeDuplicates(1);
  return set;
}

// Finds the index range of the value table that satisfies the relation, then loads just that
// range. Relations 1 and 2 are below and at most, 3 is equal, 4 and 5 are at least and above. The
// search reads only the file, so the table is still empty when LoadTable fills it.
IRSET* INDEX::NumericSearch(double key, const STRING& fieldName, int relation) {
  const STRING type = FieldType(fieldName);
  if (type == "TEXT") return new IRSET(Db);
  NUMERICTABLE table;
  STRING file;
  Db->GetFieldFileName(fieldName, &file);
  table.SetFileName(file);
  int start = -1, end = -1, index = -1;
  bool any = true;
  if (relation == 1 || relation == 2) {
    const int r = table.FindValue(key, relation, &index);
    start = 0;
    end = index;
    // Without a match the index is -1, which LoadTable would read as the last entry and so return
    // the whole table; the flag has to block that.
    any = r != 0 && r != -1;
  } else if (relation == 3) {
    // Equal entries lie between the last one below the key and the first one above it. For values
    // 2, 5, 5, 9 and key 5, below is 0 and above is 3, so the range is 1 to 2. For key 9 nothing
    // is above, and the end of -1 means the last entry; for key 6 the range is 3 to 2, which loads
    // nothing.
    int above = -1, below = -1;
    const int ra = table.FindValue(key, 5, &above);
    const int rb = table.FindValue(key, 1, &below);
    any = ra != 0 && rb != 1 && ra != -1 && rb != -1;
    start = below != -1 ? below + 1 : -1;
    end = above != -1 ? above - 1 : -1;
    // Every entry above the key: the range would end before the first entry, and an end of -1
    // reads as "the last entry", which would answer every record for a key that none holds.
    if (above == 0) any = false;
  } else if (relation == 4 || relation == 5) {
    const int r = table.FindValue(key, relation, &index);
    start = index;
    // An end of -1 makes LoadTable read through to the last entry.
    end = -1;
    any = r != 1 && r != -1;
  } else {
    any = false;
  }
  std::vector<int32_t> gps;
  if (any && table.LoadTable(start, end, 0) > 0)
    for (int i = 0; i < table.GetCount(); ++i) gps.push_back(table.GetGp(i));
  return RangeToSet(gps);
}

namespace {
// A missing file, a short header or a negative count gives 0, and a range of 0 to count - 1 is
// then the empty one.
int SortedCount(const STRING& file) {
  FILE* f = std::fopen(file.GetBuffer(), "rb");
  if (!f) return 0;
  int32_t count = 0;
  if (std::fread(&count, 4, 1, f) != 1 || count < 0) count = 0;
  std::fclose(f);
  return count;
}

// The entries of table `which` whose value satisfies relation against key: an index range,
// empty (first > last) when none does.
std::pair<int, int> Satisfying(const STRING& file, int count, double key, int relation, int which) {
  INTERVALTABLE table;
  table.SetFileName(file);
  int index = -1;
  // The start table reports that all entries satisfy the relation with 1 or 0 and no index, while
  // the end table reports the same as 2 with the last or first index. For 3 entries all below the
  // key, the first gives 1 and the second 2 with index 2, and both become the range 0 to 2.
  const int r = table.FindValue(key, relation, which, &index);
  if (relation == 1 || relation == 2) {
    if (r == 2) return {0, index};
    if (r == 1) return {0, count - 1};
  } else if (relation == 4 || relation == 5) {
    if (r == 2) return {index, count - 1};
    if (r == 0) return {0, count - 1};
  }
  return {0, -1};
}

// Ranges 2 to 8 and 5 to 12 give 5 to 8; disjoint ones give a first above the last, which counts
// as empty. Both must come from the same table, as an index means another entry in another order.
std::pair<int, int> Intersect(std::pair<int, int> a, std::pair<int, int> b) {
  return {std::max(a.first, b.first), std::min(a.second, b.second)};
}
}  // namespace

IRSET* INDEX::RangesToSet(const STRING& file, const TableRanges& ranges, int which) {
  std::vector<int32_t> gps;
  for (const auto& [first, last] : ranges) {
    // The empty range 0 to -1 must not reach LoadTable, which would take the end of -1 for the
    // last entry and load everything.
    if (first > last) continue;
    // A new table for each range, because LoadTable appends and the positions of an earlier range
    // would be collected again.
    INTERVALTABLE table;
    table.SetFileName(file);
    table.LoadTable(first, last, which);
    for (int i = 0; i < table.GetCount(); ++i) gps.push_back(table.GetGp(i));
  }
  return RangeToSet(gps);
}

// Compares the key with the stored starts or ends as plain numbers, without the precision bands
// that Before and After apply. A field that is no date gives an empty set, where DateSearch gives
// null.
IRSET* INDEX::IntervalSearch(double key, const STRING& fieldName, int relation, int which) {
  if (!IsDate(FieldType(fieldName))) return new IRSET(Db);
  STRING file;
  Db->GetFieldFileName(fieldName, &file);
  return RangesToSet(file, {Satisfying(file, SortedCount(file), key, relation, which)}, which);
}

// Each precision is a band of values (years below 10000, months below 1000000, days below
// 100000000, then the ends that are the present), so a date is compared with the entries of its
// own band only: every part is one index range of the sorted table.
namespace {
// A date at year, month and day precision; a coarse date widens to its last month and day
// (toEnd) or its first.
struct Precisions {
  SEARCH_DATE Year, Month, Day;
  // With toEnd, 1998 gives the month 199812 and the day 19981231; without it, 199801 and 19980101.
  // A date that already has a month keeps it, and only its day is widened.
  Precisions(const SEARCH_DATE& date, bool toEnd) : Year(date), Month(date), Day(date) {
    Year.TrimToYear();
    if (Month.IsYearPrecision())
      toEnd ? Month.PromoteToMonthEnd() : Month.PromoteToMonthStart();
    else
      Month.TrimToMonth();
    toEnd ? Day.PromoteToDayEnd() : Day.PromoteToDayStart();
  }
};
}  // namespace

INDEX::TableRanges INDEX::Before(const SEARCH_DATE& date, const STRING& file, int which, bool inclusive) {
  const int count = SortedCount(file);
  const int relation = inclusive ? 2 : 1;
  // At most 1998 has to take in all of that year, so the bounds widen to its end; strictly before
  // 1998 must take in none of it, so they widen to its start.
  const Precisions p(date, inclusive);
  const SEARCH_DATE &year = p.Year, &month = p.Month, &day = p.Day;
  TableRanges ranges;
  // Each part pairs the upper bound with a floor just under its band. Without the floor of 99999,
  // a month bound of 199812 would also admit every entry that is a bare year.
  const std::pair<double, SEARCH_DATE> parts[] = {{99.0, year}, {99999.0, month}, {9999999.0, day}};
  for (const auto& [above, d] : parts)
    ranges.push_back(Intersect(Satisfying(file, count, d.GetValue(), relation, which),
                               Satisfying(file, count, above, 5, which)));
  // Ends that are the present have values above 100000000, beyond the upper bounds used so far, so
  // they join as a range of their own, depending on how today compares with the date.
  if (which == 1) {
    SEARCH_DATE today;
    today.SetToday();
    const int c = today.Compare(date);
    if (c == 0 || (c == 2 && inclusive)) ranges.push_back(Satisfying(file, count, 100000000.0, 5, 1));
  }
  return ranges;
}

INDEX::TableRanges INDEX::After(const SEARCH_DATE& date, const STRING& file, int which, bool inclusive) {
  const int count = SortedCount(file);
  const int relation = inclusive ? 4 : 5;
  // The widening is the reverse of that in Before: at least 1998 starts from its first day, and
  // after 1998 starts behind its last.
  const Precisions p(date, !inclusive);
  const SEARCH_DATE &year = p.Year, &month = p.Month, &day = p.Day;
  TableRanges ranges;
  ranges.push_back(Intersect(Satisfying(file, count, year.GetValue(), relation, which),
                             Satisfying(file, count, 10000.0, 1, which)));
  ranges.push_back(Intersect(Satisfying(file, count, month.GetValue(), relation, which),
                             Satisfying(file, count, 1000000.0, 1, which)));
  // Years and months need a ceiling to stay in their band, but days are the highest one and run on
  // to the end of the table. That takes in the ends that are the present, and the step below cuts
  // them off again when today's comparison with the date asks for it.
  std::pair<int, int> days = Satisfying(file, count, day.GetValue(), relation, which);
  if (which == 1 && days.first <= days.second) {
    SEARCH_DATE today;
    today.SetToday();
    const int c = today.Compare(date);
    if (c == 0 || c == 2) days = Intersect(days, Satisfying(file, count, 100000000.0, inclusive ? 1 : 2, 1));
  }
  ranges.push_back(days);
  return ranges;
}

// Null means that the field is no date, the term cannot be read as one or the relation is unknown;
// a valid search without hits gives an empty set. The caller owns the set.
IRSET* INDEX::DateSearch(const STRING& term, const STRING& fieldName, int relation, int structure) {
  if (!IsDate(FieldType(fieldName))) return nullptr;
  STRING file;
  Db->GetFieldFileName(fieldName, &file);
  STRING trimmed(term);
  trimmed.TrimLeading();
  trimmed.TrimTrailing();
  bool range = structure == 115 || structure == 207;
  // For structure 210 the text itself decides: a space, slash or comma left after trimming makes
  // it a span of two dates.
  if (structure == 210) range = trimmed.Search(' ') || trimmed.Search('/') || trimmed.Search(',');
  const auto set = [&](const TableRanges& ranges, int which) { return RangesToSet(file, ranges, which); };
  const auto both = [&](IRSET* a, IRSET* b, int op) { return Join(std::unique_ptr<IRSET>(a), b, op, Db).release(); };
  // Both conditions on one table hold for the same occurrence: the ranges intersect.
  const auto within = [&](const TableRanges& a, const TableRanges& b) {
    // Joining two document sets instead would accept a document with one date before the span's
    // end and another after its start, though neither lies inside. Both lists must come from the
    // same table for the indexes to be comparable.
    TableRanges out;
    for (const auto& x : a)
      for (const auto& y : b)
        if (const auto r = Intersect(x, y); r.first <= r.second) out.push_back(r);
    return out;
  };
  if (!range) {
    const SEARCH_DATE d(trimmed);
    if (d.IsInvalid()) return nullptr;
    // Relations 14 and 15 test the start and 17 and 18 the end, so an interval that lies only
    // partly on that side matches. The 3014 to 3018 group swaps the tables and asks for the whole
    // interval: 1997 to 2001 begins before 1999 and matches 14, but it does not end before it and
    // fails 3014.
    switch (relation) {
      case 1: case 14: return set(Before(d, file, 0, false), 0);
      case 2: case 15: return set(Before(d, file, 0, true), 0);
      // The interval contains the date: it starts no later and ends no earlier. The two conditions
      // use tables in different orders, so they can be joined only as document sets.
      case 3: case 16: return both(set(Before(d, file, 0, true), 0), set(After(d, file, 1, true), 1), 2);
      case 4: case 17: return set(After(d, file, 1, true), 1);
      case 5: case 18: return set(After(d, file, 1, false), 1);
      case 3014: return set(Before(d, file, 1, false), 1);
      case 3015: return set(Before(d, file, 1, true), 1);
      case 3016: return both(set(Before(d, file, 1, true), 1), set(After(d, file, 0, true), 0), 2);
      case 3017: return set(After(d, file, 0, true), 0);
      case 3018: return set(After(d, file, 0, false), 0);
      default: return nullptr;
    }
  }
  const DATESPAN span(trimmed);
  const SEARCH_DATE s = span.GetStart(), e = span.GetEnd();
  if (s.IsInvalid() || e.IsInvalid()) return nullptr;
  // Entries of one table, starts or ends, that lie between the two dates of the span.
  const auto inside = [&](int which, bool inclusive) {
    return set(within(Before(e, file, which, inclusive), After(s, file, which, inclusive)), which);
  };
  switch (relation) {
    // Uses only the start of the span, although an invalid end has already been refused above.
    case 7: {
      IRSET* found = set(After(s, file, 0, true), 0);
      char value[64];
      std::snprintf(value, sizeof value, "%f", s.GetValue());
      derozav::Message(stderr, "Got " + std::to_string(found->GetTotalEntries()) + " with start dates after " + value + "\n");
      return found;
    }
    case 14: return set(Before(s, file, 0, false), 0);
    case 15: return set(Before(e, file, 0, true), 0);
    // Relation 16 accepts a start or an end inside the span, bounds included; 3016 asks for both
    // of them strictly inside.
    case 16: return both(inside(0, true), inside(1, true), 1);
    case 17: return set(After(s, file, 1, true), 1);
    case 18: return set(After(e, file, 1, false), 1);
    case 3014: return set(Before(s, file, 1, false), 1);
    case 3015: return set(Before(e, file, 1, true), 1);
    case 3016: return both(inside(0, false), inside(1, false), 2);
    case 3017: return set(After(s, file, 0, true), 0);
    case 3018: return set(After(e, file, 0, false), 0);
    default: return nullptr;
  }
}

// Finds the boxes that overlap the rectangle x1 to x2 by y1 to y2, touching ones included: west at
// most x2, east at least x1, north at least y1 and south at most y2. Equal bounds make the
// rectangle a line, which is how SpatialSearch tests an edge. The caller owns the result.
IRSET* INDEX::Cross(double x1, double x2, double y1, double y2) {
  const struct { const char* field; double key; int relation; } steps[] = {
      {"WESTBC", x2, 2}, {"EASTBC", x1, 4}, {"NORTHBC", y1, 4}, {"SOUTHBC", y2, 2}};
  std::unique_ptr<IRSET> result;
  for (const auto& step : steps) {
    IRSET* found = NumericSearch(step.key, STRING(step.field), step.relation);
    result = result ? Join(std::move(result), found, 2, Db) : std::unique_ptr<IRSET>(found);
    // Further intersections cannot add to an empty set, so the remaining searches are spared.
    if (result->GetTotalEntries() == 0) break;
  }
  return result.release();
}

// Collects the boxes that lie within the query and adds those that meet one of its four edges. A
// box that encloses the query has no side inside it, but it covers the edges and is found that
// way.
IRSET* INDEX::SpatialSearch(double north, double south, double west, double east) {
  std::unique_ptr<IRSET> inside(NumericSearch(north, STRING("NORTHBC"), 1));
  inside = Join(std::move(inside), NumericSearch(east, STRING("EASTBC"), 1), 2, Db);
  inside = Join(std::move(inside), NumericSearch(south, STRING("SOUTHBC"), 4), 2, Db);
  inside = Join(std::move(inside), NumericSearch(west, STRING("WESTBC"), 4), 2, Db);
  const auto edge = [&](double lat) -> IRSET* {
    // From 170 to -170 the edge is split into 170 to 180 and -180 to -170, since Cross needs its
    // first bound to be the smaller one.
    if (west > east)  // the query crosses the 180th meridian
      return Join(std::unique_ptr<IRSET>(Cross(west, 180.0, lat, lat)), Cross(-180.0, east, lat, lat), 1, Db).release();
    return Cross(west, east, lat, lat);
  };
  std::unique_ptr<IRSET> result = Join(std::move(inside), edge(north), 1, Db);
  result = Join(std::move(result), edge(south), 1, Db);
  // The east and west edges have a fixed longitude and run from south to north.
  result = Join(std::move(result), Cross(east, east, south, north), 1, Db);
  result = Join(std::move(result), Cross(west, west, south, north), 1, Db);
  return result.release();
}

namespace {
// The one-degree cells the boxes of a polygon field's data file cover, with how many boxes cover
// each. A record is its position, its vertex count and the vertices; the first two vertices are
// the box's west and north, then east and south corners, truncated to whole degrees; a record of
// fewer vertices names no box.
void WriteCoordinateBins(const STRING& file, FILE* out) {
  FILE* in = std::fopen(file.GetBuffer(), "rb");
  if (!in) return;
  std::vector<int> cells(360 * 180, 0);  // by longitude + 180, then latitude + 90
  for (;;) {
    uint32_t gp = 0;
    int32_t n = 0;
    if (std::fread(&gp, 4, 1, in) != 1 || std::fread(&n, 4, 1, in) != 1 || n < 0) break;
    std::vector<double> points(static_cast<size_t>(2 * n));
    // The vertices are read before a short record is skipped, so that the stream stands at the
    // next record.
    if (n > 0 && std::fread(points.data(), 8, points.size(), in) != points.size()) break;
    if (n < 2) continue;
    // The limits keep the cell index inside the vector: the highest longitude and latitude reached
    // are 179 and 89, giving 359 * 180 + 179 = 64799, the last cell.
    const int west = std::max(static_cast<int>(points[0]), -180), north = std::min(static_cast<int>(points[1]), 90);
    const int east = std::min(static_cast<int>(points[2]), 180), south = std::max(static_cast<int>(points[3]), -90);
    // The east and north bounds are exclusive. A box from -10.5 to -8.2 and 40.1 to 42.7 is cut to
    // -10, -8, 40 and 42 and covers 4 cells; one whose west and east are cut to the same degree
    // covers none.
    for (int lon = west; lon < east; ++lon)
      for (int lat = south; lat < north; ++lat) ++cells[static_cast<size_t>((lon + 180) * 180 + lat + 90)];
  }
  std::fclose(in);
  for (int lon = 0; lon < 360; ++lon)
    for (int lat = 0; lat < 180; ++lat) {
      const int freq = cells[static_cast<size_t>(lon * 180 + lat)];
      if (freq == 0) continue;
      std::fprintf(out, "      <coordinate_bin freq=\"%d\">\n", freq);
      // The numbers written are the cell indexes, so longitude -10 appears as 170 and latitude 40
      // as 130.
      std::fprintf(out, "        <longitude>%d</longitude>\n", lon);
      std::fprintf(out, "        <latitude>%d</latitude>\n", lat);
      std::fputs("      </coordinate_bin>\n", out);
    }
}
}  // namespace

// Writes each word with its count, then a summary of each field. Words are counted as runs of
// equal neighbours, which relies on the index files listing positions in word order. The run
// carries over from one file to the next, so a word that ends one and opens the following is
// counted once.
void INDEX::WriteCentroid(FILE* out) {
  MDT* mdt = Db->GetDocumentTable();
  std::fputs("  <centroid>\n", out);
  std::string previous;
  int freq = 0;
  // Skips the empty word, which is also the state before the first one is read.
  const auto flush = [&] {
    if (!previous.empty()) std::fprintf(out, "    <word freq=\"%i\">%s</word>\n", freq, previous.c_str());
  };
  const int count = std::max(SubIndexCount, 1);
  for (int i = 1; i <= count; ++i) {
    const STRING name = ChunkName(i, count);
    FILE* file = std::fopen(name.GetBuffer(), "rb");
    if (!file) continue;
    uint32_t gp;
    while (Db->GpFread(&gp, 4, 1, file) == 1) {
      MDTRECORD r;
      char text[kKeyLength + 1];
      if (!mdt->GetEntryByGp(gp, &r)) continue;
      KeyTextAt(r, gp, text);
      std::string word(text);
      // The key text can run on past the word, so it is cut at the first space; without a space
      // the whole text is kept.
      word = word.substr(0, word.find(' '));
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (word == previous) {
        ++freq;
      } else {
        flush();
        previous = word;
        freq = 1;
      }
    }
    std::fclose(file);
  }
  // The last run has no different word after it to trigger its output.
  flush();
  ForEachField([&](const STRING& name, const STRING& type, const STRING& file) {
    if (name.Search("METADATA_")) return;
    std::fprintf(out, "    <field name =\"%s\" type=\"%s\">\n", name.GetBuffer(), type.GetBuffer());
    if (IsNumeric(type)) {
      NUMERICTABLE table;
      table.SetFileName(file);
      // Table 0 alone holds all the entries, so the others need not be read for the extremes.
      if (table.LoadTable(0, -1, 0) > 0) {
        std::fprintf(out, "      <maximum>%.2f</maximum>\n", table.GetMaxValue());
        std::fprintf(out, "      <minimum>%.2f</minimum>\n", table.GetMinValue());
      }
    } else if (IsDate(type)) {
      INTERVALTABLE table;
      table.SetFileName(file);
      // The map lists the years in ascending order and leaves out those without an entry.
      std::map<int, int> years;
      if (table.LoadTable(0, -1, 0) > 0)
        for (int k = 0; k < table.GetCount(); ++k) {
          SEARCH_DATE from(table.GetStart(k)), to(table.GetEnd(k));
          from.TrimToYear();
          to.TrimToYear();
          const int y0 = static_cast<int>(from.GetValue());
          // An end without a valid year counts up to 2049, and later ends are cut there too. An
          // interval from 1998 to 2001 adds one to each of its four years, while one that starts
          // before 1800 is left out altogether.
          const int y1 = to.IsValid() ? std::min(static_cast<int>(to.GetValue()), 2049) : 2049;
          if (y0 < 1800) continue;
          for (int y = y0; y <= y1; ++y) ++years[y];
        }
      for (const auto& [year, n] : years) std::fprintf(out, "      <year freq=\"%d\">%d</year>\n", n, year);
    } else if (type.CaseEquals("RANGE")) {
      INTERVALTABLE table;  // range records are kept as they were appended
      table.SetFileName(file);
      // SortFieldData does not touch this type, so the file has no count and must be read with
      // LoadRaw.
      if (table.LoadRaw(0, -1) > 0) {
        std::fprintf(out, "      <maximum>%.2f</maximum>\n", table.GetMaxEnd());
        std::fprintf(out, "      <minimum >%.2f</minimum>\n", table.GetMinStart());
      }
    } else if (type.CaseEquals("GPOLY")) {
      WriteCoordinateBins(file, out);
    }
    std::fputs("    </field>\n", out);
  });
  std::fputs("  </centroid>\n", out);
}
