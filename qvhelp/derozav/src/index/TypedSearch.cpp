// The typed-field side of the index: sorting the field data files after a run, the relational
// searches on them, and the vocabulary summary.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "idb/DocType.h"
#include "idb/IrSet.h"
#include "idb/Mdt.h"
#include "idb/Messages.h"
#include "idb/Paths.h"
#include "idb/SearchDate.h"
#include "index/Index.h"
#include "index/TypedFields.h"

namespace {
bool IsNumeric(const STRING& type) { return type.CaseEquals("NUM") || type.CaseEquals("COMPUTED"); }
bool IsDate(const STRING& type) { return type.CaseEquals("DATE") || type.CaseEquals("DATE-RANGE"); }

// Joins b into a (a op b, the result in a) and deletes b; an absent operand counts as empty.
std::unique_ptr<IRSET> Join(std::unique_ptr<IRSET> a, IRSET* b, int op, IDBOBJ* db) {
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

STRING INDEX::FieldType(const STRING& fieldName) {
  STRING upper(fieldName), type;
  upper.UpperCase();
  Db->FieldTypes().GetValue(upper.GetBuffer(), &type);
  if (type.GetLength() == 0) type = "TEXT";
  return type;
}

void INDEX::SortFieldData() {
  for (int i = 1; i <= Db->GetFieldDefinitionCount(); ++i) {
    FIELDDEF def;
    Db->GetFieldDefinition(i, &def);
    STRING name, type, file;
    def.GetFieldName(&name);
    def.GetFieldType(&type);
    Db->GetFieldFileName(name, &file);
    if (IsNumeric(type)) {
      NUMERICTABLE table;
      table.SetFileName(file);
      if (table.LoadRaw(0, -1) < 1) continue;
      std::remove(file.GetBuffer());
      table.SortByValue();
      table.WriteTable(0);
      table.SortByGp();
      table.WriteTable(table.GetCount());
    } else if (IsDate(type)) {
      INTERVALTABLE table;
      table.SetFileName(file);
      if (table.LoadRaw(0, -1) < 1) continue;
      std::remove(file.GetBuffer());
      table.SortByStart();
      table.WriteTable(0);
      table.SortByEnd();
      table.WriteTable(table.GetCount());
      table.SortByGp();
      table.WriteTable(2 * table.GetCount());
    }
  }
}

void INDEX::ShiftTypedFieldData(const STRING& fieldName, const std::function<bool(uint32_t)>& keep,
                                const std::function<uint32_t(uint32_t)>& shift) {
  const STRING type = FieldType(fieldName);
  STRING file;
  Db->GetFieldFileName(fieldName, &file);
  const auto rewrite = [&](auto& table, auto sorts) {
    table.SetFileName(file);
    if (table.LoadTable(0, -1, 0) < 1) return;
    auto& entries = table.Entries();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return !keep(static_cast<uint32_t>(e.Gp)); }),
                  entries.end());
    for (auto& e : entries) e.Gp = static_cast<int32_t>(shift(static_cast<uint32_t>(e.Gp)));
    std::remove(file.GetBuffer());
    if (entries.empty()) return;
    int at = 0;
    for (const auto& sort : sorts) {
      sort();
      table.WriteTable(at);
      at += table.GetCount();
    }
  };
  if (IsNumeric(type)) {
    NUMERICTABLE table;
    rewrite(table, std::vector<std::function<void()>>{[&] { table.SortByValue(); }, [&] { table.SortByGp(); }});
  } else if (IsDate(type)) {
    INTERVALTABLE table;
    rewrite(table, std::vector<std::function<void()>>{
                       [&] { table.SortByStart(); }, [&] { table.SortByEnd(); }, [&] { table.SortByGp(); }});
  }
}

IRSET* INDEX::RangeToSet(const std::vector<int32_t>& gps) {
  auto* set = new IRSET(Db);
  MDT* mdt = Db->GetDocumentTable();
  for (int32_t gp : gps) {
    IRSETENTRY e;
    e.SetMdtIndex(mdt->LookupByGp(static_cast<uint32_t>(gp)));
    e.SetHitCount(1);
    e.SetScore(0.0);
    e.SetMdt(mdt);
    set->AppendEntry(e);
  }
  set->SortByIndex();
  set->MergeDuplicates(1);
  return set;
}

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
    any = r != 0 && r != -1;
  } else if (relation == 3) {
    int above = -1, below = -1;
    const int ra = table.FindValue(key, 5, &above);
    const int rb = table.FindValue(key, 1, &below);
    any = ra != 0 && rb != 1 && ra != -1 && rb != -1;
    start = below != -1 ? below + 1 : -1;
    end = above != -1 ? above - 1 : -1;
    if (above == 0) any = false;
  } else if (relation == 4 || relation == 5) {
    const int r = table.FindValue(key, relation, &index);
    start = index;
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

IRSET* INDEX::IntervalSearch(double key, const STRING& fieldName, int relation, int which) {
  const STRING type = FieldType(fieldName);
  if (!IsDate(type)) return new IRSET(Db);
  INTERVALTABLE table;
  STRING file;
  Db->GetFieldFileName(fieldName, &file);
  table.SetFileName(file);
  int index = -1, start = -1, end = -1;
  bool any = false;
  const int r = table.FindValue(key, relation, which, &index);
  if (relation == 1 || relation == 2) {
    start = 0;
    end = index;
    any = r == 2 || r == 1;
  } else if (relation == 4 || relation == 5) {
    start = index;
    any = r == 2 || r == 0;
  }
  std::vector<int32_t> gps;
  if (any && table.LoadTable(start, end, which) > 0)
    for (int i = 0; i < table.GetCount(); ++i) gps.push_back(table.GetGp(i));
  return RangeToSet(gps);
}

IRSET* INDEX::Before(const SEARCH_DATE& date, const STRING& field, int which, bool inclusive) {
  const int relation = inclusive ? 2 : 1;
  const auto part = [&](SEARCH_DATE d, double above) -> std::unique_ptr<IRSET> {
    std::unique_ptr<IRSET> found(IntervalSearch(d.GetValue(), field, relation, which));
    if (found->GetTotalEntries() == 0) return found;
    return Join(std::move(found), IntervalSearch(above, field, 5, which), 2, Db);
  };
  SEARCH_DATE year = date, month = date, day = date;
  year.TrimToYear();
  if (month.IsYearPrecision())
    inclusive ? month.PromoteToMonthEnd() : month.PromoteToMonthStart();
  else
    month.TrimToMonth();
  inclusive ? day.PromoteToDayEnd() : day.PromoteToDayStart();
  std::unique_ptr<IRSET> result = part(year, 99.0);
  result = Join(std::move(result), part(month, 99999.0).release(), 1, Db);
  result = Join(std::move(result), part(day, 9999999.0).release(), 1, Db);
  if (which == 1) {
    SEARCH_DATE today;
    today.SetToday();
    const int c = today.Compare(date);
    if (c == 0 || (c == 2 && inclusive)) result = Join(std::move(result), IntervalSearch(100000000.0, field, 5, 1), 1, Db);
  }
  return result.release();
}

IRSET* INDEX::After(const SEARCH_DATE& date, const STRING& field, int which, bool inclusive) {
  const int relation = inclusive ? 4 : 5;
  const auto part = [&](SEARCH_DATE d, double below) -> std::unique_ptr<IRSET> {
    std::unique_ptr<IRSET> found(IntervalSearch(d.GetValue(), field, relation, which));
    if (found->GetTotalEntries() == 0 || below <= 0) return found;
    return Join(std::move(found), IntervalSearch(below, field, 1, which), 2, Db);
  };
  SEARCH_DATE year = date, month = date, day = date;
  year.TrimToYear();
  if (month.IsYearPrecision())
    inclusive ? month.PromoteToMonthStart() : month.PromoteToMonthEnd();
  else
    month.TrimToMonth();
  inclusive ? day.PromoteToDayStart() : day.PromoteToDayEnd();
  std::unique_ptr<IRSET> result = part(year, 10000.0);
  result = Join(std::move(result), part(month, 1000000.0).release(), 1, Db);
  std::unique_ptr<IRSET> days = part(day, 0);
  if (which == 1 && days->GetTotalEntries() > 0) {
    SEARCH_DATE today;
    today.SetToday();
    const int c = today.Compare(date);
    if (c == 0 || c == 2) days = Join(std::move(days), IntervalSearch(100000000.0, field, inclusive ? 1 : 2, 1), 2, Db);
  }
  result = Join(std::move(result), days.release(), 1, Db);
  return result.release();
}

IRSET* INDEX::DateSearch(const STRING& term, const STRING& fieldName, int relation, int structure) {
  if (!IsDate(FieldType(fieldName))) return nullptr;
  STRING trimmed(term);
  trimmed.TrimLeading();
  trimmed.TrimTrailing();
  bool range = structure == 115 || structure == 207;
  if (structure == 210) range = trimmed.Search(' ') || trimmed.Search('/') || trimmed.Search(',');
  if (structure == 4 || structure == 5) range = false;
  const auto both = [&](IRSET* a, IRSET* b, int op) { return Join(std::unique_ptr<IRSET>(a), b, op, Db).release(); };
  if (!range) {
    const SEARCH_DATE d(trimmed);
    if (d.IsInvalid()) return nullptr;
    switch (relation) {
      case 1: case 14: return Before(d, fieldName, 0, false);
      case 2: case 15: return Before(d, fieldName, 0, true);
      case 3: case 16: return both(Before(d, fieldName, 0, true), After(d, fieldName, 1, true), 2);
      case 4: case 17: return After(d, fieldName, 1, true);
      case 5: case 18: return After(d, fieldName, 1, false);
      case 3014: return Before(d, fieldName, 1, false);
      case 3015: return Before(d, fieldName, 1, true);
      case 3016: return both(Before(d, fieldName, 1, true), After(d, fieldName, 0, true), 2);
      case 3017: return After(d, fieldName, 0, true);
      case 3018: return After(d, fieldName, 0, false);
      default: return nullptr;
    }
  }
  const DATESPAN span(trimmed);
  const SEARCH_DATE s = span.GetStart(), e = span.GetEnd();
  if (s.IsInvalid() || e.IsInvalid()) return nullptr;
  const auto within = [&](int which, bool inclusive) {
    return both(Before(e, fieldName, which, inclusive), After(s, fieldName, which, inclusive), 2);
  };
  switch (relation) {
    case 7: {
      IRSET* set = After(s, fieldName, 0, true);
      char value[64];
      std::snprintf(value, sizeof value, "%f", s.GetValue());
      derozav::Message(stderr, "Got " + std::to_string(set->GetTotalEntries()) + " with start dates after " + value + "\n");
      return set;
    }
    case 14: return Before(s, fieldName, 0, false);
    case 15: return Before(e, fieldName, 0, true);
    case 16: return both(within(0, true), within(1, true), 1);
    case 17: return After(s, fieldName, 1, true);
    case 18: return After(e, fieldName, 1, false);
    case 3014: return Before(s, fieldName, 1, false);
    case 3015: return Before(e, fieldName, 1, true);
    case 3016: return both(within(0, false), within(1, false), 2);
    case 3017: return After(s, fieldName, 0, true);
    case 3018: return After(e, fieldName, 0, false);
    default: return nullptr;
  }
}

IRSET* INDEX::Cross(double x1, double x2, double y1, double y2) {
  const struct { const char* field; double key; int relation; } steps[] = {
      {"WESTBC", x2, 2}, {"EASTBC", x1, 4}, {"NORTHBC", y1, 4}, {"SOUTHBC", y2, 2}};
  std::unique_ptr<IRSET> result;
  for (const auto& step : steps) {
    IRSET* found = NumericSearch(step.key, STRING(step.field), step.relation);
    result = result ? Join(std::move(result), found, 2, Db) : std::unique_ptr<IRSET>(found);
    if (result->GetTotalEntries() == 0) break;
  }
  return result.release();
}

IRSET* INDEX::SpatialSearch(double north, double south, double west, double east) {
  std::unique_ptr<IRSET> inside(NumericSearch(north, STRING("NORTHBC"), 1));
  inside = Join(std::move(inside), NumericSearch(east, STRING("EASTBC"), 1), 2, Db);
  inside = Join(std::move(inside), NumericSearch(south, STRING("SOUTHBC"), 4), 2, Db);
  inside = Join(std::move(inside), NumericSearch(west, STRING("WESTBC"), 4), 2, Db);
  const auto edge = [&](double lat) -> IRSET* {
    if (west > east)  // the query crosses the 180th meridian
      return Join(std::unique_ptr<IRSET>(Cross(west, 180.0, lat, lat)), Cross(-180.0, east, lat, lat), 1, Db).release();
    return Cross(west, east, lat, lat);
  };
  std::unique_ptr<IRSET> result = Join(std::move(inside), edge(north), 1, Db);
  result = Join(std::move(result), edge(south), 1, Db);
  result = Join(std::move(result), Cross(east, east, south, north), 1, Db);
  result = Join(std::move(result), Cross(west, west, south, north), 1, Db);
  return result.release();
}

void INDEX::WriteCentroid(FILE* out) {
  MDT* mdt = Db->GetDocumentTable();
  std::fputs("  <centroid>\n", out);
  std::string previous;
  int freq = 0;
  const auto flush = [&] {
    if (!previous.empty()) std::fprintf(out, "    <word freq=\"%i\">%s</word>\n", freq, previous.c_str());
  };
  const int count = std::max(SubIndexCount, 1);
  for (int i = 1; i <= count; ++i) {
    const STRING name = count == 1 && !FileExists(SubIndexName(1)) ? IndexFileName : SubIndexName(i);
    FILE* file = std::fopen(name.GetBuffer(), "rb");
    if (!file) continue;
    uint32_t gp;
    while (Db->GpFread(&gp, 4, 1, file) == 1) {
      MDTRECORD r;
      if (!mdt->GetEntryByGp(gp, &r)) continue;
      STRING doc;
      r.GetFullFileName(&doc);
      char text[kKeyLength + 1];
      std::memset(text, ' ', kKeyLength);
      text[kKeyLength] = 0;
      if (FILE* d = std::fopen(doc.GetBuffer(), "rb")) {
        std::fseek(d, static_cast<long>(gp - r.GetGlobalFileStart()), SEEK_SET);
        std::fread(text, 1, kKeyLength, d);
        std::fclose(d);
      }
      NormalizeKey(text);
      std::string word(text);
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
  flush();
  for (int i = 1; i <= Db->GetFieldDefinitionCount(); ++i) {
    FIELDDEF def;
    Db->GetFieldDefinition(i, &def);
    STRING name, type, file;
    def.GetFieldName(&name);
    def.GetFieldType(&type);
    if (name.Search("METADATA_")) continue;
    Db->GetFieldFileName(name, &file);
    std::fprintf(out, "    <field name =\"%s\" type=\"%s\">\n", name.GetBuffer(), type.GetBuffer());
    if (IsNumeric(type)) {
      NUMERICTABLE table;
      table.SetFileName(file);
      if (table.LoadTable(0, -1, 0) > 0) {
        std::fprintf(out, "      <maximum>%.2f</maximum>\n", table.GetMaxValue());
        std::fprintf(out, "      <minimum>%.2f</minimum>\n", table.GetMinValue());
      }
    } else if (IsDate(type)) {
      INTERVALTABLE table;
      table.SetFileName(file);
      std::map<int, int> years;
      if (table.LoadTable(0, -1, 0) > 0)
        for (int k = 0; k < table.GetCount(); ++k) {
          SEARCH_DATE from(table.GetStart(k)), to(table.GetEnd(k));
          from.TrimToYear();
          to.TrimToYear();
          const int y0 = static_cast<int>(from.GetValue());
          const int y1 = to.IsValid() ? std::min(static_cast<int>(to.GetValue()), 2049) : 2049;
          if (y0 < 1800) continue;
          for (int y = y0; y <= y1; ++y) ++years[y];
        }
      for (const auto& [year, n] : years) std::fprintf(out, "      <year freq=\"%d\">%d</year>\n", n, year);
    }
    std::fputs("    </field>\n", out);
  }
  std::fputs("  </centroid>\n", out);
}
