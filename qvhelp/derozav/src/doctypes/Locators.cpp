#include "doctypes/Locators.h"

#include <string>

#include "doctypes/Common.h"
#include "doctypes/PresentationFile.h"
#include "idb/Paths.h"

void GILS::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  if (elementSet == "B") {
    doctypes::ListValue(Db, result, "title", out);
    return;
  }
  const char* extension = recordSyntax == "HTML" ? "htm" : recordSyntax == "SUTRS" ? "sut" : recordSyntax == "SGML" ? "sgm" : "xml";
  FILE* file = std::fopen(doctypes::CompanionName(result, extension).GetBuffer(), "rb");
  if (!file) {
    *out = "File not found";
    return;
  }
  std::fclose(file);
  STRING text;
  doctypes::ReadText(doctypes::CompanionName(result, extension), &text);
  if (text.GetLength() > 0) *out = text;
}

namespace {
const char* kLocatorFields[] = {"CONTROL-IDENTIFIER", "ORIGINATOR", "LOCAL-CONTROL-NUMBER", "CROSS-REFERENCE"};

std::string PageHead(const std::string& title) {
  return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n<HTML>\n<HEAD>\n<TITLE>" + title +
         "</TITLE>\n</HEAD>\n<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\n<H1>" + title + "</H1>\n";
}

std::string Preformatted(const std::string& title, STRING text) {
  text.Replace("<", "&lt;");
  text.Replace(">", "&gt;");
  return PageHead(title) + "<pre>\n" + text.Str() + "</pre>\n</BODY>\n</HTML>\n";
}

// The lines of text with its <CENTROID> block left out (the closing line stays); empty lines go.
std::string WithoutCentroid(const STRING& text) {
  STRINGLIST lines;
  lines.Split('\n', text);
  std::string kept;
  bool skipping = false;
  for (LISTNODE* node = lines.GetHead(); node; node = node->Next) {
    const STRING& line = static_cast<STRINGNODE*>(node)->Value;
    if (line.GetLength() == 0) continue;
    if (line.CaseEquals("<CENTROID>")) skipping = true;
    if (line.CaseEquals("</CENTROID>")) skipping = false;
    if (!skipping) kept += line.Str() + "\n";
  }
  return kept;
}
}  // namespace

void GILSXML::Present(const RESULT& result, const STRING& elementSet, STRING* out) {
  Present(result, elementSet, STRING("SUTRS"), out);
}

void GILSXML::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  const bool html = recordSyntax.CaseEquals("HTML"), sgml = recordSyntax.CaseEquals("SGML");
  STRING name, full, value;
  result.GetFileName(&name);
  result.GetFullFileName(&full);
  const auto locator = [&](const char* field) {
    STRING v;
    if (!doctypes::TypedFieldValues(Db, result, STRING(field), STRING("TEXT"), &v)) return std::string(" (not available)");
    doctypes::Flatten(&v);
    return v.Str();
  };
  if (elementSet.CaseEquals("B")) {
    DOCTYPE::Present(result, STRING("title"), out);
    if (out->GetLength() == 0) *out = name;
    return;
  }
  const bool summary = elementSet.CaseEquals("G");
  if (!summary && !elementSet.CaseEquals("S") && !elementSet.CaseEquals("F")) {
    DOCTYPE::Present(result, elementSet, out);
    return;
  }
  std::string title = doctypes::TypedFieldValues(Db, result, STRING("TITLE"), STRING("TEXT"), &value) ? value.Str() : name.Str();
  if (summary) {
    // The summaries show every value on one line; the pages keep the title as it stands.
    STRING flatTitle(title);
    doctypes::Flatten(&flatTitle);
    title = flatTitle.Str();
  }
  std::string text;
  if (summary && html) {
    text = PageHead(title);
    for (const char* field : kLocatorFields)
      text += std::string("<p><i>") + field + ":</i>" + locator(field) + "</p>\n";
    text += "</BODY>\n</HTML>\n";
  } else if (summary && sgml) {
    text = "<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\" ?>\n<!DOCTYPE Locator SYSTEM \"xml.dtd\" >\n<Locator>\n\n<TITLE>" + title +
           "</TITLE>\n";
    for (const char* field : kLocatorFields)
      text += std::string("<") + field + ">" + locator(field) + "</" + field + ">\n";
    text += "</LOCATOR>";
  } else if (summary) {
    text = "TITLE:" + locator("TITLE") + "\n";
    for (const char* field : kLocatorFields) text += std::string(field) + ":" + locator(field) + "\n";
  } else {
    STRING file;
    file.ReadFile(full);
    const bool centroidless = elementSet.CaseEquals("S") && (html || sgml);
    const std::string body = centroidless ? WithoutCentroid(file) : file.Str();
    text = html ? Preformatted(title, STRING(body)) : body;
  }
  *out = STRING(text);
}

void FGDCSITE::LoadFieldTypes() { doctypes::LoadPromptedFieldTypes(Db, false); }

void FGDCSITE::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  if (elementSet == "B") {
    if (!doctypes::ListValue(Db, result, "TITLE", out)) *out = "(title not found)";
    return;
  }
  doctypes::Candidates candidates{nullptr};
  if (recordSyntax == "HTML") candidates = {"html", "htm", "HTML", "HTM"};
  if (recordSyntax == "SUTRS") candidates = {"text", "txt", "TEXT", "TXT"};
  if (!doctypes::ReadFirstCandidate(result, candidates, out)) *out = "Requested file not found";
}
