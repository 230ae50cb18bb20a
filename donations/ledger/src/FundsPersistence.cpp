// AccountingManage on funds and their donation-type account pairs, and the donation-type codes.
#include "ado/row_reader.h"
#include "com/late.h"
#include "ledger/AccountingManage.h"
#include "Manage.h"

namespace donations {

using namespace manage;

namespace {

// Callers dereference the result at once, so null never gets out: a wrong argument raises error 13
// before any statement runs for it.
Fund* RequireFund(const com::Variant& v) {
  if (Fund* f = AsFund(v)) return f;
  com::Raise(13, "AccountingManage", "A fund object is required.");
}

// The counterpart of RequireFund for pairs, with the same promise to its callers.
DonationTypeAccount* RequirePair(const com::Variant& v) {
  if (DonationTypeAccount* p = AsPair(v)) return p;
  com::Raise(13, "AccountingManage", "A donation-type account object is required.");
}

}  // namespace

// An unknown code answers Empty rather than an error; FillPair tests for that and leaves the
// pair's name alone.
com::Variant DonationTypeText(std::int32_t code) {
  switch (code) {
    case 1: return com::Variant("Money");
    case 4: return com::Variant("Pledge");
    case 3: return com::Variant("Security");
    case 2: return com::Variant("In-Kind");
    default: return {};
  }
}

// The display place differs from the code: Pledge is code 4 but comes second, and In-Kind is code
// 2 but comes fourth. SavePair writes this place into the pair's row.
com::Variant DonationTypeOrder(std::int32_t code) {
  switch (code) {
    case 1: return com::Variant(std::int32_t{1});
    case 4: return com::Variant(std::int32_t{2});
    case 3: return com::Variant(std::int32_t{3});
    case 2: return com::Variant(std::int32_t{4});
    default: return {};
  }
}

// The argument is converted first, so a code given as the text "4" also answers 2.
com::Variant AccountingManage::GetDonationTypeOrder(const com::Variant& DonationType) {
  return DonationTypeOrder(DonationType.ToInt32());
}
com::Variant AccountingManage::GetDonationTypeTextFromType(const com::Variant& DonationType) {
  return DonationTypeText(DonationType.ToInt32());
}

// ---- funds ----

namespace {
// A fund from its row of donor_funds: each column that is not NULL, then clean.
com::ComPtr<Fund> FundOfRow(ado::RowReader& rows, std::int32_t id) {
  auto fund = com::MakeObject<Fund>();
  fund->SetId(id);
  // A NULL column leaves the member at its default, because converting a NULL to text or a number
  // would fail.
  if (auto v = rows.Value("value"); host::Present(v)) fund->SetName(v.ToString());
  if (auto v = rows.Value("FKClass"); host::Present(v)) fund->SetFKClass(v.ToInt32());
  if (auto v = rows.Value("default"); host::Present(v)) fund->SetDefault(v.ToBool());
  if (auto v = rows.Value("visible"); host::Present(v)) fund->SetVisible(v.ToBool());
  if (auto v = rows.Value("order"); host::Present(v)) fund->SetOrder(v.ToInt32());
  // Loading must not count as an edit. UpdateFunds saves the funds that are dirty, so a flag left
  // on would write an untouched fund back.
  fund->SetIsDirty(false);
  return fund;
}

// Every fund a statement of donor_funds rows answers, in its order, keyed by id.
com::ComPtr<Funds> FundsOf(const std::string& sql) {
  auto list = com::MakeObject<Funds>();
  ado::RowReader rows(host::Query(sql));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    // The id serves both as the list's key and as the fund's own id, so ItemByKey finds a fund by
    // its database id.
    com::Variant key(rows.Value("Id").ToInt32());
    list->Add(com::Variant(FundOfRow(rows, key.ToInt32())), key);
  }
  rows.Close();
  return list;
}
}  // namespace

com::ComPtr<Fund> AccountingManage::LoadFund(std::int32_t id) {
  ado::RowReader rows(host::Query("SELECT * FROM donor_funds WHERE Id = " + Num(id)));
  // An id without a row gives a blank fund, not null and not an error. The requested id is not set
  // on it, so a caller can tell the difference by looking at the id.
  com::ComPtr<Fund> fund = rows.AtEnd() ? com::MakeObject<Fund>() : FundOfRow(rows, id);
  rows.Close();
  return fund;
}

com::Variant AccountingManage::GetFund(const com::Variant& id) {
  return Reported("GetFund", com::Variant(), [&](com::Variant& result) { result = com::Variant(LoadFund(id.ToInt32())); });
}

// The lists read their funds' rows in one statement.
com::Variant AccountingManage::GetFunds() {
  return Reported("GetFunds", com::Variant(), [&](com::Variant& result) {
    // Order is a reserved word in SQL and needs its brackets here and in the statements below.
    result = com::Variant(FundsOf("SELECT * FROM donor_funds ORDER BY [Order]"));
  });
}

// Each fund once, however many ledger rows of the payment name it; a fund that is gone drops out.
com::Variant AccountingManage::GetPaymentFunds(std::int32_t PaymentId) {
  return Reported("GetPaymentFunds", com::Variant(), [&](com::Variant& result) {
    // The IN test keeps a fund from repeating as a join would: three ledger rows naming fund 7
    // still give one row of donor_funds.
    result = com::Variant(FundsOf("SELECT * FROM donor_funds WHERE Id IN (SELECT FKFund FROM "
                                  "donor_gifts_payments_transactions WHERE FKPayment = " +
                                  Num(PaymentId) + ") ORDER BY [Order]"));
  });
}

// A fund without a pair for the donation type answers the default accounts: Contributions (4)
// credited, Undeposited Funds (1) debited. A stored pair is answered as it is, NULLs included.
void AccountingManage::GetFundTypeAccounts(std::int32_t FundId, std::int32_t DonationType,
                                           com::Variant& CreditAccountId, com::Variant& DebitAccountId) {
  // The defaults go in first and a stored row overwrites both. A row holding 12 and NULL answers
  // 12 and NULL, not 12 and 1.
  CreditAccountId = com::Variant(std::int16_t{4});
  DebitAccountId = com::Variant(std::int16_t{1});
  ado::RowReader rows(host::Query("SELECT FKCreditAccount, FKDebitAccount FROM donor_funds_accounts WHERE FKFund = " +
                              Num(FundId) + " AND DonationType = " + Num(DonationType)));
  if (!rows.AtEnd()) {
    CreditAccountId = rows.Value(0);
    DebitAccountId = rows.Value(1);
  }
  rows.Close();
}

com::ComPtr<Fund> AccountingManage::GetNewFund() {
  auto fund = com::MakeObject<Fund>();
  // IsNew alone makes UpdateFunds insert the fund, so it can start clean and still be saved.
  fund->SetIsNewInternal(true);
  fund->SetIsDirty(false);
  return fund;
}

void AccountingManage::SaveFund(Fund& f, bool insert) {
  if (insert) {
    host::Execute("INSERT INTO donor_funds ([value],description,FKClass,[order],[default],visible) VALUES (" +
                  Lit(f.Name(), kText) + ",''," + Num(f.FKClass()) + "," + Num(f.Order()) + "," +
                  Lit(f.Default(), kBool) + "," + Lit(f.Visible(), kBool) + ")");
    // The identity must be read straight after the INSERT, before another insert can replace it.
    // The id goes into the caller's object, where UpdateFunds picks it up for the fund's pairs.
    if (com::Variant id = host::LastIdentity(); host::Present(id)) f.SetId(id.ToInt32());
    f.SetIsNewInternal(false);
  } else {
    host::Execute("UPDATE donor_funds SET [value] = " + Lit(f.Name(), kText) + ", FKClass = " + Num(f.FKClass()) +
                  ", [default] = " + Lit(f.Default(), kBool) + ", [order] = " + Num(f.Order()) +
                  ", visible = " + Lit(f.Visible(), kBool) + " WHERE id = " + Num(f.id()));
  }
  // Cleared only after the statement has run; if it throws, the fund is still dirty and a later
  // save will try again.
  f.SetIsDirty(false);
}

// A fund that gifts, payments or ledger rows name is not deleted: they would name nothing.
bool AccountingManage::RemoveFund(Fund& f) {
  const std::string n = Num(f.id());
  // The three tables are asked in turn and the first row found ends the check. The id is appended
  // to each text, so fund 7 asks for FKFund = 7.
  for (const char* sql : {"SELECT id FROM donor_gifts_payments_transactions WHERE FKFund = ",
                          "SELECT Id FROM donor_gifts_payments WHERE FKFund = ", "SELECT Id FROM donor_gifts WHERE FKFund = "}) {
    ado::RowReader rows(host::Query(sql + n));
    if (!rows.AtEnd()) {
      host::ErrorUser("The fund '" + f.Name() + "' is used by gifts or ledger rows and cannot be removed; hide it instead.",
                      1721);
      return false;
    }
  }
  host::Execute("DELETE FROM donor_funds WHERE id = " + n);
  return true;
}

// The answer is True whenever the call returns; a failure leaves as an exception. The new id is
// written into the object passed in.
bool AccountingManage::InsertFund(com::Variant& oFund) {
  SaveFund(*RequireFund(oFund), true);
  return true;
}
bool AccountingManage::UpdateFund(const com::Variant& oFund) {
  SaveFund(*RequireFund(oFund), false);
  return true;
}
// False means that the fund is still in use and the user has been told; its row is untouched.
bool AccountingManage::DeleteFund(const com::Variant& oFund) {
  return RemoveFund(*RequireFund(oFund));
}

bool AccountingManage::UpdateFunds(const com::Variant& oFunds) {
  auto* list = dynamic_cast<Funds*>(oFunds.Deref().RawDispatch());
  if (!list) com::Raise(13, "AccountingManage", "A funds collection is required.");
  host::OwnTransaction tx;
  StateGuard<Fund> states;
  StateGuard<DonationTypeAccount> pairStates;
  bool ok = true;
  for (const com::Variant& item : list->items()) {
    Fund* f = RequireFund(item);
    // The state is kept before SaveFund changes the id and the two flags; afterwards it would be
    // too late to note the old values.
    states.Keep(*f);
    // The pairs are kept here as well, because UpdateDonationTypeAccounts commits its own guard on
    // return, while this transaction is still open. Asking whether they are loaded avoids a query
    // for funds whose pairs nobody has touched.
    if (f->DonationTypeAccountsLoaded())
      for (const com::Variant& p : f->GetDonationTypeAccounts()->items()) pairStates.Keep(*RequirePair(p));
    // IsNew is tested before IsDirty, since a new fund may be clean and has no row to update.
    if (f->IsNew()) SaveFund(*f, true);
    else if (f->IsDirty()) SaveFund(*f, false);
    // The pairs follow their fund because a new fund has its id only after SaveFund. If it becomes
    // 12, its new pairs are inserted with FKFund 12.
    if (f->DonationTypeAccountsLoaded()) {
      com::Variant id(f->id());
      UpdateDonationTypeAccounts(com::Variant(f->GetDonationTypeAccounts()), id);  // its answer is not used
    }
  }
  for (const com::Variant& item : list->DeletedItems()->Items()) {
    Fund* f = RequireFund(item);
    // A refused fund keeps its pairs, as the continue passes over their deletion. The remaining
    // funds are still handled and the saves above still commit.
    if (!RemoveFund(*f)) { ok = false; continue; }
    DeleteFundDonationTypeAccounts(com::Variant(f->id()));
  }
  // The transaction commits before the guards. If its commit throws, the guards have not been told
  // to accept the new state.
  tx.Commit();
  states.Commit();
  pairStates.Commit();
  // After a refusal the whole list of deleted funds stays, so the next call tries them again.
  if (ok) list->DeletedItems()->Clear();
  // Called after the commit, so that an update of the document reads the stored data.
  com::Call(host::Document(), "ForceUpdate");
  return ok;
}

// ---- donation-type accounts ----

com::ComPtr<Account> AccountingManage::CachedAccount(AccountCache& cache, const com::Variant& id) {
  const std::int32_t n = id.ToInt32();
  // The caller owns the cache and it lasts for one read. Pairs that share an account therefore
  // share one Account object, and GetAccount runs once for it.
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  com::ComPtr<Account> account = GetAccount(com::Variant(n));
  cache.emplace(n, account);
  return account;
}

void AccountingManage::FillPair(DonationTypeAccount& p, ado::RowReader& rows, AccountCache& cache) {
  p.SetId(rows.Value("id").ToInt32());
  if (auto v = rows.Value("DonationType"); host::Present(v)) {
    p.SetDonationType(v.ToInt32());
    // The name is not a column read here; it is derived from the type code, so type 4 is named
    // Pledge.
    if (auto text = DonationTypeText(p.DonationType()); !text.IsEmpty()) p.SetName(text.ToString());
  }
  if (auto v = rows.Value("Order"); host::Present(v)) p.SetOrder(v.ToInt32());
  if (auto v = rows.Value("FKFund"); host::Present(v)) p.SetFundId(v.ToInt32());
  // A NULL account column leaves the pair without that account. Such a pair can be loaded and
  // shown, but SavePair refuses it until the account is set.
  if (auto v = rows.Value("FKCreditAccount"); host::Present(v)) p.SetCreditAccount(com::Variant(CachedAccount(cache, v)));
  if (auto v = rows.Value("FKDebitAccount"); host::Present(v)) p.SetDebitAccount(com::Variant(CachedAccount(cache, v)));
  // This has to come last, since SetCreditAccount and SetDebitAccount mark the pair dirty.
  p.SetIsDirty(false);
}

com::Variant AccountingManage::GetDonationTypeAccount(const com::Variant& id) {
  return Reported("GetDonationTypeAccount", com::Variant(), [&](com::Variant& result) {
    auto pair = com::MakeObject<DonationTypeAccount>();
    ado::RowReader rows(host::Query("SELECT * FROM donor_funds_accounts WHERE Id = " + Id(id)));
    AccountCache cache;
    // Without a row the answer is a blank pair, as LoadFund answers a blank fund.
    if (!rows.AtEnd()) FillPair(*pair, rows, cache);
    rows.Close();
    result = com::Variant(pair);
  });
}

// One statement for the pairs; each account is read once per call.
com::ComPtr<DonationTypeAccounts> AccountingManage::ReadPairs(const std::string& condition) {
  auto list = com::MakeObject<DonationTypeAccounts>();
  // The condition is appended as it stands, so it must be empty or begin with a space and WHERE.
  ado::RowReader rows(host::Query("SELECT * FROM donor_funds_accounts" + condition));
  AccountCache cache;
  for (; !rows.AtEnd(); rows.MoveNext()) {
    auto pair = com::MakeObject<DonationTypeAccount>();
    FillPair(*pair, rows, cache);
    com::Variant key(pair->id());
    list->Add(com::Variant(pair), key);
  }
  rows.Close();
  return list;
}

com::Variant AccountingManage::GetDonationTypeAccounts(const com::Variant& FundId) {
  return Reported("GetDonationTypeAccounts", com::Variant(), [&](com::Variant& result) {
    // An omitted or Empty fund id asks for the pairs of all funds.
    const bool all = FundId.IsMissing() || FundId.IsEmpty();
    result = com::Variant(ReadPairs(all ? std::string() : " WHERE FKFund = " + Id(FundId)));
  });
}

com::ComPtr<DonationTypeAccount> AccountingManage::GetNewDonationTypeAccount(const com::Variant& pDonationType) {
  auto pair = com::MakeObject<DonationTypeAccount>();
  // As with a new fund, IsNew is what leads UpdateDonationTypeAccounts to insert the pair.
  pair->SetIsNewInternal(true);
  pair->SetIsDirty(false);
  if (!pDonationType.IsMissing() && !pDonationType.IsEmpty()) pair->SetDonationType(pDonationType.ToInt32());
  return pair;
}

// One pair per fund and donation type: a second pair of the same type is refused.
void AccountingManage::SavePair(DonationTypeAccount& p, bool insert) {
  // Checked before anything else because the statements below take the id of both accounts without
  // a further test.
  if (!p.CreditAccount() || !p.DebitAccount())
    com::Raise(1717, "AccountingManage", "Both the credit and the debit account must be set for a donation type.");
  // The stored order follows from the type, and whatever Order the caller set is replaced. Type 2
  // is stored with 4, and a type without a place, such as 7, with 0.
  com::Variant order = DonationTypeOrder(p.DonationType());
  const std::string orderText = order.IsEmpty() ? "0" : Num(order.ToInt32());
  // An update leaves the pair's own row out of the search, or it would find itself and be refused.
  // A pair to be inserted has no row yet, so a match then belongs to another pair.
  ado::RowReader same(host::Query("SELECT Id FROM donor_funds_accounts WHERE FKFund = " + Num(p.FundId()) +
                              " AND DonationType = " + Num(p.DonationType()) +
                              (insert ? std::string() : " AND Id <> " + Num(p.id()))));
  if (!same.AtEnd())
    com::Raise(1717, "AccountingManage",
               "Fund " + Num(p.FundId()) + " already has accounts for donation type " + Num(p.DonationType()) + ".");
  same.Close();
  if (insert) {
    host::Execute("INSERT INTO donor_funds_accounts (FKFund,DonationType,FKCreditAccount,FKDebitAccount,[Order]) VALUES (" +
                  Num(p.FundId()) + "," + Num(p.DonationType()) + "," + Num(p.CreditAccount()->id()) + "," +
                  Num(p.DebitAccount()->id()) + "," + orderText + ")");
    if (com::Variant id = host::LastIdentity(); host::Present(id)) p.SetId(id.ToInt32());
    p.SetIsNewInternal(false);
  } else {
    host::Execute("UPDATE donor_funds_accounts SET FKFund = " + Num(p.FundId()) + ", DonationType = " +
                  Num(p.DonationType()) + ", FKCreditAccount = " + Num(p.CreditAccount()->id()) +
                  ", FKDebitAccount = " + Num(p.DebitAccount()->id()) + ", [Order] = " + orderText +
                  " WHERE id = " + Num(p.id()));
  }
  // The object takes over the order just written, so that memory and row agree.
  p.SetOrder(order.IsEmpty() ? 0 : order.ToInt32());
  p.SetIsDirty(false);
}

bool AccountingManage::InsertDonationTypeAccount(const com::Variant& o) {
  SavePair(*RequirePair(o), true);
  return true;
}
bool AccountingManage::UpdateDonationTypeAccount(const com::Variant& o) {
  SavePair(*RequirePair(o), false);
  return true;
}
bool AccountingManage::DeleteDonationTypeAccount(const com::Variant& o) {
  // Only the row goes; the object keeps its id and flags.
  host::Execute("DELETE FROM donor_funds_accounts WHERE id = " + Num(RequirePair(o)->id()));
  return true;
}

bool AccountingManage::UpdateDonationTypeAccounts(const com::Variant& oPairs, com::Variant& FundId) {
  auto* list = dynamic_cast<DonationTypeAccounts*>(oPairs.Deref().RawDispatch());
  if (!list) com::Raise(13, "AccountingManage", "A donation-type accounts collection is required.");
  host::OwnTransaction tx;
  StateGuard<DonationTypeAccount> states;
  const bool haveFund = !FundId.IsMissing() && !FundId.IsEmpty();
  for (const com::Variant& item : list->items()) {
    DonationTypeAccount* p = RequirePair(item);
    states.Keep(*p);
    if (p->IsNew()) {
      // The fund id is given only to new pairs, and before SavePair, which uses it for both the
      // duplicate check and the INSERT. Pairs already stored keep the fund they have.
      if (haveFund) p->SetFundId(FundId.ToInt32());
      SavePair(*p, true);
    } else if (p->IsDirty()) {
      SavePair(*p, false);
    }
  }
  for (const com::Variant& item : list->DeletedItems()->Items())
    if (DonationTypeAccount* p = RequirePair(item); !p->IsNew()) DeleteDonationTypeAccount(item);
  tx.Commit();
  states.Commit();
  // Emptied only after the commit; if a statement throws earlier, the list still names the pairs
  // to delete.
  list->DeletedItems()->Clear();
  return true;
}

bool AccountingManage::DeleteFundDonationTypeAccounts(const com::Variant& FundId) {
  // Removes the pairs by fund in one statement, whether or not they were loaded. A fund without
  // pairs also answers True.
  host::Execute("DELETE FROM donor_funds_accounts WHERE FKFund = " + Id(FundId));
  return true;
}

}  // namespace donations
