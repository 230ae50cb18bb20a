/*
 * Hands out C streams and keeps them open after they are given back, so a later open for reading
 * can reuse them. Open looks up the absolute name, and a file has one entry whatever its mode.
 * Ages rank the entries from 0 for the latest used; when all are taken, the oldest is replaced.
 * Close marks a cached stream as released and makes it the oldest.
 */
#include "idb/FileCache.h"

#include <algorithm>

#include "idb/Paths.h"

// Age and released state are not copied; Open sets both itself after resetting a slot this way.
FILECACHEENTRY& FILECACHEENTRY::operator=(const FILECACHEENTRY& other) {
  FileName = other.FileName;
  Stream = other.Stream;
  Mode = other.Mode;
  return *this;
}

// FindByName makes its argument absolute too, so both sides compare alike.
void FILECACHEENTRY::SetFileName(const STRING& name) {
  FileName = name;
  MakeAbsolutePath(&FileName);
}

// One slot at least, so that Open has an entry to replace.
FILECACHE::FILECACHE(int capacity) : Entries(static_cast<size_t>(std::max(capacity, 1))), Capacity(std::max(capacity, 1)) {}

FILECACHE::~FILECACHE() { CloseAll(); }

int FILECACHE::FindByName(const STRING& name) const {
  STRING absolute(name);
  MakeAbsolutePath(&absolute);
  for (int i = 1; i <= Used; ++i)
    if (Entries[static_cast<size_t>(i - 1)].GetFileName() == absolute) return i;
  return 0;
}

int FILECACHE::FindByStream(FILE* stream) const {
  if (!stream) return 0;
  for (int i = 1; i <= Used; ++i)
    if (Entries[static_cast<size_t>(i - 1)].GetStream() == stream) return i;
  return 0;
}

// Makes the entry the youngest and keeps the ages distinct: with ages 0, 1, 2, touching the middle
// one gives 1, 0, 2.
void FILECACHE::Touch(int entry) {
  const int a = At(entry).GetAge();
  for (int i = 1; i <= Used; ++i)
    if (At(i).GetAge() <= a) At(i).SetAge(At(i).GetAge() + 1);
  At(entry).SetAge(0);
}

// The reverse of Touch: with ages 0, 1, 2, aging the first gives 2, 0, 1, so it is replaced next.
void FILECACHE::Age(int entry) {
  const int a = At(entry).GetAge();
  int m = a;
  for (int i = 1; i <= Used; ++i) {
    const int age = At(i).GetAge();
    if (age > a) {
      m = std::max(m, age);
      At(i).SetAge(age - 1);
    }
  }
  At(entry).SetAge(m);
}

FILE* FILECACHE::Open(const STRING& name, const char* mode) {
  const STRING wanted(mode);
  if (const int e = FindByName(name)) {
    FILECACHEENTRY& entry = At(e);
    if (entry.GetMode() == wanted && entry.GetStream()) {
      // Reusing the stream would not empty the file again as "w" demands, so write and append
      // modes reopen it.
      if (wanted.Search('w') || wanted.Search('a')) {
        std::fclose(entry.GetStream());
        entry.SetReleased(0);
        Touch(e);
        entry.SetStream(std::fopen(entry.GetFileName().GetBuffer(), mode));
        return entry.GetStream();
      }
      if (wanted.Search('r')) {
        entry.SetReleased(0);
        // A reused stream starts at the beginning, as a newly opened one would.
        std::fseek(entry.GetStream(), 0, SEEK_SET);
        Touch(e);
        return entry.GetStream();
      }
      return nullptr;
    }
    // Another mode, or an earlier open that failed: open the file again.
    if (entry.GetStream()) std::fclose(entry.GetStream());
    entry.SetReleased(0);
    Touch(e);
    entry.SetMode(wanted);
    entry.SetStream(std::fopen(entry.GetFileName().GetBuffer(), mode));
    return entry.GetStream();
  }
  int chosen;
  if (Used < Capacity) {
    chosen = ++Used;
    At(chosen) = FILECACHEENTRY();
  } else {
    chosen = 1;
    for (int i = 2; i <= Used; ++i)
      if (At(i).GetAge() > At(chosen).GetAge()) chosen = i;
    // A stream its caller still holds stays open and is left to that caller.
    if (At(chosen).GetReleased() && At(chosen).GetStream()) std::fclose(At(chosen).GetStream());
  }
  FILECACHEENTRY& entry = At(chosen);
  entry.SetFileName(name);
  entry.SetMode(wanted);
  // Higher than the age of the other entries, so Touch moves them all up by one.
  entry.SetAge(Capacity + 1);
  Touch(chosen);
  entry.SetReleased(0);
  entry.SetStream(std::fopen(entry.GetFileName().GetBuffer(), mode));
  return entry.GetStream();
}

void FILECACHE::Close(FILE* stream) {
  if (const int e = FindByStream(stream)) {
    At(e).SetReleased(1);
    Age(e);
  } else if (stream) {
    // The entry was replaced or CloseAll forgot it while the caller held the stream, so nothing
    // else will close it.
    std::fclose(stream);
  }
}

void FILECACHE::CloseAll() {
  for (int i = 1; i <= Used; ++i)
    if (At(i).GetReleased() && At(i).GetStream()) std::fclose(At(i).GetStream());
  Used = 0;
}
