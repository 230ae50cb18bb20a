/*
 * Keeps the places of a field as pairs of start and end offsets, in memory and as lines of text. A
 * FIELD writes its name and then its COORDLIST, which writes a count and then two lines per COORD.
 * The Read methods take the lines back in that same order, so a change to one side needs the same
 * change on the other.
 */
#include "idb/Field.h"

#include <algorithm>
#include <vector>

#include "idb/ByteOrder.h"

void COORD::Write(FILE* stream) const { std::fprintf(stream, "%d\n%d\n", FieldStart, FieldEnd); }

// The longest 32-bit value, "-2147483648", has 11 characters, so a limit of 16 leaves room for the
// line end.
void COORD::Read(FILE* stream) {
  STRING line;
  line.FGet(stream, 16);
  FieldStart = line.GetInt();
  line.FGet(stream, 16);
  FieldEnd = line.GetInt();
}

// Reversing the bytes twice restores them, so the same call converts in either direction.
void COORD::FlipBytes() {
  SwapBytes(&FieldStart);
  SwapBytes(&FieldEnd);
}

std::ostream& operator<<(std::ostream& out, const COORD& coord) {
  return out << coord.FieldStart << ' ' << coord.FieldEnd << std::endl;
}

// The self-assignment test must come first, because Clear would otherwise empty the list about to
// be copied.
COORDLIST& COORDLIST::operator=(const COORDLIST& other) {
  if (this == &other) return *this;
  Clear();
  for (LISTNODE* node = other.GetHead(); node; node = node->Next) AddEntry(static_cast<COORDNODE*>(node)->Value);
  return *this;
}

void COORDLIST::AddEntry(const COORD& coord) {
  auto* node = new COORDNODE;
  node->Value = coord;
  AddNode(node);
}

void COORDLIST::GetEntry(int index, COORD* out) const {
  if (index < 1) return;
  // Entries count from 1. An index that yields the same node as the index before it is taken as
  // past the end; out is then left as it was, so the caller should set it beforehand.
  if (LISTNODE* node = GetNode(index); node && (index == 1 || GetNode(index - 1) != node))
    *out = static_cast<COORDNODE*>(node)->Value;
}

void COORDLIST::SortByFieldStart() {
  std::vector<COORD> coords;
  for (LISTNODE* node = Head; node; node = node->Next) coords.push_back(static_cast<COORDNODE*>(node)->Value);
  // Ordered by comparing the starts, not by their difference, which overflows for starts far
  // apart (a negative one after SubtractOffset); equal starts keep their order.
  std::stable_sort(coords.begin(), coords.end(),
                   [](const COORD& a, const COORD& b) { return a.FieldStart < b.FieldStart; });
  // The nodes keep their places and links; only the values are put back in sorted order.
  size_t i = 0;
  for (LISTNODE* node = Head; node; node = node->Next) static_cast<COORDNODE*>(node)->Value = coords[i++];
}

// Makes offsets relative to a new origin: 120 to 130 less 100 becomes 20 to 30. A start below the
// offset turns negative.
void COORDLIST::SubtractOffset(int32_t offset) {
  for (LISTNODE* node = Head; node; node = node->Next) {
    COORD& c = static_cast<COORDNODE*>(node)->Value;
    c.FieldStart -= offset;
    c.FieldEnd -= offset;
  }
}

void COORDLIST::Write(FILE* stream) const {
  std::fprintf(stream, "%d\n", GetTotalEntries());
  for (LISTNODE* node = Head; node; node = node->Next) static_cast<COORDNODE*>(node)->Value.Write(stream);
}

void COORDLIST::Read(FILE* stream) {
  Clear();
  STRING line;
  line.FGet(stream, 16);
  const int count = line.GetInt();
  for (int i = 0; i < count; ++i) {
    COORD coord;
    coord.Read(stream);
    AddEntry(coord);
  }
}

std::ostream& operator<<(std::ostream& out, const COORDLIST& list) {
  for (LISTNODE* node = list.GetHead(); node; node = node->Next) out << static_cast<COORDNODE*>(node)->Value;
  return out;
}

void FIELD::SetFieldName(const STRING& name) {
  FieldName = name;
  FieldName.UpperCase();
}

void FIELD::Write(FILE* stream) const {
  FieldName.Print(stream);
  std::fputs("\n", stream);
  CoordList.Write(stream);
}

// The name is taken as it stands in the stream, without the upper-casing that SetFieldName does.
void FIELD::Read(FILE* stream) {
  FieldName.FGet(stream, 256);
  CoordList.Read(stream);
}
