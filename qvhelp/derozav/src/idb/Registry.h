// A tree of named nodes holding a database's settings; a setting's values are the leaf children
// of the node its path reaches. Saved as the database-info text (depth blanks, "+", name).
#pragma once

#include <cstdio>
#include <ostream>

#include "idb/String.h"

class REGISTRY {
 public:
  explicit REGISTRY(const STRING& name) : Name(name) {}
  explicit REGISTRY(const char* name) : Name(name) {}
  REGISTRY(const REGISTRY&) = delete;
  ~REGISTRY();
  // Warns, then copies the name only: two trees never own the same nodes.
  REGISTRY& operator=(const REGISTRY& other);

  const STRING& GetName() const { return Name; }
  REGISTRY* GetNext() const { return Next; }
  REGISTRY* GetChild() const { return Child; }
  REGISTRY* Clone() const;
  REGISTRY* FindChild(const STRING& name) const;
  REGISTRY* FindNode(const STRINGLIST& path);
  REGISTRY* AddChild(const STRING& name);
  REGISTRY* MakePath(const STRINGLIST& path);
  void DeleteChildren();
  void AppendChildren(const STRINGLIST& values);
  void ReplaceChildren(const STRINGLIST& values);
  void AddData(const STRINGLIST& path, const STRINGLIST& values);
  void AppendData(const STRINGLIST& path, const STRINGLIST& values);
  void GetData(const STRINGLIST& path, STRINGLIST* out);
  void GetValue(const STRING& section, const STRING& key, const STRING& defaultValue, STRING* out);
  void SetValue(const STRING& section, const STRING& key, const STRING& value);
  void Print(FILE* stream, int depth) const;
  void SaveToFile(const STRING& fileName, const STRINGLIST& path);
  void LoadFromFile(const STRING& fileName, const STRINGLIST& path);
  void MergeFromFile(const STRING& fileName, const STRINGLIST& path);
  void LoadIni(const STRING& fileName, const STRINGLIST& path);
  void MergeIni(const STRING& fileName, const STRINGLIST& path);
  void WriteIni(std::ostream& out) const;
  void PrintXml(FILE* stream, const STRINGLIST& path);
  static REGISTRY* ReadMeta(const STRING& fileName);

 private:
  void ReadDbInfo(const STRING& fileName);
  void ReadIni(const STRING& fileName);
  void PrintChildrenXml(FILE* stream) const;
  REGISTRY* CloneOne() const;

  STRING Name;
  REGISTRY* Next = nullptr;
  REGISTRY* Child = nullptr;
};

// A path or value list from its pieces.
STRINGLIST MakeList(std::initializer_list<const char*> pieces);
