/*
 * Gives the document types their common ways to store fields, read values back and load field
 * types. Type names go into the database's field-type table in upper case through
 * AddFieldTypeLines, and TypedValue looks them up the same way before asking for stored values.
 * The readers that fill a caller's string empty it first, so a failed read leaves no old text
 * behind.
 */
#include "doctypes/Common.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "db/Idb.h"
#include "idb/Messages.h"
#include "idb/Paths.h"

namespace doctypes {

void AddField(IDBOBJ* db, FIELDTABLE* table, const char* name, const char* type, int32_t start, int32_t end) {
  FIELDDEF def;
  def.SetFieldName(STRING(name));
  def.SetFieldType(STRING(type));
  // The definition goes to the database and the occurrence to the caller's table, so both steps
  // are needed for each field.
  db->AddFieldDefinition(def);
  FIELD field;
  field.SetFieldName(STRING(name));
  COORDLIST coords;
  COORD c;
  c.SetFieldStart(start);
  c.SetFieldEnd(end);
  coords.AddEntry(c);
  field.SetCoordList(coords);
  table->AddEntry(field);
}

STRING Option(IDBOBJ* db, const char* name) {
  STRINGLIST options;
  db->GetDocTypeOptions(&options);
  STRING value;
  options.GetValue(name, &value);
  return value;
}

void Flatten(STRING* text) {
  // Replacement is one for one, so "a\r\nb" ends up with two blanks between the letters.
  text->Replace("\n", " ");
  text->Replace("\r", " ");
}

bool ListValue(IDBOBJ* db, const RESULT& result, const char* field, STRING* out) {
  *out = "";
  STRINGLIST values;
  // A failed lookup and an empty list are treated alike, as a field that does not occur.
  if (!db->GetFieldTexts(result, STRING(field), &values) || values.GetTotalEntries() == 0) return false;
  values.Join("\n", out);
  Flatten(out);
  return true;
}

int TypedFieldValues(IDBOBJ* db, const RESULT& result, const STRING& field, const STRING& type, STRING* out) {
  // The cast gives null for any other database class, and also for a null pointer, and both end in
  // 0.
  auto* database = dynamic_cast<IDB*>(db);
  return database ? database->GetTypedFieldValues(result, field, type, out) : 0;
}

bool TypedValue(IDBOBJ* db, const RESULT& result, const char* field, STRING* out) {
  *out = "";
  STRING upper(field), type;
  upper.UpperCase();
  // The type comes from the database's field-type table alone (filled from the definitions when
  // the database opens); a field it does not name has no type and gives its texts.
  db->FieldTypes().GetValue(upper.GetBuffer(), &type);
  // The count of values serves as the test: 0 means the field does not occur.
  if (!TypedFieldValues(db, result, upper, type, out)) return false;
  Flatten(out);
  return true;
}

STRING CompanionName(const RESULT& result, const char* extension) {
  STRING path, name;
  result.GetPath(&path);
  result.GetFileName(&name);
  // The position counts from 1, so EraseAfter(dot) keeps the dot and extension must come without
  // one: "a.b.dif" with "html" gives "a.b.html".
  const int dot = name.SearchReverse('.');
  if (dot)
    name.EraseAfter(dot);
  else
    name = "";
  name.Cat(extension);
  path.Cat(name);
  return path;
}

bool ReadText(const STRING& path, STRING* out) {
  *out = "";
  if (!out->ReadFile(path)) return false;
  // The length up to the first NUL is compared with the full length; "ab", NUL, "cd" has 2 against
  // 5 and is cut to "ab".
  const int nul = static_cast<int>(std::strlen(out->GetBuffer()));
  if (nul < out->GetLength()) out->EraseAfter(nul);
  return true;
}

void AddFieldTypeLines(IDBOBJ* db, const STRING& text, bool clean) {
  STRINGLIST lines;
  lines.Split('\n', text);
  for (LISTNODE* node = lines.GetHead(); node; node = node->Next) {
    STRING line = static_cast<STRINGNODE*>(node)->Value;
    if (line.GetLength() == 0) continue;
    line.UpperCase();
    // Trimming happens only for lines holding unprintable bytes, such as a "\r" left by the split
    // at "\n". With clean off that byte would stay in the entry, so such a caller must convert
    // line ends first.
    if (clean && !line.IsPrint()) {
      line.MakePrintable();
      line.TrimTrailing();
    }
    db->FieldTypes().AddEntry(line.GetBuffer());
  }
}

void LoadPromptedFieldTypes(IDBOBJ* db, bool clean) {
  STRING name = Option(db, "FIELDTYPE");
  if (!FileExists(name)) {
    derozav::Message(stdout, "Specified fieldtype file was not found, but is required for this doctype.\n");
    derozav::Message(stdout, "Please enter a new filename: ");
    // Only a console is asked: a service's input is no person, and waiting on it would hang the run.
    char answer[255] = {};
    if (isatty(STDIN_FILENO) && std::fgets(answer, sizeof answer, stdin)) {
      // Cuts the line end that fgets keeps; without one, strcspn gives the length and the 0 lands
      // on the existing terminator.
      answer[std::strcspn(answer, "\r\n")] = 0;
      name = answer;
    } else {
      name = "";
    }
    // The new name gets one check and no second prompt; on failure no types are added.
    if (!FileExists(name)) {
      derozav::Message(stdout, "Assuming all fields are text.\n");
      derozav::Message(stdout, "Make sure you use the correct doctype option:\n");
      derozav::Message(stdout, "\n");
      derozav::Message(stdout, "    -o fieldtype=<filename>\n");
      return;
    }
  }
  STRING text;
  text.ReadFile(name);
  AddFieldTypeLines(db, text, clean);
}

}  // namespace doctypes
