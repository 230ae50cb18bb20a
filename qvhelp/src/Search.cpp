/*
 * Answers searches and record reads as plain text over a VIRTUALDB that both methods share through
 * OpenGroup. Each call first turns the database text into an engine path, checks that its files
 * exist and opens the group if none is held yet. Execute then parses the query, searches, sorts
 * and writes one line per hit, while ReadDocument fetches a single record by its id. The two
 * report trouble differently: Execute mostly by status, ReadDocument mostly by a message inside a
 * successful answer.
 */
#include "Search.h"

#include <new>

#include "idb/IrSet.h"
#include "idb/Messages.h"
#include "idb/Paths.h"
#include "idb/SearchQuery.h"

namespace qvhelp {

namespace {
constexpr const char* kDefaultDatabase = "DEROZAV";

STRING DatabaseName(const std::string& database) {
  // The default name is used only for an empty text; a given "help\db" becomes "help/db".
  return STRING(database.empty() ? std::string(kDefaultDatabase) : EnginePath(database));
}

void Split(const STRING& database, STRING* folder, STRING* name) {
  *folder = database;
  RemoveFileName(folder);
  *name = database;
  RemovePath(name);
}
}  // namespace

const com::DispatchTable& CSearch::Table() const {
  static const auto table = com::DispatchTable::Build<CSearch>("DErozav")
                                .Method("Execute", &CSearch::Execute, 1)
                                .Method("ReadDocument", &CSearch::ReadDocument, 2)
                                .Done();
  return table;
}

HRESULT CSearch::QueryExtra(const IID& wanted, void** out) {
  if (wanted == IID_DErozav) {
    AddRef();
    *out = static_cast<IDispatch*>(this);
    return S_OK;
  }
  return Implements::QueryExtra(wanted, out);
}

CSearch::Opened CSearch::OpenGroup(const STRING& folder, const STRING& name) {
  // Once a group is held, folder and name are ignored. The callers still check that the database
  // named in the call exists.
  if (Group) return Opened::Ready;
  try {
    Group = std::make_unique<VIRTUALDB>(folder, name, STRINGLIST());
  } catch (const std::bad_alloc&) {
    return Opened::NoMemory;
  }
  if (!Group->IsCompatible()) {
    // An unusable group is dropped, so the next call tries to open one again instead of finding it
    // at the test above.
    Group.reset();
    return Opened::Unusable;
  }
  return Opened::Ready;
}

com::WithStatus<com::Variant> CSearch::Execute(const std::string& database, const std::string& query) {
  const com::WithStatus<com::Variant> unexpected{E_UNEXPECTED, {}};
  try {
    const STRING name = DatabaseName(database);
    if (!DatabaseExists(name)) return unexpected;
    STRING folder, base;
    Split(name, &folder, &base);
    switch (OpenGroup(folder, base)) {
      case Opened::NoMemory: return {E_OUTOFMEMORY, {}};
      case Opened::Unusable: return unexpected;
      case Opened::Ready: break;
    }
    STRING postfix;
    INFIXPARSER parser(STRING(query), &postfix);
    // The parser writes the postfix form into postfix, which is used only once the query is known
    // to be valid.
    if (!parser.IsValid()) return unexpected;
    SEARCHQUERY parsed;
    parsed.SetPostfix(postfix);
    std::unique_ptr<IRSET> found(Group->Search(parsed));
    // VIRTUALDB::Search answers null for a group without member databases. That is a successful
    // search with an empty text.
    if (!found) return {S_OK, com::Variant(std::string())};
    // Sorting comes before the table is filled, since the rows are taken from the set in its
    // current order.
    found->SortByScore();
    const STRING syntax("SUTRS"), elements("title");
    Group->BeginPresent(syntax);
    const int total = found->GetTotalEntries();
    std::unique_ptr<RESULTTABLE> table(found->MakeResultTable(0, total));
    found->FillResults(0, total, table.get());
    table->SetScoreRange(found->GetMaxScore(), found->GetMinScore());
    std::string lines;
    STRINGLIST elementList;
    elementList.Split(',', elements);
    // Table rows and list entries count from 1, while the range passed to FillResults starts at 0.
    // The inner loop ends when GetEntry finds no further element name; with "title" it runs once.
    for (int i = 1; i <= table->GetTotalEntries(); ++i) {
      RESULT result;
      table->GetEntry(i, &result);
      STRING key;
      result.GetKey(&key);
      lines += key.Str() + " | ";
      STRING element, presentation;
      for (int e = 1; elementList.GetEntry(e, &element); ++e) {
        STRING shown("");
        Group->Present(result, element, syntax, &shown);
        presentation.Cat(shown);
      }
      lines += presentation.Str() + "\r\n";
    }
    Group->EndPresent(syntax);
    return {S_OK, com::Variant(lines)};
  } catch (const std::bad_alloc&) {
    return {E_OUTOFMEMORY, {}};
  } catch (const std::exception& e) {
    derozav::Trace(std::string("Search failed: ") + e.what());
    return unexpected;
  }
}

com::WithStatus<com::Variant> CSearch::ReadDocument(const std::string& database, const std::string& docid) {
  // Declared outside the try block so that the handler at the end can still name the record.
  STRING id("");
  try {
    const STRING name = DatabaseName(database);
    STRINGLIST ids;
    ids.Split(',', STRING(docid));
    // Only the first id of a comma-separated list is read: "7,9" reads record 7.
    ids.GetEntry(1, &id);
    STRING folder, base;
    Split(name, &folder, &base);
    if (!DatabaseExists(name))
      return {S_OK, com::Variant("The specified database was not found: " +
                                 (database.empty() ? std::string(kDefaultDatabase) : database) + "\n")};
    switch (OpenGroup(folder, base)) {
      case Opened::NoMemory: return {E_OUTOFMEMORY, {}};
      case Opened::Unusable:
        return {S_OK, com::Variant(std::string(
                          "ERROR: The specified database is not compatible with this version of Duvo.\n"))};
      case Opened::Ready: break;
    }
    STRING text("");
    RESULT result;
    Group->GetRecord(id, &result);
    Group->Present(result, STRING("F"), STRING("SUTRS"), &text);
    // An empty text is the one sign of a missing record here, so a record that presents as nothing
    // gets the same message.
    if (text.GetLength()) return {S_OK, com::Variant(text.Str())};
    return {S_OK, com::Variant("ERROR: Record " + id.Str() + " not found.\n")};
  } catch (const std::bad_alloc&) {
    return {E_OUTOFMEMORY, {}};
  } catch (const std::exception& e) {
    derozav::Trace(std::string("ReadDocument failed: ") + e.what());
    return {S_OK, com::Variant("ERROR: Record " + id.Str() + " not found.\n")};
  }
}

}  // namespace qvhelp
