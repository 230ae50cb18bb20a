// The statement helpers of the gift manager: literals through the shared literal helper,
// statements through the open document, the identity of the last insert and the document
// transaction of one save.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace donations::sql {

std::string Lit(const com::Variant& value, std::int32_t kind);
std::string Number(std::int64_t value);
std::string Money(com::Currency value);
// App.Document.GetDataSet(statement); Execute(statement).
com::Variant Query(const std::string& statement);
com::Variant Execute(const std::string& statement);
// "SELECT @@IDENTITY" on the document's connection (static cursor); nullopt without a row.
std::int32_t Identity(std::int32_t fallback);

// The document transaction of one save. BeginTrans always opens a level of its own (a
// savepoint inside a caller's transaction), so this call commits or rolls back only its own
// work; leaving the scope without Commit rolls back.
class Transaction {
 public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();
  void Rollback();

 private:
  bool began_ = false, done_ = false;
};

}  // namespace donations::sql
