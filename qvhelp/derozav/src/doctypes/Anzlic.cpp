#include "doctypes/Anzlic.h"

#include <string>

#include "doctypes/Common.h"
#include "doctypes/MetaDates.h"
#include "doctypes/PresentationFile.h"
#include "idb/Messages.h"
#include "idb/Paths.h"

ANZMETA::ANZMETA(IDBOBJ* db)
    : ANZDOC(db,
             {"ABSTRACT", "AVLFORM", "BEGDATE", "BOUNDING", "CUSTOD", "EASTBC", "ENDDATE", "KEYWORD", "JURISDIC",
              "METD", "NORTHBC", "ONLITITL", "ONLITYPE", "ORIGIN", "POSTAL", "PROGRESS", "SOUTHBC", "TIMEPERD",
              "TITLE", "UNIQUEID", "WESTBC"},
             true) {}

ANZLIC::ANZLIC(IDBOBJ* db)
    : ANZDOC(db,
             {"TITLE", "ORIGIN", "ABSTRACT", "CUSTOD", "THEMEKEY", "AVLFORM", "BOUNDING", "WESTBC", "EASTBC",
              "NORTHBC", "SOUTHBC", "BEGDATE", "ENDDATE", "PLACEKEY", "PROGRESS", "METD"},
             false) {}

void ANZMETA::ParseDate(const char* text, double* start, double* end) { metadates::KeywordDate(text, start, end); }
void ANZMETA::ParseDateRange(const char* text, double* start, double* end) {
  metadates::KeywordDateRange(text, start, end);
}

void ANZLIC::LoadFieldTypes() {
  const auto advise = [](const char* first) {
    derozav::Message(stdout, std::string(first) + "\n");
    derozav::Message(stdout, "Make sure you use the correct doctype option:\n");
    derozav::Message(stdout, "\n");
    derozav::Message(stdout, "    -o fieldtype=<filename>\n");
  };
  const STRING name = doctypes::Option(Db, "FIELDTYPE");
  if (name.GetLength() == 0) return advise("No fieldtype file specified.  Assuming all fields are text.");
  STRING text;
  if (!text.ReadFile(name)) return advise("Specified fieldtype file not found.  Assuming all fields are text.");
  text.Replace("\r\n", "\n");  // read as text
  doctypes::AddFieldTypeLines(Db, text, false);
}

void ANZDOC::PresentationFile(const RESULT& result, const STRING& recordSyntax, STRING* out) {
  using doctypes::Syntax;
  const Syntax syntax = doctypes::SyntaxOf(recordSyntax);
  const bool meta = IsAnzMeta();
  doctypes::Candidates candidates;
  const char* said = "Unknown";
  switch (syntax) {
    case Syntax::kHtml: candidates = {"html", "htm", "HTML", "HTM"}; said = "HTML"; break;
    case Syntax::kXml: candidates = {"xml", "xml", "XML", "XML"}; said = "XML"; break;
    case Syntax::kSgml:
      candidates = meta ? doctypes::Candidates{"xml", nullptr, nullptr, nullptr} : doctypes::Candidates{nullptr};
      said = "XML";
      break;
    case Syntax::kSutrs:
      candidates = meta ? doctypes::Candidates{"txt", "txt", "TEXT", "TXT"} : doctypes::Candidates{"txt", "txt", "TXT", "TXT"};
      said = "SUTRS";
      break;
    case Syntax::kOther: candidates = {nullptr}; break;
  }
  if (meta) {
    const STRING first = doctypes::CandidateName(result, candidates.front());
    derozav::Message(stdout, std::string("[ANZMETA::Present] RecordSyntax=") + said + "\n");
    derozav::Message(stdout, "[ANZMETA::Present] FullFilename=" + first.Str() + "\n");
    if (FileExists(first))
      derozav::Message(stdout, "[ANZMETA::Present] File was found\n");
    else
      derozav::Message(stderr, "[ANZMETA::Present] File was not found\n");
  }
  if (doctypes::ReadFirstCandidate(result, candidates, out)) return;
  *out = "";
  if (!meta) {
    derozav::Message(stdout, "Error: presentation file not found.\n");
    return;
  }
  const STRING filter = doctypes::Option(Db, "filter");
  if (filter.GetLength() == 0) {
    *out = "Requested program not found";
    return;
  }
  derozav::Message(stdout, "[ANZMETA::Present] no docs found, so build Fly cmd\n");
  STRING full;
  result.GetFullFileName(&full);
  const bool html = syntax == Syntax::kHtml, xml = syntax == Syntax::kXml;
  *out = doctypes::RunFilter(filter, {html ? "-h" : xml ? "-x" : "-t", doctypes::kTempFile, full.Str(),
                                      html  ? "1.2.840.10003.5.109.3"
                                      : xml ? "1.2.840.10003.5.109.10"
                                            : "1.2.840.10003.5.101"});
}

void ANZDOC::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  const bool meta = IsAnzMeta();
  const bool brief = meta ? elementSet == "B" : elementSet.CaseEquals("B");
  const bool markup = recordSyntax.CaseEquals("HTML") || recordSyntax.CaseEquals("XML");
  STRING title;
  if (brief || elementSet.CaseEquals("A"))
    if (!doctypes::ListValue(Db, result, "TITLE", &title)) title = "(title not found)";
  if (brief) {
    if (meta && recordSyntax.CaseEquals("XML")) {
      title.XmlEscape();  // the whole title, so "&" and "<" cannot break the document either
      *out = STRING("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<metadata>\n<idinfo>\n<citation>\n<citeinfo>\n<title>" +
                    title.Str() + "</title>\n</citeinfo>\n</citation>\n</idinfo>\n</metadata>\n");
    } else {
      *out = title;
    }
  } else if (elementSet.CaseEquals("A")) {
    if (!markup) {
      *out = title;
      return;
    }
    std::string text = "<b>" + title.Str() + "</b>";
    STRING abstract;
    if (doctypes::ListValue(Db, result, "ABSTRACT", &abstract))
      text += "<blockquote><small>" + abstract.Str() + "</small></blockquote>";
    *out = STRING(text);
  } else if (elementSet.CaseEquals("S")) {
    Summary(result,
            {{"TITLE=", "TITLE"},
             {"WESTBC=", "WESTBC"},
             {"EASTBC=", "EASTBC"},
             {"NORTHBC=", "NORTHBC"},
             {"SOUTHBC=", "SOUTHBC"},
             {"UPDATE=", meta ? "ANZMETA_STATUS_UPDATE_KEYWORD" : "ANZMETA_STATUS_UPDATE"}},
            out);
  } else {
    PresentationFile(result, recordSyntax, out);
  }
}
