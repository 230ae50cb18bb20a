// The members about the people using a database, alike on both stores: the security model, the
// names and hints to sign in with, and adding and deleting a user with the user's "assigned to"
// entry. Templates over the store (DataStoreJet, DatastoreSQL), whose guards run first; the
// store's own manager carries the transaction. `lower` names the dialect's lower-case function.
#pragma once

#include <cstdint>
#include <string>

#include "com/collection.h"
#include "com/late.h"
#include "com/strings.h"
#include "host_calls.h"
#include "procedures/accessors.h"
#include "procedures/common.h"
#include "store_shared.h"

namespace benivo::datastore {

template <class Store>
std::int32_t ReadSecurityModel(Store& store) {
  auto rs = store.Query("SELECT * FROM INTERNAL_settings WHERE settingName='security'");
  std::string model =
      rs->EOF_() ? std::string() : com::ToLower(rs->Value(*rs->FieldIndex("settingValue")).ToDisplayString());
  rs->Close();
  if (model == "protected") return 1;
  if (model == "users") return 2;
  if (model == "usersandroles") return 4;
  return 0;
}

template <class Store>
com::ComPtr<com::Collection> ReadUsernames(Store& store) {
  std::int32_t model = ReadSecurityModel(store);
  auto rs = store.Query(model == 2 || model == 4
                            ? "SELECT DISTINCT fullName FROM INTERNAL_users WHERE deleted=0 and (active < 0 or active > 0) "
                              "ORDER BY fullname"
                            : "SELECT DISTINCT fullName FROM INTERNAL_users WHERE deleted=0 ORDER BY fullname");
  auto names = com::MakeObject<com::Collection>();
  for (; !rs->EOF_(); rs->MoveNext()) {
    std::string name = rs->Value(0).ToDisplayString();
    names->Add(com::Variant(name), name);
  }
  rs->Close();
  return names;
}

template <class Store>
std::string ReadUserHint(Store& store, const std::string& name) {
  auto rs = store.Query("SELECT * FROM INTERNAL_users WHERE fullName=" + modCommon::VToSQL(com::Variant(name), icSTRING) +
                        " ORDER BY userid");
  std::string hint;
  if (!rs->EOF_()) hint = rs->Value(*rs->FieldIndex("hint")).ToDisplayString();
  rs->Close();
  return hint;
}

template <class Store>
std::int32_t InsertUser(Store& store, const std::string& username, const char* lower) {
  // The name exactly as given (not trimmed), as a quoted literal.
  const std::string name = modCommon::ExactTextLiteral(username);
  constexpr const char* kTaken = "Could not add user. A user with the same name already exists.";
  // Checked and added in one transaction; between two programs adding the same name at once the
  // unique index on the name decides, and the one whose insert meets the other's row is told as
  // if the check had found it.
  struct NameTaken {};
  std::int32_t id = 0;
  try {
    InTransaction(*store.Manager(), [&] {
      auto rs = store.Query("SELECT userId FROM INTERNAL_users WHERE fullName=" + name);
      const bool exists = !rs->EOF_();
      rs->Close();
      if (exists) throw NameTaken{};
      try {
        store.Execute("INSERT INTO INTERNAL_users ([fullName], [roleId]) VALUES (" + name + ", 2)");
      } catch (const com::ComError& e) {
        if (modCommon::IsDuplicateKeyError(e.number(), com::Variant(false))) throw NameTaken{};
        throw;
      }
      id = FirstInt(*store.Query("SELECT @@Identity"));
      std::int32_t order = FirstInt(*store.Query("SELECT MAX([order]) FROM donor_list_assignedto")) + 1;
      std::string yes = modCommon::VToSQL(com::Variant(true), icBOOLEAN);
      std::string insert = "INSERT INTO donor_list_assignedto ([value], [description], [order], [default], [visible], "
                           "[FKuserid]) VALUES (" + name + ", '', " + std::to_string(order) + ", " + yes + ", " + yes +
                           ", " + std::to_string(id) + ")";
      try {
        store.Execute(insert);
      } catch (const com::ComError& e) {
        if (modCommon::IsDuplicateKeyError(e.number(), com::Variant(false)))
          store.Execute("UPDATE donor_list_assignedto SET FKuserId=" + std::to_string(id) + ", [default]=" + yes +
                        ", [value]=" + name + " WHERE " + lower + "([value])=" + lower + "(" + name + ")");
        else
          store.Execute(insert);
      }
    });
  } catch (const NameTaken&) {
    FailUser(kTaken);
  }
  return id;
}

template <class Store>
void RemoveUser(Store& store, std::int32_t userId) {
  std::string id = std::to_string(userId);
  {
    auto rs = store.Query("SELECT * FROM INTERNAL_users WHERE userId=" + id);
    bool exists = !rs->EOF_();
    rs->Close();
    if (!exists) FailUser("Could not delete user. The user does not exist.");
  }
  auto users = com::Get(com::Get(RequireApplication(), "Security"), "Users");
  com::Variant lastSignin = com::Get(com::Call(users, "FromId", userId), "LastSignin");
  if (!(lastSignin.IsEmpty() || lastSignin.ToDisplayString().empty()))
    FailUser(
        "Once a user has signed in, you may not delete them. You can disable their user account to prevent them from "
        "signing in to the database.");
  InTransaction(*store.Manager(), [&] {
    store.Execute("DELETE FROM INTERNAL_users WHERE userId=" + id);
    store.Execute("UPDATE donor_list_assignedto SET FKuserid=0, [default]=" +
                  modCommon::VToSQL(com::Variant(false), icBOOLEAN) + " WHERE FKuserid=" + id);
  });
}

// One row of INTERNAL_users_data: Empty when there is none.
template <class Store>
com::Variant ReadUserData(Store& store, const std::string& filter) {
  auto rs = store.Query("SELECT [value] FROM INTERNAL_users_data" + filter);
  com::Variant value;
  if (!rs->EOF_()) {
    value = rs->Value(0);
    if (value.IsNull()) value = com::Variant("");
  }
  rs->Close();
  return value;
}

// Inserts or updates the row; Empty deletes it. `keyColumn` is the key column as the dialect's
// select list names it ("key" on the file database, "[key]" on the server).
template <class Store>
void WriteUserData(Store& store, std::int32_t userId, const std::string& key, const std::string& filter,
                   const com::Variant& value, const std::string& keyColumn) {
  if (value.IsEmpty() || value.IsMissing()) {
    store.Execute("DELETE FROM INTERNAL_users_data" + filter);
    return;
  }
  auto rs = store.Query("SELECT userid," + keyColumn + ",value FROM INTERNAL_users_data" + filter, ado::adOpenKeyset,
                        ado::adLockOptimistic);
  if (rs->EOF_()) {
    rs->AddNew(com::Missing(), com::Missing());
    rs->SetValue(0, com::Variant(userId));
    rs->SetValue(1, com::Variant(key));
  }
  rs->SetValue(2, com::Variant(value.ToDisplayString()));
  rs->Update(com::Missing(), com::Missing());
  rs->Close();
}

// " WHERE userId=… AND [key]=…".
std::string UserDataFilter(std::int32_t userId, const std::string& key);

}  // namespace benivo::datastore
