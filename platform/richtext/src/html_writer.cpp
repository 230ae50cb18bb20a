// The HTML writer (html.h): inline styles only, so that the markup survives mail programs
// that drop style sheets. Fields are spans with the field's name in `data-field`, so that the
// reader gives them back as fields; their data is escaped like any text.
#include <cstdio>

#include "com/strings.h"
#include "crypto/base64.h"
#include "richtext/html.h"

namespace richtext {

namespace {

std::string Pt(int twips) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%gpt", twips / 20.0);
  return buf;
}

std::string Hex(std::uint32_t c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", c & 0xFFFFFF);
  return buf;
}

// A font face inside a style attribute: only characters that cannot end the value.
std::string FaceName(std::string_view face) {
  std::string out;
  for (char c : face)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-' || c == '_') out += c;
  return out.empty() ? "Arial" : out;
}

class Writer {
 public:
  Writer(const Document& doc, const HtmlOptions& o) : doc_(doc), options_(o) {}

  std::string Run() {
    const auto& sections = doc_.Sections();
    if (options_.page || options_.print) {
      out_ += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">";
      if (options_.print) {
        out_ += "<style>";
        for (std::size_t s = 0; s < sections.size(); ++s) PageRule(s, sections[s].page);
        out_ += "body{margin:0}</style>";
      }
      out_ += "</head><body>";
    }
    for (std::size_t s = 0; s < sections.size(); ++s) {
      const PageSetup& page = sections[s].page;
      out_ += "<div";
      if (options_.print) {
        const int width = std::max(1440, page.widthTw - page.marginLeftTw - page.marginRightTw);
        out_ += " style=\"page:s" + std::to_string(s) + ";width:" + Pt(width);
        if (s > 0) out_ += ";break-before:page;page-break-before:always";
        out_ += "\"";
      }
      out_ += ">";
      if (options_.print && !sections[s].header.empty()) {
        out_ += "<div style=\"margin-bottom:12pt\">";
        for (const auto& p : sections[s].header) ParagraphHtml(p, true);
        out_ += "</div>";
      }
      if (options_.surface && options_.stories) Story(s, "header", sections[s].header);
      for (const auto& b : sections[s].blocks) {
        if (auto* p = std::get_if<Paragraph>(&b)) ParagraphHtml(*p);
        else if (auto* t = std::get_if<Table>(&b)) TableHtml(*t);
        else out_ += "<div style=\"page-break-after:always;break-after:page\"></div>";
      }
      if (options_.surface && options_.stories) Story(s, "footer", sections[s].footer);
      if (options_.print && !sections[s].footer.empty()) {
        out_ += "<div style=\"margin-top:12pt\">";
        for (const auto& p : sections[s].footer) ParagraphHtml(p, true);
        out_ += "</div>";
      }
      out_ += "</div>\n";
    }
    if (options_.page || options_.print) out_ += "</body></html>\n";
    return std::move(out_);
  }

 private:
  // A header or footer in the editing view: shown, not editable in place (an empty one is
  // not shown).
  void Story(std::size_t s, const char* kind, const std::vector<Paragraph>& story) {
    if (story.empty()) return;
    out_ += std::string("<div class=\"bv-rt-story\" contenteditable=\"false\" data-story=\"") + kind +
            "\" data-section=\"" + std::to_string(s) + "\">";
    for (const auto& p : story) ParagraphHtml(p, true);
    out_ += "</div>";
  }

  void PageRule(std::size_t s, const PageSetup& p) {
    const std::string rule = "{size:" + Pt(p.widthTw) + " " + Pt(p.heightTw) + ";margin:" + Pt(p.marginTopTw) + " " +
                             Pt(p.marginRightTw) + " " + Pt(p.marginBottomTw) + " " + Pt(p.marginLeftTw) + "}";
    if (s == 0) out_ += "@page" + rule;
    out_ += "@page s" + std::to_string(s) + rule;
  }

  std::string StyleOf(const CharStyle& s, std::uint32_t color) const {
    std::string st = "font-family:'" + FaceName(s.font >= 0 && s.font < static_cast<int>(doc_.Fonts().size()) ? doc_.Fonts()[s.font] : "Arial") +
                     "';font-size:" + Pt(s.halfPoints * 10);
    if (s.bold) st += ";font-weight:bold";
    if (s.italic) st += ";font-style:italic";
    if (s.underline) st += ";text-decoration:underline";
    if (color != kAutoColor) st += ";color:" + Hex(color);
    return st;
  }

  void ParagraphHtml(const Paragraph& p, bool story = false) {
    static constexpr const char* kAlign[] = {"left", "center", "right", "justify"};
    const std::string line = options_.surface && !story ? " data-line=\"" + std::to_string(line_++) + "\"" : "";
    std::string st = "margin:0;white-space:pre-wrap";
    if (p.align != Align::Left) st += std::string(";text-align:") + kAlign[static_cast<int>(p.align)];
    if (p.leftIndentTw) st += ";margin-left:" + Pt(p.leftIndentTw);
    if (p.rightIndentTw) st += ";margin-right:" + Pt(p.rightIndentTw);
    if (p.firstIndentTw) st += ";text-indent:" + Pt(p.firstIndentTw);
    if (p.bullet) out_ += "<ul style=\"margin:0;padding-left:18pt\"><li" + line + " style=\"" + st + "\">";
    else out_ += "<p" + line + " style=\"" + st + "\">";
    for (const auto& i : p.items) {
      if (auto* r = std::get_if<TextRun>(&i)) {
        const bool link = !r->style.link.empty() && SafeLink(r->style.link);
        if (link) out_ += "<a href=\"" + HtmlEscape(com::Utf8ToUtf16(r->style.link)) + "\">";
        out_ += "<span style=\"" + StyleOf(r->style, r->style.color) + "\">";
        out_ += Text(r->text);
        out_ += "</span>";
        if (link) out_ += "</a>";
      } else if (auto* f = std::get_if<Field>(&i)) {
        if (options_.surface)
          out_ += "<span class=\"bv-field\" contenteditable=\"false\" data-len=\"" + std::to_string(f->data.size()) + "\"";
        else
          out_ += "<span";
        out_ += " data-field=\"" + HtmlEscape(com::Utf8ToUtf16(f->name)) + "\" style=\"" +
                StyleOf(f->style, f->color) + "\">" + Text(f->data) + "</span>";
      } else {
        const auto& pic = std::get<Picture>(i);
        out_ += "<img src=\"data:image/" + std::string(pic.type == "jpeg" ? "jpeg" : "png") + ";base64," +
                crypto::Base64(pic.bytes) + "\" width=\"" + std::to_string(pic.widthTw / 15) + "\" height=\"" +
                std::to_string(pic.heightTw / 15) + "\"";
        if (pic.placement == Placement::Wrap) out_ += " style=\"float:left\"";
        if (options_.surface) out_ += " data-len=\"1\"";
        out_ += " alt=\"\">";
      }
    }
    if (p.items.empty()) out_ += options_.surface ? "<br data-len=\"0\">" : "<br>";
    out_ += p.bullet ? "</li></ul>" : "</p>";
  }

  std::string Text(std::u16string_view t) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= t.size(); ++i) {
      if (i < t.size() && t[i] != u'\u2028') continue;
      out += HtmlEscape(t.substr(start, i - start));
      if (i < t.size()) out += options_.surface ? "<br data-len=\"1\">" : "<br>";
      start = i + 1;
    }
    return out;
  }

  void TableHtml(const Table& t) {
    out_ += "<table cellspacing=\"0\" cellpadding=\"0\" style=\"border-collapse:collapse\">";
    static constexpr const char* kV[] = {"top", "middle", "bottom"};
    for (const auto& r : t.rows) {
      out_ += "<tr";
      // A row's height is what the browser keeps at least (min-height does nothing on rows);
      // min-height says so to the reader: an exact row has its height on its cells too.
      if (r.heightTw)
        out_ += " style=\"height:" + Pt(r.heightTw) + (r.exact ? std::string() : ";min-height:" + Pt(r.heightTw)) + "\"";
      out_ += ">";
      for (const auto& c : r.cells) {
        std::string st = "width:" + Pt(c.widthTw) + ";vertical-align:" + kV[static_cast<int>(c.valign)] + ";padding:0 5.4pt";
        if (c.borderTw > 0) st += ";border:" + Pt(c.borderTw) + " solid " + Hex(c.borderColor);
        if (c.shading != kAutoColor) st += ";background-color:" + Hex(c.shading);
        if (r.exact && r.heightTw) st += ";height:" + Pt(r.heightTw);
        // Text turned upwards reads from the bottom; downwards is the vertical writing mode.
        if (c.rotation == 90) st += ";writing-mode:vertical-rl;transform:rotate(180deg)";
        if (c.rotation == 270) st += ";writing-mode:vertical-rl";
        out_ += "<td style=\"" + st + "\">";
        for (const auto& p : c.paragraphs) ParagraphHtml(p);
        out_ += "</td>";
      }
      out_ += "</tr>";
    }
    out_ += "</table>";
  }

  const Document& doc_;
  HtmlOptions options_;
  std::string out_;
  int line_ = 0;

 public:
  std::string Line(int line) {
    const Paragraph* p = doc_.LineParagraph(line);
    if (!p) return {};
    line_ = line;
    ParagraphHtml(*p);
    return std::move(out_);
  }
};

}  // namespace

std::string HtmlEscape(std::u16string_view text) { return com::EscapeMarkup(com::Utf16ToUtf8(text)); }

bool SafeLink(std::string_view url) {
  std::size_t i = 0;
  while (i < url.size() && static_cast<unsigned char>(url[i]) <= 0x20) ++i;
  const std::string_view rest = url.substr(i);
  // Control characters or spaces inside the scheme are a way to hide it.
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string scheme = com::AsciiLower(rest.substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "mailto") return false;
  for (char c : rest)
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '<' || c == '>') return false;
  return true;
}

std::string WriteHtml(const Document& doc, const HtmlOptions& options) { return Writer(doc, options).Run(); }

std::string WriteLineHtml(const Document& doc, int line) {
  HtmlOptions o;
  o.surface = true;
  return Writer(doc, o).Line(line);
}

}  // namespace richtext
