/*
 * Builds the positional index in batches and merges the resulting sub-index files.
 * IndexRecordQueue packs record text into one buffer, collects word offsets, sorts them by the
 * text that follows and passes them to WriteSubIndex as global positions, while WriteFieldData
 * appends field intervals or typed values to one file per field. SubIndexCount numbers the files
 * and is carried between runs by the .num file. MergeInto combines sub-indexes through
 * SUBINDEXREADER, which has to fetch the keys from the documents again. The merge and collapse
 * methods, like DumpSubIndexes, work from the files of finished runs.
 */
#include "index/Index.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "idb/DocType.h"
#include "idb/FieldDefTable.h"
#include "idb/Mdt.h"
#include "idb/Messages.h"
#include "idb/Paths.h"

using derozav::Message;

INDEX::INDEX(IDBOBJ* db, const STRING& indexFileName) : IndexFileName(indexFileName), Db(db) {
  STRING numName;
  Db->MakeFileName(&numName, ".num");
  if (FILE* num = Db->OpenFile(numName, "r")) {
    STRING line;
    line.FGet(num, 255);
    SubIndexCount = line.GetInt();
    Db->CloseFile(num);
  }
}

STRING INDEX::SubIndexName(int n) const {
  STRING name(IndexFileName);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%d", n);
  name.Cat(suffix);
  return name;
}

// Touches exactly kKeyLength bytes and leaves a terminator after them alone. Case is kept, so keys
// made this way have to be compared without regard to case.
void INDEX::NormalizeKey(char* buffer) {
  for (int i = 0; i < kKeyLength; ++i)
    if (!IsTermChar(static_cast<unsigned char>(buffer[i]))) buffer[i] = ' ';
}

namespace {
void TooLarge() {
  Message(stderr,
          std::string("One of the document records you are indexing ") + "is too large for the amount\n" +
              "of memory allocated by Zorire.  Use the `-m' " + "option to set a value\n" +
              "greater than the largest document record you " + "are indexing.  For example,\n" +
              "use `-m 2' if the largest document is 1.5 MB.\n");
}

// A record of the batch: where its text begins in the buffer and its global start.
struct BatchRecord {
  // Ascends through a batch, because records are appended as the buffer fills; the binary search
  // after the sort relies on that.
  uint32_t BufferStart;
  uint32_t GlobalStart;
};
}  // namespace

// Each pass of the outer loop makes one sub-index; the inner loop adds records until the queue
// ends, the text would reach the budget or the offset table runs out. A record that does not fit
// stays in record with carried set, and the next pass starts with it instead of reading the queue.
bool INDEX::IndexRecordQueue(FILE* queue) {
  MDT* mdt = Db->GetDocumentTable();
  const unsigned budget = Db->GetMemoryBudget();
  // Each record's normalised text is followed by a NUL in the buffer, so a sort key never runs
  // into the next record.
  std::vector<char> buffer(static_cast<size_t>(budget) + 1);
  // This caps the words of one batch: a budget of 3,000,000 bytes gives room for 1,000,000
  // offsets, held in addition to the text buffer.
  std::vector<int> offsets(budget / 3);
  std::vector<BatchRecord> records;
  std::vector<uint32_t> globals;

  UnsortFieldData();
  FILE* document = nullptr;
  STRING currentFile("");
  bool currentFailed = false;
  uint32_t fileStart = 0, fileEnd = 0;
  long fileSize = 0;
  long lastLocalEnd = -1;
  bool carried = false, queueEnded = false, stopped = false;
  RECORD record;

  while (!queueEnded && !stopped) {
    unsigned fill = 0;
    int count = 0;
    records.clear();
    bool batchEnded = false;
    while (!batchEnded) {
      if (!carried) {
        STRING mark;
        // Anything but a "#" mark is taken as the end of the queue, so nothing after an unexpected
        // line is read.
        if (!mark.FGet(queue, 3) || mark != "#") {
          queueEnded = true;
          break;
        }
        record.Read(queue);
      }
      carried = false;
      STRING fullName;
      record.GetFullFileName(&fullName);
      bool newFile = false;
      // Consecutive records of one file share the open handle, and a failed open is reported once
      // for the whole run of them. A carried record passes here again with newFile false;
      // fileSize, fileStart and fileEnd still hold what its first pass set.
      if (fullName != currentFile) {
        if (document) std::fclose(document);
        document = std::fopen(fullName.GetBuffer(), "rb");
        currentFile = fullName;
        currentFailed = document == nullptr;
        newFile = true;
        if (currentFailed) Message(stderr, "   Skipping file " + fullName.Str() + " ... (Error opening file)\n");
      }
      if (currentFailed) continue;
      if (newFile) fileSize = GetFileSize(document);
      const int32_t localStart = record.GetRecordStart();
      // The record end is inclusive, and 0 stands for the end of the file: 100 to 299 gives 200
      // bytes, while start 100 with end 0 in a file of 500 bytes gives 400.
      const long length = record.GetRecordEnd() != 0 ? record.GetRecordEnd() - localStart + 1 : fileSize - localStart;
      if (newFile) Db->ReportProgress(1, &fullName, 0);
      // A record that goes back over bytes of its file already indexed gets a file start of its
      // own, so that no two records share a global position.
      if (newFile || localStart <= lastLocalEnd) {
        // A global position is the file start plus the offset in the file, and the end is
        // inclusive: a file of 500 bytes starting at 1000 spans 1000 to 1499.
        fileStart = mdt->GetNextGlobal();
        fileEnd = fileStart + static_cast<uint32_t>(fileSize) - 1;
      }
      // Such a record would not fit an empty buffer either, so carrying it over would repeat for
      // ever.
      if (length >= static_cast<long>(budget)) {
        TooLarge();
        stopped = true;
        break;
      }
      if (length < 0) continue;
      // Staying below the budget leaves a byte for the separator. With a budget of 1000 and 600
      // bytes filled, a record of 399 fits and one of 400 is carried over.
      if (fill + static_cast<unsigned long>(length) >= budget) {
        carried = true;
        batchEnded = true;
        break;
      }
      char* text = buffer.data() + fill;
      std::fseek(document, localStart, SEEK_SET);
      const size_t got = std::fread(text, 1, static_cast<size_t>(length), document);
      // A short read is made up with blanks, so the record keeps the length from which its end and
      // the next fill are computed.
      std::memset(text + got, ' ', static_cast<size_t>(length) - got);
      STRING docType;
      record.GetDocumentType(&docType);
      // The text prepared in place, the record's fields parsed, then its words found. A record
      // carried over is parsed again in the next batch; its field table is made anew there.
      Db->NormalizeBuffer(record, text, static_cast<unsigned>(length));
      Db->ParseFields(&record);
      // Offsets are counted from the start of the whole buffer, hence the fill argument; the sort
      // and the lookup of global positions both depend on it. A negative result is treated as no
      // room left.
      const int found = Db->ParseWords(docType, text, static_cast<int>(length), static_cast<int>(fill),
                                       offsets.data() + count, static_cast<int>(offsets.size()) - count);
      if (found < 0) {
        if (count == 0) {  // it does not fit an empty batch either
          TooLarge();
          stopped = true;
        } else {
          // Nothing has to be undone: fill, count, the document table and the field files change
          // only after this point.
          carried = true;
        }
        batchEnded = true;
        break;
      }
      MDTRECORD entry;
      entry.SetDocumentType(docType);
      STRING text2;
      record.GetPath(&text2);
      entry.SetPath(text2);
      record.GetFileName(&text2);
      entry.SetFileName(text2);
      entry.SetLocalRecordStart(static_cast<uint32_t>(localStart));
      entry.SetLocalRecordEnd(static_cast<uint32_t>(localStart + length - 1));
      entry.SetGlobalFileStart(fileStart);
      entry.SetGlobalFileEnd(fileEnd);
      const uint32_t globalStart = fileStart + static_cast<uint32_t>(localStart);
      STRING key;
      record.GetKey(&key);
      if (key.GetLength() == 0) {
        // A record without a key gets one derived from its global start.
        key = static_cast<int>(globalStart);
        MDT::GetUniqueKey(&key);
      }
      entry.SetKey(key);
      Db->ReportProgress(5, &key, 0);
      mdt->AddEntry(entry);
      records.push_back({fill, globalStart});
      lastLocalEnd = localStart + length - 1;
      // The extra byte is the separator between this record's text and the next.
      fill += static_cast<unsigned>(length) + 1;
      count += found;
      WriteFieldData(record, globalStart, document, localStart);
    }
    // Stopping skips the sub-index of the batch in hand; the closing steps below still run, so
    // earlier sub-indexes are counted in .num.
    if (stopped) break;
    Db->ReportProgress(2, nullptr, count);
    const char* base = buffer.data();
    // Only the first 64 bytes decide, and strncmp also ends at a NUL. Entries that compare equal
    // come out in no particular order.
    std::sort(offsets.begin(), offsets.begin() + count,
              [base](int a, int b) { return std::strncmp(base + a, base + b, kKeyLength) < 0; });
    globals.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const uint32_t off = static_cast<uint32_t>(offsets[static_cast<size_t>(i)]);
      // The record holding an offset is the last one starting at or before it. With records at 0
      // and 401, offset 450 belongs to the second, 49 bytes in; if that record starts globally at
      // 5000, the position is 5049. The first record starts at 0, so stepping back one is always
      // possible here.
      const auto it = std::upper_bound(records.begin(), records.end(), off,
                                       [](uint32_t o, const BatchRecord& r) { return o < r.BufferStart; }) - 1;
      globals[static_cast<size_t>(i)] = it->GlobalStart + (off - it->BufferStart);
    }
    // This runs for a count of 0 too, so an empty queue still produces an empty sub-index and uses
    // a number.
    WriteSubIndex(globals.data(), count, 0);
  }
  if (document) std::fclose(document);
  // The field files have to be closed before they are sorted, or entries still buffered in the
  // open handles could be missed.
  CloseFieldFiles();
  SortFieldData();

  STRING numName;
  Db->MakeFileName(&numName, ".num");
  if (FILE* num = Db->OpenFile(numName, "w")) {
    std::fprintf(num, "%d\n", SubIndexCount);
    Db->CloseFile(num);
  }
  // A lone sub-index bears the plain index name. When a later run adds .2, the plain file becomes
  // .1 again, so that the numbers run without a gap. This has to precede the merge, which opens
  // numbered files and writes to the plain name.
  if (SubIndexCount == 1) {
    std::rename(SubIndexName(1).GetBuffer(), IndexFileName.GetBuffer());
  } else if (SubIndexCount > 1 && FileExists(IndexFileName)) {
    std::rename(IndexFileName.GetBuffer(), SubIndexName(1).GetBuffer());
  }
  if (!stopped && MergeFlag == 1 && SubIndexCount > 1) MergeSubIndexes(budget);
  return !stopped;
}

// Adds base to a copy, leaving the caller's array as it was. IndexRecordQueue passes 0 because its
// positions are already global.
void INDEX::WriteSubIndex(const uint32_t* positions, int count, uint32_t base) {
  ++SubIndexCount;
  const STRING name = SubIndexName(SubIndexCount);
  FILE* file = std::fopen(name.GetBuffer(), "wb");
  if (!file) {
    derozav::ErrorText(name.Str());
    return;
  }
  std::vector<uint32_t> words(positions, positions + count);
  for (uint32_t& w : words) w += base;
  if (count) Db->GpFwrite(words.data(), 4, words.size(), file);
  std::fclose(file);
}

// Coordinates are relative to the record and inclusive at both ends, and each occurrence of a
// field gives its own entry. With globalStart 5000, a field from 10 to 19 is stored as 5010 and
// 5019 and its text is 10 bytes long.
void INDEX::WriteFieldData(const RECORD& record, uint32_t globalStart, FILE* document, int32_t localStart) {
  const FIELDTABLE& table = record.Table();
  for (int f = 1; f <= table.GetTotalEntries(); ++f) {
    const FIELD& field = table.Entry(f);
    STRING type, fileName;
    Db->FieldTypes().GetValue(field.Name().GetBuffer(), &type);
    type.UpperCase();
    Db->GetFieldFileName(field.Name(), &fileName);
    FILE* out = OpenFieldFile(fileName);
    if (!out) {
      derozav::ErrorText(fileName.Str());
      continue;
    }
    for (LISTNODE* node = field.Coords().GetHead(); node; node = node->Next) {
      const COORD& c = static_cast<COORDNODE*>(node)->Value;
      uint32_t start = globalStart + static_cast<uint32_t>(c.FieldStart);
      uint32_t end = globalStart + static_cast<uint32_t>(c.FieldEnd);
      const bool typed = type == "NUM" || type == "COMPUTED" || type == "DATE" || type == "DATE-RANGE" ||
                         type == "RANGE" || type == "GPOLY";
      // Untyped fields, and typed ones while no ValueDocType is set, are stored as 8-byte pairs of
      // start and end.
      if (!typed || !ValueDocType) {
        uint32_t pair[2] = {start, end};
        Db->GpFwrite(pair, 4, 2, out);
        continue;
      }
      std::string text(static_cast<size_t>(std::max(0, c.FieldEnd - c.FieldStart + 1)), '\0');
      // The parsers get the bytes as they stand in the document, not the copy prepared in the
      // batch buffer. This moves the shared file position, which is why IndexRecordQueue seeks
      // before each record.
      std::fseek(document, localStart + c.FieldStart, SEEK_SET);
      text.resize(std::fread(text.data(), 1, text.size(), document));
      // Number entries take 12 bytes, a position and one double; interval entries take 20, a
      // position and two doubles. The values are copied in bytewise because offset 4 is not
      // aligned for a double.
      unsigned char rec[20];
      std::memcpy(rec, &start, 4);
      if (type == "NUM" || type == "COMPUTED") {
        const double v = type == "NUM" ? ValueDocType->ParseNumeric(text.c_str())
                                       : ValueDocType->ParseComputed(field.Name(), text.c_str());
        std::memcpy(rec + 4, &v, 8);
        std::fwrite(rec, 12, 1, out);
      } else if (type == "GPOLY") {
        // Leaves room for one point per character and one more, which bounds what the parser may
        // write.
        std::vector<double> points(2 * (text.size() + 1));
        const int32_t n = ValueDocType->ParseGPoly(text.c_str(), points.data());
        if (n > 0) {
          // Polygon entries vary in length: position, point count, then two doubles per point, so
          // 4 points take 72 bytes. A result without points writes nothing.
          std::fwrite(&start, 4, 1, out);
          std::fwrite(&n, 4, 1, out);
          std::fwrite(points.data(), 8, static_cast<size_t>(2 * n), out);
        }
      } else {
        double from = 0.0, to = 0.0;
        if (type == "DATE")
          ValueDocType->ParseDate(text.c_str(), &from, &to);
        else if (type == "DATE-RANGE")
          ValueDocType->ParseDateRange(text.c_str(), &from, &to);
        else
          ValueDocType->ParseRange(text.c_str(), &from, &to);
        std::memcpy(rec + 4, &from, 8);
        std::memcpy(rec + 12, &to, 8);
        std::fwrite(rec, 20, 1, out);
      }
    }
  }
}

FILE* INDEX::OpenFieldFile(const STRING& name) {
  // A run keeps its field files open: records with many fields would otherwise open and close
  // a file per field and record.
  const auto it = FieldFiles.find(name.Str());
  if (it != FieldFiles.end()) return it->second;
  // At the limit all handles are closed together, so a handle from an earlier call may be dead
  // after this one and must be used before the next is requested. Append mode lets a reopened file
  // continue at its end.
  if (FieldFiles.size() >= kOpenFieldFiles) CloseFieldFiles();
  FILE* file = Db->OpenFile(name, "ab");
  if (file) FieldFiles.emplace(name.Str(), file);
  return file;
}

void INDEX::CloseFieldFiles() {
  for (const auto& entry : FieldFiles) Db->CloseFile(entry.second);
  FieldFiles.clear();
}

namespace {
// The record map of a merge: each record's global range and its file.
struct RecordSpan {
  // Start and End are global and inclusive; LocalStart is the offset in the document file.
  uint32_t Start;
  uint32_t End;
  uint32_t LocalStart;
  STRING FullName;
};

// Walks one sub-index in blocks, with Block and Keys running in parallel. Position and Key may be
// called only while Exhausted is false. The span list is borrowed: it must be sorted by Start and
// outlive the reader.
class SUBINDEXREADER {
 public:
  SUBINDEXREADER(IDBOBJ* db, const STRING& name, int blockSize, const std::vector<RecordSpan>* spans)
      : Db(db), BlockSize(std::max(blockSize, 1)), Spans(spans) {
    File = std::fopen(name.GetBuffer(), "rb");
    if (!File) derozav::ErrorText(name.Str());
    Load();
  }
  ~SUBINDEXREADER() {
    if (File) std::fclose(File);
  }
  bool Exhausted() const { return At >= Block.size(); }
  uint32_t Position() const { return Block[At]; }
  const char* Key() const { return Keys[At].c_str(); }
  void Advance() {
    // Reloading as soon as a block is used up means that Exhausted becomes true only when the file
    // yields no more.
    if (++At >= Block.size()) Load();
  }
  // The last reader left: the rest of its block, then the rest of its file, as they stand
  // (no key is needed any more, so no record text is read).
  void CopyRest(FILE* out) {
    if (At < Block.size()) Db->GpFwrite(Block.data() + At, 4, Block.size() - At, out);
    Block.clear();
    At = 0;
    if (!File) return;
    std::vector<uint32_t> chunk(static_cast<size_t>(BlockSize));
    for (size_t got; (got = Db->GpFread(chunk.data(), 4, chunk.size(), File)) > 0;) Db->GpFwrite(chunk.data(), 4, got, out);
  }

 private:
  void Load() {
    Block.assign(static_cast<size_t>(BlockSize), 0);
    const size_t got = File ? Db->GpFread(Block.data(), 4, Block.size(), File) : 0;
    Block.resize(got);
    At = 0;
    Keys.assign(got, std::string());
    // Each record met in the block is read once for all its positions.
    std::map<size_t, std::string> texts;
    for (size_t i = 0; i < got; ++i) {
      const uint32_t gp = Block[i];
      const auto it = std::upper_bound(Spans->begin(), Spans->end(), gp,
                                       [](uint32_t p, const RecordSpan& s) { return p < s.Start; });
      // The span before the first one starting after gp is the only candidate. With spans 0 to 99
      // and 200 to 299, position 150 falls in the gap. Such an entry keeps an empty key, which
      // sorts first, and still takes part in the merge.
      if (it == Spans->begin() || gp > (it - 1)->End) {
        std::printf("Lookup failed for %d\n", static_cast<int>(gp));
        continue;
      }
      const size_t r = static_cast<size_t>(it - 1 - Spans->begin());
      const RecordSpan& span = (*Spans)[r];
      auto text = texts.find(r);
      if (text == texts.end()) {
        std::string bytes(span.End - span.Start + 1, '\0');
        if (FILE* doc = std::fopen(span.FullName.GetBuffer(), "rb")) {
          std::fseek(doc, static_cast<long>(span.LocalStart), SEEK_SET);
          bytes.resize(std::fread(bytes.data(), 1, bytes.size(), doc));
          std::fclose(doc);
        } else {
          derozav::ErrorText(span.FullName.Str());
          bytes.clear();
        }
        // The text comes raw from the document, while the merge compares keys with strcmp, so case
        // and separators have to be evened out here.
        for (char& c : bytes) {
          const int l = std::tolower(static_cast<unsigned char>(c));
          c = IsTermChar(l) ? static_cast<char>(l) : ' ';
        }
        text = texts.emplace(r, std::move(bytes)).first;
      }
      const size_t from = gp - span.Start;
      // The key ends at 64 bytes or at the record's end, whichever comes first.
      if (from < text->second.size()) Keys[i] = text->second.substr(from, INDEX::kKeyLength);
    }
  }

  IDBOBJ* Db;
  FILE* File = nullptr;
  int BlockSize;
  const std::vector<RecordSpan>* Spans;
  std::vector<uint32_t> Block;
  std::vector<std::string> Keys;
  size_t At = 0;
};
}  // namespace

// Merges sorted sub-indexes by repeatedly taking the smallest key. The target must not be one of
// the inputs, since it is written while they are read and they are deleted at the end.
void INDEX::MergeInto(const std::vector<int>& subIndexes, const STRING& target, unsigned memory) {
  MDT* mdt = Db->GetDocumentTable();
  std::vector<RecordSpan> spans;
  for (int i = 1; i <= mdt->GetTotalEntries(); ++i) {
    MDTRECORD r;
    mdt->GetEntry(i, &r);
    STRING name;
    r.GetFullFileName(&name);
    spans.push_back({r.GetGlobalFileStart() + r.GetLocalRecordStart(), r.GetGlobalFileStart() + r.GetLocalRecordEnd(),
                     r.GetLocalRecordStart(), name});
  }
  // Load finds spans by binary search and needs them in this order.
  std::sort(spans.begin(), spans.end(), [](const RecordSpan& a, const RecordSpan& b) { return a.Start < b.Start; });
  const int n = static_cast<int>(subIndexes.size());
  // The memory is divided among the readers: 7,300,000 bytes for 4 files give 1,825,000 each and
  // blocks of 25,000 positions.
  const int block = static_cast<int>((memory / static_cast<unsigned>(std::max(n, 1))) / 73);
  std::vector<std::unique_ptr<SUBINDEXREADER>> readers;
  for (int s : subIndexes) readers.push_back(std::make_unique<SUBINDEXREADER>(Db, SubIndexName(s), block, &spans));
  FILE* out = std::fopen(target.GetBuffer(), "wb");
  if (!out) {
    derozav::ErrorText(target.Str());
    return;
  }
  const auto left = [&] {
    return std::count_if(readers.begin(), readers.end(), [](const auto& r) { return !r->Exhausted(); });
  };
  // Ends with at most one reader left, whose remaining entries need no comparison and are copied.
  while (left() > 1) {
    int candidate = -1;
    for (int i = 0; i < n; ++i) {
      if (readers[static_cast<size_t>(i)]->Exhausted()) continue;
      // Equal keys go to the lower-numbered sub-index first.
      if (candidate < 0 || std::strcmp(readers[static_cast<size_t>(i)]->Key(), readers[static_cast<size_t>(candidate)]->Key()) < 0)
        candidate = i;
    }
    uint32_t gp = readers[static_cast<size_t>(candidate)]->Position();
    Db->GpFwrite(&gp, 4, 1, out);
    readers[static_cast<size_t>(candidate)]->Advance();
  }
  for (const auto& reader : readers)
    if (!reader->Exhausted()) reader->CopyRest(out);
  std::fclose(out);
  // Closes the input files before they are removed, as some systems refuse to delete an open file.
  readers.clear();
  for (int s : subIndexes) std::remove(SubIndexName(s).GetBuffer());
}

void INDEX::MergeSubIndexes(unsigned memory) {
  STRING numName;
  Db->MakeFileName(&numName, ".num");
  STRING line;
  int n = SubIndexCount;
  if (FILE* num = std::fopen(numName.GetBuffer(), "r")) {
    line.FGet(num, 255);
    n = line.GetInt();
    std::fclose(num);
  }
  std::vector<int> all;
  for (int i = 1; i <= n; ++i) all.push_back(i);
  MergeInto(all, IndexFileName, memory);
  std::remove(numName.GetBuffer());
  // The merged index bears the plain name and .num is gone; an INDEX made later starts at 0, which
  // searching and dumping treat as one chunk.
  SubIndexCount = 1;
}

// Shortens the list of sub-indexes by one: of five, 4 and 5 are merged into a temporary file that
// becomes number 4, and the count drops to 4. The temporary name is needed because the final one
// is also an input.
void INDEX::CollapseLastSubIndexes(unsigned memory) {
  STRING numName;
  Db->MakeFileName(&numName, ".num");
  int n = SubIndexCount;
  if (FILE* num = std::fopen(numName.GetBuffer(), "r")) {
    STRING line;
    line.FGet(num, 255);
    n = line.GetInt();
    std::fclose(num);
  }
  if (n < 2) return;
  Message(stdout, "Collapsing Final Sub-Indexes\n");
  Message(stdout, std::to_string(memory / 2 / 73) + " Optimizer Entries\n");
  STRING temp(IndexFileName);
  temp.Cat(".tmp");
  MergeInto({n - 1, n}, temp, memory);
  const STRING target = SubIndexName(n - 1);
  Message(stdout, "Creating " + target.Str() + "\n");
  std::remove(target.GetBuffer());
  std::rename(temp.GetBuffer(), target.GetBuffer());
  if (FILE* num = std::fopen(numName.GetBuffer(), "w")) {
    std::fprintf(num, "%d\n", n - 1);
    std::fclose(num);
  }
  SubIndexCount = n - 1;
}

// A single chunk normally has the plain name, but collapsing two sub-indexes leaves the result as
// .1, so an existing .1 is preferred.
STRING INDEX::ChunkName(int i, int count) const {
  return count == 1 && !FileExists(SubIndexName(1)) ? IndexFileName : SubIndexName(i);
}

// The caller provides kKeyLength + 1 bytes. The text may run beyond the record into whatever
// follows in the file; past the end of the file it is blanks.
bool INDEX::KeyTextAt(const MDTRECORD& record, uint32_t gp, char* text) {
  STRING doc;
  record.GetFullFileName(&doc);
  std::memset(text, ' ', kKeyLength);
  text[kKeyLength] = 0;
  FILE* d = std::fopen(doc.GetBuffer(), "rb");
  if (!d) {
    derozav::ErrorText(doc.Str());
    return false;
  }
  std::fseek(d, static_cast<long>(gp - record.GetGlobalFileStart()), SEEK_SET);
  const size_t got = std::fread(text, 1, kKeyLength, d);
  std::memset(text + got, ' ', kKeyLength - got);
  std::fclose(d);
  NormalizeKey(text);
  return true;
}

// The skip applies to each chunk separately and counts 4-byte entries. Unreadable entries are
// passed over but still numbered.
void INDEX::DumpSubIndexes(int skip) {
  MDT* mdt = Db->GetDocumentTable();
  const int count = std::max(SubIndexCount, 1);
  for (int i = 1; i <= count; ++i) {
    const STRING name = ChunkName(i, count);
    std::printf("\nDumping chunk %i\n\n", i);
    FILE* file = std::fopen(name.GetBuffer(), "rb");
    if (!file) continue;
    if (skip > 0) {
      std::fseek(file, static_cast<long>(skip) * 4, SEEK_SET);
      std::printf("Skipping %i SIStrings.\n", skip);
    }
    std::string previous;
    uint32_t gp;
    for (int entry = std::max(skip, 0); Db->GpFread(&gp, 4, 1, file) == 1; ++entry) {
      MDTRECORD r;
      char text[kKeyLength + 1];
      if (!mdt->GetEntryByGp(gp, &r) || !KeyTextAt(r, gp, text)) continue;
      STRING doc;
      r.GetFullFileName(&doc);
      std::printf("SIString#%i\t", entry);
      // Marks an entry that sorts before the one printed ahead of it, ignoring case, as "cat"
      // would after "dog".
      if (!previous.empty() && strncasecmp(previous.c_str(), text, kKeyLength) > 0) std::printf("(*)");
      std::printf("%s:%i:%i\n-->%s<--\n\n", doc.GetBuffer(), static_cast<int>(gp),
                  static_cast<int>(gp - r.GetGlobalFileStart()), text);
      previous = text;
    }
    std::fclose(file);
  }
}
