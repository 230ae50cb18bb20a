// Indexing a generated corpus of each marked-up document type, and of a mail folder and a USMARC
// file cut by their types, beside the HTML help type (the baseline of each ratio: bytes per
// second); a bounding-box search over 100,000 FGDC records beside the same search on spatial
// tables written directly; the MARC display of 100,000 records beside parsing them alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "db/Idb.h"
#include "idb/IrSet.h"
#include "doctypes/MarcLib.h"
#include "index/TypedFields.h"
#include "marc_fixture.h"

namespace {

// Owns one temporary directory for its lifetime. mkdtemp fills in the X's in place, so the pattern
// must be a writable string, and the added slash lets callers append file names directly. A copy
// would remove the same directory, so keep it as a member and don't copy it.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "doctypes-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    path_ += "/";
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Words picks with random() % 16, so the modulus and this list's length must change together.
const char* kWords[] = {"river", "road", "survey", "coast", "forest", "map", "census", "soil",
                        "rain",  "flood", "grid", "basin", "route", "water", "layer", "index"};

std::string Words(std::mt19937& random, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    text += kWords[random() % 16];
    text += ' ';
  }
  return text;
}

// One record of each type, about 2 KB, with its words in the type's elements.
std::string Record(const std::string& type, std::mt19937& random, int i) {
  const std::string n = std::to_string(i);
  // The casts to int come before the additions; with the generator's unsigned type a negative
  // result would wrap. West lies in -180 to 119 and south in -80 to 39. East is at most 119 + 50 =
  // 169 and north at most 39 + 30 = 69, so each box has positive width and height and never
  // crosses the 180 degree meridian.
  const std::string west = std::to_string(-180 + static_cast<int>(random() % 300)), south = std::to_string(-80 + static_cast<int>(random() % 120));
  const std::string east = std::to_string(std::stoi(west) + 1 + static_cast<int>(random() % 50));
  const std::string north = std::to_string(std::stoi(south) + 1 + static_cast<int>(random() % 30));
  if (type == "HTML")
    return "<html><title>Page " + n + "</title><keywords>" + Words(random, 4) + "</keywords><content>" +
           Words(random, 300) + "</content></html>\n";
  if (type == "SGMLTAG" || type == "TAGLIST" || type == "GILSXML" || type == "FGDCSITE" || type == "GILS")
    return "<DOC><TITLE>Record " + n + "</TITLE><H1>" + Words(random, 5) + "</H1><P>" + Words(random, 300) + "</P></DOC>\n";
  // Each message opens with a "From " line, and a blank line parts its headers from its body.
  if (type == "MAILFOLDER")
    return "From user" + n + " Tue Jan  5 10:01:02 1999\nFrom: User " + n + " <u" + n + "@x>\nSubject: " +
           Words(random, 6) + "\nDate: Tue, 5 Jan 1999\n\n" + Words(random, 300) + "\n\n";
  // The literals are split after \x1f because the letter a is a hex digit and would be read as
  // part of the escape. Two indicator characters come before the first subfield mark; 001 is a
  // control field and has neither.
  if (type == "USMARC")
    return MarcRecord({{"001", "id" + n}, {"100", "10\x1f" "a" + Words(random, 2)}, {"245", "10\x1f" "a" + Words(random, 6)},
                       {"520", "  \x1f" "a" + Words(random, 290)}, {"650", " 0\x1f" "a" + Words(random, 2)}});
  if (type == "HTMLTAG" || type == "EOS_GUIDE")
    return "<HTML><HEAD><TITLE>Page " + n + "</TITLE><META NAME=\"keywords\" CONTENT=\"" + Words(random, 4) +
           "\"></HEAD><BODY>" + Words(random, 300) + "</BODY></HTML>\n";
  if (type == "CIPC" || type == "CIPP")
    return "<Provider-Defined-Collection><CollectionID>C" + n + "</CollectionID><Abstract>" + Words(random, 300) +
           "</Abstract><TemporalCoverage><TemporalRange><StartDate>1998</StartDate></TemporalRange></TemporalCoverage>"
           "<BoundingRectangle><WestBoundingCoordinate>" + west + "</WestBoundingCoordinate></BoundingRectangle>"
           "</Provider-Defined-Collection>\n";
  // Any type not named above ends here: FGDC, ANZMETA and ANZLIC from kTypes. A new type without
  // its own branch would be given this markup too.
  return "<metadata><idinfo><citation><citeinfo><title>Map " + n + "</title></citeinfo></citation><descript><abstract>" +
         Words(random, 300) + "</abstract></descript><timeperd><timeinfo><rngdates><begdate>1990</begdate>"
         "<enddate>present</enddate></rngdates></timeinfo></timeperd><spdom><bounding><westbc>" + west +
         "</westbc><eastbc>" + east + "</eastbc><northbc>" + north + "</northbc><southbc>" + south +
         "</southbc></bounding></spdom></idinfo></metadata>\n";
}

const char* kFieldTypes = "BEGDATE=date\nENDDATE=date\nSTARTDATE=date\nWESTBC=num\nEASTBC=num\nNORTHBC=num\nSOUTHBC=num\n"
                          "BOUNDING=gpoly\n";

// A database of count records of one type, one file each, indexed whole.
struct Built {
  // Declared before Db, so the database is destroyed before its folder is removed.
  Folder Dir;
  std::unique_ptr<IDB> Db;
  size_t Bytes = 0;
  // One entry for each record, as name:start:end with inclusive offsets, for example
  // r0.dat:0:1999. Index splits it at the colons, so file names must not contain one.
  std::vector<std::string> Files;
  Built(const std::string& type, int count) {
    std::mt19937 random(11);
    std::ofstream(Dir.Path() + "types.txt") << kFieldTypes;
    // Records are grouped a hundred to a file (as a corpus on disk usually is); each is queued with its offsets.
    for (int f = 0; f * 100 < count; ++f) {
      const std::string name = "r" + std::to_string(f) + ".dat";
      std::string text;
      std::vector<std::pair<int, int>> spans;
      // The second bound fills each file with a hundred records and the first ends a short last
      // file: a count of 250 gives files of 100, 100 and 50.
      for (int i = f * 100; i < count && i < (f + 1) * 100; ++i) {
        const int start = static_cast<int>(text.size());
        text += Record(type, random, i);
        spans.emplace_back(start, static_cast<int>(text.size()) - 1);
      }
      std::ofstream(Dir.Path() + name, std::ios::binary) << text;
      Bytes += text.size();
      for (const auto& [s, e] : spans) Files.push_back(name + ":" + std::to_string(s) + ":" + std::to_string(e));
    }
  }
  // Builds the database from nothing on each call, so a benchmark can repeat it over the same
  // files. The field types reach it through the options, which name the file the constructor
  // wrote.
  bool Index(const std::string& type) {
    STRINGLIST options;
    options.AddEntry(("FIELDTYPE=" + Dir.Path() + "types.txt").c_str());
    Db = std::make_unique<IDB>(STRING(Dir.Path().c_str()), STRING("b"), options);
    Db->ResetDatabase();
    Db->SetDefaultDocType(STRING(type.c_str()));
    // The types that cut files into records get whole files.
    const bool whole = type == "MAILFOLDER" || type == "USMARC";
    std::string last;
    for (const auto& f : Files) {
      // For r0.dat:0:1999 the colons are at 6 and 8, so the name is the first six characters, the
      // start is "0" and the end is "1999".
      const size_t a = f.find(':'), b = f.find(':', a + 1);
      // Entries of one file stand next to each other in Files, so comparing with the last name is
      // enough to queue each file once.
      if (whole && f.substr(0, a) == last) continue;
      last = f.substr(0, a);
      RECORD r;
      r.SetPath(STRING(Dir.Path().c_str()));
      r.SetFileName(STRING(f.substr(0, a).c_str()));
      // A whole file is queued with both offsets 0; otherwise the stored span is used.
      r.SetRecordStart(whole ? 0 : std::stoi(f.substr(a + 1, b - a - 1)));
      r.SetRecordEnd(whole ? 0 : std::stoi(f.substr(b + 1)));
      r.SetDocumentType(STRING(type.c_str()));
      Db->AddRecord(r);
    }
    return Db->Index() == 1;
  }
};

// The position is the benchmark's argument, so HTML must stay first, and the upper bound of
// DenseRange must follow the length of this list.
const char* kTypes[] = {"HTML", "SGMLTAG", "TAGLIST", "HTMLTAG", "GILS", "GILSXML", "FGDCSITE",
                        "EOS_GUIDE", "CIPC", "CIPP", "FGDC", "ANZMETA", "ANZLIC", "MAILFOLDER", "USMARC"};

// Arg: the index in kTypes; HTML (0) is the baseline.
void BM_IndexType(benchmark::State& state) {
  const std::string type = kTypes[state.range(0)];
  // 2000 records make 20 files. They are written before the timed loop, while opening, resetting
  // and filling the database in Index are timed.
  Built corpus(type, 2000);
  for (auto _ : state)
    if (!corpus.Index(type)) state.SkipWithError("indexing failed");
  state.SetLabel(type);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus.Bytes));
}
BENCHMARK(BM_IndexType)->DenseRange(0, 14)->Unit(benchmark::kMillisecond);

// 100,000 FGDC records indexed, and a database holding only the same four coordinate tables.
struct Boxes {
  Built Fgdc{"FGDC", 100000};
  Folder Direct;
  std::unique_ptr<IDB> Tables;
  Boxes() {
    Fgdc.Index("FGDC");
    Fgdc.Db->WriteDbInfo();
    // Closes the indexing database before another object opens the same files. Without this,
    // make_unique would construct the new one while the old was still alive.
    Fgdc.Db.reset();
    Fgdc.Db = std::make_unique<IDB>(STRING(Fgdc.Dir.Path().c_str()), STRING("b"));  // as a search opens it
    const auto over = std::filesystem::copy_options::overwrite_existing;
    std::vector<std::pair<std::string, std::string>> copies;
    {
      // The block closes this database before any file is copied over its own, and before Tables
      // opens it again under the same name.
      IDB tables(STRING(Direct.Path().c_str()), STRING("t"));
      tables.SetDefaultDocType(STRING("SIMPLE"));
      tables.ResetDatabase();
      for (const char* field : {"WESTBC", "EASTBC", "NORTHBC", "SOUTHBC"}) {
        FIELDDEF def;
        def.SetFieldName(STRING(field));
        def.SetFieldType(STRING("NUM"));
        tables.AddFieldDefinition(def);
        // The same values and positions the FGDC database stored.
        STRING from, to;
        Fgdc.Db->GetFieldFileName(STRING(field), &from);
        tables.GetFieldFileName(STRING(field), &to);
        // Only the pair of names is noted here; the copying waits until the block has ended.
        copies.emplace_back(from.Str(), to.Str());
      }
      tables.WriteDbInfo();
    }
    for (const char* suffix : {".mdt", ".mdg", ".mdk"})
      copies.emplace_back(Fgdc.Dir.Path() + "b" + suffix, Direct.Path() + "t" + suffix);
    // The new database may already have files under these names, and copy_file fails on an
    // existing target unless told to overwrite. A source that doesn't exist is skipped, as copying
    // it would throw.
    for (const auto& [from, to] : copies)
      if (std::filesystem::exists(from)) std::filesystem::copy_file(from, to, over);
    Tables = std::make_unique<IDB>(STRING(Direct.Path().c_str()), STRING("t"));
  }
};

// Both box searches share this object. The first call indexes the 100,000 records, before any
// timed loop begins.
Boxes& TheBoxes() {
  static Boxes boxes;
  return boxes;
}

void Search(benchmark::State& state, IDB* db) {
  size_t found = 0;
  for (auto _ : state) {
    // Both databases get the same box, so their "records" counters can be compared. The caller
    // owns the returned set, and freeing it is part of the timed work; a null result counts as 0.
    std::unique_ptr<IRSET> set(db->GetIndex()->SpatialSearch(40, -20, -100, 20));
    found = set ? static_cast<size_t>(set->GetTotalEntries()) : 0;
  }
  state.counters["records"] = static_cast<double>(found);
}

void BM_FgdcBoxSearch(benchmark::State& state) { Search(state, TheBoxes().Fgdc.Db.get()); }
BENCHMARK(BM_FgdcBoxSearch)->Unit(benchmark::kMillisecond);

// The baseline: the same spatial tables in a database that holds nothing else.
void BM_FgdcBoxSearchBaseline(benchmark::State& state) { Search(state, TheBoxes().Tables.get()); }
BENCHMARK(BM_FgdcBoxSearchBaseline)->Unit(benchmark::kMillisecond);

// 100,000 MARC records of about 600 bytes.
const std::vector<STRING>& MarcRecords() {
  // The lambda runs once, on the first call, so both MARC benchmarks read the same records and
  // generating them isn't timed.
  static const std::vector<STRING> records = [] {
    std::mt19937 random(5);
    std::vector<STRING> out;
    for (int i = 0; i < 100000; ++i)
      out.emplace_back(MarcRecord({{"001", "id" + std::to_string(i)}, {"100", "10\x1f" "a" + Words(random, 2)},
                                   {"245", "10\x1f" "a" + Words(random, 8) + "/\x1f" "c" + Words(random, 3)},
                                   {"260", "  \x1f" "a" + Words(random, 3)}, {"500", "  \x1f" "a" + Words(random, 40)},
                                   {"650", " 0\x1f" "a" + Words(random, 2) + "\x1fx" + Words(random, 1)}}));
    return out;
  }();
  return records;
}

// The default display of every record, reported as records per second.
void BM_MarcDisplay(benchmark::State& state) {
  const auto& records = MarcRecords();
  size_t bytes = 0;
  for (auto _ : state) {
    for (const STRING& record : records) {
      // The display object is built anew for each record inside the loop, so its construction is
      // timed along with Format.
      MARC_DISPLAY display(record);
      STRING out("");
      display.Format(&out);
      bytes += static_cast<size_t>(out.GetLength());
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records.size()));
}
BENCHMARK(BM_MarcDisplay)->Unit(benchmark::kMillisecond);

// The baseline: parsing the same records into fields and subfields, nothing formatted.
void BM_MarcDisplayBaseline(benchmark::State& state) {
  const auto& records = MarcRecords();
  for (auto _ : state) {
    for (const STRING& record : records) {
      // getmarc takes a writable buffer and the shared records are const, so each parse gets its
      // own copy, whose cost is part of the baseline. The copy outlives the parse, which is freed
      // before the end of the loop body.
      std::string copy(record.GetBuffer(), static_cast<size_t>(record.GetLength()));
      MARC_REC* parsed = getmarc(copy.data(), record.GetLength(), 0);
      benchmark::DoNotOptimize(parsed);
      freemarc(parsed);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records.size()));
}
BENCHMARK(BM_MarcDisplayBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
