// `JournalEntry`: one general-journal transaction — a date, a reference number, a memo and
// debit and credit lines that must balance. It is only ever added and read: its fields and
// lines cannot change once the package holds it, and it has no modify request.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "com/connection.h"
#include "com/variant.h"
#include "tandrel/banking/JournalEntryLine.h"
#include "tandrel/qcTxnObject.h"

namespace tandrel {

inline constexpr TxnTraits kJournalEntryTraits{"JournalEntry", "Journal Entry", 22, "JournalEntry"};

class JournalEntry : public qcTxnObject {
 public:
  JournalEntry();
  ~JournalEntry() override;

  const TxnTraits& Traits() const override { return kJournalEntryTraits; }
  std::string RefNumber() const { return refNumber_; }
  void SetRefNumber(const std::string& value);
  std::string Memo() const { return memo_; }
  void SetMemo(const std::string& value);
  // An entry read without its lines reads itself again through the company's master
  // collection the first time its lines are asked for.
  com::ComPtr<JournalEntryLines> Lines();
  // The times as text in the user's form (the time of day left out at midnight).
  std::string TimeCreated() const;
  std::string TimeModified() const;
  bool Validate() override;
  // Debits minus credits.
  com::Currency RemainingAmount() const;
  // The event source of `Warning(Code, Message)`, both by reference; an entry never raises it.
  com::ConnectionPoint& Events() { return events_; }

  // ---- library-internal ----
  bool LinesPending() const { return linesPending_; }
  // The lines as held, never reloaded.
  JournalEntryLines& HeldLines() const { return *lines_; }
  std::int32_t XMLInsert(xmlBldr& b) override;
  std::int32_t XMLQueryRs(xmlBldr& b) override;
  std::int32_t XMLModify(xmlBldr& b) override;
  // Reads a `JournalEntryRet`; the entry and its lines are Clean afterwards.
  void FromDom(const xml::Node& obj) override;

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "JournalEntry"; }

 protected:
  void BeginRead() override;
  bool ReadField(const std::string& name, const xml::Node& field) override;

 private:
  void WriteLines(xmlBldr& b) const;

  std::string refNumber_, memo_;
  com::ComPtr<JournalEntryLines> lines_;
  bool linesPending_ = false;
  com::ConnectionPoint events_;
};

}  // namespace tandrel
