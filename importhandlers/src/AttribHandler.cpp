/*
 * Turns a text from the source into the id of a row in a list table, adding the row when the text
 * is new. Outside import mode 3 cAttribHandler answers with the default; in mode 3 it picks the
 * list for the handler's kind, loads it on first use and hands the request on. cAttribs reads the
 * text, looks it up among its cached items and inserts what it does not find. State() holds the
 * loaded flag and the donor-list names for all these objects, so creating or loading one list
 * affects when another is read again.
 */
#include "importhandlers/AttribHandler.h"

#include "ado/connection.h"
#include "ado/recordset.h"
#include "com/error.h"
#include "com/late.h"
#include "com/strings.h"
#include "importhandlers/LibraryState.h"
#include "importhandlers/Procedures.h"
#include "procedures/text.h"

namespace bvhandler {

namespace {

// The table donor_lists names for a list kind, read again when the destination changed; a kind
// it does not list raises.
std::string ListTable(const std::string& kind, const com::Variant& context) {
  // The names belong to one destination, so a changed destinationDsn rereads them before the
  // lookup; otherwise a kind could be answered with a table name from the earlier database.
  auto& state = State();
  if (!state.donorListsLoaded || state.donorListsDsn != state.destinationDsn) LoadDonorLists(state.destinationDsn, context);
  auto at = state.donorLists.find(kind);
  if (at == state.donorLists.end()) com::Raise(5, "BVHandler.cAttribHandler", "Unknown list kind: " + kind);
  return at->second;
}

}  // namespace

std::string AttribKind(const std::string& handler) {
  // DONORRECEIPTGROUP and RECEIPTGROUP share one list, so both give RECEIPTGROUP; other kinds come
  // back as they stand.
  std::string kind = HandlerPart(handler, 4);
  return kind == "DONORRECEIPTGROUP" ? std::string("RECEIPTGROUP") : kind;
}

const com::DispatchTable& cAttrib::Table() const {
  using C = cAttrib;
  static const auto table = [] {
    auto b = com::DispatchTable::Build<C>("cAttrib");
    COM_FIELD(b, C, "AttribId", AttribId);
    COM_FIELD(b, C, "AttribName", AttribName);
    COM_FIELD(b, C, "SavedToDb", SavedToDb);
    return b.Done();
  }();
  return table;
}

// The flag is shared through State(), so after a new list is made the next GetValue of any
// cAttribs empties and rereads its items unless a load comes first.
cAttribs::cAttribs() { State().attribsLoaded = false; }

bool cAttribs::AttribsLoaded() const { return State().attribsLoaded; }

void cAttribs::Add(const std::string& attribName, std::int32_t attribId) {
  // The first id read for a name wins: with rows (Gold, 3) and (Gold, 9) the item keeps 3. A list
  // that is read again must therefore be emptied first, or it keeps its old ids.
  if (items_->Exists(attribName)) return;
  auto item = com::MakeObject<cAttrib>();
  item->AttribName = attribName;
  item->AttribId = attribId;
  // Id 0 marks an item without a row; GetValue does not answer from such an item.
  item->SavedToDb = attribId != 0;
  items_->Add(com::Variant(static_cast<com::IDispatch*>(item.get())), attribName);
}

void cAttribs::LoadAttribs(const std::string& destination, const std::string& destinationTable,
                           const std::string& destinationField, const com::Variant& context) {
  auto& state = State();
  // The flag is raised again only after the last row, so a load that fails half way is repeated by
  // the next GetValue.
  state.attribsLoaded = false;
  DestinationConnection cn(context, destination);
  auto rs = cn.Query("SELECT " + destinationField + ",id FROM " + destinationTable);
  for (; !rs->EOF_(); rs->MoveNext()) {
    auto fields = rs->GetFields();
    const com::Variant name = fields->Item(com::Variant(std::int32_t{0}))->Value();
    // A Null name cannot be matched by any source text, so its row is left out.
    if (!name.IsNull()) Add(name.ToDisplayString(), fields->Item(com::Variant(std::int32_t{1}))->Value().ToInt32());
  }
  rs->Close();
  destinationDsn_ = destination;
  state.attribsLoaded = true;
}

// A row that cannot be added raises: answering 0 would pass the failure off as an item's id,
// and the importer leaves the field empty and tells the run's trace.
std::int32_t cAttribs::Insert(const com::Variant& context, const std::string& kind, const std::string& table,
                              const std::string& text) {
  DestinationConnection cn(context, destinationDsn_);
  const std::string literal = SqlText(text);
  // The HONORARIUM table also has a title column, which gets the same text as the value; the other
  // kinds fill only the value.
  const std::int32_t id = kind == "HONORARIUM" ? AddListRow(cn, table, "[value], [title]", literal + "," + literal, "")
                                               : AddListRow(cn, table, "[value]", literal, "");
  // Caching the new row at once lets the next donor with the same text get this id instead of a
  // second row.
  Add(text, id);
  return id;
}

com::Variant cAttribs::GetValue(const com::Variant& context, const com::Variant& oSource, const std::string& sHandler,
                                std::int16_t, std::int16_t, const std::string&, const std::string&,
                                const std::string& sParam3, std::int16_t, const com::Variant& defaultValue) {
  const std::string& dsn = CopyDestination(context);
  const std::string kind = AttribKind(sHandler);
  const std::string table = ListTable(kind, context);
  if (!State().attribsLoaded || destinationDsn_ != dsn) {
    items_->Clear();
    LoadAttribs(dsn, table, "value", context);
  }
  com::Variant value;
  // A fixed text in sParam3 wins over the source. Otherwise sParam3 names a property of the
  // contact or a column of the source, depending on the kind of input.
  if (const auto fixed = StaticText(sParam3)) {
    value = com::Variant(*fixed);
  } else if (IsContactInput(context)) {
    value = com::Variant(ContactText(oSource, sParam3));
  } else {
    value = com::Get(SourceColumn(oSource, sParam3), "Value");
  }
  // An empty cell, Empty, blanks or a property the contact does not have name no item: the
  // field gets its default as for Null, and no empty item is added to the list for every donor
  // the source leaves without one.
  const std::string name = benivo::TrimBlanks(value.ToDisplayString());
  if (name.empty()) return defaultValue;
  if (const com::Variant* found = items_->Find(name)) {
    auto* item = dynamic_cast<cAttrib*>(found->ToDispatch().get());
    if (item && item->SavedToDb) return com::Variant(item->AttribId);
  }
  return com::Variant(Insert(context, kind, table, name));
}

// LoadAttribs is bound to LoadAttribsMember, not to the method that also takes a context. NewEnum
// is registered both as the enumerator and as a property under its name.
const com::DispatchTable& cAttribs::Table() const {
  using C = cAttribs;
  static const auto table = com::DispatchTable::Build<C>("cAttribs")
      .Method("GetValue", &C::GetValue)
      .Method("LoadAttribs", &C::LoadAttribsMember)
      .Method("Add", &C::Add)
      .Method("Remove", &C::Remove)
      .Method("Item", &C::Item)
      .Get("Count", &C::Count)
      .Get("AttribsLoaded", &C::AttribsLoaded)
      .NewEnum(&C::NewEnum)
      .Get("NewEnum", &C::NewEnum)
      .Method("Init", &C::Init)
      .Method("DoAction", &C::DoAction)
      .Done();
  return table;
}

cAttribHandler::cAttribHandler() {
  // Dropping the shared names makes the next ListTable call read them again, also for handlers
  // that already exist.
  auto& state = State();
  state.donorLists.clear();
  state.donorListsLoaded = false;
}

// The lists, the donor-list table cache and the flags stay: a reset handler goes on answering
// from what it has read.
void cAttribHandler::Reset() {}

com::Variant cAttribHandler::GetValue(const com::Variant& context, const com::Variant& oSource,
                                      const std::string& sHandler, std::int16_t iHandlerType, std::int16_t iSubType,
                                      const std::string& sParam1, const std::string& sParam2,
                                      const std::string& sParam3, std::int16_t iParam1,
                                      const com::Variant& defaultValue) {
  const std::string& dsn = CopyDestination(context);
  com::Variant def(benivo::ValueText(defaultValue));
  // In the other passes the field gets the default as text, and no list is loaded or added to.
  if (importMode_ != 3) return def;
  const std::string kind = AttribKind(sHandler);
  // The raw handler part is tested here because AttribKind has already folded this kind into
  // RECEIPTGROUP. Only this spelling replaces the caller's default with the looked-up one, and it
  // does so before the ignore test, so an ignored field gets it too.
  if (HandlerPart(sHandler, 4) == "DONORRECEIPTGROUP")
    def = com::Variant(benivo::ValueText(
        LookupHandler(oSource, "donor_donors_persist_FKdefaultReceiptGroup", "FKdefaultReceiptGroup", "1")));
  if (com::ToUpper(sParam3) == "?IGNORE?") return def;
  const std::string table = ListTable(kind, context);
  if (listsDsn_ != dsn) {
    lists_->Clear();  // the lists of another destination hold none of this one's ids
    listsDsn_ = dsn;
  }
  com::ComPtr<cAttribs> list;
  if (const com::Variant* found = lists_->Find(kind)) {
    list = com::ComPtr<cAttribs>(dynamic_cast<cAttribs*>(found->ToDispatch().get()));
  } else {
    // The constructor lowers the shared loaded flag and LoadAttribs raises it again, so the
    // GetValue below does not read the table twice. The list is stored only after the load, so a
    // failed load leaves no half-filled list under this kind.
    list = com::MakeObject<cAttribs>();
    list->LoadAttribs(dsn, table, "value", context);
    lists_->Add(com::Variant(static_cast<com::IDispatch*>(list.get())), kind);
  }
  // The list gets def, not defaultValue, so that an empty source text yields the default worked
  // out above.
  return list->GetValue(context, oSource, sHandler, iHandlerType, iSubType, sParam1, sParam2, sParam3, iParam1, def);
}

const com::DispatchTable& cAttribHandler::Table() const {
  using C = cAttribHandler;
  static const auto table = com::DispatchTable::Build<C>("cAttribHandler")
      .Method("Init", &C::Init)
      .Method("DoAction", &C::DoAction)
      .Method("GetValue", &C::GetValue)
      .Method("Remove", &C::Remove)
      .Method("Item", &C::Item)
      .Get("Count", &C::Count)
      .NewEnum(&C::NewEnum)
      .Get("NewEnum", &C::NewEnum)
      .Method("Reset", &C::Reset)
      .Done();
  return table;
}

}  // namespace bvhandler
