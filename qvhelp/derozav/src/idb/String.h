// The engine's byte string and string list. Text is bytes (UTF-8 passes through as bytes
// 128-255); positions are 1-based; buffers grow by a fixed step and never shrink.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "idb/ListBase.h"

class STRING {
 public:
  STRING();
  STRING(const STRING& other);
  STRING(const char* text);  // NOLINT: C strings convert, as everywhere in the engine
  STRING(const char* bytes, int length);
  explicit STRING(const std::string& text) : STRING(text.data(), static_cast<int>(text.size())) {}
  ~STRING();

  STRING& operator=(const char* text);
  STRING& operator=(const STRING& other);
  STRING& operator=(int value);
  STRING& operator=(double value);

  int GetLength() const { return Length; }
  int GetCapacity() const { return Capacity; }
  const char* GetBuffer() const { return Buffer; }
  char* GetBuffer() { return Buffer; }
  std::string Str() const { return std::string(Buffer, static_cast<size_t>(Length)); }
  char GetChr(int position) const;
  int GetInt() const;
  double GetFloat() const;
  void GetCString(char* out, int size) const;
  char* NewCString() const;  // new[]; the caller deletes it
  int Search(const char* text) const;
  int Search(char c) const;
  int SearchReverse(const char* text) const;
  int SearchReverse(char c) const;
  bool IsNumber() const;
  bool IsPrint() const;

  bool Equals(const STRING& other) const;
  bool Equals(const char* other) const;
  bool operator==(const STRING& other) const { return Equals(other); }
  bool operator==(const char* other) const { return Equals(other); }
  bool operator!=(const STRING& other) const { return !Equals(other); }
  bool operator!=(const char* other) const { return !Equals(other); }
  bool CaseEquals(const STRING& other) const;
  bool CaseEquals(const char* other) const;
  int Compare(const STRING& other) const;

  void Cat(char c);
  void Cat(const char* text);
  void Cat(const char* bytes, int length);
  void Cat(const STRING& other);
  STRING& operator+=(char c) { Cat(c); return *this; }
  STRING& operator+=(const char* text) { Cat(text); return *this; }
  STRING& operator+=(const STRING& other) { Cat(other); return *this; }
  void Insert(int position, const STRING& text);
  void SetChr(int position, char c);
  void EraseBefore(int position);
  void EraseAfter(int length);
  int Replace(const char* from, const char* to);
  void UpperCase();
  void TrimLeading();
  void TrimTrailing();
  void MakePrintable();
  void XmlEscape();

  bool ReadFile(const STRING& path);
  bool ReadFile(const char* path);
  bool FGet(FILE* stream, int limit);
  bool FGetMultiLine(FILE* stream, int limit);
  void Print() const;
  void Print(FILE* stream) const;

 private:
  // Room for n bytes (the NUL included); keeps no content.
  void Reserve(int n);
  void Assign(const char* bytes, int length);

  int Length = 0;
  char* Buffer = nullptr;
  int Capacity = 0;
};

std::ostream& operator<<(std::ostream& out, const STRING& text);

class STRINGLIST : public LISTBASE {
 public:
  STRINGLIST() = default;
  STRINGLIST(const STRINGLIST& other) : LISTBASE() { *this = other; }
  STRINGLIST& operator=(const STRINGLIST& other);
  ~STRINGLIST() override;

  void AddEntry(const STRING& text);
  void AddEntry(const char* text) { AddEntry(STRING(text)); }
  bool GetEntry(int n, STRING* out) const;
  void SetEntry(int n, const STRING& text);
  void Split(const char* separator, const STRING& text);
  void Split(char separator, const STRING& text);
  void Join(const char* separator, STRING* out) const;
  void GetValue(const char* name, STRING* out) const;
};

struct STRINGNODE : LISTNODE {
  STRING Value;
};

bool IsTermChar(int c);
void TrimCString(char* text);
int StrCaseCmp(const char* a, const char* b);
int StrNCaseCmp(const char* a, const char* b, size_t n);
