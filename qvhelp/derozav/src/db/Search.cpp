#include "db/Idb.h"
#include "idb/DocType.h"
#include "idb/IrSet.h"
#include "idb/SearchQuery.h"

namespace {
IRSET* RunSearch(IDB* db, const SEARCHQUERY& query, bool requireAll) {
  if (!db->IsCompatible()) return new IRSET(db);
  STRING name;
  db->GetDefaultDocType(&name);
  DOCTYPE* docType = db->GetDocType(name);
  SEARCHQUERY copy(query);
  docType->BeforeSearching(&copy);
  IRSET* found = requireAll ? db->GetIndex()->SearchRequireAll(copy) : db->GetIndex()->Search(copy);
  return docType->AfterSearching(found);
}
}  // namespace

IRSET* IDB::Search(const SEARCHQUERY& query) { return RunSearch(this, query, false); }

IRSET* IDB::SearchWithAnd(const SEARCHQUERY& query) { return RunSearch(this, query, true); }
