#include "idb/Synonyms.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "idb/Paths.h"

namespace {
constexpr int kLineLimit = 1024;

// The line at offset, as fgets reads it into a buffer of kLineLimit bytes.
bool LineAt(FILE* syn, int32_t offset, char* line) {
  if (!syn || std::fseek(syn, offset, SEEK_SET) != 0) return false;
  return std::fgets(line, kLineLimit, syn) != nullptr;
}

bool TermLess(const STRING& a, const STRING& b) { return std::strcmp(a.GetBuffer(), b.GetBuffer()) < 0; }

// A 32-bit count from an index file, refused when the file is too short to hold that many
// entries of entryBytes each.
bool ReadCount(FILE* file, long fileSize, long entryBytes, int32_t* count) {
  if (std::fread(count, 4, 1, file) != 1) return false;
  return *count >= 0 && *count <= (fileSize - 4) / entryBytes;
}
}  // namespace

STRING SYNONYMS::FileName(const char* suffix) const {
  STRING name(Stem);
  name.Cat(suffix);
  return name;
}

// The term ends at the first delimiter and may be empty: reading the first token instead would
// skip an empty term's delimiter and give the next word, so a table opened from the index would
// no longer be in the order it was written in, and its binary searches would miss.
STRING SYNONYMS::TermAt(FILE* syn, int32_t offset) const {
  char line[kLineLimit];
  if (!LineAt(syn, offset, line)) return STRING("");
  const size_t n = std::strcspn(line, "=+\n");
  return STRING(line, static_cast<int>(n));
}

void SYNONYMS::Sort() {
  std::stable_sort(MainTerms.begin(), MainTerms.end(),
                   [](const MAINTERM& a, const MAINTERM& b) { return TermLess(a.Term, b.Term); });
  std::stable_sort(Synonyms.begin(), Synonyms.end(),
                   [](const SYNONYMTERM& a, const SYNONYMTERM& b) { return TermLess(a.Term, b.Term); });
}

SYNONYMS::SYNONYMS(const STRING& path, const STRING& name) : Stem(path) {
  Stem.Cat("/");
  Stem.Cat(name);
  FILE* syn = std::fopen(FileName(".syn").GetBuffer(), "rb");
  const STRING spx = FileName(".spx"), scx = FileName(".scx");
  if (FILE* f = std::fopen(spx.GetBuffer(), "rb")) {
    int32_t count = 0;
    if (ReadCount(f, GetFileSize(spx), 4, &count)) {
      MainTerms.resize(static_cast<size_t>(count));
      for (MAINTERM& m : MainTerms) {
        if (std::fread(&m.Offset, 4, 1, f) != 1) m.Offset = 0;
        m.Term = TermAt(syn, m.Offset);
      }
    }
    std::fclose(f);
  }
  if (FILE* f = std::fopen(scx.GetBuffer(), "rb")) {
    int32_t count = 0;
    if (ReadCount(f, GetFileSize(scx), 8, &count)) {
      Synonyms.resize(static_cast<size_t>(count));
      for (SYNONYMTERM& s : Synonyms) {
        if (std::fread(&s.Offset, 4, 1, f) != 1) s.Offset = 0;
        if (std::fread(&s.MainOffset, 4, 1, f) != 1) s.MainOffset = 0;
        s.Term = TermAt(syn, s.Offset);
      }
    }
    std::fclose(f);
  }
  if (syn) std::fclose(syn);
  Sort();
}

SYNONYMS::SYNONYMS(const STRING& sourceFile, const STRING& path, const STRING& name) : Stem(path) {
  Stem.Cat("/");
  Stem.Cat(name);
  STRING source;
  // A definitions file that cannot be read builds nothing: the dictionary already beside the
  // database stays as it was rather than being emptied without a word.
  if (!source.ReadFile(sourceFile)) return;
  FILE* syn = std::fopen(FileName(".syn").GetBuffer(), "wb");
  if (!syn) return;
  std::string all = source.Str();
  int32_t o = 0;
  size_t from = 0;
  while (from < all.size()) {
    size_t end = all.find('\n', from);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(from, end - from);
    from = end + 1;
    if (line.empty()) continue;
    // A line of blanks alone is no comment: it defines an empty term with one empty synonym.
    const size_t first = line.find_first_not_of(' ');
    line = first == std::string::npos ? "" : line.substr(first);
    if (!line.empty() && line[0] == '#') continue;
    const size_t eq = line.find('=');
    STRING main(line.substr(0, eq));
    main.UpperCase();
    MainTerms.push_back({o, main});
    std::string rest = eq == std::string::npos ? line : line.substr(eq + 1);
    rest = rest.substr(0, rest.find('#'));
    STRING upper(rest);
    upper.UpperCase();
    STRINGLIST pieces;
    pieces.Split('+', upper);
    std::string written = main.Str() + "=";
    int32_t offset = o + main.GetLength() + 1;
    STRING piece;
    for (int i = 1; pieces.GetEntry(i, &piece); ++i) {
      piece.TrimTrailing();
      piece.TrimLeading();
      Synonyms.push_back({offset, o, piece});
      offset += piece.GetLength() + 1;
      if (i > 1) written += "+";
      written += piece.Str();
    }
    written += "\n";
    std::fwrite(written.data(), 1, written.size(), syn);
    o += static_cast<int32_t>(written.size());
  }
  std::fclose(syn);
  Sort();
  if (FILE* f = std::fopen(FileName(".spx").GetBuffer(), "wb")) {
    const int32_t count = GetMainTermCount();
    std::fwrite(&count, 4, 1, f);
    for (const MAINTERM& m : MainTerms) std::fwrite(&m.Offset, 4, 1, f);
    std::fclose(f);
  }
  if (FILE* f = std::fopen(FileName(".scx").GetBuffer(), "wb")) {
    const int32_t count = GetSynonymCount();
    std::fwrite(&count, 4, 1, f);
    for (const SYNONYMTERM& s : Synonyms) {
      std::fwrite(&s.Offset, 4, 1, f);
      std::fwrite(&s.MainOffset, 4, 1, f);
    }
    std::fclose(f);
  }
}

int SYNONYMS::FindMainTerm(const STRING& word, int* offset) const {
  STRING upper(word);
  upper.UpperCase();
  const auto it = std::lower_bound(MainTerms.begin(), MainTerms.end(), upper,
                                   [](const MAINTERM& m, const STRING& w) { return TermLess(m.Term, w); });
  if (it == MainTerms.end() || it->Term != upper) return 0;
  *offset = it->Offset;
  return 1;
}

int SYNONYMS::FindSynonym(const STRING& word, int* mainOffset) const {
  STRING upper(word);
  upper.UpperCase();
  const auto it = std::lower_bound(Synonyms.begin(), Synonyms.end(), upper,
                                   [](const SYNONYMTERM& s, const STRING& w) { return TermLess(s.Term, w); });
  if (it == Synonyms.end() || it->Term != upper) return 0;
  *mainOffset = it->MainOffset;
  return 1;
}

void SYNONYMS::GetMainTerm(const STRING& word, STRING* out) const {
  int offset = 0;
  if (!FindSynonym(word, &offset)) {
    *out = word;
    return;
  }
  FILE* syn = std::fopen(FileName(".syn").GetBuffer(), "rb");
  if (!syn) return;
  char line[kLineLimit];
  if (LineAt(syn, offset, line)) *out = TermAt(syn, offset);
  std::fclose(syn);
}

void SYNONYMS::Expand(const STRING& word, STRINGLIST* out) const {
  int offset = 0;
  if (!FindMainTerm(word, &offset)) {
    out->Clear();
    out->AddEntry(word);
    return;
  }
  FILE* syn = std::fopen(FileName(".syn").GetBuffer(), "rb");
  if (!syn) return;
  char line[kLineLimit];
  if (LineAt(syn, offset, line)) {
    STRING text(line);
    text.Replace("=", "+");
    out->Split('+', text);
  }
  std::fclose(syn);
}

void SYNONYMS::Dump(FILE* out) const {
  for (const MAINTERM& m : MainTerms) std::fprintf(out, "[%d]\t%s\n", m.Offset, m.Term.GetBuffer());
  for (const SYNONYMTERM& s : Synonyms)
    std::fprintf(out, "[%d]\t%s, child of %d\n", s.Offset, s.Term.GetBuffer(), s.MainOffset);
}
