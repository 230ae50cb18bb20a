// Loading gifts: the splits of a payment from its active ledger rows, and whole gifts (gift
// row, payment row and splits) by one joined statement for one gift or for a batch of them.
// Each active ledger row is one split, and two active rows of one fund fail the load. The rows are
// LEFT-joined: a gift whose payment has no active ledger row (the lists show it all the same)
// loads with no splits rather than as a gift that is not there.
#include <algorithm>
#include <map>

#include "Host.h"
#include "Sql.h"
#include "ado/row_reader.h"
#include "com/error.h"
#include "records/CardProtection.h"
#include "records/DonationFields.h"
#include "records/DonationManage.h"

namespace donations {

namespace {

// Adds one active ledger row as a split of its fund: a second row of a fund already listed fails
// the load (the list's duplicate key); rows of fund 0 take free keys. A Null fund, account or class
// reads as 0 and a Null amount as none, so a row written without them (an import's, for a fund
// with no account for the payment's type) leaves its gift open to editing and deleting.
void AddLedgerRow(DonationFunds& funds, const com::Variant& fund, const com::Variant& amount,
                  const com::Variant& rowId, const com::Variant& debit, const com::Variant& credit,
                  const com::Variant& cls) {
  const auto orZero = [](const com::Variant& v) { return v.IsNull() ? com::Variant(std::int32_t{0}) : v; };
  auto split = com::MakeObject<DonationFund>();
  split->SetId(orZero(fund));
  split->SetFKFund(orZero(fund));
  if (!amount.IsNull()) split->SetFundAmount(amount);
  split->SetTransactionId(rowId);
  split->SetFKDebitAccount(orZero(debit));
  split->SetFKCreditAccount(orZero(credit));
  split->SetFKClass(orZero(cls));
  split->SetIsNew(com::Variant(true));
  split->SetIsDirty(false);
  funds.AddKeyed(com::Variant(static_cast<com::IDispatch*>(split.get())), split->FKFund());
}

std::string LoadStatement(const std::string& where) {
  return "SELECT donor_gifts.*, donor_gifts_payments.*, donor_gifts_payments.Id AS PaymentId, "
         "donor_gifts.FKFund AS DonationFund, donor_gifts_payments.FKMatch AS DonationMatch, "
         "T.FKFund AS TransactionFund, T.Amount AS TransactionAmount, T.Id AS TransactionRecId, "
         "T.FKDebitAccount AS TransactionFKDebitAccount, T.FKCreditAccount AS TransactionFKCreditAccount, "
         "T.FKClass AS TransactionFKClass, "
         "donor_gifts.Acknowledged AS DonationAcknowledged, donor_gifts.HowAcknowledged AS DonationHowAcknowledged, "
         "donor_gifts.AcknowledgedDate AS DonationAcknowledgedDate, "
         "donor_gifts.AcknowledgedMailingList AS DonationAcknowledgedMailingList "
         "FROM ((donor_gifts INNER JOIN donor_gifts_payments ON donor_gifts.Id = donor_gifts_payments.GiftId) "
         "LEFT JOIN donor_gifts_payments_transactions T ON (donor_gifts_payments.Id = T.FKPayment AND NOT T.[active] = 0)) "
         "WHERE " + where + " AND (donor_gifts.pledge = 0) ORDER BY donor_gifts_payments.GiftId, T.Id";
}

// A record as read: stored, clean, and stamped with its row's dateLastAction.
com::ComPtr<Donation> Settled(com::ComPtr<Donation> record) {
  record->SetIsNew(false);
  record->SetIsDirty(false);
  const com::Variant& stamp = record->Field(FieldId("DateLastAction"));
  record->SetRowStamp(stamp.IsEmpty() || stamp.IsNull() ? 0 : stamp.ToDate().days);
  return record;
}

// Reads the gifts of one statement, in row order, one record per gift id.
std::vector<com::ComPtr<Donation>> ReadGifts(const std::string& where) {
  std::vector<com::ComPtr<Donation>> out;
  ado::RowReader rows(sql::Query(LoadStatement(where)));
  if (rows.AtEnd()) return out;
  const auto load = LoadColumns();
  const auto fields = DonationFields();
  std::vector<std::size_t> cols;
  cols.reserve(load.size());
  for (const auto& c : load) cols.push_back(rows.Column(c.column));
  const std::size_t giftCol = rows.Column("GiftId"), fundCol = rows.Column("TransactionFund"),
                    amountCol = rows.Column("TransactionAmount"), idCol = rows.Column("TransactionRecId"),
                    debitCol = rows.Column("TransactionFKDebitAccount"), creditCol = rows.Column("TransactionFKCreditAccount"),
                    classCol = rows.Column("TransactionFKClass");
  const std::size_t cardMember = FieldId("CreditAccountNumber");
  auto protection = GetCardProtection();
  std::int32_t current = 0;
  com::ComPtr<Donation> record;
  for (; !rows.AtEnd(); rows.MoveNext()) {
    const std::int32_t giftId = rows.Value(giftCol).ToInt32();
    if (!record || giftId != current) {
      if (record) out.push_back(Settled(record));
      record = com::MakeObject<Donation>();
      current = giftId;
      // The splits come from the rows below, never from a second query for stored ones.
      record->SetDonationFunds(com::Variant(static_cast<com::IDispatch*>(com::MakeObject<DonationFunds>().get())));
      for (std::size_t i = 0; i < load.size(); ++i) {
        com::Variant v = rows.Value(cols[i]);
        const std::size_t member = load[i].member;
        if (i < 2) {
          record->SetInternal(member, v);
          continue;
        }
        if (v.IsNull()) continue;
        if (member == cardMember && protection && !v.RawString().empty()) v = com::Variant(protection->Reveal(v.ToString()));
        if (fields[member].readOnly)
          record->SetInternal(member, v);
        else
          record->SetField(member, v);
      }
    }
    const com::Variant rowId = rows.Value(idCol);
    if (rowId.IsNull()) continue;  // no active ledger row
    AddLedgerRow(*record->Funds(), rows.Value(fundCol), rows.Value(amountCol), rowId, rows.Value(debitCol),
                 rows.Value(creditCol), rows.Value(classCol));
  }
  if (record) out.push_back(Settled(record));
  return out;
}

}  // namespace

// One split per active ledger row, as the rows stand: a second active row of a fund already
// listed fails on the list's duplicate key, and a row without a fund is listed under a free key.
com::ComPtr<DonationFunds> DonationManage::LoadDonationFunds(const com::Variant& paymentId) {
  auto funds = com::MakeObject<DonationFunds>();
  ado::RowReader rows(sql::Query("SELECT FKFund, Amount FROM donor_gifts_payments_transactions WHERE active <> 0 AND FKPayment = " +
                            sql::Lit(paymentId.Deref(), 3)));
  if (rows.AtEnd()) return funds;
  const std::size_t fundCol = rows.Column("FKFund"), amountCol = rows.Column("Amount");
  for (; !rows.AtEnd(); rows.MoveNext()) {
    auto split = com::MakeObject<DonationFund>();
    const com::Variant fund = rows.Value(fundCol), amount = rows.Value(amountCol);
    if (!fund.IsNull()) {
      split->SetId(fund);
      split->SetFKFund(fund);
    }
    if (!amount.IsNull()) split->SetFundAmount(amount);
    split->SetIsNew(com::Variant(false));
    split->SetIsDirty(false);
    funds->AddKeyed(com::Variant(static_cast<com::IDispatch*>(split.get())), split->FKFund());
  }
  return funds;
}

com::Variant DonationManage::GetDonationFunds(const com::Variant& paymentId) {
  try {
    auto funds = LoadDonationFunds(paymentId);
    return com::Variant(static_cast<com::IDispatch*>(funds.get()));
  } catch (const com::ComError& e) {
    host::ReportManageError("GetDonationFunds", e);
    return com::Variant::Nothing();
  }
}

com::ComPtr<Donation> DonationManage::LoadDonation(std::int32_t id) {
  auto gifts = ReadGifts("donor_gifts_payments.GiftId = " + sql::Lit(com::Variant(id), 2));
  if (gifts.empty()) return com::MakeObject<Donation>();
  return gifts.front();
}

std::vector<com::ComPtr<Donation>> DonationManage::LoadDonations(const std::vector<std::int32_t>& ids) {
  std::vector<com::ComPtr<Donation>> out;
  std::map<std::int32_t, com::ComPtr<Donation>> byId;
  constexpr std::size_t kBatch = 200;
  for (std::size_t from = 0; from < ids.size(); from += kBatch) {
    std::string list;
    for (std::size_t i = from; i < std::min(ids.size(), from + kBatch); ++i)
      list += (list.empty() ? "" : ", ") + sql::Number(ids[i]);
    for (auto& gift : ReadGifts("donor_gifts_payments.GiftId IN (" + list + ")"))
      byId[gift->Field(FieldId("GiftId")).ToInt32()] = gift;
  }
  for (std::int32_t id : ids)
    if (auto it = byId.find(id); it != byId.end()) out.push_back(it->second);
  return out;
}

com::Variant DonationManage::GetDonation(const com::Variant& id) {
  try {
    auto record = LoadDonation(id.Deref().ChangeType(com::VT_I4).ToInt32());
    return com::Variant(static_cast<com::IDispatch*>(record.get()));
  } catch (const com::ComError& e) {
    host::ReportManageError("GetDonation", e);
    return {};
  }
}

}  // namespace donations
