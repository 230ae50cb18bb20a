// The search side of the index: a query's terms found by binary search over the sorted positions
// of each index file (comparing the term with the document text at each probe), restricted to
// fields, scored, and combined by the query's operators.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <memory>
#include <vector>

#include "idb/FileCache.h"
#include "idb/IrSet.h"
#include "idb/Mdt.h"
#include "idb/Messages.h"
#include "idb/Paths.h"
#include "idb/SearchQuery.h"
#include "index/Index.h"
#include "index/TypedFields.h"

namespace {
// SearchOperand looks for this set with type 1 and value 12 to recognise a lookup by record key.
constexpr const char* kKeySet = "1.2.840.10003.3.5";
// At 8 bytes a pair, a field's cache takes up to 400,000 bytes.
constexpr long kFieldCachePairs = 50000;

// Ascending order of many positions at once: three passes of 11 bits.
void SortPositions(std::vector<uint32_t>* values) {
  // For short lists, clearing and summing the counters three times would cost more than an
  // ordinary sort.
  if (values->size() < 256) {
    std::sort(values->begin(), values->end());
    return;
  }
  std::vector<uint32_t> other(values->size());
  // Goes from the lowest digit to the highest, each pass keeping the order of equal digits, which
  // the result depends on. Shifts 0, 11 and 22 cover all 32 bits.
  for (int shift = 0; shift < 33; shift += 11) {
    size_t counts[2049] = {};
    // Counting one slot higher makes the running sum give each digit's first place. Digits 0, 0
    // and 2 count as 2 in slot 1 and 1 in slot 3, so after summing digit 0 starts at 0 and digit 2
    // at 2.
    for (uint32_t v : *values) ++counts[((v >> shift) & 2047) + 1];
    for (int i = 1; i <= 2048; ++i) counts[i] += counts[i - 1];
    for (uint32_t v : *values) other[counts[(v >> shift) & 2047]++] = v;
    values->swap(other);
  }
}

// Four numbers separated by blanks or commas.
bool ReadBox(std::string text, double* a, double* b, double* c, double* d) {
  std::replace(text.begin(), text.end(), ',', ' ');
  // Text after the fourth number is ignored. On false, some of the outputs may already have been
  // set.
  return std::sscanf(text.c_str(), "%lf %lf %lf %lf", a, b, c, d) == 4;
}
}  // namespace

// A handle from here has to go back through CloseDocument, since it may belong to the cache.
FILE* INDEX::OpenDocument(const STRING& name) {
  return Cache ? Cache->Open(name, "rb") : std::fopen(name.GetBuffer(), "rb");
}

void INDEX::CloseDocument(FILE* file) {
  if (!file) return;
  if (Cache) Cache->Close(file);
  else std::fclose(file);
}

// The buffer needs kKeyLength + 1 bytes. It is blank-filled first, so a short read near the end of
// the file still leaves a full key. The record is the one holding gp + offset, not gp alone.
bool INDEX::ReadKeyAt(uint32_t gp, char* buffer, int offset) {
  std::memset(buffer, ' ', kKeyLength);
  buffer[kKeyLength] = 0;
  MDTRECORD record;
  if (!Db->GetDocumentTable()->GetEntryByGp(gp + static_cast<uint32_t>(offset), &record)) return false;
  STRING doc;
  record.GetFullFileName(&doc);
  FILE* file = OpenDocument(doc);
  if (!file) {
    derozav::ErrorText(doc.Str());
    return false;
  }
  std::fseek(file, static_cast<long>(gp + static_cast<uint32_t>(offset) - record.GetGlobalFileStart()), SEEK_SET);
  const size_t got = std::fread(buffer, 1, kKeyLength, file);
  CloseDocument(file);
  if (got == 0) return false;
  NormalizeKey(buffer);
  return true;
}

int INDEX::CompareTermAt(const char* term, int length, uint32_t gp, int offset) {
  char key[kKeyLength + 1];
  if (!ReadKeyAt(gp, key, offset)) return -1;
  // The '*' itself is not compared, so "comput*" matches any text beginning with "comput".
  if (length > 0 && term[length - 1] == '*') return StrNCaseCmp(term, key, static_cast<size_t>(length - 1));
  const int c = StrNCaseCmp(term, key, static_cast<size_t>(length));
  // A whole word must end where the term does: "cat" against "category" is put before it, in line
  // with blanks sorting ahead of letters. A term of 64 characters has no following character in
  // the key to test.
  if (c == 0 && length < kKeyLength && IsTermChar(static_cast<unsigned char>(key[length]))) return -1;
  return c;
}

// The record is looked up by gp, and a nonzero offset must land strictly between that record's
// first and last bytes. The text is returned as it stands, and the buffer needs length + 1 bytes
// for the terminator.
int INDEX::ReadTextAt(uint32_t gp, char* buffer, int offset, int length) {
  MDTRECORD record;
  if (!Db->GetDocumentTable()->GetEntryByGp(gp, &record)) return 0;
  const long at = static_cast<long>(gp) + offset - static_cast<long>(record.GetGlobalFileStart());
  if (offset != 0 && !(at > static_cast<long>(record.GetLocalRecordStart()) &&
                       at < static_cast<long>(record.GetLocalRecordEnd())))
    return 0;
  STRING doc;
  record.GetFullFileName(&doc);
  FILE* file = doc.GetLength() ? OpenDocument(doc) : nullptr;
  if (!file) {
    if (doc.GetLength()) derozav::ErrorText(doc.Str());
    std::fflush(stdout);
    std::fflush(stderr);
    return 0;
  }
  std::fseek(file, at, SEEK_SET);
  const size_t got = std::fread(buffer, 1, static_cast<size_t>(length), file);
  buffer[got] = 0;
  CloseDocument(file);
  return static_cast<int>(got);
}

// The handle bypasses the cache, so the caller owns it and closes it with fclose.
FILE* INDEX::OpenRecordFileAt(uint32_t gp) {
  MDTRECORD record;
  if (!Db->GetDocumentTable()->GetEntryByGp(gp, &record)) return nullptr;
  STRING doc;
  record.GetFullFileName(&doc);
  FILE* file = std::fopen(doc.GetBuffer(), "rb");
  if (file) std::fseek(file, static_cast<long>(gp - record.GetGlobalFileStart()), SEEK_SET);
  return file;
}

// A binary search that needs the pairs in ascending order without overlap. It ends when the
// midpoint repeats. For pairs 10-19, 30-39 and 50-59 and gp 45, probe 1 moves lo to 2, probe 2
// moves hi to 2, and the next probe is 2 again, so the result is false.
bool INDEX::InFieldInterval(uint32_t gp, FILE* fieldFile, long count) {
  if (count <= 0) return false;
  long lo = 0, hi = count - 1, probe = hi / 2;
  for (;;) {
    uint32_t pair[2];
    std::fseek(fieldFile, probe * 8, SEEK_SET);
    if (Db->GpFread(pair, 4, 2, fieldFile) != 2) return false;
    if (pair[0] <= gp && gp <= pair[1]) return true;
    if (gp < pair[0]) hi = probe;
    else lo = probe + 1;
    const long next = std::clamp((lo + hi) / 2, 0L, count - 1);
    if (next == probe) return false;
    probe = next;
  }
}

// The same search, reading pairs from memory where it can. The cache holds consecutive pairs
// starting with number *cacheStart, and the caller passes both again for each position of one
// field.
bool INDEX::InFieldIntervalCached(uint32_t gp, FILE* fieldFile, long count, std::vector<uint32_t>* cache,
                                  long* cacheStart) {
  if (count <= 0) return false;
  const long cacheSize = static_cast<long>(cache->size() / 2);
  long lo = 0, hi = count - 1, probe = hi / 2;
  for (;;) {
    uint32_t pair[2];
    const bool cached = probe >= *cacheStart && probe < *cacheStart + cacheSize;
    if (cached) {
      pair[0] = (*cache)[static_cast<size_t>((probe - *cacheStart) * 2)];
      pair[1] = (*cache)[static_cast<size_t>((probe - *cacheStart) * 2 + 1)];
    } else {
      std::fseek(fieldFile, probe * 8, SEEK_SET);
      if (Db->GpFread(pair, 4, 2, fieldFile) != 2) return false;
    }
    if (pair[0] <= gp && gp <= pair[1]) {
      if (cached) {
        ++CacheHits;
      } else if (++FileHits, CacheProbes > 10) {
        // The probes have moved on: follow them with the cache.
        const long n = std::min(kFieldCachePairs, count - probe);
        cache->resize(static_cast<size_t>(n * 2));
        std::fseek(fieldFile, probe * 8, SEEK_SET);
        const size_t got = Db->GpFread(cache->data(), 4, static_cast<size_t>(n * 2), fieldFile);
        // Rounds down to an even count so that a half-read pair is never used.
        cache->resize(got & ~static_cast<size_t>(1));
        *cacheStart = probe;
        CacheProbes = 0;
      } else {
        // Only matches found outside the cache are counted. From 0, eleven of them raise this to
        // 11 and the twelfth reloads the cache, beginning at the matching pair. Since the caller's
        // positions ascend, later matches lie at or beyond it.
        ++CacheProbes;
      }
      return true;
    }
    if (gp < pair[0]) hi = probe;
    else lo = probe + 1;
    const long next = std::clamp((lo + hi) / 2, 0L, count - 1);
    if (next == probe) return false;
    probe = next;
  }
}

// The index file is sorted by text, so matching entries form one run: a binary search finds some
// entry in it, then both ends are located. The result is ordered by position instead, and is empty
// when the file cannot be opened or nothing matches.
std::vector<uint32_t> INDEX::TermPositions(const STRING& file, const std::string& pattern) {
  std::vector<uint32_t> positions;
  FILE* index = std::fopen(file.GetBuffer(), "rb");
  if (!index) {
    derozav::ErrorText(file.Str());
    return positions;
  }
  const long n = GetFileSize(index) / 4;
  const char* t = pattern.c_str();
  const int length = static_cast<int>(pattern.size());
  // -2 when the position cannot be read.
  const auto compareAt = [&](long i) {
    uint32_t gp = 0;
    std::fseek(index, i * 4, SEEK_SET);
    if (Db->GpFread(&gp, 4, 1, index) != 1) return -2;
    const int c = CompareTermAt(t, length, gp, 0);
    // Reduced to the sign so that no comparison result can be mistaken for the -2 of a failed
    // read.
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  };
  // An empty file gives hi = -1, so the loop is skipped and the clamp never sees a reversed range.
  long lo = 0, hi = n - 1, match = -1;
  while (lo <= hi) {
    const long probe = std::clamp((lo + hi) / 2, 0L, n - 1);
    const int c = compareAt(probe);
    if (c == -2) break;
    if (c == 0) {
      match = probe;
      break;
    }
    if (c < 0) hi = probe - 1;
    else lo = probe + 1;
  }
  if (match < 0) {
    std::fclose(index);
    return positions;
  }
  // The first and last matching entries: halve to a gap of 5, then step.
  long below = 0, upper = match;
  // The upper bound always stays on a match. With matches from 100 to 140 and a first hit at 120,
  // below goes to 60 and 90, upper to 105, below to 97 and upper to 101; stepping down then
  // reaches 100.
  while (upper - below > 5) {
    const long mid = (below + upper) / 2;
    if (compareAt(mid) == 0) upper = mid;
    else below = mid;
  }
  long first = upper;
  while (first > 0 && compareAt(first - 1) == 0) --first;
  long lower = match, above = n - 1;
  // The mirror image: lower stays on a match. The last entry of the file may match as well, and
  // the stepping loop reaches it.
  while (above - lower > 5) {
    const long mid = (lower + above) / 2;
    if (compareAt(mid) == 0) lower = mid;
    else above = mid;
  }
  long last = lower;
  while (last < n - 1 && compareAt(last + 1) == 0) ++last;

  positions.resize(static_cast<size_t>(last - first + 1));
  std::fseek(index, first * 4, SEEK_SET);
  positions.resize(Db->GpFread(positions.data(), 4, positions.size(), index));
  std::fclose(index);
  // Entries matching one pattern are ordered by their text, not by position, whereas the field
  // tests and the record lookup need ascending positions.
  SortPositions(&positions);
  return positions;
}

void INDEX::SearchIndexFile(const STRING& file, const std::string& term, bool truncated, const STRING& fieldName,
                            std::vector<uint32_t>* hits, bool* fieldMissing) {
  const std::string pattern = truncated ? term + "*" : term;
  // One query often asks for the same word in several fields: its positions are found once.
  std::vector<uint32_t> found;
  const std::vector<uint32_t>* cached = nullptr;
  if (Remember) {
    // The file name is part of the key because each chunk has its own positions; the newline keeps
    // the two parts apart.
    auto it = Remembered.find(file.Str() + '\n' + pattern);
    if (it == Remembered.end()) it = Remembered.emplace(file.Str() + '\n' + pattern, TermPositions(file, pattern)).first;
    cached = &it->second;
  } else {
    found = TermPositions(file, pattern);
    cached = &found;
  }
  const std::vector<uint32_t>& positions = *cached;

  if (fieldName.GetLength() == 0) {
    hits->insert(hits->end(), positions.begin(), positions.end());
    return;
  }
  // A file where the term matches nothing adds nothing and never looks for the field's data.
  if (positions.empty()) return;
  STRING fieldFileName;
  Db->GetFieldFileName(fieldName, &fieldFileName);
  FILE* field = std::fopen(fieldFileName.GetBuffer(), "rb");
  if (!field) {
    derozav::Message(stderr, "Field " + fieldName.Str() + " not present in this index.\n");
    *fieldMissing = true;
    return;
  }
  const long pairs = GetFileSize(field) / 8;
  std::vector<uint32_t> cache(static_cast<size_t>(std::min(kFieldCachePairs, pairs) * 2));
  cache.resize(Db->GpFread(cache.data(), 4, cache.size(), field) & ~static_cast<size_t>(1));
  long cacheStart = 0;
  // The counters describe the cache just loaded, so they start afresh for each field file.
  CacheProbes = CacheHits = FileHits = 0;
  if (pairs <= kFieldCachePairs) {
    // The whole field is in memory: both lists ascend, so one walk tests every position.
    size_t k = 0;
    // Pairs ending before the position are passed over and never revisited. For pairs 10-19 and
    // 30-39, positions 15 and 35 are kept, while 25 moves on to the second pair and fails its
    // start.
    for (uint32_t gp : positions) {
      while (k + 1 < cache.size() && cache[k + 1] < gp) k += 2;
      if (k + 1 < cache.size() && cache[k] <= gp) hits->push_back(gp);
    }
  } else {
    for (uint32_t gp : positions)
      if (InFieldIntervalCached(gp, field, pairs, &cache, &cacheStart)) hits->push_back(gp);
  }
  std::fclose(field);
}

// Only fields of another type than TEXT use relation; their term is read as a number. Text terms
// are looked up in each chunk, then hits are counted per record. The caller owns the returned set.
IRSET* INDEX::SearchTerm(const STRING& term, const STRING& fieldName, int relation) {
  auto result = std::make_unique<IRSET>(Db);
  if (fieldName.GetLength() && !FieldType(fieldName).CaseEquals("TEXT"))
    return SearchNumber(std::atof(term.GetBuffer()), fieldName, relation);
  // The cut to 64 comes before the test for '*', so a star beyond that length is lost and the term
  // is matched untruncated.
  std::string text = term.Str().substr(0, kKeyLength);
  const bool truncated = !text.empty() && text.back() == '*';
  if (truncated) text.pop_back();
  // Other characters become blanks, so a term of several words matches them as a phrase.
  for (char& c : text)
    if (!IsTermChar(static_cast<unsigned char>(c))) c = ' ';
  // A term with nothing but blanks left finds no records.
  if (text.find_first_not_of(' ') == std::string::npos) return result.release();

  std::vector<uint32_t> hits;
  bool fieldMissing = false;
  // A count of 0 still means one chunk, the plain index file.
  const int count = std::max(SubIndexCount, 1);
  for (int i = 1; i <= count && !fieldMissing; ++i)
    SearchIndexFile(ChunkName(i, count), text, truncated, fieldName, &hits, &fieldMissing);
  // Each chunk's hits ascend, but the chunks follow one another, so the joined list may not; the
  // lookup below needs it sorted.
  if (!std::is_sorted(hits.begin(), hits.end())) SortPositions(&hits);

  MDT* mdt = Db->GetDocumentTable();
  std::vector<int> records;
  mdt->LookupSortedGps(hits, &records);
  // Hits counted per record; each record's end and deleted mark read once.
  struct Tally {
    uint32_t End;
    bool Deleted;
    int Hits;
  };
  std::unordered_map<int, Tally> tallies;
  const uint32_t termLength = static_cast<uint32_t>(text.size());
  for (size_t i = 0; i < hits.size(); ++i) {
    const int number = records[i];
    if (!number) {
      derozav::Message(stderr, "no record\n");
      continue;
    }
    auto it = tallies.find(number);
    if (it == tallies.end()) {
      MDTRECORD record;
      mdt->GetEntry(number, &record);
      it = tallies.emplace(number, Tally{record.GetGlobalFileStart() + record.GetLocalRecordEnd(), record.GetDeleted(), 0})
               .first;
    }
    Tally& t = it->second;
    // Keys are read without regard to the record's end, so a match can run into text that follows
    // it. With the end at 1099, a hit at 1095 leaves 5 bytes and is refused for a term of 6.
    if (t.Deleted || (t.End < hits[i] ? 0 : t.End - hits[i]) + 1 < termLength) continue;
    ++t.Hits;
  }
  for (const auto& [number, t] : tallies) {
    // A deleted record, or one whose hits were all refused, has a tally of 0.
    if (!t.Hits) continue;
    IRSETENTRY entry;
    entry.SetMdtIndex(number);
    entry.SetHitCount(t.Hits);
    entry.SetMdt(mdt);
    result->AppendEntry(entry);
  }
  // The hash map yields records in no fixed order, so the order is set here.
  result->SortByIndex();
  return result.release();
}

// Candidates come from the words sharing the term's first letter, so a sound-alike that begins
// with another letter is not found. Each hit adds an entry of its own, and the duplicates of a
// record are merged at the end.
IRSET* INDEX::SearchPhonetic(const STRING& term, const STRING&) {
  auto result = std::make_unique<IRSET>(Db);
  if (term.GetLength() == 0) return result.release();
  STRING wanted, code;
  PhoneticKey(term, &wanted);
  // Every word that begins with the term's first letter, compared by its sound-alike code.
  const std::string letter(1, static_cast<char>(std::tolower(static_cast<unsigned char>(term.GetChr(1)))));
  STRING file;
  Db->MakeFileName(&file, ".inx");
  MDT* mdt = Db->GetDocumentTable();
  for (uint32_t gp : TermPositions(file, letter + "*")) {
    char key[kKeyLength + 1];
    if (!ReadKeyAt(gp, key, 0)) continue;
    // The key holds 64 bytes of running text; cutting at the first blank leaves the word alone.
    PhoneticKey(STRING(key, static_cast<int>(std::strcspn(key, " "))), &code);
    const int number = code == wanted ? mdt->LookupByGp(gp) : 0;
    if (!number) continue;
    IRSETENTRY entry;
    entry.SetMdtIndex(number);
    entry.SetHitCount(1);
    entry.SetMdt(mdt);
    result->AppendEntry(entry);
  }
  result->SortByIndex();
  result->MergeDuplicates(1);
  return result.release();
}

// Chooses the search by record key first, then by field type, then by the shape of the term, with
// text as the last resort. The caller owns the set, which is empty rather than null when nothing
// applies.
IRSET* INDEX::SearchOperand(const QUERYOBJ& operand, bool* recordKey) {
  STRING term, field(""), upper;
  ATTRIBUTELIST attributes;
  operand.GetTerm(&term);
  operand.GetAttributes(&attributes);
  upper = term;
  upper.UpperCase();
  MDT* mdt = Db->GetDocumentTable();
  if (attributes.Find(kKeySet, 1, 12)) {
    *recordKey = true;
    auto result = std::make_unique<IRSET>(Db);
    if (const int number = mdt->LookupByKey(term)) {
      IRSETENTRY entry;
      entry.SetMdtIndex(number);
      entry.SetHitCount(1);
      entry.SetScore(1.0);
      entry.SetMdt(mdt);
      result->AppendEntry(entry);
    }
    return result.release();
  }
  // Truncation travels as a trailing '*', which SearchTerm takes off again and TermPositions
  // receives back.
  if (attributes.IsRightTruncated()) term.Cat('*');
  attributes.GetFieldName(&field);
  STRING type("text");
  if (field.GetLength()) {
    STRING t;
    Db->FieldTypes().GetValue(field.GetBuffer(), &t);
    if (t.GetLength()) type = t;
  }
  int relation = attributes.GetRelation();
  if (!relation) relation = 3;
  IRSET* result = nullptr;
  double a = 0, b = 0, c = 0, d = 0;
  if (type.CaseEquals("gpoly") || type.CaseEquals("bounding")) {
    // These fields take north, west, south, east, hence the swapped arguments: "50 10 40 20" means
    // north 50, south 40, west 10, east 20. Fewer than four numbers lead to an empty set.
    if (ReadBox(term.Str(), &a, &b, &c, &d)) result = SpatialSearch(a, c, b, d);
  } else if (type.CaseEquals("date") || type.CaseEquals("date-range")) {
    int structure = attributes.GetStructure();
    result = DateSearch(term, field, relation, structure ? structure : 5);
  } else if (type.CaseEquals("num") || type.CaseEquals("computed")) {
    result = NumericSearch(std::atof(term.Str().substr(0, 255).c_str()), field, relation);
  } else if (upper.Search("RECT{") || field == "BOUNDING") {
    std::string box = term.Str();
    if (field != "BOUNDING") {
      // The position is found in the upper-case copy and used on the original, so "rect{50 40 10
      // 20}" yields "50 40 10 20". Here the order is north, south, west, east.
      const size_t from = upper.Str().find("RECT{") + 5;
      box = box.substr(from, box.find('}', from) - from);
    }
    if (ReadBox(box, &a, &b, &c, &d)) result = SpatialSearch(a, b, c, d);
  } else {
    int textRelation = 0;
    if (!attributes.GetAttribute(kBib1Set, 2, &textRelation) || !textRelation) textRelation = 3;
    result = SearchTerm(term, field, textRelation);
  }
  if (!result) result = new IRSET(Db);
  STRING weight;
  // A missing or zero weight counts as 1, so scores are not multiplied away.
  const int w = attributes.GetTermWeight(&weight) && weight.GetInt() ? weight.GetInt() : 1;
  result->ComputeScores(w);
  return result;
}

IRSET* INDEX::EvaluateStack(const QUERYSTACK& stack) {
  // The stack holds the query in reverse Polish order with its last token on top: it is read
  // from the bottom, operands going to a stack of result sets.
  QUERYSTACK work;
  work = stack;
  work.Reverse();
  std::vector<std::unique_ptr<IRSET>> results;
  for (QUERYOBJ* raw; work.Pop(&raw);) {
    std::unique_ptr<QUERYOBJ> item(raw);
    if (item->GetObjectType() == 2) {
      // An operator with fewer than two sets waiting is skipped, and a single set stays as it is.
      if (results.size() < 2) continue;
      // The last set pushed is the right-hand operand. Popping in the other order would turn "a
      // and not b" round.
      std::unique_ptr<IRSET> right = std::move(results.back());
      results.pop_back();
      std::unique_ptr<IRSET> left = std::move(results.back());
      results.pop_back();
      // right.AndNot(left) keeps left's records that right lacks.
      switch (item->GetOperatorType()) {
        case kOpOr: right->Or(left.get()); break;
        case kOpAndNot: right->AndNot(left.get()); break;
        default: right->And(left.get()); break;  // AND, and NEAR taken as AND
      }
      results.push_back(std::move(right));
    } else if (item->GetOperandType() == 2) {
      // An operand of this type is already a result set, so ownership moves to the results instead
      // of being deleted with item.
      results.emplace_back(static_cast<IRSET*>(item.release()));
    } else {
      bool recordKey = false;
      std::unique_ptr<IRSET> set(SearchOperand(*item, &recordKey));
      // A record key lookup becomes the answer to the whole query, whatever other operands and
      // operators there are.
      if (recordKey) return set.release();
      results.push_back(std::move(set));
    }
  }
  if (results.empty()) return new IRSET(Db);
  return results.back().release();
}

IRSET* INDEX::Search(const SEARCHQUERY& query) {
  QUERYSTACK stack;
  query.GetQueryStack(&stack);
  return Evaluate(stack);
}

// Positions are remembered for one evaluation only. Clearing them before and after, even when an
// exception passes through, keeps a later query from using old positions.
IRSET* INDEX::Evaluate(const QUERYSTACK& stack) {
  Remember = true;
  Remembered.clear();
  IRSET* result = nullptr;
  try {
    result = EvaluateStack(stack);
  } catch (...) {
    Remember = false;
    Remembered.clear();
    throw;
  }
  Remember = false;
  Remembered.clear();
  return result;
}

IRSET* INDEX::SearchRequireAll(const SEARCHQUERY& query) {
  QUERYSTACK stack, all;
  query.GetQueryStack(&stack);
  // Reversing first and then moving objects one by one restores the original order: a, b, OR from
  // the bottom becomes OR, b, a, is popped as a, b, OR and ends as a, b, AND.
  stack.Reverse();
  for (QUERYOBJ* o; stack.Pop(&o);) {
    if (o->GetObjectType() == 2) o->SetOperatorType(kOpAnd);
    all.PushObject(o);
  }
  return Evaluate(all);
}
