// The help page frame and the escaping of the texts put into help pages.
#include "qvhlpmod/PageFrame.h"

#include "com/strings.h"

namespace qvhlpmod {

// Leaves two nested tables open, the outer one and the body's, with a row and a cell in both; the
// page's text goes next and PageFooter must follow to close them.
std::string PageHeader(std::string_view title) {
  return "<table cellpadding=0 cellspacing=0 height=100% width=100%><tr><td height=10><table border=\"0\" "
         "cellpadding=\"0\" width=\"100%\" cellspacing=\"0\" class=\"help-title\">"
         "<tr><td>"
         "<b>" + HtmlText(title) + "</b>"
         "</td></tr></table></td></tr><tr><td>"
         "<table border=\"0\" cellpadding=\"0\" width=\"100%\" height=100% cellspacing=\"5\" class=\"help-body\">"
         "<tr><td valign=top>";
}

std::string PageFooter() { return "</td></tr></table></td></tr></table>"; }

std::string HtmlText(std::string_view text) { return com::EscapeMarkup(text); }

std::string UriComponent(std::string_view text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Unsigned, so that a UTF-8 byte above 127 cannot give a negative index into the digits: "é"
    // becomes "%C3%A9".
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string ScriptString(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    // A raw line end would break off the script's string literal, so it is dropped.
    if (c == '\r' || c == '\n') continue;
    out += c;
  }
  return out;
}

std::string SearchHitLink(std::string_view key, std::string_view title, std::string_view searched) {
  // The escapes are layered from the inside out: percent-encoding for the searched words, which
  // leaves no quote or backslash in them, script escaping for the key, then HtmlText over the
  // whole call because it stands in an attribute.
  const std::string call = "ShowDocument('" + ScriptString(key) + "&q=" + UriComponent(searched) + "'); return false";
  return "<a class=\"help-body\" href=\"#\" onclick=\"" + HtmlText(call) + "\" style=\"margin-bottom:30\">" +
         HtmlText(title) + "</a><br><br>";
}

}  // namespace qvhlpmod
