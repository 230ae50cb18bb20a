// The statement helpers of the gift manager: literals through the shared literal helper,
// statements through the open document, the identity of the last insert and the document
// transaction of one save.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/variant.h"
#include "ledger/Host.h"

namespace donations::sql {

std::string Lit(const com::Variant& value, std::int32_t kind);
std::string Number(std::int64_t value);
std::string Money(com::Currency value);
// App.Document.GetDataSet(statement); Execute(statement).
com::Variant Query(const std::string& statement);
com::Variant Execute(const std::string& statement);
// "SELECT @@IDENTITY" on the document's connection (static cursor, and optimistic locking
// when `optimistic`); `fallback` without a row.
std::int32_t Identity(std::int32_t fallback, bool optimistic = false);

// The document transaction of one save: it ends only what it began, and the shell's messages
// of the save wait until the outermost one has ended (ledger/Host.h); leaving the scope without
// Commit rolls back what it began.
class Transaction : public host::OwnTransaction {};

}  // namespace donations::sql
