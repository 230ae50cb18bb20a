// A database built from a few files of one document type for end-to-end tests: indexed,
// searched through the query parser or the typed searches, and presented.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/Idb.h"
#include "fixture.h"
#include "idb/IrSet.h"
#include "idb/SearchQuery.h"

class Corpus {
 public:
  // files: name and text, each indexed whole under the key of its name.
  Corpus(const char* type, const std::vector<std::pair<std::string, std::string>>& files,
         const std::vector<std::string>& options = {}) {
    STRINGLIST list;
    for (const auto& o : options) list.AddEntry(o.c_str());
    Db = std::make_unique<IDB>(STRING(Dir.Path().c_str()), STRING("geo"), list);
    Db->ResetDatabase();
    Db->SetDefaultDocType(STRING(type));
    for (const auto& [name, text] : files) {
      Files.push_back(name);
      Dir.Write(name, text);
      RECORD r;
      r.SetKey(STRING(name.c_str()));
      r.SetPath(STRING(Dir.Path().c_str()));
      r.SetFileName(STRING(name.c_str()));
      r.SetDocumentType(STRING(type));
      Db->AddRecord(r);
    }
    Indexed = Db->Index();
  }
  // A record is named by its key, or "@<first byte>" when the type cut it from a file (its key
  // then is the engine's own).
  std::string Present(const char* name, const char* set, const char* syntax) {
    RESULT result;
    Db->GetResultByKey(STRING(KeyOf(name).c_str()), &result);
    STRING out;
    Db->Present(result, STRING(set), STRING(syntax), 0, &out);
    return out.Str().size() > Dir.Path().size() && out.Str().find(Dir.Path()) != std::string::npos
               ? Replace(out.Str(), Dir.Path(), "")
               : out.Str();
  }
  std::string NameOf(int mdtIndex) {
    MDTRECORD r;
    Db->GetDocumentTable()->GetEntry(mdtIndex, &r);
    STRING key;
    r.GetKey(&key);
    for (const std::string& file : Files)
      if (key.Str() == file) return file;
    return "@" + std::to_string(r.GetLocalRecordStart());
  }
  std::string KeyOf(const std::string& name) {
    if (name.empty() || name[0] != '@') return name;
    for (int i = 1; i <= Db->GetDocumentTable()->GetTotalEntries(); ++i) {
      if (NameOf(i) != name) continue;
      MDTRECORD r;
      Db->GetDocumentTable()->GetEntry(i, &r);
      STRING key;
      r.GetKey(&key);
      return key.Str();
    }
    return name;
  }
  // The keys of the records an infix query finds (the help search's query form).
  std::set<std::string> Find(const char* infix) {
    STRING postfix;
    INFIXPARSER parser(STRING(infix), &postfix);
    if (!parser.IsValid()) return {"(invalid query)"};
    SEARCHQUERY query;
    query.SetPostfix(postfix);
    return Keys(Db->Search(query));
  }
  std::set<std::string> Keys(IRSET* set) {
    std::unique_ptr<IRSET> owned(set);
    std::set<std::string> keys;
    for (int i = 1; owned && i <= owned->GetTotalEntries(); ++i) {
      IRSETENTRY e;
      owned->GetEntry(i, &e);
      keys.insert(NameOf(e.GetMdtIndex()));
    }
    return keys;
  }
  static std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
    return s;
  }
  TempDir Dir;
  std::vector<std::string> Files;
  std::unique_ptr<IDB> Db;
  int Indexed = 0;
};

using Keys = std::set<std::string>;
