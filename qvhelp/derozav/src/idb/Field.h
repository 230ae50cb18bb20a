// Field occurrences: a COORD is one byte range, a COORDLIST all ranges of one field, a FIELD a
// field name with its ranges; ATTRIBUTE is one attribute of a field definition or query term.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>

#include "idb/ListBase.h"
#include "idb/String.h"

class COORD {
 public:
  void SetFieldStart(int32_t start) { FieldStart = start; }
  int32_t GetFieldStart() const { return FieldStart; }
  void SetFieldEnd(int32_t end) { FieldEnd = end; }
  int32_t GetFieldEnd() const { return FieldEnd; }
  void Write(FILE* stream) const;
  void Read(FILE* stream);
  void FlipBytes();

  // Zero until a producer sets them, so copying an unset COORD reads nothing undefined.
  int32_t FieldStart = 0;
  int32_t FieldEnd = 0;
};
std::ostream& operator<<(std::ostream& out, const COORD& coord);

struct COORDNODE : LISTNODE {
  COORD Value;
};

class COORDLIST : public LISTBASE {
 public:
  COORDLIST() = default;
  COORDLIST(const COORDLIST& other) : LISTBASE() { *this = other; }
  COORDLIST& operator=(const COORDLIST& other);
  void AddEntry(const COORD& coord);
  void GetEntry(int index, COORD* out) const;
  void SortByFieldStart();
  void SubtractOffset(int32_t offset);
  void Write(FILE* stream) const;
  void Read(FILE* stream);
};
std::ostream& operator<<(std::ostream& out, const COORDLIST& list);

class FIELD {
 public:
  void SetFieldName(const STRING& name);
  void GetFieldName(STRING* out) const { *out = FieldName; }
  const STRING& Name() const { return FieldName; }
  void SetCoordList(const COORDLIST& list) { CoordList = list; }
  void GetCoordList(COORDLIST* out) const { *out = CoordList; }
  const COORDLIST& Coords() const { return CoordList; }
  void Write(FILE* stream) const;
  void Read(FILE* stream);

 private:
  STRING FieldName{""};
  COORDLIST CoordList;
};

class ATTRIBUTE {
 public:
  void SetSetId(const STRING& id) { SetId = id; }
  void GetSetId(STRING* out) const { *out = SetId; }
  const STRING& Id() const { return SetId; }
  void SetAttrType(int type) { AttrType = type; }
  int GetAttrType() const { return AttrType; }
  void SetAttrValue(const STRING& value) { AttrValue = value; }
  void SetAttrValue(int value) { AttrValue = value; }
  void GetAttrValue(STRING* out) const { *out = AttrValue; }
  const STRING& Value() const { return AttrValue; }
  int GetAttrValueInt() const { return AttrValue.GetInt(); }

 private:
  STRING SetId{""};
  int AttrType = 0;
  STRING AttrValue{""};
};
