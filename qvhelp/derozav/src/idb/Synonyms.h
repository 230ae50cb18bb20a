// A database's synonym dictionary: main terms each standing for a list of synonyms, kept in
// <stem>.syn (one "MAIN=SYN+SYN" line per definition) with two sorted offset indexes, <stem>.spx
// (main terms) and <stem>.scx (synonyms and their main term's line). Built once from a
// definitions file, then opened read-only; lookups are binary searches in memory and read only
// the one line they need.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "idb/String.h"

struct MAINTERM {
  int32_t Offset = 0;
  STRING Term{""};
};

struct SYNONYMTERM {
  int32_t Offset = 0;
  int32_t MainOffset = 0;
  STRING Term{""};
};

class SYNONYMS {
 public:
  // Opens the dictionary of the database <path>/<name>.
  SYNONYMS(const STRING& path, const STRING& name);
  // Builds it from a definitions file and writes its three files.
  SYNONYMS(const STRING& sourceFile, const STRING& path, const STRING& name);

  // The main term of a synonym (read from <stem>.syn), else the word as given.
  void GetMainTerm(const STRING& word, STRING* out) const;
  // A main term's line as words (the main term first); else a list of the word as given.
  void Expand(const STRING& word, STRINGLIST* out) const;
  int FindMainTerm(const STRING& word, int* offset) const;
  int FindSynonym(const STRING& word, int* mainOffset) const;
  void SetStem(const STRING& stem) { Stem = stem; }
  void GetStem(STRING* out) const { *out = Stem; }
  int GetMainTermCount() const { return static_cast<int>(MainTerms.size()); }
  int GetSynonymCount() const { return static_cast<int>(Synonyms.size()); }
  void GetMainTermEntry(int i, MAINTERM* out) const { *out = MainTerms[static_cast<size_t>(i)]; }
  void GetSynonymEntry(int i, SYNONYMTERM* out) const { *out = Synonyms[static_cast<size_t>(i)]; }
  void Dump(FILE* out) const;

 private:
  STRING FileName(const char* suffix) const;
  // The term at offset of <stem>.syn: up to the first "=", "+" or line break.
  STRING TermAt(FILE* syn, int32_t offset) const;
  void Sort();

  std::vector<MAINTERM> MainTerms;
  std::vector<SYNONYMTERM> Synonyms;
  STRING Stem;
};
