// Linking the module's accounts and classes to the package's, by list id and then by full name;
// account types translated through the installed definition file; the package's accounts and
// classes listed for import.
#include <filesystem>

#include "accounting/QBManage.h"

#include "Shared.h"
#include "com/safearray.h"
#include "ledger/AccountingManage.h"
#include "tandrel/Company.h"
#include "tandrel/QBConnection.h"
#include "tandrel/accounts/Accounts.h"
#include "tandrel/simplelists/Classes.h"
#include "xml/document.h"
#include "xml/node.h"

namespace donations::accounting {

using namespace shared;

namespace {

bool Importable(const std::string& type) {
  return type == "Asset" || type == "Liability" || type == "Income" || type == "Accounts Receivable";
}

tandrel::Accounts& AccountsOf(tandrel::Company& company) {
  auto* list = dynamic_cast<tandrel::Accounts*>(company.Collection("Accounts").get());
  if (!list) com::Raise(91, "QBManage", "The QuickBooks account list is not available.");
  return *list;
}

tandrel::Classes& ClassesOf(tandrel::Company& company) {
  auto* list = dynamic_cast<tandrel::Classes*>(company.Collection("Classes").get());
  if (!list) com::Raise(91, "QBManage", "The QuickBooks class list is not available.");
  return *list;
}

// The failure the library recorded on a list for the look-up just made, as an error: a refused
// look-up is no answer that the record is gone, so a mapping whose look-ups did not all get an
// answer saves nothing rather than unlinking what it could not check. Each look-up empties the
// list's errors, so each is asked about on its own.
template <class List>
void RequireAnswers(List& list) {
  auto errors = list.Errors();
  if (errors->Count() == 0) return;
  auto first = errors->Item(com::Variant(1));
  com::Raise(first->Number(), "QBManage", "QuickBooks did not answer every look-up: " + first->Description());
}

// The member's own connection: opened when asked to, closed when it opened it.
class OwnConnection {
 public:
  OwnConnection(QBManage& manage, bool make) : manage_(manage), make_(make) {}
  ~OwnConnection() {
    if (opened_) manage_.CloseQBConnection(com::Variant(false));
  }
  // False (with the message shown) when the connection could not be opened.
  bool Open() {
    if (!make_) return true;
    com::Variant none = com::Variant::Missing();
    const std::string message = Text(manage_.OpenQBConnection(com::Variant(false), com::Variant(true), none));
    if (!message.empty()) {
      manage_.CloseQBConnection(com::Variant(false));
      host::MsgBox(message, "QuickBooks Connection");
      return false;
    }
    opened_ = true;
    return true;
  }

 private:
  QBManage& manage_;
  bool make_;
  bool opened_ = false;
};

// The rows of Lists/quickbooks-definition.xml below the cache folder whose type is the filter
// (all with no filter), as "value~~type"; every child of the mapping must be a complete row.
// The indentation between rows is no child: the XML layer drops it on load, except where it is
// an element's only content (libxml2 keeps that), so an indented mapping without rows comes
// with one blank text node, passed over here like any other indentation.
std::vector<std::string> ReadAccountTypeRows(const std::string& filter) {
  const std::filesystem::path path =
      std::filesystem::path(Text(com::Get(host::App(), "CacheDir"))) / "Lists" / "quickbooks-definition.xml";
  auto doc = com::MakeObject<xml::Document>();
  if (!doc->Load(path.string()))
    com::Raise(53, "QBManage", "The account-type definition file " + path.string() + " could not be read.");
  auto root = doc->documentElement();
  auto mapping = root ? root->SelectSingleNode("account_type_mapping") : nullptr;
  if (!mapping) com::Raise(91, "QBManage", "The account-type definition file has no account_type_mapping.");
  std::vector<std::string> rows;
  for (auto node = mapping->firstChild(); node; node = node->nextSibling()) {
    if (node->Type() == xml::NodeType::Text && node->text().find_first_not_of(" \t\r\n") == std::string::npos) continue;
    // Every other child is a row: a comment or text there is refused like a row that lacks an attribute.
    if (node->Type() != xml::NodeType::Element)
      com::Raise(13, "QBManage", "The account-type definition file holds a node that is not a row.");
    const auto name = node->Attribute("name");
    const auto value = node->Attribute("value");
    const auto type = node->Attribute("type");
    if (!name || !value || !type) com::Raise(91, "QBManage", "A row of the account-type definition file lacks an attribute.");
    if (filter.empty() || filter == *type) rows.push_back(*value + "~~" + *type);
  }
  return rows;
}

}  // namespace

std::vector<std::string> QBManage::AccountTypeRows(const std::string& filter) {
  try {
    return ReadAccountTypeRows(filter);
  } catch (const com::ComError& e) {
    ReportUnexpected("GetQBAccountTypes", e);  // as the member would, before the caller reports its own
    throw;
  }
}

com::Variant QBManage::GetQBAccountTypes(const com::Variant& AccountType) {
  try {
    const auto rows = ReadAccountTypeRows(Text(AccountType));
    std::vector<com::Variant> items{com::Variant()};
    for (const auto& r : rows) items.emplace_back(r);
    return com::Variant(com::SafeArray::FromVector(std::move(items)));
  } catch (const com::ComError& e) {
    ReportUnexpected("GetQBAccountTypes", e);
    return com::Variant("");
  }
}

com::Variant QBManage::GetAccountTypeFromQBType(const com::Variant& QBAccountType, const com::Variant& QBAccountTypes) {
  try {
    std::vector<std::string> rows;
    if (QBAccountTypes.IsMissing()) {
      rows = AccountTypeRows({});
    } else {
      // A value given that is no array (the empty text a failed read of the types answers)
      // translates nothing.
      if (!QBAccountTypes.IsArray()) com::Raise(13, "QBManage", "Type mismatch");
      const auto& items = QBAccountTypes.RawArray()->items();
      for (std::size_t i = 1; i < items.size(); ++i) rows.push_back(Text(items[i]));
    }
    return com::Variant(AccountTypeOf(rows, QBAccountType.Deref()));
  } catch (const com::ComError& e) {
    ReportUnexpected("GetAccountTypeFromQBType", e);
    return com::Variant("");
  }
}

bool QBManage::MapAccountsToQB(const com::Variant& AccountsToMap, const com::Variant& makeConnection,
                               com::Variant& MappedAccounts, com::Variant& UnmappedAccounts,
                               com::Variant& AccountsToImport) {
  if (!Allowed("Update Accounting Mappings", "change accounting mappings")) return false;
  OwnConnection own(*this, Flag(makeConnection, true));
  try {
    if (!own.Open()) return false;
    auto accounting = com::MakeObject<AccountingManage>();
    com::Variant accounts = AccountsToMap.IsObject() && !AccountsToMap.IsNothing()
                                ? AccountsToMap
                                : accounting->GetAccounts(com::Variant::Missing(), com::Variant::Missing());
    const auto types = AccountTypeRows({});
    auto& qb = AccountsOf(*Company());
    qb.Clear();
    qb.Errors()->Clear();
    const std::int32_t n = com::Get(accounts, "Count").ToInt32();
    for (std::int32_t i = 1; i <= n; ++i) {
      const com::Variant item = com::Call(accounts, "Item", i);
      auto* account = dynamic_cast<Account*>(item.ToDispatch().get());
      if (!account) continue;
      com::ComPtr<tandrel::Account> found;
      if (!account->AccountingId().empty()) {
        found = com::ComPtr<tandrel::Account>(dynamic_cast<tandrel::Account*>(qb.GetByListID(account->AccountingId()).get()));
        RequireAnswers(qb);
      }
      if (!found) {
        found = com::ComPtr<tandrel::Account>(dynamic_cast<tandrel::Account*>(qb.GetByFullName(account->Name()).get()));
        RequireAnswers(qb);
        if (found && Lower(found->FullName()) != Lower(account->Name())) found = nullptr;
      }
      if (!found) {
        account->SetAccountingId("");
        continue;
      }
      const std::string type = AccountTypeOf(types, found->AccountType());
      if (type != account->AccountType()) {
        if (accounting->IsAccountInUse(com::Variant(account->id())) || !Importable(type)) {
          account->SetAccountingId("");
          continue;
        }
        account->SetAccountType(type);
      }
      account->SetAccountingId(found->ListID());
      account->SetName(found->FullName());
      account->SetNumber(found->Number());
    }
    if (!accounting->UpdateAccounts(accounts)) return false;
    if (!MappedAccounts.IsMissing()) MappedAccounts = accounting->GetMappedAccounts(com::Variant(false), com::Variant::Missing());
    if (!UnmappedAccounts.IsMissing())
      UnmappedAccounts = accounting->GetUnmappedAccounts(com::Variant(false), com::Variant::Missing());
    if (!AccountsToImport.IsMissing()) AccountsToImport = GetQBAccountsToImport(com::Variant(false), com::Variant(false));
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected("MapAccountsToQB", e);
    return false;
  }
}

bool QBManage::MapClassesToQB(const com::Variant& ClassesToMap, const com::Variant& makeConnection,
                              com::Variant& MappedClasses, com::Variant& UnmappedClasses, com::Variant& ClassesToImport) {
  if (!Allowed("Update Accounting Mappings", "change accounting mappings")) return false;
  OwnConnection own(*this, Flag(makeConnection, true));
  try {
    if (!own.Open()) return false;
    auto accounting = com::MakeObject<AccountingManage>();
    com::Variant classes = ClassesToMap.IsObject() && !ClassesToMap.IsNothing()
                               ? ClassesToMap
                               : accounting->GetClasses(com::Variant::Missing(), com::Variant::Missing());
    auto& qb = ClassesOf(*Company());
    qb.Clear();
    qb.Errors()->Clear();
    const std::int32_t n = com::Get(classes, "Count").ToInt32();
    for (std::int32_t i = 1; i <= n; ++i) {
      const com::Variant item = com::Call(classes, "Item", i);
      auto* cls = dynamic_cast<Class*>(item.ToDispatch().get());
      if (!cls) continue;
      com::ComPtr<tandrel::qcListObject> found;
      if (!cls->AccountingId().empty()) {
        found = qb.GetByListID(cls->AccountingId());
        RequireAnswers(qb);
      }
      if (!found) {
        found = qb.GetByFullName(cls->Name());
        RequireAnswers(qb);
        if (found && Lower(found->FullName()) != Lower(cls->Name())) found = nullptr;
      }
      if (!found) {
        cls->SetAccountingId("");
        continue;
      }
      cls->SetAccountingId(found->ListID());
      cls->SetName(found->FullName());
    }
    if (!accounting->UpdateClasses(classes)) return false;
    if (!MappedClasses.IsMissing()) MappedClasses = accounting->GetMappedClasses(com::Variant(false), com::Variant::Missing());
    if (!UnmappedClasses.IsMissing())
      UnmappedClasses = accounting->GetUnmappedClasses(com::Variant(false), com::Variant::Missing());
    if (!ClassesToImport.IsMissing()) ClassesToImport = GetQBClassesToImport(com::Variant(false), com::Variant(false));
    return true;
  } catch (const com::ComError& e) {
    ReportUnexpected("MapClassesToQB", e);
    return false;
  }
}

namespace {

// An import candidate is neither default nor ordered, and is not new or changed in the module.
template <class Record>
void MakeCandidate(Record& record) {
  record.SetDefault(false);
  record.SetOrder(0);
  record.SetIsNew(false);
  record.SetIsDirty(false);
}

// The module type of a package account type. A translation that fails (a definition file
// without rows) is reported as the translating member's and gives no type, so the account is
// not listed.
std::string ListedType(const std::vector<std::string>& types, std::int32_t code) {
  try {
    return AccountTypeOf(types, code);
  } catch (const com::ComError& e) {
    ReportUnexpected("GetAccountTypeFromQBType", e);
    return {};
  }
}

// The package's accounts as module accounts ("QBAccount"), keyed by list id: those whose type
// translates to one of the importable types and, when given, equals the filter; with
// `onlyNew`, only those no module account carries, each made a clean unselected candidate for
// import (a plain listing leaves those fields as the package's fields set them).
com::Variant ListAccounts(tandrel::Accounts& qb, const std::vector<std::string>& types, const std::string& filter,
                          bool onlyNew) {
  auto accounting = com::MakeObject<AccountingManage>();
  auto result = com::MakeObject<Accounts>();
  qb.Clear();
  qb.Errors()->Clear();
  qb.GetAll();
  std::map<std::string, bool> carried;
  if (onlyNew) {
    const com::Variant mine = accounting->GetAccounts(com::Variant::Missing(), com::Variant::Missing());
    const std::int32_t n = com::Get(mine, "Count").ToInt32();
    for (std::int32_t i = 1; i <= n; ++i) carried[Text(com::Get(com::Call(mine, "Item", i), "AccountingId"))] = true;
  }
  for (const auto& element : qb.Elements()) {
    auto* a = dynamic_cast<tandrel::Account*>(element.get());
    if (!a) continue;
    const std::string type = ListedType(types, a->AccountType());
    if (!Importable(type) || (!filter.empty() && type != filter)) continue;
    if (onlyNew && carried.count(a->ListID())) continue;
    auto account = com::MakeObject<Account>();
    account->SetObjectType("QBAccount");
    if (onlyNew) account->SetSelected(false);
    account->SetAccountingId(a->ListID());
    account->SetAccountType(type);
    account->SetName(a->FullName());
    account->SetNumber(a->Number());
    account->SetVisible(a->IsActive());
    if (onlyNew) MakeCandidate(*account);
    com::Variant key(a->ListID());
    result->Add(com::Variant(static_cast<com::IDispatch*>(account.get())), key);
  }
  return com::Variant(static_cast<com::IDispatch*>(result.get()));
}

com::Variant ListClasses(tandrel::Classes& qb, bool onlyNew) {
  auto accounting = com::MakeObject<AccountingManage>();
  auto result = com::MakeObject<Classes>();
  qb.Clear();
  qb.Errors()->Clear();
  qb.GetAll();
  std::map<std::string, bool> carried;
  if (onlyNew) {
    const com::Variant mine = accounting->GetClasses(com::Variant::Missing(), com::Variant::Missing());
    const std::int32_t n = com::Get(mine, "Count").ToInt32();
    for (std::int32_t i = 1; i <= n; ++i) carried[Text(com::Get(com::Call(mine, "Item", i), "AccountingId"))] = true;
  }
  for (const auto& element : qb.Elements()) {
    if (onlyNew && carried.count(element->ListID())) continue;
    auto* simple = dynamic_cast<tandrel::Class*>(element.get());
    auto cls = com::MakeObject<Class>();
    cls->SetObjectType("QBClass");
    if (onlyNew) cls->SetSelected(false);
    cls->SetAccountingId(element->ListID());
    cls->SetName(element->FullName());
    cls->SetVisible(simple ? simple->IsActive() : true);
    if (onlyNew) MakeCandidate(*cls);
    com::Variant key(element->ListID());
    result->Add(com::Variant(static_cast<com::IDispatch*>(cls.get())), key);
  }
  return com::Variant(static_cast<com::IDispatch*>(result.get()));
}

}  // namespace

com::Variant QBManage::GetQBAccountsToImport(const com::Variant& MapAccounts, const com::Variant& makeConnection) {
  OwnConnection own(*this, Flag(makeConnection, true));
  try {
    if (!own.Open()) return com::Variant::Nothing();
    if (Flag(MapAccounts, true)) {
      com::Variant none1 = com::Variant::Missing(), none2 = com::Variant::Missing(), none3 = com::Variant::Missing();
      if (!MapAccountsToQB(com::Variant::Missing(), com::Variant(false), none1, none2, none3)) return com::Variant::Nothing();
    }
    return ListAccounts(AccountsOf(*Company()), AccountTypeRows({}), {}, true);
  } catch (const com::ComError& e) {
    ReportUnexpected("GetQBAccountsToImport", e);
    return com::Variant::Nothing();
  }
}

com::Variant QBManage::GetQBAccounts(const com::Variant& AccountType, const com::Variant& makeConnection) {
  OwnConnection own(*this, Flag(makeConnection, true));
  try {
    if (!own.Open()) return com::Variant::Nothing();
    return ListAccounts(AccountsOf(*Company()), AccountTypeRows({}), Text(AccountType), false);
  } catch (const com::ComError& e) {
    ReportUnexpected("GetQBAccounts", e);
    return com::Variant::Nothing();
  }
}

com::Variant QBManage::GetQBClassesToImport(const com::Variant& MapClasses, const com::Variant& makeConnection) {
  OwnConnection own(*this, Flag(makeConnection, true));
  try {
    if (!own.Open()) return com::Variant::Nothing();
    if (Flag(MapClasses, true)) {
      com::Variant none1 = com::Variant::Missing(), none2 = com::Variant::Missing(), none3 = com::Variant::Missing();
      if (!MapClassesToQB(com::Variant::Missing(), com::Variant(false), none1, none2, none3)) return com::Variant::Nothing();
    }
    return ListClasses(ClassesOf(*Company()), true);
  } catch (const com::ComError& e) {
    ReportUnexpected("GetQBClassesToImport", e);
    return com::Variant::Nothing();
  }
}

com::Variant QBManage::GetQBClasses(const com::Variant& makeConnection) {
  OwnConnection own(*this, Flag(makeConnection, true));
  try {
    if (!own.Open()) return com::Variant::Nothing();
    return ListClasses(ClassesOf(*Company()), false);
  } catch (const com::ComError& e) {
    ReportUnexpected("GetQBClasses", e);
    return com::Variant::Nothing();
  }
}

}  // namespace donations::accounting
