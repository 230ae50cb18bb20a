// The procedures the handler classes share: flag reading, the receipt flag, look-ups in the
// current source's destination tables, the donor-list table cache, the handler text's parts,
// and the one way a new row goes into a code list (groups and attribute lists alike).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "com/variant.h"

namespace bvhandler {

class DestinationConnection;

// True for "X", "Y", "YES", "YE", "TRUE", "T", "1" and "-1" in any case (untrimmed); False for
// anything else, Empty, Null, or a value without a text.
bool ToBoolean(const com::Variant& value);

// The receipt flag of a record: "?IGNORE?" gives the fallback; the true words give True, "", "N",
// "NO", "FALSE", "F", "0" give False, anything else the fallback. The fallback for the key
// "DONORRECEIPT" (exactly) is the donor's stored receiptGifts (LookupHandler), else the default,
// each converted to a Boolean; one that does not convert gives False.
bool ReceiptFlag(const com::Variant& key, const com::Variant& source, const com::Variant& value,
                 const com::Variant& defaultValue);

// A value of the source's destination table `table`: its row flag for the field "hasrecord" (any
// case), the field's value while the table holds a row, else `defaultValue` as text. Never
// raises; a missing table or field gives Empty.
com::Variant LookupHandler(const com::Variant& source, const std::string& table, const std::string& field,
                           const std::string& defaultValue);

// Swallows an error a caller has chosen to ignore.
void NoteError(const std::exception& error, const std::string& procedure);

// Reads donor_lists (key -> tableName) into the thread's cache; a repeated key fails, leaving the
// cache as far as it was filled and the loaded flag False. With the running import's context it
// reads through the run's connection, so rows the run added are seen.
void LoadDonorLists(const std::string& dsn, const com::Variant& context = com::Variant());

// The handler text's part `index` (0 = the handler kind), upper-cased; fewer parts raise.
std::string HandlerPart(const std::string& handler, std::size_t index);

// The fixed text a parameter holding "|STATIC|" gives: upper-cased, every "|STATIC|" removed;
// nullopt when the parameter names a source column instead.
std::optional<std::string> StaticText(const std::string& param);

// The field `column` of the source's record set on its current record (Value and Name are read
// from it); a missing column raises.
com::Variant SourceColumn(const com::Variant& source, const std::string& column);

// "'text'" with quotes doubled and blanks trimmed, as the literal helper writes a text.
std::string SqlText(const std::string& text);

// Adds a visible, non-default row to the code list `table` after its last [order] (a table
// without rows, or with only Null orders, starts at 1) and answers its id. `columns` and
// `values` are extra leading columns and their literals ("[value]", "'x'"). Failures raise.
std::int32_t AddListRow(DestinationConnection& cn, const std::string& table, const std::string& columns,
                        const std::string& values, const std::string& description);

// Whether the run's source is a folder of contact cards (the context's InDBType).
bool IsContactInput(const com::Variant& context);
// The text of the property `property` (its name in the importer's table, in capitals) of the
// source's current contact card, as the card holds it; empty for a name not in the table.
std::string ContactText(const com::Variant& source, const std::string& property);

// The value a handler's third parameter names: the fixed text of a "|STATIC|" parameter, else the
// field of that name of the source's record set (a missing column raises).
com::Variant SourceValue(const com::Variant& source, const std::string& param);

// Literals in the dialect of the destination connection: yes/no ("-1"/"0" on a document file,
// "1"/"0" on a server), a whole number, and a date and time in the locale-independent US form
// (between "#" on a document file, between apostrophes on a server).
std::string SqlBool(const DestinationConnection& cn, bool value);
std::string SqlNumber(std::int64_t value);
std::string SqlDate(const DestinationConnection& cn, com::Date value);

// A value read as a number or a date: first in the user's regional form (thousands marks only
// between groups of three digits, com::ThousandsMarksInPlace), then in the US form ("12.50", "3/15/2012"), which text
// sources often hold whatever the settings; nullopt when it reads as neither.
std::optional<double> ReadNumber(const com::Variant& value);
std::optional<com::Date> ReadDate(const com::Variant& value);

// The handler text split at "::", parts as written.
std::vector<std::string> SplitHandler(const std::string& handler);

// The default rule of the donor and field handlers for a blank result: "COMMAND::NOW" the current
// date and time, "COMMAND::STATIC::x" the text x, any other "COMMAND::" form Empty, else the
// default text itself (an empty one gives Empty when `emptyGivesEmpty`). A "COMMAND" without a
// second part raises.
com::Variant DefaultRule(const std::string& defaultText, bool emptyGivesEmpty);

// True when the value is Empty, Null, or a text that is empty after trimming blanks.
bool IsBlank(const com::Variant& value);

}  // namespace bvhandler
