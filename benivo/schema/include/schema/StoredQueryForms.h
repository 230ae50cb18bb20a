// The stored queries the schema steps write on a file: every form a one-time fix or a "modify
// views" gate creates, by name and form (the gift lists and histories of schemas 23 to 28 among
// them), each written once here for the steps to install.
#pragma once

#include <string>

namespace benivo::schema {

struct StoredQuery {
  const char* name;
  bool procedure;  // a parameter or action query, dropped with DROP PROCEDURE (else DROP VIEW)
  std::string definition;  // the statement after "CREATE PROCEDURE <name>", its parameters first
};

// The forms a query has had: 1 its first, 2 its second and so on; kFinal the form the step to
// schema 23 leaves. Error 1717 for a name or form there is none of.
constexpr int kFinal = 0;
// The forms the step to schema 24 writes: the gift queries with the 55 gift custom field columns
// of the new layout at their end.
constexpr int kSchema24 = 24;
// The forms the step to schema 26 writes: the donor list with donors of no type, and the payment
// queries that take a received date, not a positive amount, for a paid payment.
constexpr int kSchema26 = 26;
// The forms the step to schema 27 writes: the four gift queries with the number and amount
// custom fields (the histories with the payment's acknowledgement and receipt details), then
// the gift list and the single payment with the receipting columns.
constexpr int kSchema27 = 27;
constexpr int kSchema27Receipts = 271;
// The forms the step to schema 28 writes: the four gift queries and the single payment with the
// anonymous display columns first, and the gift queries with the gift's audit columns and the
// donor's group names last.
constexpr int kSchema28 = 28;
// The form the step to schema 31 writes after the gift list: the donor summary reading each
// donor's gifts, payments and last and top payment by key.
constexpr int kSchema31 = 31;
const StoredQuery& StoredQueryForm(const std::string& name, int form);

}  // namespace benivo::schema
