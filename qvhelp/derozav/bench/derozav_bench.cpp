// Indexing help text, and a date-range search over a million typed records, each beside the
// same work done in plain C++ on in-memory arrays (the baseline of its ratio).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HelpText.h"
#include "db/Idb.h"
#include "idb/IrSet.h"
#include "index/TypedFields.h"

namespace {

using helpbench::Folder;
using helpbench::HelpText;

// The pages are written on the first call and shared by both indexing benchmarks. Each calls this
// before its timed loop, so generating the text isn't measured. The folder is removed when the
// static is destroyed at exit.
HelpText& Help() {
  static HelpText help;
  return help;
}

void BM_IndexHelpText(benchmark::State& state) {
  HelpText& help = Help();
  for (auto _ : state) {
    IDB db(STRING(help.Dir.Path().c_str()), STRING("qvp"));
    db.ResetDatabase();
    db.SetDefaultDocType(STRING("HTML"));
    for (const auto& page : help.Pages) {
      RECORD r;
      r.SetPath(STRING(help.Dir.Path().c_str()));
      r.SetFileName(STRING(page.File.c_str()));
      // Offsets are inclusive: a page's end is the offset of its closing newline, and the next
      // page starts one byte later.
      r.SetRecordStart(page.Start);
      r.SetRecordEnd(page.End);
      r.SetDocumentType(STRING("HTML"));
      db.AddRecord(r);
    }
    // SkipWithError doesn't leave the loop body, so WriteDbInfo still runs in the failing pass,
    // and the loop ends after it.
    if (!db.Index()) state.SkipWithError("indexing failed");
    db.WriteDbInfo();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * help.Bytes));
}
BENCHMARK(BM_IndexHelpText)->Unit(benchmark::kMillisecond);

// The core of the same work in plain C++: read the text, normalise it, find the word starts and
// sort them by the 64 bytes that follow.
void BM_IndexHelpTextBaseline(benchmark::State& state) {
  HelpText& help = Help();
  for (auto _ : state) {
    std::vector<std::string> texts;
    // The count and the names must match what HelpText writes, help0.qvc to help19.qvc, because
    // the rate below is worked out from the size of all its files.
    for (int f = 0; f < 20; ++f) {
      std::ifstream in(help.Dir.Path() + "help" + std::to_string(f) + ".qvc", std::ios::binary);
      texts.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    size_t total = 0;
    for (std::string& t : texts) {
      for (char& c : t) {
        const int l = std::tolower(static_cast<unsigned char>(c));
        c = std::isalnum(l) || l == '_' || l >= 128 ? static_cast<char>(l) : ' ';
      }
      std::vector<const char*> starts;
      // "<title>Page 7" has become " title page 7", which gives starts at 1, 7 and 12. The
      // pointers refer into t, so t must not change size while they are in use.
      for (size_t i = 0; i < t.size(); ++i)
        if (t[i] != ' ' && (i == 0 || t[i - 1] == ' ')) starts.push_back(t.data() + i);
      // The comparison runs on through spaces into the following words. Near the end of the text,
      // strncmp stops at the string's terminating null.
      std::sort(starts.begin(), starts.end(), [](const char* a, const char* b) { return std::strncmp(a, b, 64) < 0; });
      total += starts.size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * help.Bytes));
}
BENCHMARK(BM_IndexHelpTextBaseline)->Unit(benchmark::kMillisecond);

// A million dated occurrences over 10,000 records (100 each, days from 1900 to 2024).
struct Dated {
  static constexpr int kRecords = 10000;
  static constexpr int kPerRecord = 100;
  // Declared before Db so that it is destroyed after it: the database goes first, then its folder.
  Folder Dir;
  std::unique_ptr<IDB> Db;
  std::vector<COORDRECORD> Entries;
  Dated() {
    Db = std::make_unique<IDB>(STRING(Dir.Path().c_str()), STRING("d"));
    Db->ResetDatabase();
    for (int i = 0; i < kRecords; ++i) {
      MDTRECORD r;
      r.SetKey(STRING(std::to_string(i + 1).c_str()));
      // Record i owns positions i * 1000 to i * 1000 + 999, with no gaps: record index 2 has key 3
      // and covers 2000 to 2999.
      r.SetLocalRecordStart(static_cast<uint32_t>(i * 1000));
      r.SetLocalRecordEnd(static_cast<uint32_t>(i * 1000 + 999));
      Db->GetDocumentTable()->AddEntry(r);
    }
    FIELDDEF def;
    def.SetFieldName(STRING("WHEN"));
    def.SetFieldType(STRING("DATE-RANGE"));
    Db->AddFieldDefinition(def);
    Db->FieldTypes().AddEntry("WHEN=DATE-RANGE");
    std::mt19937 random(7);
    INTERVALTABLE table;
    for (int i = 0; i < kRecords; ++i)
      for (int k = 0; k < kPerRecord; ++k) {
        // A date is the number yyyymmdd: 15 March 2000 is 20000000 + 300 + 15 = 20000315. Days
        // stop at 28, so each is valid in any month.
        const double day = (1900 + random() % 125) * 10000.0 + (1 + random() % 12) * 100 + 1 + random() % 28;
        table.Entries().push_back({i * 1000 + k * 10, day, day});
      }
    // Copied in generation order, which isn't date order; the baseline sorts its own copies.
    Entries = table.Entries();
    STRING file;
    Db->GetFieldFileName(STRING("WHEN"), &file);
    table.SetFileName(file);
    table.WriteRaw();
    Db->GetIndex()->SortFieldData();
  }
};

Dated& Dates() {
  static Dated dated;
  return dated;
}

void BM_DateRangeSearch(benchmark::State& state) {
  Dated& d = Dates();
  size_t found = 0;
  for (auto _ : state) {
    std::unique_ptr<IRSET> set(d.Db->GetIndex()->DateSearch(STRING("20000101 20001231"), STRING("WHEN"), 16, 115));
    found = static_cast<size_t>(set->GetTotalEntries());
  }
  state.counters["records"] = static_cast<double>(found);
}
BENCHMARK(BM_DateRangeSearch)->Unit(benchmark::kMillisecond);

// The same answer by binary search over in-memory copies of the same sorted tables.
void BM_DateRangeSearchBaseline(benchmark::State& state) {
  Dated& d = Dates();
  std::vector<COORDRECORD> byStart = d.Entries, byEnd = d.Entries;
  std::sort(byStart.begin(), byStart.end(), [](const auto& a, const auto& b) { return a.Start < b.Start; });
  std::sort(byEnd.begin(), byEnd.end(), [](const auto& a, const auto& b) { return a.End < b.End; });
  std::vector<int32_t> recordStarts;
  for (int i = 0; i < Dated::kRecords; ++i) recordStarts.push_back(i * 1000);
  size_t found = 0;
  for (auto _ : state) {
    std::vector<int> records;
    const auto collect = [&](const std::vector<COORDRECORD>& table, double COORDRECORD::*value) {
      // The first value not below the first day, up to the first value above the last day, so both
      // end days count. The table must already be sorted by the same member.
      const auto from = std::lower_bound(table.begin(), table.end(), 20000101.0,
                                         [&](const COORDRECORD& e, double k) { return e.*value < k; });
      const auto to = std::upper_bound(table.begin(), table.end(), 20001231.0,
                                       [&](double k, const COORDRECORD& e) { return k < e.*value; });
      // Position 2050 has the starts 0, 1000 and 2000 at or below it, so it gives record 3,
      // counted from one.
      for (auto it = from; it != to; ++it)
        records.push_back(static_cast<int>(std::upper_bound(recordStarts.begin(), recordStarts.end(), it->Gp) -
                                           recordStarts.begin()));
    };
    collect(byStart, &COORDRECORD::Start);
    collect(byEnd, &COORDRECORD::End);
    // Start equals End in this data, so each hit arrives twice, and a record can have several.
    // unique drops only neighbouring duplicates, hence the sort.
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    found = records.size();
  }
  state.counters["records"] = static_cast<double>(found);
}
BENCHMARK(BM_DateRangeSearchBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
