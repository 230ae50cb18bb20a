// The step to schema 28 in its parts: the frame with preparing, interactions and custom field
// categories (`Schema28.cpp`), and the audit history, soft credits and field lists
// (`Schema28History.cpp`).
#pragma once

#include <cstdint>
#include <string>

#include "schema/StandardLetters.h"

namespace benivo::modUpgrade {

class SchemaStep;

// "benivo history": creators and last actions of donors and gifts, the history threshold, the
// four gift queries with the audit columns, and the history tables.
void AddAuditHistory(SchemaStep& s);
// "soft-credit donation recognition": the soft credits table and the thank-you letter.
void AddSoftCredits();
// "add list tables for fields": the five lists that give free-text fields their values.
void AddFieldLists(SchemaStep& s);

// A column of this step dropped (any failure passed over: the add after it answers for it),
// added anew and set to `value` on every row, each statement as the step writes it.
void ColumnAfresh(const std::string& table, const std::string& column, const std::string& definition,
                  const std::string& value);

// The receipt letter's repair and the soft-credit letter (benivo/schema's, shared with new
// databases).
using schema::RepairCanadianReceipt;
using schema::SoftCreditThankYouLetter;

}  // namespace benivo::modUpgrade
