// The transaction engine: a transaction kind described by one row of data, and
// `DescribedTxn`, the element that reads, writes and guards its header by that row.
//
// A kind's row names the header fields it keeps (`TxnField`), the elements of its add and
// modify body and of its answer form in their order (token lists, below), the elements its
// reader knows, how its Booleans are spelt, and from which qbXML version a saved element
// takes a change to a restricted field. A new kind is a new row; a field no kind had yet is a
// new `TxnField` with its row in `FieldRows()`.
//
// Token lists are blank-separated element names. A token may carry, in this order:
//   `?`       written only when its date is not 0 (its text not empty)
//   `^`       written only in a modify body
//   `@N.N`    written only from that qbXML version
//   `+5`      an address with `Addr5`; `+5a` with `Addr5` in the add form only; `+0` an
//             address of an answer form without `Addr5` (answer forms carry it otherwise)
//   `%`       written only when the company's default sales-tax item is set; `%us` also only
//             on a US edition
// and these names stand for more than one element: `Lines` (the item lines in the body's
// form), `ExpenseLines` (the expense lines of a kind that has them), `Links` (`LinkToTxnID` per linked transaction in a body, `LinkedTxn` in the answer
// form), `TaxCodeRef` (`CustomerTaxCodeRef` on other editions, else
// `CustomerSalesTaxCodeRef`), `TaxIncluded` (the tax-included flag on UK and Australian
// editions), `Tax1Total` and `Tax2Total` (other editions only, once written), `Head` (the
// identity at the top of the answer form), `UserData`.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "com/variant.h"
#include "tandrel/Address.h"
#include "tandrel/base/txnExpenseLine.h"
#include "tandrel/base/txnItemLine.h"
#include "tandrel/base/txnLinkedTransaction.h"
#include "tandrel/qcListObjectRef.h"
#include "tandrel/qcTxnObject.h"

namespace tandrel {

class xmlBldr;
class ElementName;
struct SessionState;

enum class TxnField : std::uint8_t {
  // texts
  RefNumber, PONumber, CheckNumber, FOB, Memo, Other,
  // dates
  DueDate, ShipDate, SuggestedDiscountDate,
  // flags
  IsPending, IsToBePrinted, IsToBeEmailed, IsFinanceCharge, IsPaid, IsActive, IsFullyInvoiced, IsManuallyClosed,
  AmountIncludesVAT,
  // amounts
  Subtotal, SalesTaxPercentage, SalesTaxTotal, Total, AppliedAmount, BalanceRemaining, SuggestedDiscountAmount,
  CreditRemaining, Tax1Total, Tax2Total, ExchangeRate,
  // references
  Customer, Class, ARAccount, Terms, SalesRep, ShipMethod, SalesTaxItem, CustomerMessage, SalesTaxCode,
  CDNCustomerTaxCode, Template, PaymentMethod, DepositToAccount,
  // addresses
  BillTo, ShipTo,
  // the vendor side
  Vendor, APAccount, ShipToEntity, AmountDue, OpenAmount, CreditAmount, ExpectedDate, VendorMsg, Other1, Other2,
  IsFullyReceived, VendorAddress,
  // stock
  Account, AssemblyItem, QuantityToBuild, QuantityCanBuild, QuantityOnHand, QuantityOnSalesOrder,
  Count
};
inline constexpr std::size_t kTxnFieldCount = static_cast<std::size_t>(TxnField::Count);
using TxnFieldSet = std::bitset<kTxnFieldCount>;

inline TxnFieldSet FieldSet(std::initializer_list<TxnField> list) {
  TxnFieldSet set;
  for (TxnField f : list) set.set(static_cast<std::size_t>(f));
  return set;
}

// The traits of a described kind: its name is its guard's source and the field of a commit's
// "not a member"; a whole commit numbers its elements; a load into the master keeps pending work.
constexpr TxnTraits DescribedTraits(const char* kind, std::int32_t type, const char* voidType, bool keyed,
                                    bool lineQueries = true, bool positionsAsKeys = true) {
  return TxnTraits{.kind = kind,
                   .guardSource = kind,
                   .objectType = type,
                   .voidType = voidType,
                   .keyed = keyed,
                   .lineQueries = lineQueries,
                   .cutStatusMessage = false,
                   .notMemberField = kind,
                   .positionsAsKeys = positionsAsKeys,
                   .entityFilter = "EntityFilter",
                   .masterCheckFirst = true,
                   .keepsPendingOnLoad = true};
}

enum class FieldForm : std::uint8_t { Text, Date, Flag, Amount, Rate, Ref, Address, Quantity };

// One header field: the element that carries it and the list a reference points into.
struct FieldRow {
  TxnField field;
  const char* element;  // "PONumber", "CustomerRef", "BillAddress"
  FieldForm form;
  std::int32_t listType = 0;  // `qoEnumListType` of a reference
};
const std::array<FieldRow, kTxnFieldCount>& FieldRows();

// Whether a setter leaves the state alone, always marks a saved element Dirty, or marks it
// only where the kind's modify takes the field.
enum class Guard : std::uint8_t { None, Plain, Restricted };

struct TxnDescriptor {
  TxnTraits traits;
  const char* master;        // the company's property of the kind's master collection ("Invoices")
  TxnFieldSet fields;        // the header fields the kind keeps
  const char* addBody;       // the add body's tokens; the modify body is the same behind TxnID and EditSequence
  const char* replyForm;     // the answer form's tokens
  const char* reads;         // elements beyond its fields' that the reader takes; `-Name` drops one it would take
  bool wordBooleans = false;             // "true"/"false" in bodies instead of "1"/"0"
  std::int64_t restrictedFrom = -1;      // the version from which a saved element takes restricted changes; -1 never
  bool modifiable = true;                // it has a modify request
  bool keyedByTxnId = true;              // a loaded element is held under its TxnID
  // The vendor side's lines: expense lines beside the item lines, which read and write as
  // `ItemLine…` and `ItemGroupLine…` rather than under the kind's own name.
  bool vendorLines = false;
  // The collection key reads the TxnID while none is stored (with `keyedByTxnId`).
  bool keyReadsTxnId = true;
};

// A kind's token lists, compiled once.
struct CompiledToken {
  enum class Kind : std::uint8_t {
    Field, Lines, ExpenseLines, Links, TaxCodeRef, TaxIncluded, Head, UserData, TxnDate, TxnNumber
  };
  Kind kind = Kind::Field;
  TxnField field{};
  const FieldRow* row = nullptr;  // the field's row, for a `Field` token
  const ElementName* name = nullptr;  // its element's tags, made once
  std::int64_t since = 0;
  bool whenSet = false, modOnly = false, addr5 = false, addr5AddOnly = false, noAddr5 = false, whenDefaultTax = false, usOnly = false;
};
struct CompiledDescriptor {
  std::vector<CompiledToken> body, reply;
  TxnFieldSet reads;  // fields the reader fills
  bool readsLines = true, readsLinks = false, readsUserData = true;
  // Where an element of the kind keeps a field: its slot among the kind's own values (the
  // fields it keeps, reads or writes) and references (those it keeps), or `kNoSlot`. An
  // element holds only its kind's slots, side by side, instead of one for every field of
  // every kind.
  static constexpr std::uint8_t kNoSlot = 0xFF;
  std::array<std::uint8_t, kTxnFieldCount> valueSlot{}, refSlot{};
  std::uint8_t valueCount = 0, refCount = 0;
};
const CompiledDescriptor& Compile(const TxnDescriptor& d);

class DescribedTxn : public qcTxnObject {
 public:
  explicit DescribedTxn(const TxnDescriptor& descriptor);
  ~DescribedTxn() override;

  const TxnTraits& Traits() const override { return descriptor_.traits; }
  const TxnDescriptor& Descriptor() const { return descriptor_; }
  bool Has(TxnField f) const { return descriptor_.fields.test(Index(f)); }

  // ---- the generic accessors the kinds' member tables name ----
  template <TxnField F>
  std::string Text() const {
    return value(F).text;
  }
  template <TxnField F, Guard G>
  void SetText(const std::string& v) {
    Guarded(G);
    value(F).text = v;
    if constexpr (F == TxnField::RefNumber) refNumberGiven_ = true;
  }
  template <TxnField F>
  com::Date DateOf() const {
    return value(F).date;
  }
  template <TxnField F, Guard G>
  void SetDateOf(com::Date v) {
    Guarded(G);
    value(F).date = v;
  }
  template <TxnField F>
  bool Flag() const {
    return value(F).flag;
  }
  template <TxnField F, Guard G>
  void SetFlag(bool v) {
    Guarded(G);
    value(F).flag = v;
  }
  template <TxnField F>
  float QuantityOf() const {
    return value(F).rate;
  }
  template <TxnField F, Guard G>
  void SetQuantityOf(float v) {
    Guarded(G);
    value(F).rate = v;
  }
  template <TxnField F>
  com::Currency AmountOf() const {
    return value(F).amount;
  }
  com::Currency AmountAt(TxnField f) const { return value(f).amount; }
  template <TxnField F>
  std::string RefName() const {
    return Ref(F).FullName();
  }
  // A simple reference write: the name replaces the full name, the ListID stays.
  template <TxnField F, Guard G>
  void SetRefName(const std::string& v) {
    Guarded(G);
    Ref(F).SetFullName(v);
  }
  // From qbXML 6.0, then a plain guard.
  void SetIsToBeEmailed(bool v);
  void SetOther(const std::string& v);
  // Other editions only (0x80040408), read and write; the write marks the total given.
  com::Currency Tax1TotalTotal() const;
  void SetTax1TotalTotal(com::Currency v);
  com::Currency Tax2TotalTotal() const;
  void SetTax2TotalTotal(com::Currency v);
  float ExchangeRate() const { return value(TxnField::ExchangeRate).rate; }
  com::ComPtr<tandrel::Address> BillTo() const { return address(TxnField::BillTo); }
  com::ComPtr<tandrel::Address> ShipTo() const { return address(TxnField::ShipTo); }
  com::ComPtr<tandrel::Address> VendorAddress() const { return address(TxnField::VendorAddress); }
  com::ComPtr<txnLinkedTransactions> LinkedTxns() const { return links_; }
  // The lines; an element read without them reads itself again through its master first.
  com::ComPtr<txnItemLines> ItemLines();
  // The expense lines of a vendor-side kind (null for the others), read again as the item lines are.
  com::ComPtr<txnExpenseLines> ExpenseLines();
  com::Date TimeCreated() const { return TimeCreatedValue(); }
  com::Date TimeModified() const { return TimeModifiedValue(); }
  com::ComPtr<DataExtensions> CustomFields();
  // The stored key; a kind held by TxnID answers its TxnID while none is stored.
  std::string CollectionKey() const override;
  std::string LoadedKey() const override;
  bool CanWriteModify() const override { return descriptor_.modifiable; }
  void PrefetchForCommit(int stage) const override { PrefetchBody(stage); }

  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;

  // ---- library-internal ----
  // Asks for the memory an add request reads, one step of `PrefetchForCommit` at a time: the
  // value and reference slots, the addresses and the line collection (0), the references and
  // the lines' storage (1), the lines (2).
  void PrefetchBody(int stage) const;
  qcListObjectRef& Ref(TxnField f) const;
  com::ComPtr<qcListObjectRef> RefPtr(TxnField f) const {
    const auto* held = FindRef(f);
    return held ? *held : nullptr;
  }
  void ReplaceRef(TxnField f, const com::ComPtr<qcListObjectRef>& ref);
  // The lines as held, never read again.
  txnItemLines& HeldItemLines() const { return *itemLines_; }
  txnExpenseLines* HeldExpenseLines() const { return expenseLines_.get(); }
  // Takes the lines (and with `links` the links) a scratch reading of this element brought,
  // keeping the header, edit sequence and state, and the lines and links the caller added
  // since the last reading (after the package's).
  void AdoptLinesOf(DescribedTxn& scratch, bool links);
  // Whether the element holds anything a reading would overwrite and the commit has still to
  // send: its state Dirty, a write since its last reading (also one that leaves the state as it
  // is), a changed address, line or link, a custom or application field not as read.
  bool HoldsUnsentChanges() const;
  bool LinesPending() const { return linesPending_; }
  bool RefNumberGiven() const { return refNumberGiven_; }
  // The state guard of the kind: a New element takes anything, a restricted field of a saved
  // one only from the kind's version (0x800403EA with the class name otherwise).
  void Guarded(Guard g);
  // The custom fields as held, without resetting their owner.
  DataExtensions* HeldCustomFields() const { return customFields_.get(); }
  // Sets the values the reader would, for kinds that fill fields of their own.
  void SetAmountOf(TxnField f, com::Currency v) { value(f).amount = v; }
  void SetStoredDate(TxnField f, com::Date d) { value(f).date = d; }
  void SetStoredText(TxnField f, const std::string& t) { value(f).text = t; }
  void SetStoredFlag(TxnField f, bool v) { value(f).flag = v; }

 protected:
  // Whether the kind reads its linked transactions (a sales receipt keeps none).
  bool ReadsLinks() const { return compiled_.readsLinks; }
  struct Value {
    std::string text;
    com::Currency amount{};
    com::Date date{};
    float rate = 0;
    bool flag = false;
  };
  static constexpr std::size_t Index(TxnField f) { return static_cast<std::size_t>(f); }
  Value& value(TxnField f) {
    const std::uint8_t slot = compiled_.valueSlot[Index(f)];
    return slot != CompiledDescriptor::kNoSlot ? values_[slot] : SpareValue(f);
  }
  const Value& value(TxnField f) const {
    const std::uint8_t slot = compiled_.valueSlot[Index(f)];
    return slot != CompiledDescriptor::kNoSlot ? values_[slot] : SpareValue(f);
  }
  static std::size_t AddressSlot(TxnField f) {
    return f == TxnField::VendorAddress ? 2 : Index(f) - Index(TxnField::BillTo);
  }
  com::ComPtr<tandrel::Address> address(TxnField f) const { return addresses_[AddressSlot(f)]; }
  com::ComPtr<qcEventSink> EventSink() const { return sink_; }
  // The body of the add (`isMod` false) or the modify request.
  void WriteBody(xmlBldr& b, bool isMod);
  void BeginRead() override;
  bool ReadField(const std::string& name, const xml::Node& field) override;
  // The members every described kind answers; a kind's own table lists its header, and
  // `CustomFields` where it has them (a custom field in the answer of a kind without them is
  // skipped).
  static const com::DispatchTable& Members();

 private:
  // `session` is the library's, looked up once for the whole form.
  void WriteToken(xmlBldr& b, const CompiledToken& t, bool isRet, bool isMod, const SessionState& session);
  std::string_view BoolText(bool v) const;
  // A field outside the kind's slots, which a shared setter may still write: kept aside, and
  // read back as written (an empty value until then).
  struct Spare {
    std::map<TxnField, Value> values;
    std::map<TxnField, com::ComPtr<qcListObjectRef>> refs;
  };
  Value& SpareValue(TxnField f);
  const Value& SpareValue(TxnField f) const;
  // The reference held for the field, or null when the element holds none.
  const com::ComPtr<qcListObjectRef>* FindRef(TxnField f) const;

  const TxnDescriptor& descriptor_;
  const CompiledDescriptor& compiled_;
  std::unique_ptr<Value[]> values_;                         // `compiled_.valueCount` of them
  std::unique_ptr<com::ComPtr<qcListObjectRef>[]> refs_;    // `compiled_.refCount` of them
  std::unique_ptr<Spare> spare_;
  std::array<com::ComPtr<tandrel::Address>, 3> addresses_{};
  com::ComPtr<txnItemLines> itemLines_;
  com::ComPtr<txnExpenseLines> expenseLines_;
  com::ComPtr<txnLinkedTransactions> links_;
  com::ComPtr<qcEventSink> sink_;
  com::ComPtr<DataExtensions> customFields_;
  bool linesPending_ = false;
  bool refNumberGiven_ = false, tax1Given_ = false, tax2Given_ = false;
};

}  // namespace tandrel
