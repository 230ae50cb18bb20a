/*
 * Models assembly builds and the list that queries and adds them. One descriptor row states the
 * fields and the order in which they are written; the build and its list are both constructed from
 * it, so a change there reaches both. Adding a build fills a new object through its setters and
 * hands it to the list last. On insert the build writes its item reference and leaves the
 * remaining fields to the base class. Date queries pass a callback that writes the filter into the
 * request, while the full-table query drives the builder itself.
 */
#include "tandrel/purchasing/AssemblyBuilds.h"

#include "com/convert.h"
#include "com/dispatch.h"
#include "com/error.h"
#include "tandrel/Errors.h"
#include "tandrel/xmlBldr.h"
#include "tandrel/items/qcItem.h"
#include "MemberSubset.h"

namespace tandrel {

namespace {
using F = TxnField;

constexpr std::int32_t kItemAssembly = 11;
// The high bit makes this a failing HRESULT, so the literal is written unsigned and cast to the
// signed type that errors travel in.
constexpr std::int32_t kErrNoItem = static_cast<std::int32_t>(0x800407DEu);

// Held in a function so that the row is built on first use, whichever of the two constructors asks
// first. Both then see the same object.
const TxnDescriptor& BuildRow() {
  static const TxnDescriptor row{
      DescribedTraits("BuildAssembly", 69, nullptr, false, false),
      "AssemblyBuilds",
      FieldSet({F::RefNumber, F::Memo, F::IsPending, F::AssemblyItem, F::QuantityToBuild, F::QuantityCanBuild,
                F::QuantityOnHand, F::QuantityOnSalesOrder}),
      "TxnDate RefNumber Memo QuantityToBuild",  // after the item, which `XMLInsert` writes
      "",
      "",
      false,
      -1,
      true,  // a saved build takes changes; its modify request is what fails (`XMLModify`)
      false};
  return row;
}
const TxnListRules kBuildRules{.dateQueriesTakeEntity = false, .linkedOption = false, .paidStatus = false};
// The orders of the interfaces, for late binders that cache member numbers.
constexpr std::string_view kAssemblyBuildOrder[] = {
    "CollectionKey", "ObjectState", "ObjectType", "Errors", "UserData", "TxnId", "EditSequence",
    "TimeCreated", "TimeModified", "TxnDate", "Item", "RefNumber", "Memo", "IsPending", "QuantityToBuild",
    "QuantityCanBuild", "QuantityOnHand", "QuantityOnSalesOrder", "Validate"};
constexpr std::string_view kAssemblyBuildsOrder[] = {
    "Errors", "ItemExists", "Item", "Count", "NewEnum", "Remove", "Clear", "Add", "Delete", "GetByDateMacro",
    "GetByDateSpan", "GetAll", "GetByTxnID", "Commit2", "Commit", "Validate"};
}  // namespace

AssemblyBuild::AssemblyBuild() : DescribedTxn(BuildRow()) {
  // The number is written whether or not it was set.
  SetText<F::RefNumber, Guard::None>("");
}

// The new reference is resolved and checked on the side, and the build's own reference is replaced
// last. A name that fails therefore leaves the earlier item in place.
void AssemblyBuild::SetItem(const std::string& name) {
  auto ref = com::MakeObject<qcListObjectRef>();
  ref->SetList(FieldRows()[static_cast<std::size_t>(F::AssemblyItem)].listType);
  ref->SetFullName(name);
  // An empty name skips the look-up and ends in the same error as an unknown one.
  auto item = name.empty() ? nullptr : ref->Object();
  auto* found = dynamic_cast<qcItem*>(item.get());
  // One error covers three cases: nothing found, an object that is not an item, and an item that
  // is not an assembly. The null test must come first, as the type is read through the pointer.
  if (!found || found->ItemType() != kItemAssembly)
    com::Raise(kErrNoItem, "Tandrel:BuildAssembly", "Item code does not exist");
  // Checked after the name, so a bad name on a build that refuses changes is reported as a missing
  // item.
  Guarded(Guard::Plain);
  ReplaceRef(F::AssemblyItem, ref);
}

// Nothing of its own to check: an error left by an earlier commit holds the build back until
// the caller clears it.
bool AssemblyBuild::Validate() { return Errors()->Count() == 0; }

// The item goes by the reference's own writer: its ListID when it has one, else its full name.
std::int32_t AssemblyBuild::XMLInsert(xmlBldr& b) {
  std::string tag = "ItemInventoryAssemblyRef";
  // The item must go out ahead of the base class's fields: the descriptor's element list starts at
  // the date and does not mention the item.
  RefPtr(F::AssemblyItem)->XMLInsert(b, tag);
  return DescribedTxn::XMLInsert(b);
}

// Nothing is written for the answer form, and the zero return reports no error.
std::int32_t AssemblyBuild::XMLQueryRs(xmlBldr&) { return 0; }

// The package has no modify request for a build: a changed saved build stops the commit.
std::int32_t AssemblyBuild::XMLModify(xmlBldr&) { RaiseLibraryError("BuildAssembly", "Modify not allowed"); }

const com::DispatchTable& AssemblyBuild::Table() const {
  using T = AssemblyBuild;
  // The quantities the package works out, and the pending flag, have getters alone. The writable
  // text and quantity fields use the same `Guard::Plain` setters as `AddFilling`.
  static const auto table = MembersOnlyInOrder(
      "AssemblyBuild",
      com::DispatchTable::Build<T>("AssemblyBuild")
          .Property("TxnDate", &T::TxnDate, &T::SetTxnDate)
          .Property("Item", &T::Item, &T::SetItem)
          .Property("RefNumber", &T::Text<F::RefNumber>, &T::SetText<F::RefNumber, Guard::Plain>)
          .Property("Memo", &T::Text<F::Memo>, &T::SetText<F::Memo, Guard::Plain>)
          .Get("IsPending", &T::Flag<F::IsPending>)
          .Property("QuantityToBuild", &T::QuantityOf<F::QuantityToBuild>,
          &T::SetQuantityOf<F::QuantityToBuild, Guard::Plain>)
          .Get("QuantityCanBuild", &T::QuantityOf<F::QuantityCanBuild>)
          .Get("QuantityOnHand", &T::QuantityOf<F::QuantityOnHand>)
          .Get("QuantityOnSalesOrder", &T::QuantityOf<F::QuantityOnSalesOrder>)
          .Method("Validate", &T::Validate)
          .Inherit(DescribedTxn::Members())
          .Done(),
      kAssemblyBuildOrder);
  return table;
}

AssemblyBuilds::AssemblyBuilds() : DescribedTxnList(BuildRow().traits, kBuildRules) {}

// The date is a by-value copy here, so a date filled in by `AddFilling` does not reach this
// caller.
com::ComPtr<AssemblyBuild> AssemblyBuilds::Add(const std::string& Item, com::Date TxnDate, const std::string& RefNumber,
                                               const std::string& Memo, float QuantityToBuild) {
  return AddFilling(Item, TxnDate, RefNumber, Memo, QuantityToBuild);
}

// Takes the date by reference and writes back the one it chose, so a caller that passed none can
// learn which date the build got.
com::ComPtr<AssemblyBuild> AssemblyBuilds::AddFilling(const std::string& Item, com::Date& TxnDate,
                                                      const std::string& RefNumber, const std::string& Memo,
                                                      float QuantityToBuild) {
  Errors()->Clear();
  auto build = com::MakeObject<AssemblyBuild>();
  RequireMaster();
  // A zero date means none was given and is replaced by the present moment. It must be filled
  // before `SetTxnDate` uses it.
  if (TxnDate.days == 0) TxnDate = com::Date{com::Now()};
  build->SetTxnDate(TxnDate);
  // `SetItem` raises on an empty name, so an omitted item is skipped and the build is added
  // without one.
  if (!Item.empty()) build->SetItem(Item);
  build->SetText<F::RefNumber, Guard::Plain>(RefNumber);
  build->SetText<F::Memo, Guard::Plain>(Memo);
  build->SetQuantityOf<F::QuantityToBuild, Guard::Plain>(QuantityToBuild);
  // Added last: if a setter above raises, the list does not receive a half-filled build.
  AddLoaded(build);
  return build;
}

// The callback runs while the request is being built, so the refusal of a modified-date macro
// comes from inside `QueryWith`. With `UseModifiedDate` set, macro 3 raises, while macro 0 passes
// and is written under the "Modified" filter.
std::int32_t AssemblyBuilds::GetByDateMacro(std::int32_t DateMacro, bool UseModifiedDate, std::int32_t MaxReturned,
                                            const std::string& sMDBPath) {
  return QueryWith(
      [&](xmlBldr& b) {
        // Zero means no limit, and the element is then left out. It precedes the date filter
        // because qbXML expects its elements in a fixed order.
        if (MaxReturned != 0) b.CreateElement("MaxReturned", std::to_string(MaxReturned));
        if (UseModifiedDate && DateMacro != 0)
          RaiseLibraryError(Traits().kind, "Query by modified date macro not supported");
        b.InsertDateFilter(UseModifiedDate ? "Modified" : "Txn", {}, {}, DateMacro);
      },
      false, sMDBPath);
}

std::int32_t AssemblyBuilds::GetByDateSpan(com::Date FromDate, com::Date ToDate, bool UseModifiedDate,
                                           std::int32_t MaxReturned, const std::string& sMDBPath) {
  return QueryWith(
      [&](xmlBldr& b) {
        if (MaxReturned != 0) b.CreateElement("MaxReturned", std::to_string(MaxReturned));
        // The macro is passed as zero, so the two dates alone describe the span.
        b.InsertDateFilter(UseModifiedDate ? "Modified" : "Txn", FromDate, ToDate, 0);
      },
      false, sMDBPath);
}

std::int32_t AssemblyBuilds::GetAll(std::int32_t MaxReturned, const std::string& sMDBPath) {
  // This query does not go through `QueryWith`, so it clears the errors and the builder itself;
  // otherwise text from an earlier request could still be in the builder.
  Errors()->Clear();
  xmlBldr& b = Builder();
  b.Clear();
  return TakeReply(b.QueryFullTableExecute(QueryName(), MaxReturned), sMDBPath);
}

const com::DispatchTable& AssemblyBuilds::Table() const {
  using L = AssemblyBuilds;
  // `Item` and `NewEnum` are ordinary members here: no default member, and the enumerator is
  // called by name.
  static const auto table = MembersOnlyInOrder(
      "AssemblyBuilds",
      com::DispatchTable::Build<L>("AssemblyBuilds")
          .Method("Item", &L::Item)
          .Get("NewEnum", &L::NewEnum)
          .Method("Add", &L::AddMember)
          .Method("GetByDateMacro", &L::ByDateMacroMember)
          .Method("GetByDateSpan", &L::ByDateSpanMember)
          .Method("GetAll", &L::AllMember)
          .Inherit(DescribedTxnList::Members())
          .Done(),
      kAssemblyBuildsOrder);
  return table;
}

}  // namespace tandrel
