// Helpers the document types share: adding a field occurrence, option values, the value forms a
// presentation reads (a field's texts as one line, or its stored typed value), companion files
// beside a record's file, and the field-type file.
#pragma once

#include "idb/IdbObj.h"
#include "idb/Record.h"
#include "idb/String.h"

namespace doctypes {

// Defines the field (name and type) and appends one occurrence covering start..end.
void AddField(IDBOBJ* db, FIELDTABLE* table, const char* name, const char* type, int32_t start, int32_t end);

// The value of a document-type option, empty when it is absent.
STRING Option(IDBOBJ* db, const char* name);

// Every "\n" and "\r" of text becomes a blank.
void Flatten(STRING* text);

// The texts of the field joined by "\n" and flattened; false (out empty) when it does not occur.
bool ListValue(IDBOBJ* db, const RESULT& result, const char* field, STRING* out);

// The field's value as its type stores it (a date its number, text its texts joined by "|"),
// flattened; false when it does not occur.
bool TypedValue(IDBOBJ* db, const RESULT& result, const char* field, STRING* out);
// The database's typed values of a field inside the record (IDB::GetTypedFieldValues); 0 for a
// database object that is no IDB, which keeps no typed values.
int TypedFieldValues(IDBOBJ* db, const RESULT& result, const STRING& field, const STRING& type, STRING* out);

// The record's full file name with everything after its last "." replaced by extension; a name
// without "." is replaced by the extension.
STRING CompanionName(const RESULT& result, const char* extension);

// The whole file up to its first NUL; false when it cannot be read.
bool ReadText(const STRING& path, STRING* out);

// Adds each non-empty line of text, upper-cased, to the database's field types; clean makes
// unprintable bytes blanks and drops trailing white space first.
void AddFieldTypeLines(IDBOBJ* db, const STRING& text, bool clean);

// The field-type file of the FIELDTYPE option. When it is missing the advice is written and every
// field stays text. Indexing runs without a console, so the prompt for another name is shown
// but never waits for an answer.
void LoadPromptedFieldTypes(IDBOBJ* db, bool clean);


}  // namespace doctypes
