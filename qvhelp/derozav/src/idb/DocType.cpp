/*
 * Supplies the default behaviour that document types inherit: one record per file, words made of
 * term characters, and presentation by element set. The Present overloads form a chain in which
 * highlighting falls back to the form with a record syntax, and that one to the form without. As
 * the calls are virtual, a type that overrides only the shortest form still changes what the
 * longer ones give, and also the title that GetRecordLocator stores.
 */
#include "idb/DocType.h"

#include <cctype>

#include "idb/Messages.h"

void DOCTYPE::ParseRecords(const RECORD& fileRecord) { Db->AddParsedRecord(fileRecord); }

int DOCTYPE::ParseWords(char* buffer, int length, int offset, int* gpList, int gpLength) {
  int n = 0;
  for (int i = 0; i < length;) {
    while (i < length && !IsTermChar(static_cast<unsigned char>(buffer[i]))) ++i;
    // The stop word test gets the rest of the buffer, not a cut-out word. A stop word takes no
    // slot, so a full list fails only when another word has to be stored.
    if (i < length && !Db->IsStopWord(buffer + i, length - i)) {
      if (n == gpLength) {
        derozav::Message(stdout, "GpListSize >= GpLength\n");
        return -1;
      }
      gpList[n++] = offset + i;
    }
    while (i < length && IsTermChar(static_cast<unsigned char>(buffer[i]))) ++i;
  }
  return n;
}

// The closing NUL goes to buffer[length], so the caller must provide length + 1 bytes. Each byte
// is replaced in place, which keeps word offsets valid.
void DOCTYPE::NormalizeBuffer(char* buffer, unsigned length) {
  for (unsigned i = 0; i < length; ++i) {
    const int c = std::tolower(static_cast<unsigned char>(buffer[i]));
    buffer[i] = IsTermChar(c) ? static_cast<char>(c) : ' ';
  }
  buffer[length] = 0;
}

double DOCTYPE::ParseNumeric(const char* text) {
  const STRING value(text);
  return value.IsNumber() ? value.GetFloat() : 0.0;
}

// The result is a new object, a clone or a fresh "locator", so the template stays unchanged and
// the caller receives the copy.
REGISTRY* DOCTYPE::GetRecordLocator(const RECORD& record, const STRING&, const REGISTRY* templateRegistry) {
  REGISTRY* copy = templateRegistry ? templateRegistry->Clone() : new REGISTRY("locator");
  RESULT result;
  STRING text;
  record.GetKey(&text);
  result.SetKey(text);
  record.GetPath(&text);
  result.SetPath(text);
  record.GetFileName(&text);
  result.SetFileName(text);
  record.GetDocumentType(&text);
  result.SetDocumentType(text);
  result.SetRecordStart(record.GetRecordStart());
  result.SetRecordEnd(record.GetRecordEnd());
  STRING title;
  Present(result, STRING("title"), &title);
  STRINGLIST values;
  values.AddEntry(title);
  copy->AddData(MakeList({"locator", "title"}), values);
  return copy;
}

void DOCTYPE::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, int highlight,
                      STRING* out) {
  // Highlighting applies to the full element set "F" alone, and there only to HTML and SUTRS;
  // other requests are presented as if it were off.
  if (!highlight || !elementSet.CaseEquals("F")) {
    Present(result, elementSet, recordSyntax, out);
  } else if (recordSyntax == "HTML") {
    result.GetHighlightedRecord(STRING("<B>"), STRING("</B>"), out);
  } else if (recordSyntax == "SUTRS") {
    result.GetHighlightedRecord(STRING("***"), STRING("***"), out);
  } else {
    Present(result, elementSet, recordSyntax, out);
  }
}

void DOCTYPE::Present(const RESULT& result, const STRING& elementSet, const STRING&, STRING* out) {
  Present(result, elementSet, out);
}

void DOCTYPE::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  *out = "";
  if (elementSet == "F")
    result.GetRecordData(out);
  else if (elementSet == "B")
    result.GetFileName(out);
  else
    Db->GetFieldText(result, elementSet, out);
}
