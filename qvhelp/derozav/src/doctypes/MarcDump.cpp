/*
 * Turns a text dump into records, fields and presentations. ParseRecords scans the file byte by
 * byte and stores inclusive byte ranges; ParseFields reads one such range back and stores value
 * positions counted from its first byte. A value is entered under its three-character tag and,
 * when DescriptiveName knows the number, a second time under that name. Presentation takes the
 * title from the stored 245 field and builds the HTML page from the raw record text.
 */
#include "doctypes/MarcDump.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "doctypes/Common.h"
#include "doctypes/TextReads.h"
#include "idb/Messages.h"

namespace {
// The first three bytes as a decimal number (the tag of a dump line).
int Number(const char* text) {
  char digits[4] = {};
  std::strncpy(digits, text, 3);
  return std::atoi(digits);
}
}  // namespace

// Several numbers share a name, so a search in "Title" meets both 245 and 246. Callers pass the
// tag through atoi, which turns "001" into 1.
const char* MARCDUMP::DescriptiveName(int tag) {
  switch (tag) {
    case 1: return "Identifier";
    case 40: return "Source";
    case 245: case 246: return "Title";
    case 440: case 490: return "Series";
    case 520: return "Description";
    case 600: case 610: case 611: case 630: case 650: case 651: return "Subject";
    case 655: return "Genre";
    case 700: case 710: case 711: return "Author";
    case 856: return "Location";
    case 997: return "Course";
    default: return nullptr;
  }
}

void MARCDUMP::ParseRecords(const RECORD& fileRecord) {
  STRING fullName;
  fileRecord.GetFullFileName(&fullName);
  const std::string name = fullName.Str();
  const std::string prefix = "MARCDUMP::ParseRecords(): ";
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) {
    derozav::Message(stdout, prefix + "Could not access '" + name + "'\n");
    return;
  }
  if (std::fseek(file, 0, SEEK_END) != 0) {
    derozav::Message(stdout, prefix + "Seek failed - " + name + "\n");
    std::fclose(file);
    return;
  }
  const long size = std::ftell(file);
  // An empty file must stop here, since the last AddRecord would otherwise get -1 as its end.
  if (size == 0) {
    derozav::Message(stdout, prefix + "Skipping  zero-length record -" + name + "...\n");
    std::fclose(file);
    return;
  }
  if (std::fseek(file, 0, SEEK_SET) != 0) {
    derozav::Message(stdout, prefix + "Seek failed - " + name + "\n");
    std::fclose(file);
    return;
  }
  long start = 0, offset = 0, column = 0;
  char head[3] = {};
  for (int c; (c = std::fgetc(file)) != EOF; ++offset) {
    if (column < 3) head[column] = static_cast<char>(c);
    ++column;
    // The third byte of a line decides. If a second "001" line starts at byte 100, its final 1 is
    // read at offset 102, lineStart is 100 and record 0 to 99 is stored. offset > 2 keeps the
    // file's first line from counting as a cut.
    if (column == 3 && offset > 2 && std::memcmp(head, "001", 3) == 0) {
      const long lineStart = offset - 2;
      if (lineStart > start) doctypes::AddRecord(Db, fileRecord, static_cast<int32_t>(start), static_cast<int32_t>(lineStart - 1));
      start = lineStart;
    }
    if (c == '\n') column = 0;
  }
  std::fclose(file);
  // The last record has no "001" line after it and runs to the end of the file; a file without
  // such lines becomes one record.
  doctypes::AddRecord(Db, fileRecord, static_cast<int32_t>(start), static_cast<int32_t>(size - 1));
}

void MARCDUMP::ParseFields(RECORD* record) {
  STRING fullName;
  record->GetFullFileName(&fullName);
  const std::string name = fullName.Str();
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) {
    derozav::Message(stdout, "MARCDUMP::ParseFields(): Could not access '" + name + "\n");
    return;
  }
  long start = record->GetRecordStart(), end = record->GetRecordEnd();
  // An end of 0 stands for the whole file.
  if (end == 0) {
    std::fseek(file, 0, SEEK_END);
    start = 0;
    end = std::ftell(file) - 1;
  }
  // The extra byte stays zero and ends the text for Number and strtok, after a short read too.
  std::vector<char> text(static_cast<size_t>(end >= start ? end - start + 1 : 0) + 1, 0);
  std::fseek(file, start, SEEK_SET);
  const size_t got = std::fread(text.data(), 1, text.size() - 1, file);
  std::fclose(file);
  text.resize(got + 1);
  if (Number(text.data()) != 1) {
    derozav::Message(stdout, "MARCDUMP::ParseField(): Bogus first tag at RecStart = " + std::to_string(start) + "\n");
    return;
  }
  std::vector<char*> lines;
  // strtok overwrites line ends but moves nothing, so differences from text.data() remain offsets
  // in the record.
  for (char* line = std::strtok(text.data(), "\n"); line; line = std::strtok(nullptr, "\n")) lines.push_back(line);
  STRING type;
  record->GetDocumentType(&type);
  if (lines.empty()) {
    derozav::Message(stdout, "Warning: No `" + type.Str() + "' fields/tags in \"" + name + "\"\n");
    return;
  }
  FIELDTABLE table;
  for (char* line : lines) {
    const size_t length = std::strlen(line);
    if (length <= 4) continue;
    size_t last = length;
    while (last > 4 && std::isspace(static_cast<unsigned char>(line[last - 1]))) --last;
    if (last == 4) continue;
    const std::string tag(line, 3);
    // From the value's first byte to one past its last that is not white space, but not past the
    // record's last byte (a field beyond its record would not be found in it).
    const auto from = static_cast<int32_t>(line + 4 - text.data());
    // "245 10 $a Title" at byte 20 of the record gives from 24 and to 35; if the record ends there
    // without a line end, to is held at 34.
    const auto to = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(line + last - text.data()), got - 1));
    doctypes::AddField(Db, &table, tag.c_str(), "TEXT", from, to);
    if (const char* descriptive = DescriptiveName(std::atoi(tag.c_str())))
      doctypes::AddField(Db, &table, descriptive, "TEXT", from, to);
  }
  record->SetFieldTable(table);
}

STRING MARCDUMP::TitleText(const RESULT& result) {
  STRING title("");
  Db->GetFieldText(result, STRING("245"), &title);
  // Indicators and subfield code come first in the value: in "10 $a Title" the title begins at the
  // seventh character.
  title.EraseBefore(7);
  return title;
}

void MARCDUMP::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  const bool html = recordSyntax.CaseEquals("HTML");
  if (elementSet.CaseEquals("B")) {
    *out = TitleText(result);
    return;
  }
  if (!html || !elementSet.CaseEquals("F")) {
    // Naming DOCTYPE bypasses the three-argument override below, which would call straight back
    // into this method.
    DOCTYPE::Present(result, elementSet, out);
    return;
  }
  auto escaped = [](const std::string& text) {
    STRING s(text);
    s.XmlEscape();
    return s.Str();
  };
  STRING record;
  result.GetRecordData(&record);
  STRINGLIST lines;
  lines.Split('\n', record);
  std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<HTML>\n<HEAD>\n<TITLE>" +
                     escaped(TitleText(result).Str()) +
                     "</TITLE>\n</HEAD>\n<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\n";
  for (LISTNODE* node = lines.GetHead(); node && node->Next; node = node->Next) {
    const std::string line = static_cast<STRINGNODE*>(node)->Value.Str();
    const std::string tag = line.substr(0, 3);
    const int number = std::atoi(tag.c_str());
    if (number == 5 || number == 7 || number == 8 || number == 256 || number == 516 || number == 538) continue;
    // Escaping must come before the link is built; afterwards it would turn the anchor's own
    // markup into text.
    std::string value = escaped(line.size() > 4 ? line.substr(4) : "");
    const size_t link = value.find("$u");
    if (number == 856 && link != std::string::npos) {
      // Skips "$u" and the blank after it; std::min is needed because substr throws when the start
      // lies past the end. Text before "$u" is not shown.
      const std::string address = value.substr(std::min(value.size(), link + 3));
      value = "<a href=\"" + address + "\">" + address + "</a>";
    }
    const char* descriptive = DescriptiveName(number);
    page += "<B>" + (descriptive ? std::string(descriptive) : escaped(tag)) + ": </B>" + value + "<br>\n";
  }
  page += "</BODY>\n</HTML>\n";
  *out = STRING(page);
}

void MARCDUMP::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  Present(result, elementSet, STRING("SUTRS"), out);
}
