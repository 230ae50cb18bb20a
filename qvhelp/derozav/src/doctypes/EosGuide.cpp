#include "doctypes/EosGuide.h"

#include <string>

#include "doctypes/Common.h"
#include "doctypes/HtmlTag.h"

EOS_GUIDE::EOS_GUIDE(IDBOBJ* db) : DOCTYPE(db), Source(doctypes::Option(db, "SOURCE")) {}

void EOS_GUIDE::ParseFields(RECORD* record) {
  if (!record) return;
  HTMLTAG::ScanHead(Db, record, {"EOS_GUIDE::ParseFields(): Failed to open file", true, true});
}

namespace {
// A path written below a mirror's "http/<host>/" folder, as the page's URL; a host "name_port"
// stands for "name:port".
void MirrorUrl(STRING* path) {
  const int at = path->Search("http/");
  if (!at) return;
  std::string rest = path->Str().substr(static_cast<size_t>(at - 1 + 5));
  const size_t slash = rest.find('/');
  std::string host = rest.substr(0, slash);
  const std::string remainder = slash == std::string::npos ? "" : rest.substr(slash);
  const size_t underscore = host.rfind('_');
  const size_t dot = host.rfind('.');
  if (underscore != std::string::npos && (dot == std::string::npos || underscore > dot)) host[underscore] = ':';
  *path = STRING("http://" + host + remainder);
}
}  // namespace

void EOS_GUIDE::ResultElement(const RESULT& result, const STRING& title, const STRING& link, STRING* out) const {
  STRING key;
  result.GetKey(&key);
  std::string text = "\t\t\t<derozav:result docid=\"";
  if (result.GetDbIndex() > 0) text += std::to_string(result.GetDbIndex()) + ":";
  text += key.Str() + "\" status=\"OK\" source=\"" + Source.Str() + "\">\n";
  text += "\t\t\t\t<derozav:field type=\"title\">" + title.Str() + "</derozav:field>\n";
  text += "\t\t\t\t<derozav:field type=\"documenturl\">\n";
  text += "\t\t\t\t\t<xlink type=\"link\" ref=\"" + link.Str() + "\" />\n";
  text += "\t\t\t\t</derozav:field>\n\t\t\t</derozav:result>\n";
  *out = STRING(text);
}

void EOS_GUIDE::Present(const RESULT& result, const STRING& elementSet, const STRING& recordSyntax, STRING* out) {
  *out = "";
  if (elementSet == "F") {
    result.GetRecordData(out);
    return;
  }
  if (elementSet != "R" && elementSet != "B") {
    DOCTYPE::Present(result, elementSet, out);
    return;
  }
  STRING title, path, name;
  if (!doctypes::ListValue(Db, result, "TITLE", &title)) title = "(title not found)";
  result.GetPath(&path);
  result.GetFileName(&name);
  const bool xml = recordSyntax.CaseEquals("XML");
  if (elementSet == "R") {
    if (path.Search("http/")) path.EraseBefore(path.Search('/'));
    STRING link(path);
    link.Cat(name);
    if (xml) {
      title.XmlEscape();
      ResultElement(result, title, link, out);
    } else {
      *out = STRING("TITLE=" + title.Str() + "\nLINK=" + link.Str() + "\nSOURCE=" + Source.Str());
    }
    return;
  }
  title.TrimLeading();
  if (xml) {
    MirrorUrl(&path);
    STRING link(path);
    link.Cat(name);
    title.XmlEscape();
    ResultElement(result, title, link, out);
  } else {
    *out = STRING(Source.Str() + ": " + title.Str());
  }
}
