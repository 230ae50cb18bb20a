// The HTML writer (html.h): inline styles only, so that the markup survives mail programs
// that drop style sheets. Fields are spans with the field's name in `data-field`, so that the
// reader gives them back as fields; their data is escaped like any text.
#include <algorithm>
#include <cstdio>
#include <limits>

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

// A paragraph's stops as the editing view's script and the reader take them: position, kind
// letter (l, c, r, d) and the leader's character, comma-separated ("2880r.,4320l").
std::string TabsText(const std::vector<TabStop>& tabs) {
  std::string out;
  for (const TabStop& t : tabs) {
    if (!out.empty()) out += ',';
    out += std::to_string(t.positionTw);
    out += "lcrd"[static_cast<int>(t.align)];
    if (t.leader != TabLeader::None) out += ".-_"[static_cast<int>(t.leader) - 1];
  }
  return out;
}

bool HasTab(const Paragraph& p) {
  for (const auto& i : p.items)
    if (auto* r = std::get_if<TextRun>(&i); r && r->text.find(u'\t') != std::u16string::npos) return true;
  return false;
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
    const bool stories = options_.surface && (options_.stories || options_.editing);
    const bool numberBody = options_.surface && !options_.editing;
    for (std::size_t s = 0; s < sections.size(); ++s) {
      if (options_.print && options_.section >= 0 && static_cast<int>(s) != options_.section) continue;
      const PageSetup& page = sections[s].page;
      width_ = std::max(1440, page.widthTw - page.marginLeftTw - page.marginRightTw);
      out_ += "<div";
      if (options_.print) {
        out_ += " style=\"page:s" + std::to_string(s) + ";width:" + Pt(width_);
        if (s > 0 && options_.section < 0) out_ += ";break-before:page;page-break-before:always";
        out_ += "\"";
      }
      out_ += ">";
      // Printed as one, each section's header and footer stand at its start and end.
      if (options_.print && options_.section < 0 && !StoryShowsNothing(sections[s].header)) {
        out_ += "<div style=\"margin-bottom:12pt\">";
        for (const auto& p : sections[s].header) ParagraphHtml(p, false);
        out_ += "</div>";
      }
      if (stories) Story(s, false, sections[s].header);
      // While a story is edited the body is only shown.
      if (options_.editing) out_ += "<div class=\"bv-rt-body\" contenteditable=\"false\">";
      for (const auto& b : sections[s].blocks) {
        if (auto* p = std::get_if<Paragraph>(&b)) ParagraphHtml(*p, numberBody);
        else if (auto* t = std::get_if<Table>(&b)) TableHtml(*t, numberBody);
        else out_ += "<div style=\"page-break-after:always;break-after:page\"></div>";
      }
      if (options_.editing) out_ += "</div>";
      if (stories) Story(s, true, sections[s].footer);
      if (options_.print && options_.section < 0 && !StoryShowsNothing(sections[s].footer)) {
        out_ += "<div style=\"margin-top:12pt\">";
        for (const auto& p : sections[s].footer) ParagraphHtml(p, false);
        out_ += "</div>";
      }
      out_ += "</div>\n";
    }
    if (options_.page || options_.print) out_ += "</body></html>\n";
    return std::move(out_);
  }

 private:
  // A header or footer in the editing view: shown (an empty one is not), or edited in place,
  // its paragraphs then the lines.
  void Story(std::size_t s, bool footer, const std::vector<Paragraph>& story) {
    const bool edited = options_.editing && *options_.editing == StoryRef{static_cast<int>(s), footer};
    // While one story of a section is edited the other shows, empty or not, to be reached.
    const bool sibling = options_.editing && options_.editing->section == static_cast<int>(s) && !edited;
    if (!edited && !sibling && StoryShowsNothing(story)) return;
    out_ += std::string("<div class=\"bv-rt-story") + (edited ? " bv-rt-editing\"" : "\" contenteditable=\"false\"") +
            " data-story=\"" + (footer ? "footer" : "header") + "\" data-section=\"" + std::to_string(s) + "\">";
    for (const auto& p : story) ParagraphHtml(p, edited);
    if (sibling && StoryShowsNothing(story)) out_ += std::string("<p class=\"bv-rt-empty\">") + (footer ? "Footer" : "Header") + "</p>";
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

  void ParagraphHtml(const Paragraph& p, bool numbered) {
    static constexpr const char* kAlign[] = {"left", "center", "right", "justify"};
    if (!options_.surface && !p.bullet && HasTab(p)) return TabParagraphHtml(p);
    std::string line = numbered ? " data-line=\"" + std::to_string(line_++) + "\"" : "";
    if (options_.surface && !p.tabs.empty()) line += " data-tabs=\"" + TabsText(p.tabs) + "\"";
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

  void ItemsHtml(const std::vector<Inline>& items) {
    Paragraph part;
    part.items = items;
    const std::size_t at = out_.size();
    ParagraphHtml(part, false);
    // Only the inside of the paragraph: its text, fields and pictures.
    std::string inner = out_.substr(at);
    out_.resize(at);
    const auto open = inner.find('>');
    const auto close = inner.rfind("</p>");
    if (open != std::string::npos && close != std::string::npos && close > open) inner = inner.substr(open + 1, close - open - 1);
    if (inner == "<br>") inner.clear();
    out_ += inner;
  }

  // A paragraph with tabs outside the editing view: a table of one row whose cells stand where
  // the stops put the pieces of text (each tab to the paragraph's next stop, beyond them to
  // the next multiple of the default), text at a right or decimal stop ending there, at a
  // centred one centred on it. A piece wider than its cell widens it.
  void TabParagraphHtml(const Paragraph& p) {
    // The pieces between the tabs.
    std::vector<std::vector<Inline>> pieces(1);
    for (const auto& i : p.items) {
      const auto* r = std::get_if<TextRun>(&i);
      if (!r) {
        pieces.back().push_back(i);
        continue;
      }
      std::size_t start = 0;
      for (std::size_t k = 0; k <= r->text.size(); ++k) {
        if (k < r->text.size() && r->text[k] != u'\t') continue;
        if (k > start) pieces.back().push_back(TextRun{r->text.substr(start, k - start), r->style});
        if (k < r->text.size()) pieces.emplace_back();
        start = k + 1;
      }
    }
    constexpr double kOpen = std::numeric_limits<double>::infinity();
    struct Slot {
      double at, left, right;
      TabAlign align;
    };
    const double origin = std::min(p.leftIndentTw, p.leftIndentTw + p.firstIndentTw);
    const double start = p.leftIndentTw + p.firstIndentTw;
    const double end = std::max<double>(start, width_ - p.rightIndentTw);
    std::vector<Slot> slots{{start, start, kOpen, TabAlign::Left}};
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      const double after = slots.back().at;
      TabStop stop{static_cast<int>((static_cast<int>(after) / kDefaultTabTw + 1) * kDefaultTabTw)};
      for (const TabStop& t : p.tabs)
        if (t.positionTw > after) {
          stop = t;
          break;
        }
      const double a = stop.positionTw;
      slots.push_back({a, stop.align == TabAlign::Left ? a : -kOpen, stop.align == TabAlign::Right || stop.align == TabAlign::Decimal ? a : kOpen, stop.align});
    }
    // Neighbours share what lies between them: an open side meets the other's fixed one, two
    // open sides meet halfway.
    for (std::size_t k = 0; k + 1 < slots.size(); ++k) {
      Slot& x = slots[k];
      Slot& y = slots[k + 1];
      const bool xOpen = x.right == kOpen, yOpen = y.left == -kOpen;
      if (xOpen && yOpen) x.right = y.left = (x.at + y.at) / 2;
      else if (xOpen) x.right = y.left;
      else if (yOpen) y.left = x.right;
    }
    if (slots.back().right == kOpen) slots.back().right = std::max(end, slots.back().at);
    double cursor = origin;
    static constexpr const char* kAlignNames[] = {"left", "center", "right", "justify"};
    out_ += "<table data-tabs=\"" + TabsText(p.tabs) + "\" data-para=\"" + std::to_string(p.leftIndentTw) + "," +
            std::to_string(p.firstIndentTw) + "," + std::to_string(p.rightIndentTw) + "," + kAlignNames[static_cast<int>(p.align)] +
            "\" cellspacing=\"0\" cellpadding=\"0\" style=\"border-collapse:collapse;margin-left:" +
            Pt(static_cast<int>(origin)) + "\"><tr>";
    static constexpr const char* kAlign[] = {"left", "center", "right", "right"};
    for (std::size_t k = 0; k < slots.size(); ++k) {
      Slot& s = slots[k];
      if (s.align == TabAlign::Center) {
        const double half = std::max(0.0, std::min(s.at - s.left, s.right - s.at));
        s.left = s.at - half, s.right = s.at + half;
      }
      s.left = std::max(s.left, cursor);
      s.right = std::max(s.right, s.left);
      if (s.left - cursor >= 1) out_ += "<td data-gap=\"\" style=\"width:" + Pt(static_cast<int>(s.left - cursor)) + ";padding:0\"></td>";
      out_ += "<td style=\"width:" + Pt(static_cast<int>(s.right - s.left)) + ";padding:0;vertical-align:top;white-space:pre-wrap;text-align:" +
              kAlign[static_cast<int>(s.align)] + "\">";
      ItemsHtml(pieces[k]);
      out_ += "</td>";
      cursor = s.right;
    }
    out_ += "</tr></table>";
  }

  std::string Text(std::u16string_view t) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= t.size(); ++i) {
      if (i < t.size() && t[i] != u'\u2028' && !(options_.surface && t[i] == u'\t')) continue;
      out += HtmlEscape(t.substr(start, i - start));
      // A tab in the editing view: an atom the page's script makes as wide as the stops say.
      if (i < t.size() && t[i] == u'\t') out += "<span class=\"bv-tab\" data-len=\"1\"></span>";
      else if (i < t.size()) out += options_.surface ? "<br data-len=\"1\">" : "<br>";
      start = i + 1;
    }
    return out;
  }

  void TableHtml(const Table& t, bool numbered) {
    const int sectionWidth = width_;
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
        width_ = std::max(1, c.widthTw - 216);  // inside the cell's padding
        for (const auto& p : c.paragraphs) ParagraphHtml(p, numbered);
        width_ = sectionWidth;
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
  int width_ = 9360;  // the text's width where the writer is: the section's, or a cell's

 public:
  std::string Line(int line) {
    const Paragraph* p = doc_.LineParagraph(line);
    if (!p) return {};
    line_ = line;
    ParagraphHtml(*p, true);
    return std::move(out_);
  }

  // One page of the section's paper, its header and footer at their distances.
  std::string StoryPage(int section) {
    if (section < 0 || section >= doc_.SectionCount()) return {};
    const Section& s = doc_.Sections()[section];
    if (StoryShowsNothing(s.header) && StoryShowsNothing(s.footer)) return {};
    const PageSetup& pg = s.page;
    width_ = std::max(1440, pg.widthTw - pg.marginLeftTw - pg.marginRightTw);
    // A little short of the paper, so that rounding never makes a second page.
    out_ += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>@page{size:" + Pt(pg.widthTw) + " " + Pt(pg.heightTw) +
            ";margin:0}body{margin:0}</style></head><body><div style=\"position:relative;overflow:hidden;width:" + Pt(pg.widthTw - 20) +
            ";height:" + Pt(pg.heightTw - 20) + "\">";
    const std::string box = "position:absolute;left:" + Pt(pg.marginLeftTw) + ";width:" + Pt(width_);
    if (!StoryShowsNothing(s.header)) {
      out_ += "<div style=\"" + box + ";top:" + Pt(pg.headerTw) + "\">";
      for (const auto& p : s.header) ParagraphHtml(p, false);
      out_ += "</div>";
    }
    if (!StoryShowsNothing(s.footer)) {
      out_ += "<div style=\"" + box + ";bottom:" + Pt(std::max(0, pg.footerTw - 20)) + "\">";
      for (const auto& p : s.footer) ParagraphHtml(p, false);
      out_ += "</div>";
    }
    out_ += "</div></body></html>\n";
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

std::string WriteStoryPageHtml(const Document& doc, int section) {
  HtmlOptions o;
  o.print = true;
  return Writer(doc, o).StoryPage(section);
}

std::string WriteLineHtml(const Document& doc, int line) {
  HtmlOptions o;
  o.surface = true;
  return Writer(doc, o).Line(line);
}

}  // namespace richtext
