// `JournalEntryLine`, one debit or credit line of a journal entry (an account, an amount and
// optionally an entity, a class, a memo and a billable status), and `JournalEntryLines`, the
// entry's lines in order. Setting an account, class or entity resolves the name at once, so a
// wrong name is refused when it is set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "tandrel/qcErrors.h"
#include "tandrel/qcListObjectRef.h"
#include "xml/node.h"

namespace tandrel {

class xmlBldr;

inline constexpr std::int32_t kErrInvalidCharacter = static_cast<std::int32_t>(0x80040404u);
inline constexpr std::int32_t kErrEntityMissing = static_cast<std::int32_t>(0x800407DAu);
inline constexpr std::int32_t kErrClassMissing = static_cast<std::int32_t>(0x800407DDu);

class JournalEntryLine : public com::Object {
 public:
  JournalEntryLine();
  ~JournalEntryLine() override;

  // Reading and setting need qbXML 3.0; setting only while the line is New.
  std::int32_t BillableStatus() const;
  void SetBillableStatus(std::int32_t value);
  std::string TxnLineId() const { return txnLineId_; }
  bool IsDebit() const { return isDebit_; }
  void SetIsDebit(bool value) { isDebit_ = value; }
  com::Currency Amount() const { return amount_; }
  void SetAmount(com::Currency value) { amount_ = value; }
  // The amount as text; setting a number sets `Amount`, other text raises 0x80040404.
  std::string AmountAsString() const;
  void SetAmountAsString(const std::string& value);
  com::ComPtr<qcErrors> Errors() const { return errors_; }
  com::Variant UserData() const { return userData_; }
  void SetUserData(const com::Variant& v) { userData_ = v; }
  // The references' full names; setting resolves the name (New lines only).
  std::string Account() const { return account_->FullName(); }
  void SetAccount(const std::string& fullName);
  std::string Class() const { return class_->FullName(); }
  void SetClass(const std::string& fullName);
  std::string Entity() const { return entity_->FullName(); }
  void SetEntity(const std::string& fullName);
  std::string Memo() const { return memo_; }
  void SetMemo(const std::string& value) { memo_ = value; }

  // ---- library-internal ----
  std::int32_t ObjectState() const { return state_; }
  void SetObjectState(std::int32_t state) { state_ = state; }
  qcListObjectRef& AccountRef() const { return *account_; }
  qcListObjectRef& ClassRef() const { return *class_; }
  qcListObjectRef& EntityRef() const { return *entity_; }
  // No account, class, entity or memo and a zero amount.
  bool IsEmpty() const;
  void LoadFromDom(const xml::Node& obj);
  void WriteLineXml(xmlBldr& b) const;
  // Every check runs; true when `Errors` is empty afterwards. A Clean line is valid.
  bool ValidateLine();

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "JournalEntryLine"; }

 private:
  // The state guard; the line's guarded setters all pass `newOnly` true.
  void CheckFieldChange(bool newOnly);
  [[noreturn]] void RaiseLineError(std::int32_t number, const std::string& description) const;
  // A new reference of the list holding the name; its `Object` resolves it.
  com::ComPtr<qcListObjectRef> Resolved(std::int32_t listType, const std::string& fullName) const;

  bool isDebit_ = false;
  com::Currency amount_{};
  std::string memo_, amountText_, txnLineId_;
  com::ComPtr<qcListObjectRef> account_, class_, entity_;
  com::ComPtr<qcErrors> errors_;
  com::Variant userData_;
  std::int32_t state_;
  std::int32_t billableStatus_ = 0;
};

class JournalEntryLines : public com::Object {
 public:
  JournalEntryLines();
  ~JournalEntryLines() override;

  std::int32_t ObjectState() const { return state_; }
  com::ComPtr<qcErrors> Errors();
  void Clear() { lines_.clear(); }
  // A new line (New collections only): the account set when named, then the amount, class,
  // entity, side and memo through the line's setters; `Before` > 0 inserts before that line.
  // A setter that raises leaves the collection as it was.
  com::ComPtr<JournalEntryLine> Add(const std::string& Account = {}, com::Currency Amount = {}, bool IsDebit = false,
                                    const std::string& Class = {}, const std::string& Entity = {},
                                    const std::string& Memo = {}, std::int32_t Before = 0);
  bool ItemExists(const com::Variant& vntIndexKey) const;
  com::ComPtr<JournalEntryLine> Item(const com::Variant& vntIndexKey) const;
  std::int32_t Count() const { return static_cast<std::int32_t>(lines_.size()); }
  com::ComPtr<com::IEnumVARIANT> NewEnum() const;
  void Remove(const com::Variant& vntIndexKey);

  // ---- library-internal ----
  void SetObjectState(std::int32_t state) { state_ = state; }
  // The state guard; `Add` passes `newOnly` true.
  void CheckFieldChange(bool newOnly);
  void AddFromDom(bool IsDebit, const xml::Node& obj);
  const std::vector<com::ComPtr<JournalEntryLine>>& Lines() const { return lines_; }
  // Drops lines from the end until `count` remain.
  void TruncateTo(std::size_t count);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "JournalEntryLines"; }

 private:
  com::ComPtr<JournalEntryLine> AddMember(std::optional<std::string> account, std::optional<com::Currency> amount,
                                          std::optional<bool> isDebit, std::optional<std::string> klass,
                                          std::optional<std::string> entity, std::optional<std::string> memo,
                                          std::optional<std::int16_t> before) {
    return Add(account.value_or(""), amount.value_or(com::Currency{}), isDebit.value_or(false), klass.value_or(""),
               entity.value_or(""), memo.value_or(""), before.value_or(0));
  }
  std::vector<com::ComPtr<JournalEntryLine>> lines_;
  com::ComPtr<qcErrors> errors_;
  std::int32_t state_;
};

}  // namespace tandrel
