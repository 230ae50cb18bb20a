// Saving gifts: validation, the insert and the edit with their ledger rows, credits,
// acknowledgement list and history entry, and the saving entry UpdateDonation. Each save runs
// in one document transaction that holds every follow-up and the donor's lock row, so a
// failure anywhere rolls the whole gift back and a save reaches the disk in one commit.
#include <cstdlib>
#include <map>
#include <optional>

#include "DocumentLock.h"
#include "Host.h"
#include "ado/row_reader.h"
#include "ledger/InternalRecord.h"
#include "ledger/MoneyText.h"
#include "Sql.h"
#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "procedures/common.h"
#include "procedures/row_stamp.h"
#include "records/CardProtection.h"
#include "records/DonationFields.h"
#include "records/DonationManage.h"

namespace donations {

namespace {

constexpr std::int32_t kSplitFund = 1000;

constexpr const char* kChangedMessage =
    "This donation was changed by another user after you opened it.  Open it again to see those changes, then make "
    "yours.";

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The first field of the statement's first row as a stamp (OLE days; 0 for none or Null).
double StoredStamp(const std::string& statement) {
  ado::RowReader rows(sql::Query(statement));
  if (rows.AtEnd()) return 0;
  const com::Variant v = rows.Value(std::size_t{0});
  return v.IsEmpty() || v.IsNull() ? 0 : v.ToDate().days;
}

std::string L(const Donation& r, const char* member) {
  const std::size_t i = FieldId(member);
  return sql::Lit(r.Field(i), LiteralKindOf(DonationFields()[i].type));
}

void Member(Pairs& p, const char* column, const Donation& r, const char* member) { p.emplace_back(column, L(r, member)); }

// The stored form of the card number: protected, or refused when nothing can protect it.
std::string CardLiteral(const Donation& r) {
  const std::string& number = r.CardNumber();
  if (number.empty()) return "''";
  auto protection = GetCardProtection();
  if (!protection) com::Raise(1717, "DonationManage", "A card number cannot be stored: card-data protection is not available.");
  return sql::Lit(com::Variant(protection->Protect(number)), benivo::icSTRING);
}

// The gift row's first columns (insert and the first update), the customs and the links.
Pairs GiftHead(const Donation& r, std::int32_t giftFund, bool insert) {
  Pairs p;
  Member(p, "created", r, "DonationDate");
  Member(p, "userId", r, "CreatedBy");
  Member(p, "donorId", r, "DonorId");
  Member(p, "FKcreditId", r, "DonorId");
  Member(p, "anonymous", r, "Anonymous");
  if (insert) p.emplace_back("deductedAmount", "0");
  Member(p, "notes", r, "Notes");
  Member(p, "directed", r, "Directed");
  Member(p, "directedPurpose", r, "DirectedPurpose");
  Member(p, "solicitor", r, "Solicitor");
  Member(p, "FKsource", r, "FKAppeal");
  p.emplace_back("FKfund", sql::Number(giftFund));
  Member(p, "FKcampaign", r, "FKCampaign");
  Member(p, "FKhonorarium", r, "FKHonorarium");
  Member(p, "acknowledged", r, "Acknowledged");
  Member(p, "howAcknowledged", r, "HowAcknowledged");
  Member(p, "acknowledgedDate", r, "AcknowledgedDate");
  Member(p, "acknowledgedMailingList", r, "AcknowledgedMailingList");
  return p;
}

Pairs GiftCustoms(const Donation& r) {
  Pairs p;
  for (const auto& c : CustomColumns())
    p.emplace_back(c.column, sql::Lit(r.Field(c.member), LiteralKindOf(DonationFields()[c.member].type)));
  return p;
}

// The audit columns; the stamp of an edit (`stamp`, OLE days) goes to the millisecond. An edit
// writes a creator of 0 as NULL.
Pairs GiftAudit(const Donation& r, bool edit, std::optional<double> stamp = std::nullopt) {
  Pairs p;
  if (edit && r.Long("CreatedBy") == 0)
    p.emplace_back("createdBy", "NULL");
  else
    Member(p, "createdBy", r, "CreatedBy");
  Member(p, "dateEntered", r, "DateEntered");
  if (stamp)
    p.emplace_back("dateLastAction", benivo::rowstamp::StampLiteral(*stamp, host::IsSqlServer()));
  else
    Member(p, "dateLastAction", r, "DateLastAction");
  Member(p, "lastActionBy", r, "LastActionBy");
  Member(p, "lastAction", r, "LastAction");
  return p;
}

Pairs GiftLinks(const Donation& r) {
  Pairs p;
  for (const char* m : {"FKGrantId", "FKEventId", "FKReservationId", "FKMembershipId"}) Member(p, m, r, m);
  return p;
}

Pairs PaymentColumns(const Donation& r, std::int32_t giftFund, com::Currency total, bool insert) {
  Pairs p;
  if (insert) Member(p, "giftid", r, "GiftId");
  Member(p, "paymentType", r, "PaymentType");
  Member(p, "expectedDate", r, "DonationDate");
  Member(p, "actualDate", r, "DonationDate");
  p.emplace_back("expectedAmount", sql::Money(total));
  p.emplace_back("actualAmount", sql::Money(total));
  Member(p, "receiptedAmount", r, "receiptedAmount");
  Member(p, "description", r, "Description");
  for (const char* m : {"equipmentManufacturer", "equipmentSerialNumber", "equipmentCondition", "equipmentModel"})
    Member(p, m, r, m);
  Member(p, "transactionId", r, "TransactionId");
  p.emplace_back("creditAccountNumber", CardLiteral(r));
  for (const char* m : {"creditNameOnCard", "creditBillingAddress", "creditBillingCity", "creditBillingState",
                        "creditBillingZip"})
    Member(p, m, r, m);
  Member(p, "creditExpiresMonth", r, "CreditExpiresMonth");
  Member(p, "creditExpiresYear", r, "CreditExpiresYear");
  Member(p, "creditCardType", r, "CreditCardType");
  for (const char* m : {"checkNumber", "checkDate", "securityCompany", "securityShares"}) Member(p, m, r, m);
  Member(p, "acknowledged", r, "Acknowledged");
  Member(p, "howAcknowledged", r, "HowAcknowledged");
  Member(p, "acknowledgedDate", r, "AcknowledgedDate");
  Member(p, "acknowledgedMailingList", r, "AcknowledgedMailingList");
  p.emplace_back("FKFund", sql::Number(giftFund));
  for (const char* m : {"receiptDate", "receiptNumber", "receipt", "FKreceiptGroup", "appraiserName", "appraiserAddress",
                        "appraiserCity", "appraiserState", "appraiserZip", "FKRecurringProfileId", "VaredIdadidContactId",
                        "VaredIdadidEventId", "VaredIdadidSource", "VaredIdadidTeamId", "FundraiserId",
                        "VaredIdadidFundraiserId"})
    Member(p, m, r, m);
  return p;
}

// One insert of every row given, each naming the same columns in the same order (the first row's).
std::string InsertStatement(const std::string& table, const std::vector<Pairs>& rows) {
  std::string cols, values;
  for (std::size_t i = 0; i < rows.front().size(); ++i) DonationManage::AppendSqlValue(cols, rows.front()[i].first, i > 0);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string row;
    for (std::size_t i = 0; i < rows[r].size(); ++i) DonationManage::AppendSqlValue(row, rows[r][i].second, i > 0);
    values += (r ? ", (" : "(") + row + ")";
  }
  return "INSERT INTO " + table + " (" + cols + ") VALUES " + values;
}

std::string InsertStatement(const std::string& table, const Pairs& p) { return InsertStatement(table, std::vector<Pairs>{p}); }

std::string UpdateStatement(const std::string& table, const Pairs& p, const std::string& key, std::int32_t id) {
  std::string set;
  for (std::size_t i = 0; i < p.size(); ++i) DonationManage::AppendSqlValue(set, p[i].first + "= " + p[i].second, i > 0);
  return "UPDATE " + table + " SET " + set + " WHERE " + table + "." + key + " = " + sql::Number(id);
}

void Append(Pairs& to, const Pairs& from) { to.insert(to.end(), from.begin(), from.end()); }

// The gift-level fund and total of a record about to be written; a record without splits gets
// one split of its fund with the whole amount.
struct GiftLevel {
  std::int32_t fund;
  com::Currency total;
};
GiftLevel Level(Donation& r) {
  auto funds = r.Funds();
  if (!funds) com::Raise(91, "DonationManage", "Object variable or With block variable not set");
  const auto splits = funds->Splits();
  GiftLevel g{r.Long("FKFund"), r.Money("DonationAmount")};
  if (splits.size() > 1) g.fund = kSplitFund;
  if (splits.size() == 1) g.fund = splits.front()->FKFund();
  if (splits.empty()) {
    r.AddFund(r.Field(FieldId("FKFund")), r.Field(FieldId("DonationAmount")));
  } else {
    std::int64_t sum = 0;
    for (auto& s : splits) sum += s->FundAmount().scaled;
    g.total = com::Currency{sum};
  }
  return g;
}

// The accounts of a split's new ledger row: the fund's pair for the payment's type, its class.
struct Accounts {
  std::int32_t debit, credit, cls;
  friend bool operator==(const Accounts&, const Accounts&) = default;
};
Accounts AccountsOf(const Donation& r, std::int32_t fundId) {
  com::Variant accounting = host::Accounting();
  const std::int32_t type = com::Call(accounting, "GetPaymentSubTypeType", r.Long("PaymentType")).ToInt32();
  com::Variant fund = com::Call(accounting, "GetFund", fundId);
  if (!fund.IsObject() || fund.IsNothing())
    com::Raise(1717, "DonationManage", "The fund " + std::to_string(fundId) + " could not be found.");
  com::Variant pair = com::Call(com::Get(fund, "DonationTypeAccounts"), "ItemByType", type);
  if (!pair.IsObject() || pair.IsNothing())
    com::Raise(1717, "DonationManage",
               "The fund " + std::to_string(fundId) + " has no accounts for the payment's type.");
  return Accounts{com::Get(com::Get(pair, "DebitAccount"), "id").ToInt32(),
                  com::Get(com::Get(pair, "CreditAccount"), "id").ToInt32(), com::Get(fund, "FKClass").ToInt32()};
}

// A ledger row of the gift's payment, recorded for the user who writes it (not the gift's
// creator: an edit by another user is that user's entry).
Pairs LedgerRow(const Donation& r, std::int32_t fund, const Accounts& a, com::Currency amount, const char* action,
                bool active) {
  return {{"FKPayment", sql::Number(r.Long("PaymentId"))},
          {"FKFund", sql::Number(fund)},
          {"FKDebitAccount", sql::Number(a.debit)},
          {"FKCreditAccount", sql::Number(a.credit)},
          {"FKClass", sql::Number(a.cls)},
          {"Amount", sql::Money(amount)},
          {"[Action]", sql::Lit(com::Variant(std::string(action)), benivo::icSTRING)},
          {"[Active]", sql::Lit(com::Variant(active), benivo::icBOOLEAN)},
          {"TransactionDate", sql::Lit(com::Variant(host::Now()), benivo::icDATE)},
          {"lastActionBy", sql::Number(host::CurrentUserId())}};
}

std::string LedgerInsert(const Donation& r, std::int32_t fund, const Accounts& a, com::Currency amount,
                         const char* action, bool active) {
  return InsertStatement("donor_gifts_payments_transactions", LedgerRow(r, fund, a, amount, action, active));
}

void FillAudit(Donation& r, bool insert) {
  const com::Variant now(host::Now());
  const com::Variant user(host::CurrentUserId());
  if (insert && !r.DateEnteredGiven()) r.SetByName("DateEntered", now);
  if (!r.DateLastActionGiven()) r.SetByName("DateLastAction", now);
  if (insert && !r.CreatedByGiven()) r.SetByName("CreatedBy", user);
  if (!r.LastActionByGiven()) r.SetByName("LastActionBy", user);
  r.SetInternal(FieldId("LastAction"), com::Variant(std::string(insert ? "Created" : "Edited")));
}

// Lowers each credit above `cap` to it; `together` lowers them further so that their sum stays
// within it too (the credits given on a new gift).
void CapCredits(const com::Variant& credits, com::Currency cap, bool together) {
  std::int64_t left = cap.scaled;
  com::ForEach(com::Get(credits, "Items"), [&](const com::Variant& credit) {
    const std::int64_t amount = com::Get(credit, "CreditAmount").ToCurrency().scaled;
    const std::int64_t capped =
        together ? std::max<std::int64_t>(0, std::min(amount, left)) : std::min(amount, cap.scaled);
    if (capped != amount) com::Put(credit, "CreditAmount", com::Variant(com::Currency{capped}));
    left -= capped;
  });
}

// The save flags of a record, its splits and its held credits before a save, put back when the
// transaction around the save is rolled back after the save itself went through: the record
// then reads as unsaved again, so a retry writes it again.
class SaveMarks {
 public:
  explicit SaveMarks(Donation& r) : record_(&r), isNew_(r.IsNew()), dirty_(r.IsDirty()) {
    if (auto funds = r.Funds())
      for (auto& s : funds->Splits()) splits_.emplace_back(s, s->IsDirty());
    const com::Variant& credits = r.HeldPaymentCredits();
    if (credits.IsObject() && !credits.IsNothing())
      com::ForEach(com::Get(credits, "Items"), [&](const com::Variant& c) {
        credits_.push_back({c, com::Get(c, "IsNew").ToBool(), com::Get(c, "IsDirty").ToBool(),
                            com::Get(c, "OriginalCreditDonorId")});
      });
  }
  void Restore() {
    record_->SetIsNew(isNew_);
    record_->SetIsDirty(dirty_);
    for (auto& [split, dirty] : splits_) split->SetIsDirty(dirty);
    for (auto& c : credits_) {
      SetRecordIsNew(c.credit, com::Variant(c.isNew));
      com::Put(c.credit, "IsDirty", c.dirty);
      com::Put(c.credit, "OriginalCreditDonorId", c.original);
    }
  }

 private:
  struct Credit {
    com::Variant credit;
    bool isNew, dirty;
    com::Variant original;
  };
  Donation* record_;
  bool isNew_, dirty_;
  std::vector<std::pair<com::ComPtr<DonationFund>, bool>> splits_;
  std::vector<Credit> credits_;
};

}  // namespace

void DonationManage::AppendSqlValue(std::string& sql, const std::string& value, bool separator) {
  if (separator) sql += ", ";
  sql += value;
}

bool DonationManage::ValidateDonation(Donation* record) {
  try {
    auto fail = [](const std::string& d) { com::Raise(1717, "ValidateDonation", d); };
    if (!record) fail("The ValidateDonation method requires a valid donation class");
    com::Variant setting = com::Get(
        com::Call(com::Get(com::Get(host::Module("Provider"), "DefaultValues"), "GetDefaultValues"), "ItemByKey",
                  std::int32_t{-2}, std::string("allowzerodollar")),
        "DefaultValue");
    const bool allowZero = !(setting.IsEmpty() || setting.IsNull() || (setting.IsString() && setting.RawString().empty())) &&
                           setting.ToBool();
    if (record->Field(FieldId("DonationDate")).RawDate().days == 0)
      fail("The ValidateDonation method requires the donation class to have a valid donation date");
    if (record->Long("PaymentType") <= 0)
      fail("The ValidateDonation method requires the donation class to have a valid payment type");
    const auto splits = record->Funds()->Splits();
    for (auto& s : splits) {
      if (s->FKFund() <= 0 || s->FKFund() == kSplitFund)
        fail("The ValidateDonation method requires the donation class to have valid funds");
      if (splits.size() <= 1 && allowZero) {
        if (s->FundAmount().scaled < 0)
          fail("The ValidateDonation method requires the donation class to have fund amounts greater than or equal to 0");
      } else if (s->FundAmount().scaled <= 0) {
        fail("The ValidateDonation method requires the donation class to have fund amounts greater than 0");
      }
    }
    if (record->Long("FKReservationId") != 0) record->SetInternal(FieldId("FKEventId"), com::Variant(0));
    return true;
  } catch (const com::ComError& e) {
    host::ReportManageError("ValidateDonation", e);
    return false;
  }
}

// Every split's "Gift" row in one statement, in the splits' order (one round trip however many).
void DonationManage::WriteGiftRows(Donation& record) {
  std::vector<Pairs> rows;
  for (auto& split : record.Funds()->Splits())
    rows.push_back(LedgerRow(record, split->FKFund(), AccountsOf(record, split->FKFund()), split->FundAmount(), "Gift", true));
  if (!rows.empty()) sql::Execute(InsertStatement("donor_gifts_payments_transactions", rows));
}

void DonationManage::VoidTransaction(Donation& record, DonationFund& split, bool active) {
  const Accounts swapped{split.FKCreditAccount(), split.FKDebitAccount(), split.FKClass()};
  sql::Execute(LedgerInsert(record, split.FKFund(), swapped, split.FundAmount(), "Void", active));
  sql::Execute("UPDATE donor_gifts_payments_transactions SET [active] = " + sql::Lit(com::Variant(false), benivo::icBOOLEAN) +
               " WHERE Id = " + sql::Number(split.TransactionId()));
}

void DonationManage::WriteHistory(Donation& record, const com::Variant& donor, std::int32_t action, const char* verb,
                                  com::Currency total) {
  com::Variant preset = record.HistoryEntry();
  com::Variant entry = com::Call(host::History(), "GetNewHistoryEntry");
  auto pick = [&](const char* name, const com::Variant& fallback) {
    com::Variant v = com::Get(preset, name);
    com::Put(entry, name, (v.IsEmpty() || (v.IsString() && v.RawString().empty())) ? fallback : v);
  };
  pick("Source", com::Variant(2));
  pick("Group", com::Variant(2));
  pick("Action", com::Variant(action));
  pick("Target", com::Variant(8));
  pick("Description", com::Variant(std::string(verb) + " donation of " + MoneyText(total) + " given on " +
                                    com::FormatDate(record.Field(FieldId("DonationDate")).RawDate()) + " by \"" +
                                    com::Get(donor, "Display").ToString() + "\"."));
  int entities = 0;
  com::Variant presetEntities = com::Get(preset, "HistoryEntities");
  if (presetEntities.IsObject() && !presetEntities.IsNothing())
    com::ForEach(presetEntities, [&](const com::Variant& e) {
      com::Call(entry, "AddEntity", com::Get(e, "EntityId"), com::Get(e, "EntityCategory"));
      ++entities;
    });
  if (entities == 0) {
    com::Call(entry, "AddEntity", record.Long("GiftId"), std::int32_t{8});
    com::Call(entry, "AddEntity", record.Long("DonorId"), std::int32_t{1});
  }
  com::Call(host::History(), "InsertHistoryEntry", entry);
}

bool DonationManage::InsertDonation(Donation* record) {
  try {
    if (!host::IsAllowed("donations/edit")) {
      host::MsgBox("Based on your current security settings, you are not authorized to add a donation.  Contact your "
                   "database administrator",
                   "Not Authorized To Add Donation");
      return false;
    }
    if (!record) com::Raise(1717, "InsertDonation", "The InsertDonation method requires a valid donation class");
    com::Variant donor = com::Call(host::DonorManage(), "GetSmallDonor", record->Long("DonorId"));
    if (!donor.IsObject() || donor.IsNothing())
      com::Raise(1717, "InsertDonation", "The InsertDonation method could not get a valid donor class");
    // The donor's lock row is written and removed inside the save's transaction, so the lock,
    // the gift and its release reach the disk in one commit; another program's taker waits
    // for that commit or meets the lock row of a live holder. The lock comes before anything
    // else: a donor held elsewhere leaves the record as it was given, and a check that fails
    // after it rolls the lock row back with the rest; its message waits until the outermost
    // transaction has ended (sql::Transaction holds the shell's messages).
    sql::Transaction trans;
    DocumentLock lock(record->Long("DonorId"));
    if (lock.RefusedEnding(trans)) return false;
    FillAudit(*record, true);
    GiftLevel level = Level(*record);
    if (!ValidateDonation(record)) return false;
    Pairs gift = GiftHead(*record, level.fund, true);
    Append(gift, GiftCustoms(*record));
    gift.emplace_back("FKdefaultReceiptGroup", "1");
    Append(gift, GiftAudit(*record, false));
    Append(gift, GiftLinks(*record));
    // On a server, the received money and its first day as the payment written next makes them
    // (what its trigger writes onto the gift), so that the new gift row is not written again in
    // the same save, a second version in every gift index. A file's donor refresh in the save
    // writes the donor's gifts' money whatever they hold.
    if (host::IsSqlServer()) {
      const com::Variant day = record->Field(FieldId("DonationDate"));
      gift.emplace_back("Amount", sql::Money(day.IsNull() || day.IsEmpty() ? com::Currency{0} : level.total));
      Member(gift, "GiftDate", *record, "DonationDate");
    }
    sql::Execute(InsertStatement("donor_gifts", gift));
    record->SetInternal(FieldId("GiftId"), com::Variant(sql::Identity(record->Long("GiftId"))));
    sql::Execute(InsertStatement("donor_gifts_payments", PaymentColumns(*record, level.fund, level.total, true)));
    record->SetInternal(FieldId("PaymentId"), com::Variant(sql::Identity(record->Long("PaymentId"))));
    WriteGiftRows(*record);
    // Credits given on the new gift are stored with it, on its new payment.
    {
      const com::Variant credits = record->RequirePaymentCredits();
      com::ForEach(com::Get(credits, "Items"),
                   [&](const com::Variant& c) { com::Put(c, "PaymentId", record->Field(FieldId("PaymentId"))); });
      CapCredits(credits, level.total, true);
      SavePaymentCredits(credits);
    }
    if (record->Flag("AcknowledgedMailingList"))
      com::Call(host::MailingManage(), "AddToMailingList", record->Long("PaymentId"), std::int32_t{2}, false);
    if (record->HistoryRecord()) WriteHistory(*record, donor, 1, "Added", level.total);
    lock.Release();
    trans.Commit();
    // The record is stored; its splits keep their own flags, so a split still marked changed
    // sends the next save of this record to the edit.
    record->SetIsNew(false);
    record->SetIsDirty(false);
    return true;
  } catch (const com::ComError& e) {
    host::ReportManageError("InsertDonation", e);
    return false;
  }
}

bool DonationManage::EditDonation(Donation* record, std::int32_t* formerDonor) {
  try {
    if (!host::IsAllowed("donations/edit")) {
      host::MsgBox("Based on your current security settings, you are not authorized to edit a donation.  Contact your "
                   "database administrator",
                   "Not Authorized To Edit Donation");
      return false;
    }
    if (!record || record->Long("GiftId") == 0 || record->Long("PaymentId") == 0)
      com::Raise(1717, "EditDonation", "The EditDonation method requires a valid donation class");
    com::Variant donor = com::Call(host::DonorManage(), "GetSmallDonor", record->Long("DonorId"));
    if (!donor.IsObject() || donor.IsNothing())
      com::Raise(1717, "EditDonation", "The EditDonation method could not get a valid donor class");
    if (!record->Funds()) com::Raise(91, "EditDonation", "Object variable or With block variable not set");
    if (!HasChanges(*record)) return false;
    record->SetIsDirty(true);
    sql::Transaction trans;  // the lock row, the edit and the release commit together
    DocumentLock lock(record->Long("DonorId"));
    if (lock.RefusedEnding(trans)) return false;
    // The stored gift is read through GetDonation, which reports its own failure; the edit then
    // ends with its report as well.
    com::Variant read = GetDonation(record->Field(FieldId("GiftId")));
    com::ComPtr<Donation> stored(dynamic_cast<Donation*>(read.IsObject() ? read.RawDispatch() : nullptr));
    if (!stored) com::Raise(91, "EditDonation", "Object variable or With block variable not set");
    if (stored->Long("GiftId") == 0)
      com::Raise(1717, "EditDonation", "The donation to edit could not be found.");
    if (stored->Flag("Deleted")) {
      lock.Release();
      trans.Rollback();  // nothing written: the message waits with nothing held
      host::MsgBox("This donation has been deleted.  Restore it before editing it.", "Donation Deleted");
      return false;
    }
    // A gift given to another donor: the donor it leaves is locked too, and it leaves that
    // donor's recurring gift (a profile is one donor's). Its payments, credits and ledger rows
    // name the gift, not the donor, so they go with it.
    const std::int32_t former = stored->Long("DonorId");
    const bool moved = former != 0 && former != record->Long("DonorId");
    std::optional<DocumentLock> formerLock;
    if (moved) {
      formerLock.emplace(former);
      if (formerLock->RefusedEnding(trans)) return false;
      const std::int32_t profile = record->Long("FKRecurringProfileId");
      if (profile != 0) {
        ado::RowReader owner(sql::Query("SELECT FKDonorId FROM donor_recurring_donation_profiles WHERE Id = " +
                                        sql::Number(profile)));
        if (owner.AtEnd() || owner.Value(std::size_t{0}).ChangeType(com::VT_I4).ToInt32() != record->Long("DonorId"))
          record->SetByName("FKRecurringProfileId", com::Variant(std::int32_t{0}));
      }
    }
    const bool stampGiven = record->DateLastActionGiven();
    FillAudit(*record, false);
    GiftLevel level = Level(*record);
    if (!ValidateDonation(record)) return false;
    std::optional<double> stamp;
    {
      // The stored row must be as this record read it: an edit saved by someone else since
      // then (its stamp moved) is not overwritten.
      const std::string where = " WHERE donor_gifts.id = " + sql::Number(record->Long("GiftId"));
      if (host::IsSqlServer()) sql::Execute("UPDATE donor_gifts SET lastAction = lastAction" + where);
      const double storedStamp = StoredStamp("SELECT dateLastAction FROM donor_gifts" + where);
      if (record->HasRowStamp() &&
          benivo::rowstamp::StampMilliseconds(storedStamp) != benivo::rowstamp::StampMilliseconds(record->RowStamp())) {
        lock.Release();
        trans.Rollback();  // nothing written: the message waits with nothing held
        host::MsgBox(kChangedMessage, "Donation Changed");
        return false;
      }
      if (!stampGiven) {
        stamp = benivo::rowstamp::NextStamp(host::Now().days, storedStamp);
        record->SetInternal(FieldId("DateLastAction"), com::Variant(com::Date{*stamp}));
      }
    }
    Pairs head = GiftHead(*record, level.fund, false);
    Append(head, GiftAudit(*record, true, stamp));
    sql::Execute(UpdateStatement("donor_gifts", head, "id", record->Long("GiftId")));
    Pairs tail = GiftCustoms(*record);
    Append(tail, GiftLinks(*record));
    sql::Execute(UpdateStatement("donor_gifts", tail, "id", record->Long("GiftId")));
    sql::Execute(UpdateStatement("donor_gifts_payments", PaymentColumns(*record, level.fund, level.total, false), "id",
                                 record->Long("PaymentId")));
    // Ledger: only when the funds or amounts of the splits changed is anything rewritten (a new
    // payment type or account pair alone leaves the stored rows). Then a fund no longer split to
    // is voided, a split whose amount, accounts or class differ from its stored row is voided and
    // booked anew, and a new fund is booked.
    const auto now = record->Funds()->Splits();
    const auto before = stored->Funds()->Splits();
    std::map<std::int32_t, com::Currency> nowByFund;
    std::map<std::int32_t, com::ComPtr<DonationFund>> beforeByFund;
    for (auto& s : now) nowByFund.emplace(s->FKFund(), s->FundAmount());
    for (auto& old : before) beforeByFund.emplace(old->FKFund(), old);
    bool changed = false;
    for (auto& old : before) {
      auto it = nowByFund.find(old->FKFund());
      changed = changed || it == nowByFund.end() || !(it->second == old->FundAmount());
    }
    for (auto& s : now) changed = changed || !beforeByFund.count(s->FKFund());
    for (auto& old : before)
      if (!nowByFund.count(old->FKFund())) VoidTransaction(*stored, *old, false);
    for (auto& s : now) {
      auto it = beforeByFund.find(s->FKFund());
      const DonationFund* match = it == beforeByFund.end() ? nullptr : it->second.get();
      // Looked up for every split, an unchanged one too: a fund without accounts fails the edit.
      const Accounts fresh = AccountsOf(*record, s->FKFund());
      const bool same = match && Accounts{match->FKDebitAccount(), match->FKCreditAccount(), match->FKClass()} == fresh &&
                        match->FundAmount() == s->FundAmount();
      if (match && changed && !same) VoidTransaction(*stored, *it->second, false);
      if (!match || (changed && !same))
        sql::Execute(LedgerInsert(*record, s->FKFund(), fresh, s->FundAmount(), "Gift", true));
    }
    {
      const com::Variant credits = record->RequirePaymentCredits();
      // Each credit above the gift comes down to it; credits together may exceed it. The cap is
      // the total the payment row is written with (the splits' sum): DonationAmount is not kept
      // in step with the splits, and capping at a stale or never-set amount would cut credits
      // the stored gift covers, down to nothing.
      CapCredits(credits, level.total, false);
      SavePaymentCredits(credits);
    }
    if (moved) {
      // A soft credit to the gift's new donor would count the gift twice on that donor's page.
      sql::Execute("DELETE FROM donor_gifts_payments_credits WHERE FKPayment = " + sql::Number(record->Long("PaymentId")) +
                   " AND CreditDonorId = " + sql::Number(record->Long("DonorId")));
      if (formerDonor) *formerDonor = former;
    }
    if (record->Flag("AcknowledgedMailingList"))
      com::Call(host::MailingManage(), "AddToMailingList", record->Long("PaymentId"), std::int32_t{2}, false);
    else
      host::RemoveFromMailingList(record->Long("PaymentId"), 2);
    if (record->HistoryRecord()) WriteHistory(*record, donor, 2, "Edited", level.total);
    if (formerLock) formerLock->Release();
    lock.Release();
    trans.Commit();
    // The record stays changed: saving it again writes its rows again (the ledger then matches
    // and stays) and another history entry.
    record->SetRowStamp(stamp ? *stamp : record->Field(FieldId("DateLastAction")).ToDate().days);
    return true;
  } catch (const com::ComError& e) {
    host::ReportManageError("EditDonation", e);
    return false;
  }
}

bool DonationManage::HasChanges(Donation& record) {
  if (record.IsNew() || record.IsDirty()) return true;
  if (auto funds = record.Funds())
    for (auto& s : funds->Splits())
      if (s->IsDirty()) return true;
  return false;
}

com::Variant DonationManage::UpdateDonation(const com::Variant& oDonation, const com::Variant& refresh) {
  bool result = false;
  try {
    // No record given fails as reading its IsNew would (the object-not-set error); an object
    // that is no gift record does not convert to one (type mismatch). The handler reports both.
    const com::Variant given = oDonation.Deref();
    if (given.IsEmpty() || given.IsNull() || given.IsMissing() || (given.IsObject() && given.IsNothing()))
      com::Raise(91, "UpdateDonation");
    auto* record = dynamic_cast<Donation*>(given.IsObject() ? given.RawDispatch() : nullptr);
    if (!record) com::RaiseTypeMismatch("UpdateDonation");
    {
      // The gift and the donor's refreshed totals are one transaction: one commit, and a
      // failure of either leaves neither.
      SaveMarks marks(*record);
      sql::Transaction trans;
      bool saved = false;
      try {
        std::int32_t former = 0;  // the donor an edited gift left, whose figures change too
        saved = record->IsNew() ? InsertDonation(record) : EditDonation(record, &former);
        // The pages are asked to refresh whether or not the gift was stored, before the
        // donor's figures are rewritten.
        if (refresh.IsMissing() || refresh.ToBool()) com::Call(host::Document(), "ForceUpdate");
        if (saved) host::RefreshDonorTotals(record->Long("DonorId"));
        if (saved && former != 0) host::RefreshDonorTotals(former);
        // Ended here, not by leaving the scope: the save's refusals, held while the file was,
        // are shown now, and a report that stops the call reaches the handler below.
        if (saved) trans.Commit();
        else trans.Rollback();
      } catch (const com::ComError&) {
        marks.Restore();
        throw;
      }
      result = saved;
    }
  } catch (const com::ComError& e) {
    host::ReportManageError("UpdateDonation", e);
  }
  return com::Variant(result);
}

void DonationManage::UpdateDonations(const com::Variant& donations, const com::Variant& refresh) {
  try {
    // One transaction for the whole collection: a gift that is not stored (refused, locked,
    // invalid or failing) rolls back every other change of it.
    sql::Transaction trans;
    bool whole = true;
    std::vector<SaveMarks> saved;  // put back when the collection is rolled back
    // Removed gifts are marked deleted before any remaining one is saved.
    com::ForEach(com::Get(donations, "DeletedItems"), [&](const com::Variant& d) {
      whole = DeleteDonation(d, com::Variant(0), com::Variant(false));
      return whole;
    });
    if (whole)
      com::ForEach(com::Get(donations, "Items"), [&](const com::Variant& d) {
        auto* record = dynamic_cast<Donation*>(d.IsObject() ? d.RawDispatch() : nullptr);
        const bool wanted = !record || HasChanges(*record);
        if (record) saved.emplace_back(*record);
        const bool stored = UpdateDonation(d, com::Variant(false)).ToBool();
        whole = stored || !wanted;
        return whole;
      });
    if (whole) {
      trans.Commit();
    } else {
      trans.Rollback();
      for (auto& marks : saved) marks.Restore();
    }
    if (refresh.IsMissing() || refresh.ToBool()) com::Call(host::Document(), "ForceUpdate");
  } catch (const com::ComError& e) {
    host::ReportManageError("UpdateDonations", e);
  }
}

}  // namespace donations
