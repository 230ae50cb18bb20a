// QVHELP.Index: builds the help database from scratch over the help pages, each file cut into
// records at every "<html>".
#pragma once

#include <string>

#include "Server.h"
#include "com/dispatch.h"
#include "com/implements.h"
#include "db/Idb.h"

namespace qvhelp {

// The database of a help build: the engine's database with its progress lines on standard output.
class CIndexDb : public IDB {
 public:
  using IDB::IDB;
  void ReportProgress(int code, const STRING* text, int count) override;
};

// Queues one record per "<html>"-opened part of folder/fileName (the text before the first
// separator belongs to the first record). Answers the number of records queued.
int SplitFileIntoRecords(IDB* db, const STRING& folder, const STRING& fileName);

// Besides its dual interface the class answers ISupportErrorInfo.
class CIndex : public com::Implements<com::ISupportErrorInfo> {
 public:
  // S_OK when the database was built; E_UNEXPECTED for an empty Database, an unknown HTML
  // document type, or a run that could not index; E_OUTOFMEMORY when the database object
  // cannot be made.
  com::Status Execute(const std::string& database, const std::string& file);
  HRESULT InterfaceSupportsErrorInfo(const IID& wanted) override { return wanted == IID_ZOrire ? S_OK : S_FALSE; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVHELP.Index"; }

 protected:
  HRESULT QueryExtra(const IID& wanted, void** out) override;

 private:
  ServerLock Lock;
};

}  // namespace qvhelp
