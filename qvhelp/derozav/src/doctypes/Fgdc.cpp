#include "doctypes/Fgdc.h"

#include <string>

#include "doctypes/Common.h"
#include "doctypes/MetaDates.h"
#include "doctypes/PresentationFile.h"

FGDC::FGDC(IDBOBJ* db)
    : METADOC(db,
              {"TITLE",    "PUBDATE",  "DESCRIPT", "ABSTRACT", "EDITION",  "PLACEKEY", "PURPOSE",  "SRCSCALE",
               "LINEAGE",  "THEMEKEY", "THEMEKT",  "PLACEKT",  "STRATKEY", "STRATKT",  "TEMPKEYT", "TEMPKT",
               "BOUNDING", "WESTBC",   "EASTBC",   "NORTHBC",  "SOUTHBC",  "ORIGIN",   "PUBLISH",  "BEGDATE",
               "BEGDATEA", "ENDDATE",  "ENDDATEA", "CALDATE",  "GEOFORM",  "BROWSE",   "BROWSET",  "BROWSED",
               "BROWSEN",  "DIRECT",   "INDSPREF", "DSGPOLY",  "DSGPOLYX", "CNTORGP",  "TIMEINFO", "TIMEPERD",
               "RNGDATES", "PROGRESS", "UPDATE",   "ONLINK",   "EXTENT",   "ENTTYPL",  "ATTRLABL", "KEYWORDS",
               "TAXONKEY", "TAXONCOV", "TAXONINF", "KINGDOM",  "PHYLUM",   "CLASS",    "ORDER",    "FAMILY",
               "GENUS",    "COMMON",   "TAXONGEN", "SPECIES"},
              true) {}

void FGDC::ParseDate(const char* text, double* start, double* end) {
  metadates::TaggedDate(text, metadates::kFgdcTags, false, start, end);
}
void FGDC::ParseDateRange(const char* text, double* start, double* end) {
  metadates::TaggedDate(text, metadates::kFgdcTags, true, start, end);
}

namespace {
const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n";
const std::string kXmlHead = std::string(kXmlDeclaration) + "<metadata>\n<idinfo>\n<citation>\n<citeinfo>\n";
const char* kXmlTail = "</citeinfo>\n</citation>\n</idinfo>\n</metadata>\n";
const char* kSgmlDeclaration = "<!DOCTYPE METADATA PUBLIC \"-//FGDC//DTD METADATA 2.0//EN\">\n";

// One item: the element name for XML, the HTML and plain-text forms around the value.
struct Item {
  const char* Field;
  const char* Xml;  // element name
  const char* HtmlBefore;
  const char* HtmlAfter;
  const char* TextBefore;
  const char* TextAfter;
};

#define CITE "METADATA_IDINFO_CITATION_CITEINFO_"
const Item kTitle = {CITE "TITLE", "title", "<P><B>TITLE: </B>", "</P>\n", "TITLE: ", ""};
const Item kForm = {CITE "GEOFORM", "geoform", "<P><B>FORM: </B>", "</P>\n", "FORM: ", ""};
const Item kLink = {CITE "ONLINK", "onlink", "<P><B>Link: </B>", "</P>\n", "LINK: ", ""};
const Item kAbstract = {"METADATA_IDINFO_DESCRIPT_ABSTRACT", "abstract", "<P>", "</P>\n", "ABSTRACT: ", ""};
const Item kSummaryTitle = {CITE "TITLE", "title", "<P><B>", "</B></P>", "TITLE=", "\n"};
const Item kSummary[] = {
    {CITE "EDITION", "edition", "<P>EDITION=", "</P>\n", "EDITION=", "\n"},
    {CITE "GEOFORM", "geoform", "<P>GEOFORM=", "</P>\n", "GEOFORM=", "\n"},
};
const Item kDates[] = {
    {"METADATA_IDINFO_TIMEPERD_TIMEINFO_RNGDATES_BEGDATE", "begdate", "<P>BEGDATE=", "</P>\n", "BEGDATE=", "\n"},
    {"METADATA_IDINFO_TIMEPERD_TIMEINFO_RNGDATES_ENDDATE", "enddate", "<P>ENDDATE=", "</P>\n", "ENDDATE=", "\n"},
};
const Item kUpdate = {"METADATA_IDINFO_STATUS_UPDATE", "update", "<P>UPDATE=", "</P>\n", "UPDATE=", "\n"};
const Item kBox[] = {
    {"METADATA_IDINFO_SPDOM_BOUNDING_WESTBC", "westbc", "<P>WESTBC=", "</P>\n", "WESTBC=", "\n"},
    {"METADATA_IDINFO_SPDOM_BOUNDING_EASTBC", "eastbc", "<P>EASTBC=", "</P>\n", "EASTBC=", "\n"},
    {"METADATA_IDINFO_SPDOM_BOUNDING_NORTHBC", "northbc", "<P>NORTHBC=", "</P>\n", "NORTHBC=", "\n"},
    {"METADATA_IDINFO_SPDOM_BOUNDING_SOUTHBC", "southbc", "<P>SOUTHBC=", "</P>\n", "SOUTHBC=", "\n"},
};
const Item kBrowse = {"METADATA_IDINFO_BROWSE_BROWSEN", "browsen", "<P>BROWSEN=", "</P>\n", "BROWSEN=", "\n"};
const Item kIndirect = {"METADATA_SPDOINFO_INDSPREF", "indspref", "<P>INDSPREF=", "</P>\n", "INDSPREF=", "\n"};
#undef CITE

enum class Form { kXml, kHtml, kText };
}  // namespace

void FGDC::FullRecord(const RESULT& result, const STRING& recordSyntax, STRING* out) {
  using doctypes::Syntax;
  const Syntax syntax = doctypes::SyntaxOf(recordSyntax);
  doctypes::Candidates candidates;
  switch (syntax) {
    case Syntax::kHtml: candidates = {"html", "htm", "HTML", "HTM"}; break;
    case Syntax::kXml: candidates = {"xml", "xml", "XML", "XML"}; break;
    case Syntax::kSgml: candidates = {"sgml", "sgm", "SGML", "SGM"}; break;
    case Syntax::kSutrs: candidates = {"text", "txt", "TEXT", "TXT"}; break;
    case Syntax::kOther: candidates = {nullptr}; break;
  }
  STRING text;
  if (!doctypes::ReadFirstCandidate(result, candidates, &text)) {
    const STRING filter = doctypes::Option(Db, "filter");
    if (filter.GetLength() == 0) {
      *out = "Requested file not found";
      return;
    }
    STRING full;
    result.GetFullFileName(&full);
    const char* flag = syntax == Syntax::kHtml ? "-h" : syntax == Syntax::kXml ? "-x" : syntax == Syntax::kSgml ? "-s" : "-t";
    text = doctypes::RunFilter(filter, {flag, doctypes::kTempFile, full.Str()});
  }
  if (text.GetLength() > 0 && (syntax == Syntax::kXml || syntax == Syntax::kSgml)) {
    if (const int at = text.Search("<metadata>")) text.EraseBefore(at);
    text.Insert(1, STRING(syntax == Syntax::kXml ? kXmlDeclaration : kSgmlDeclaration));
  }
  *out = text;
}

void FGDC::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  const Form form = recordSyntax.CaseEquals("XML") ? Form::kXml : recordSyntax.CaseEquals("HTML") ? Form::kHtml : Form::kText;
  const bool xml = form == Form::kXml;
  std::string text;
  // Values go into XML and HTML escaped, so a record's text cannot change the markup around it.
  const auto item = [&](const Item& it) {
    STRING value;
    if (!doctypes::TypedValue(Db, result, it.Field, &value)) return;
    if (form != Form::kText) value.XmlEscape();
    if (xml)
      text += std::string("<") + it.Xml + ">" + value.Str() + "</" + it.Xml + ">\n";
    else if (form == Form::kHtml)
      text += it.HtmlBefore + value.Str() + it.HtmlAfter;
    else
      text += it.TextBefore + value.Str() + it.TextAfter;
  };
  const auto inXml = [&](const char* markup) {
    if (xml) text += markup;
  };
  if (elementSet == "B") {
    STRING title;
    // The citation's own title, as the other element sets show it: a record's TITLE field also
    // holds the titles of the works it cites.
    if (!doctypes::ListValue(Db, result, kTitle.Field, &title)) title = "(title not found)";
    if (xml) {
      title.XmlEscape();
      text = kXmlHead + "<title>" + title.Str() + "</title>\n" + kXmlTail;
    } else {
      text = title.Str();
    }
  } else if (elementSet.CaseEquals("C") || elementSet.CaseEquals("R")) {
    inXml(kXmlHead.c_str());
    item(kTitle);
    item(elementSet.CaseEquals("C") ? kForm : kLink);
    inXml(kXmlTail);
  } else if (elementSet.CaseEquals("A")) {
    inXml(kXmlHead.c_str());
    item(kTitle);
    inXml("</citeinfo>\n</citation>\n<descript>\n");
    item(kAbstract);
    inXml("</descript>\n</idinfo>\n</metadata>\n");
  } else if (elementSet.CaseEquals("S")) {
    inXml(kXmlHead.c_str());
    item(kSummaryTitle);
    for (const Item& it : kSummary) item(it);
    inXml("</citeinfo>\n</citation>\n<timeperd>\n<timeinfo>\n<rngdates>\n");
    for (const Item& it : kDates) item(it);
    inXml("</rngdates>\n</timeinfo>\n</timeperd>\n<status>\n");
    item(kUpdate);
    inXml("</status>\n<spdom>\n<bounding>\n");
    for (const Item& it : kBox) item(it);
    inXml("</bounding>\n</spdom>\n");
    STRING browse;
    if (doctypes::TypedValue(Db, result, kBrowse.Field, &browse)) {
      if (xml) {
        browse.XmlEscape();
        browse.Replace("&gt;", " ");
        browse.Replace("&lt;", " ");
        browse.Replace("|", "</browsen>\n</browse>\n<browse>\n<browsen>");
        text += "<browse>\n<browsen>" + browse.Str() + "</browsen>\n</browse>\n";
      } else {
        item(kBrowse);
      }
    }
    inXml("</idinfo>\n");
    STRING indirect;
    if (xml && doctypes::TypedValue(Db, result, kIndirect.Field, &indirect)) {
      indirect.XmlEscape();
      text += "<spdoinfo>\n<indspref>" + indirect.Str() + "</indspref>\n</spdoinfo>\n";
    } else if (!xml) {
      item(kIndirect);
    }
    inXml("</metadata>\n");
  } else if (elementSet.CaseEquals("F")) {
    FullRecord(result, recordSyntax, out);
    return;
  } else {
    SGMLNORM::Present(result, elementSet, out);
    return;
  }
  *out = STRING(text);
}
