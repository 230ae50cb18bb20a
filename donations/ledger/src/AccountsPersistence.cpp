// AccountingManage on accounts and classes: reading, saving (with the name and right checks),
// the use and posting tests, and the mapping to the accounting package.
#include <cctype>
#include <functional>

#include "ado/row_reader.h"
#include "com/late.h"
#include "ledger/AccountingManage.h"
#include "Manage.h"

namespace donations {

using namespace manage;

namespace {

constexpr const char* kRight = "settings/accounting";

Account* AsAccount(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  if (value.IsObject() && !value.IsNothing())
    if (auto* a = dynamic_cast<Account*>(value.RawDispatch())) return a;
  com::Raise(13, "AccountingManage", "An account object is required.");
}

Class* AsClass(const com::Variant& v) {
  const com::Variant& value = v.Deref();
  if (value.IsObject() && !value.IsNothing())
    if (auto* c = dynamic_cast<Class*>(value.RawDispatch())) return c;
  com::Raise(13, "AccountingManage", "A class object is required.");
}

bool Blank(const std::string& text) {
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

bool Exists(const std::string& sql) {
  ado::RowReader rows(host::Query(sql));
  bool found = !rows.AtEnd();
  rows.Close();
  return found;
}

// The list condition: AccountingId given, else Mapped given, else none.
std::string ListCondition(const com::Variant& accountingId, const com::Variant& mapped) {
  if (!accountingId.IsMissing() && !accountingId.IsEmpty())
    return " WHERE AccountingId = " + Lit(accountingId, kText);
  if (!mapped.IsMissing() && !mapped.IsEmpty())
    return mapped.ToBool() ? " WHERE AccountingId <> ''" : " WHERE AccountingId = ''";
  return {};
}

bool Flag(const com::Variant& v, bool fallback) { return v.IsMissing() || v.IsEmpty() ? fallback : v.ToBool(); }

// The columns of a row into the record (a NULL column leaves the property as it was); the
// record comes back clean.
void FillAccount(Account& a, ado::RowReader& rows) {
  if (auto v = rows.Value("value"); host::Present(v)) a.SetName(v.ToString());
  if (auto v = rows.Value("accountid"); host::Present(v)) a.SetNumber(v.ToString());
  if (auto v = rows.Value("accounttype"); host::Present(v)) a.SetAccountType(v.ToString());
  if (auto v = rows.Value("default"); host::Present(v)) a.SetDefault(v.ToBool());
  if (auto v = rows.Value("order"); host::Present(v)) a.SetOrder(v.ToInt32());
  if (auto v = rows.Value("visible"); host::Present(v)) a.SetVisible(v.ToBool());
  if (auto v = rows.Value("accountingid"); host::Present(v)) a.SetAccountingId(v.ToString());
  a.SetIsNew(false);
  a.SetIsDirty(false);
}

void FillClass(Class& c, ado::RowReader& rows) {
  if (auto v = rows.Value("Value"); host::Present(v)) c.SetName(v.ToString());
  if (auto v = rows.Value("Default"); host::Present(v)) c.SetDefault(v.ToBool());
  if (auto v = rows.Value("Visible"); host::Present(v)) c.SetVisible(v.ToBool());
  if (auto v = rows.Value("Order"); host::Present(v)) c.SetOrder(v.ToInt32());
  if (auto v = rows.Value("AccountingId"); host::Present(v)) c.SetAccountingId(v.ToString());
  c.SetIsNew(false);
  c.SetIsDirty(false);
}

}  // namespace

// ---- reading ----

com::ComPtr<Account> AccountingManage::GetAccount(const com::Variant& AccountId) {
  return Reported("GetAccount", com::ComPtr<Account>(), [&](com::ComPtr<Account>& result) {
    // The account is handed out only when the reading went through: after an error, none.
    auto account = com::MakeObject<Account>();
    ado::RowReader rows(host::Query("SELECT * FROM donor_list_accounts WHERE Id = " + Id(AccountId)));
    if (!rows.AtEnd()) {
      account->SetId(AccountId.ToInt32());
      FillAccount(*account, rows);
    }
    rows.Close();
    result = account;
  });
}

// One statement reads the whole list (rather than one per record); each record is filled as
// GetAccount fills it.
com::ComPtr<Accounts> AccountingManage::ReadAccounts(const std::string& condition) {
  auto list = com::MakeObject<Accounts>();
  ado::RowReader rows(host::Query("SELECT * FROM donor_list_accounts" + condition + " ORDER BY [Order], Value"));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    auto account = com::MakeObject<Account>();
    account->SetId(rows.Value("id").ToInt32());
    FillAccount(*account, rows);
    com::Variant key(account->id());
    list->Add(com::Variant(account), key);
  }
  rows.Close();
  return list;
}

com::Variant AccountingManage::GetAccounts(const com::Variant& AccountingId, const com::Variant& Mapped) {
  return Reported("GetAccounts", com::Variant(), [&](com::Variant& result) {
    result = com::Variant(ReadAccounts(ListCondition(AccountingId, Mapped)));
  });
}

com::ComPtr<Account> AccountingManage::GetNewAccount() {
  auto account = com::MakeObject<Account>();
  account->SetIsNew(true);
  account->SetVisible(true);
  account->SetIsDirty(false);
  return account;
}

com::ComPtr<Class> AccountingManage::GetClass(const com::Variant& id) {
  return Reported("GetClass", com::ComPtr<Class>(), [&](com::ComPtr<Class>& result) {
    auto cls = com::MakeObject<Class>();
    ado::RowReader rows(host::Query("SELECT * FROM donor_list_classes WHERE Id = " + Id(id)));
    if (!rows.AtEnd()) {
      cls->SetId(id.ToInt32());
      FillClass(*cls, rows);
    }
    rows.Close();
    result = cls;
  });
}

com::ComPtr<Classes> AccountingManage::ReadClasses(const std::string& condition) {
  auto list = com::MakeObject<Classes>();
  ado::RowReader rows(host::Query("SELECT * FROM donor_list_classes" + condition + " ORDER BY [Order], Value"));
  for (; !rows.AtEnd(); rows.MoveNext()) {
    auto cls = com::MakeObject<Class>();
    cls->SetId(rows.Value("Id").ToInt32());
    FillClass(*cls, rows);
    com::Variant key(cls->id());
    list->Add(com::Variant(cls), key);
  }
  rows.Close();
  return list;
}

com::Variant AccountingManage::GetClasses(const com::Variant& AccountingId, const com::Variant& Mapped) {
  return Reported("GetClasses", com::Variant(), [&](com::Variant& result) {
    result = com::Variant(ReadClasses(ListCondition(AccountingId, Mapped)));
  });
}

// ---- saving ----

// A record is refused for a blank name (and an account for a blank type). Names need not be
// unique.
bool AccountingManage::SaveAccount(Account& a, bool insert) {
  const char* verb = insert ? "create" : "update";
  const std::int32_t code = insert ? 1723 : 1722;
  if (Blank(a.Name()) || Blank(a.AccountType())) {
    host::ErrorUser(std::string("There was not enough information provided to ") + verb + " this account.", code);
    return false;
  }
  if (insert) {
    host::Execute(
        "INSERT INTO donor_list_accounts ([value], description, [order], [default], visible, accounttype, "
        "accountid, accountingid) VALUES (" +
        Lit(a.Name(), kText) + ", '', " + Lit(a.Order(), kNumber) + ", " + Lit(a.Default(), kBool) + ", " +
        Lit(a.Visible(), kBool) + ", " + Lit(a.AccountType(), kText) + ", " + Lit(a.Number(), kText) + ", " +
        Lit(a.AccountingId(), kText) + ")");
    a.SetId(host::LastIdentity().ToInt32());
    a.SetIsNew(false);
  } else {
    host::Execute("UPDATE donor_list_accounts SET [value] = " + Lit(a.Name(), kText) +
                  ", [order] = " + Lit(a.Order(), kNumber) + ", [default] = " + Lit(a.Default(), kBool) +
                  ", visible = " + Lit(a.Visible(), kBool) + ", accounttype = " + Lit(a.AccountType(), kText) +
                  ", accountid = " + Lit(a.Number(), kText) + ", accountingid = " + Lit(a.AccountingId(), kText) +
                  " WHERE id = " + Num(a.id()));
  }
  a.SetIsDirty(false);
  return true;
}

bool AccountingManage::SaveClass(Class& c, bool insert) {
  const char* verb = insert ? "create" : "update";
  const std::int32_t code = insert ? 1723 : 1722;
  if (Blank(c.Name())) {
    host::ErrorUser(std::string("There was not enough information provided to ") + verb + " this class.", code);
    return false;
  }
  if (insert) {
    host::Execute("INSERT INTO donor_list_classes ([value], description, [order], [default], visible, accountingid) "
                  "VALUES (" +
                  Lit(c.Name(), kText) + ", '', " + Lit(c.Order(), kNumber) + ", " + Lit(c.Default(), kBool) + ", " +
                  Lit(c.Visible(), kBool) + ", " + Lit(c.AccountingId(), kText) + ")");
    c.SetId(host::LastIdentity().ToInt32());
    c.SetIsNew(false);
  } else {
    host::Execute("UPDATE donor_list_classes SET [value] = " + Lit(c.Name(), kText) +
                  ", [order] = " + Lit(c.Order(), kNumber) + ", [default] = " + Lit(c.Default(), kBool) +
                  ", visible = " + Lit(c.Visible(), kBool) + ", accountingid = " + Lit(c.AccountingId(), kText) +
                  " WHERE id = " + Num(c.id()));
  }
  c.SetIsDirty(false);
  return true;
}

// An account that a fund's pair or a ledger row still names is not deleted (its references
// would point at nothing): it can be hidden instead.
bool AccountingManage::RemoveAccount(Account& a) {
  // An id is always there (0 until stored): a record never stored has no row, and deleting it
  // succeeds.
  if (a.id() != 0 && IsAccountInUse(com::Variant(a.id()))) {
    host::ErrorUser("The account '" + a.Name() +
                        "' is used by funds or ledger rows and cannot be removed; hide it instead.",
                    1721);
    return false;
  }
  host::Execute("DELETE FROM donor_list_accounts WHERE id = " + Num(a.id()));
  return true;
}

bool AccountingManage::RemoveClass(Class& c) {
  // An id is always there (0 until stored): a record never stored has no row, and deleting it
  // succeeds.
  if (c.id() != 0 && IsClassInUse(com::Variant(c.id()))) {
    host::ErrorUser("The class '" + c.Name() + "' is used by funds or ledger rows and cannot be removed; hide it instead.",
                    1721);
    return false;
  }
  host::Execute("DELETE FROM donor_list_classes WHERE id = " + Num(c.id()));
  return true;
}

bool AccountingManage::InsertAccount(const com::Variant& oAccount) {
  if (!host::CheckRight(kRight, "Edit Accounts", "edit accounts")) return false;
  return SaveAccount(*AsAccount(oAccount), true);
}
bool AccountingManage::UpdateAccount(const com::Variant& oAccount) {
  if (!host::CheckRight(kRight, "Edit Accounts", "edit accounts")) return false;
  return SaveAccount(*AsAccount(oAccount), false);
}
bool AccountingManage::DeleteAccount(const com::Variant& oAccount) {
  if (!host::CheckRight(kRight, "Edit Accounts", "edit accounts")) return false;
  return RemoveAccount(*AsAccount(oAccount));
}
bool AccountingManage::InsertClass(const com::Variant& oClass) {
  if (!host::CheckRight(kRight, "Edit Classes", "edit classes")) return false;
  return SaveClass(*AsClass(oClass), true);
}
bool AccountingManage::UpdateClass(const com::Variant& oClass) {
  if (!host::CheckRight(kRight, "Edit Classes", "edit classes")) return false;
  return SaveClass(*AsClass(oClass), false);
}
bool AccountingManage::DeleteClass(const com::Variant& oClass) {
  if (!host::CheckRight(kRight, "Edit Classes", "edit classes")) return false;
  return RemoveClass(*AsClass(oClass));
}

namespace {

// One collection save, for accounts and classes alike: the items by their flags (new ones
// inserted, changed ones updated), then every record on DeletedItems deleted. A record there
// that was never stored has id 0 and no row, so its delete writes nothing and succeeds.
template <class Record, class List>
bool SaveRecords(List& list, Record* (*as)(const com::Variant&), const std::function<bool(Record&, bool)>& save,
                 const std::function<bool(Record&)>& remove) {
  host::OwnTransaction tx;
  StateGuard<Record> states;
  bool ok = true;
  for (const com::Variant& item : list.items()) {
    Record* r = as(item);
    states.Keep(*r);
    if (r->IsNew()) ok = save(*r, true) && ok;
    else if (r->IsDirty()) ok = save(*r, false) && ok;
  }
  for (const com::Variant& item : list.DeletedItems()->Items()) ok = remove(*as(item)) && ok;
  tx.Commit();
  states.Commit();
  if (ok) list.DeletedItems()->Clear();
  com::Call(host::Document(), "ForceUpdate");
  return ok;
}

}  // namespace

// The collection savers run in one transaction. A refused record makes the answer False and
// the save goes on with the next one: the rows that were written stay written. An error of the
// data store rolls the whole save back and leaves the records as they were. The records that
// were written are clean afterwards, and DeletedItems is emptied when every removal went
// through, so saving again writes nothing twice.
bool AccountingManage::UpdateAccounts(const com::Variant& oAccounts) {
  if (!host::CheckRight(kRight, "Edit Accounts", "edit accounts")) return false;
  auto* list = dynamic_cast<Accounts*>(oAccounts.Deref().RawDispatch());
  if (!list) com::Raise(13, "AccountingManage", "An accounts collection is required.");
  return SaveRecords<Account>(
      *list, &AsAccount, [this](Account& a, bool insert) { return SaveAccount(a, insert); },
      [this](Account& a) { return RemoveAccount(a); });
}

bool AccountingManage::UpdateClasses(const com::Variant& oClasses) {
  if (!host::CheckRight(kRight, "Edit Classes", "edit classes")) return false;
  auto* list = dynamic_cast<Classes*>(oClasses.Deref().RawDispatch());
  if (!list) com::Raise(13, "AccountingManage", "A classes collection is required.");
  return SaveRecords<Class>(
      *list, &AsClass, [this](Class& c, bool insert) { return SaveClass(c, insert); },
      [this](Class& c) { return RemoveClass(c); });
}

// ---- mapping ----

bool AccountingManage::ResetAccountsQBMapping() {
  return Reported("ResetAccountsQBMapping", false, [&](bool& result) {
    host::Execute("UPDATE donor_list_accounts SET accountingid = '' WHERE AccountingId <> ''");
    result = true;
  });
}

bool AccountingManage::ResetClassesQBMapping(const com::Variant& ResetFundClassMapping) {
  return Reported("ResetClassesQBMapping", false, [&](bool& result) {
    host::OwnTransaction tx;
    host::Execute("UPDATE donor_list_classes SET accountingid = '' WHERE AccountingId <> ''");
    if (Flag(ResetFundClassMapping, false)) host::Execute("UPDATE donor_funds SET FKClass = 0 WHERE FKClass <> 0");
    tx.Commit();
    result = true;
  });
}

namespace {
// Asks the accounting export to match first when `map` holds; answers whether to go on.
bool Matched(const char* member, const com::Variant& map, const com::Variant& makeConnection) {
  if (!Flag(map, true)) return true;
  com::Variant connect = makeConnection.IsMissing() ? com::Variant(true) : makeConnection;
  return com::Call(com::Get(host::Module("Donation"), "QBManage"), member, com::Variant::Missing(), connect).ToBool();
}
}  // namespace

com::Variant AccountingManage::GetUnmappedAccounts(const com::Variant& MapAccounts, const com::Variant& makeConnection) {
  return Reported("GetUnmappedAccounts", com::Variant::Nothing(), [&](com::Variant& result) {
    if (Matched("MapAccountsToQB", MapAccounts, makeConnection)) result = com::Variant(ReadAccounts(" WHERE AccountingId = ''"));
  });
}
com::Variant AccountingManage::GetMappedAccounts(const com::Variant& MapAccounts, const com::Variant& makeConnection) {
  return Reported("GetMappedAccounts", com::Variant::Nothing(), [&](com::Variant& result) {
    if (Matched("MapAccountsToQB", MapAccounts, makeConnection)) result = com::Variant(ReadAccounts(" WHERE AccountingId <> ''"));
  });
}
com::Variant AccountingManage::GetUnmappedClasses(const com::Variant& MapClasses, const com::Variant& makeConnection) {
  return Reported("GetUnmappedClasses", com::Variant::Nothing(), [&](com::Variant& result) {
    if (Matched("MapClassesToQB", MapClasses, makeConnection)) result = com::Variant(ReadClasses(" WHERE AccountingId = ''"));
  });
}
com::Variant AccountingManage::GetMappedClasses(const com::Variant& MapClasses, const com::Variant& makeConnection) {
  return Reported("GetMappedClasses", com::Variant::Nothing(), [&](com::Variant& result) {
    if (Matched("MapClassesToQB", MapClasses, makeConnection)) result = com::Variant(ReadClasses(" WHERE AccountingId <> ''"));
  });
}

// ---- use and posting tests ----

bool AccountingManage::IsAccountInUse(const com::Variant& id) {
  return Reported("IsAccountInUse", false, [&](bool& result) {
    const std::string n = Id(id);
    result = Exists("SELECT Id FROM donor_funds_accounts WHERE FKDebitAccount = " + n + " OR FKCreditAccount = " + n) ||
             Exists("SELECT id FROM donor_gifts_payments_transactions WHERE FKCreditAccount = " + n +
                    " OR FKDebitAccount = " + n);
  });
}
bool AccountingManage::IsAccountPosted(const com::Variant& id) {
  return Reported("IsAccountPosted", false, [&](bool& result) {
    const std::string n = Id(id);
    result = Exists("SELECT id FROM donor_gifts_payments_transactions WHERE (FKCreditAccount = " + n +
                    " OR FKDebitAccount = " + n + ") AND Posted <> 0");
  });
}
bool AccountingManage::IsClassInUse(const com::Variant& id) {
  return Reported("IsClassInUse", false, [&](bool& result) {
    const std::string n = Id(id);
    result = Exists("SELECT Id FROM donor_funds WHERE FKClass = " + n) ||
             Exists("SELECT id FROM donor_gifts_payments_transactions WHERE FKClass = " + n);
  });
}
bool AccountingManage::IsClassPosted(const com::Variant& id) {
  return Reported("IsClassPosted", false, [&](bool& result) {
    result = Exists("SELECT id FROM donor_gifts_payments_transactions WHERE FKClass = " + Id(id) + " AND Posted <> 0");
  });
}

}  // namespace donations
