// The step to schema 27 in its parts: the frame and the sub-steps of its own (`Schema27.cpp`),
// the number and amount custom fields with the gift queries (`Schema27CustomFields.cpp`), the
// receipting and the honoraria (`Schema27Receipting.cpp`); and the SQL functions its set-based
// updates call.
#pragma once

#include <cstdint>
#include <string>

#include "schema/StandardLetters.h"

namespace benivo::modUpgrade {

class SchemaStep;

// "custom field database changes": columns, hidden definitions and their order, gift queries.
void AddNumberAndAmountFields(SchemaStep& s);
// "improved receipting changes": receipt groups, receipt and appraiser columns, the two gift
// queries, defaults, flags, status settings and the receipt letter with its donation table.
void AddReceipting(SchemaStep& s);
// "improved honoraria and memorial changes": title and short value, unique values, gift index.
void SplitHonorariums(SchemaStep& s);

// A note's body as plain text: markup tags removed, line ends and tabs as blanks, the four
// entities decoded once each in a fixed order, trimmed of blanks.
std::string NotePlainText(const std::string& body);

// The receipt letter and its customized donation table (benivo/schema's, shared with new
// databases).
using schema::CanadianGiftReceipt;
using schema::ReceiptDonationTable;

// Makes SoundEx2(text, length, census) and NotePlainText(body) callable in SQL on every Jet file
// opened from now on (a Null text gives Null).
void AddUpgradeSqlFunctions();

}  // namespace benivo::modUpgrade
