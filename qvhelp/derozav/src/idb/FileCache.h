// Open C streams kept between uses, found again by absolute name and mode; a given-back stream
// stays open until its entry is needed for another file or the cache is emptied.
#pragma once

#include <cstdio>
#include <vector>

#include "idb/String.h"

class FILECACHEENTRY {
 public:
  FILECACHEENTRY() = default;
  FILECACHEENTRY(const FILECACHEENTRY& other) { *this = other; }
  FILECACHEENTRY& operator=(const FILECACHEENTRY& other);
  void SetFileName(const STRING& name);
  const STRING& GetFileName() const { return FileName; }
  void SetStream(FILE* stream) { Stream = stream; }
  FILE* GetStream() const { return Stream; }
  void SetMode(const STRING& mode) { Mode = mode; }
  const STRING& GetMode() const { return Mode; }
  void SetAge(int age) { Age = age; }
  int GetAge() const { return Age; }
  void SetReleased(int released) { Released = released; }
  int GetReleased() const { return Released; }

 private:
  STRING FileName{""};
  FILE* Stream = nullptr;
  STRING Mode{""};
  int Age = 0;
  int Released = 0;
};

class FILECACHE {
 public:
  explicit FILECACHE(int capacity = 507);
  FILECACHE(const FILECACHE&) = delete;
  FILECACHE& operator=(const FILECACHE&) = delete;
  ~FILECACHE();
  FILE* Open(const STRING& name, const char* mode);
  void Close(FILE* stream);
  void CloseAll();
  int FindByName(const STRING& name) const;
  int FindByStream(FILE* stream) const;
  void Touch(int entry);
  void Age(int entry);
  int GetCount() const { return Used; }

 private:
  FILECACHEENTRY& At(int entry) { return Entries[static_cast<size_t>(entry - 1)]; }
  std::vector<FILECACHEENTRY> Entries;
  int Used = 0;
  int Capacity;
};
