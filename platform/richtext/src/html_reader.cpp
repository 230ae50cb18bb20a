// The whitelisting HTML reader (html.h) over libxml2's HTML parser. It walks the parsed tree
// and takes into the model only what it knows: block and inline formatting, tables, fields
// (`span data-field`), links with a safe address and PNG or JPEG pictures given as data:
// addresses. Everything else either gives its text (unknown tags) or goes whole with its
// content (scripts, style sheets, frames, objects, forms' controls, media).
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "com/strings.h"
#include "crypto/base64.h"
#include "richtext/html.h"

namespace richtext {

namespace {

// Walk counts nesting from 0 at the top nodes of the tree and returns past this depth, so content
// nested deeper is left out and its recursion stays bounded.
constexpr int kMaxDepth = 200;

bool Is(const xmlNode* n, const char* name) { return n->name && xmlStrcasecmp(n->name, BAD_CAST name) == 0; }

// Gives an empty string both for a missing attribute and for one without a value; where the
// difference matters, callers ask HasAttr.
std::string Attr(const xmlNode* n, const char* name) {
  for (const xmlAttr* a = n->properties; a; a = a->next)
    if (a->name && xmlStrcasecmp(a->name, BAD_CAST name) == 0) {
      // libxml2 allocates this string and the caller owns it, hence the copy and the xmlFree. It
      // can be null, as for an attribute without a value.
      xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
      std::string s = v ? reinterpret_cast<const char*>(v) : "";
      xmlFree(v);
      return s;
    }
  return {};
}

bool HasAttr(const xmlNode* n, const char* name) {
  for (const xmlAttr* a = n->properties; a; a = a->next)
    if (a->name && xmlStrcasecmp(a->name, BAD_CAST name) == 0) return true;
  return false;
}

std::string Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// The declarations of a style attribute, names in lower case. A value that could load
// anything or run anything is left out whatever its property.
std::vector<std::pair<std::string, std::string>> Declarations(const std::string& style) {
  // Order and repeats are kept, so a caller that assigns while it loops lets the later declaration
  // win: "color:red;color:blue" ends blue.
  std::vector<std::pair<std::string, std::string>> out;
  std::size_t start = 0;
  while (start < style.size()) {
    std::size_t end = style.find(';', start);
    if (end == std::string::npos) end = style.size();
    const std::string decl = style.substr(start, end - start);
    // Moved on before any continue below, so a skipped piece, such as the empty one after a
    // closing semicolon, cannot hold up the loop.
    start = end + 1;
    const std::size_t colon = decl.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = com::AsciiLower(Trim(decl.substr(0, colon)));
    const std::string value = Trim(decl.substr(colon + 1));
    const std::string lower = com::AsciiLower(value);
    // The tests run on the lower-case copy, while the value kept has its own case, which font
    // names need. A backslash drops the value too, because a CSS escape could spell one of these
    // words in another way.
    if (lower.find("url(") != std::string::npos || lower.find("expression") != std::string::npos ||
        lower.find("@import") != std::string::npos || lower.find("behavior") != std::string::npos ||
        lower.find("javascript") != std::string::npos || lower.find('\\') != std::string::npos)
      continue;
    out.emplace_back(name, value);
  }
  return out;
}

// Gives 0xRRGGBB, or nothing for a form it does not know, so that callers can keep the colour they
// have.
std::optional<std::uint32_t> ParseColor(std::string_view text) {
  const std::string v = com::AsciiLower(Trim(text));
  auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  if (!v.empty() && v[0] == '#') {
    std::uint32_t c = 0;
    if (v.size() == 7) {
      for (std::size_t i = 1; i < 7; ++i) {
        if (hex(v[i]) < 0) return std::nullopt;
        c = c * 16 + hex(v[i]);
      }
      return c;
    }
    if (v.size() == 4) {
      for (std::size_t i = 1; i < 4; ++i) {
        if (hex(v[i]) < 0) return std::nullopt;
        // The short form doubles each digit, and 17 times a digit does that: "#f80" gives FF, 88,
        // 00, which is 0xFF8800.
        c = c * 256 + hex(v[i]) * 17;
      }
      return c;
    }
    return std::nullopt;
  }
  if (v.rfind("rgb(", 0) == 0) {
    int r = 0, g = 0, b = 0;
    // %d skips spaces before a number, so "rgb(255, 0, 0)" matches the first pattern; the second
    // takes the form without commas. Values out of range are clamped: 300 becomes 255 and -5
    // becomes 0.
    if (std::sscanf(v.c_str(), "rgb(%d,%d,%d)", &r, &g, &b) == 3 || std::sscanf(v.c_str(), "rgb(%d %d %d)", &r, &g, &b) == 3)
      return static_cast<std::uint32_t>(std::clamp(r, 0, 255) << 16 | std::clamp(g, 0, 255) << 8 | std::clamp(b, 0, 255));
    return std::nullopt;
  }
  static const std::pair<const char*, std::uint32_t> kNames[] = {
      {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},  {"green", 0x008000}, {"blue", 0x0000FF},
      {"gray", 0x808080},  {"grey", 0x808080},  {"silver", 0xC0C0C0}, {"maroon", 0x800000}, {"navy", 0x000080},
      {"yellow", 0xFFFF00}, {"purple", 0x800080}, {"orange", 0xFFA500}, {"teal", 0x008080}};
  for (const auto& [name, c] : kNames)
    if (v == name) return c;
  return std::nullopt;
}

// A length in twips: pt, px (at 96 per inch), in, cm, mm, em (of 12 pt); a bare number is pixels.
std::optional<int> ParseLength(std::string_view text) {
  const std::string v = com::AsciiLower(Trim(text));
  char* end = nullptr;
  const double n = std::strtod(v.c_str(), &end);
  // No number at all, as in "auto", gives nothing. strtod also reads "inf" and "nan", which must
  // not reach the conversion to int.
  if (end == v.c_str() || !std::isfinite(n)) return std::nullopt;
  const std::string unit = Trim(end);
  double tw;
  // A point is 20 twips and an inch 1440, so a pixel is 1440 / 96 = 15: "12pt" and "16px" both
  // give 240. Other units, percentages among them, give nothing.
  if (unit == "pt") tw = n * 20;
  else if (unit == "px" || unit.empty()) tw = n * 15;
  else if (unit == "in") tw = n * 1440;
  else if (unit == "cm") tw = n * 567;
  else if (unit == "mm") tw = n * 56.7;
  else if (unit == "em") tw = n * 240;
  else return std::nullopt;
  // Clamped to 22 inches either way before the cast, so that the value fits an int. The fraction
  // is cut off: "1.5px" is 22.5 and gives 22.
  return static_cast<int>(std::clamp(tw, -31680.0, 31680.0));
}

// The formatting in force at a point of the tree. Walk copies it for an element before changing
// it, so a change reaches the element's descendants but not its siblings. Indents are in twips.
struct Context {
  CharStyle style;
  Align align = Align::Left;
  int left = 0, first = 0, right = 0;
  bool bullet = false;
  bool pre = false;
};

// Builds the document while walking the tree. Inline content gathers in pending_ until Flush
// closes the paragraph and puts it in the current cell or, outside a cell, in the first section.
// An instance serves for one Run, which moves the document out.
class Reader {
 public:
  Document Run(std::string_view html) {
    doc_.Sections()[0].blocks.clear();
    // The length parameter is an int, so longer input is cut at INT32_MAX bytes. NONET keeps the
    // parser off the network. A null tree is no error here: the result is then a document with one
    // empty paragraph.
    htmlDocPtr tree = htmlReadMemory(html.data(), static_cast<int>(std::min<std::size_t>(html.size(), INT32_MAX)), nullptr, "utf-8",
                                     HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (tree) {
      Context c;
      for (xmlNode* n = tree->children; n; n = n->next) Walk(n, c, 0);
      xmlFreeDoc(tree);
    }
    // Text after the last block element has nothing else to close it.
    Flush();
    // The block list is not left empty, which also gives the caret at {0, 0} a paragraph to stand
    // in.
    if (doc_.Sections()[0].blocks.empty()) doc_.Sections()[0].blocks.push_back(Paragraph{});
    for (auto& b : doc_.Sections()[0].blocks)
      if (auto* p = std::get_if<Paragraph>(&b)) Tidy(*p);
    doc_.Changed();
    doc_.SetCaret({0, 0});
    return std::move(doc_);
  }

 private:
  // Shared by Walk and TextOf, so that these elements add nothing to a field's data either.
  static bool Dropped(const xmlNode* n) {
    static const char* kDropped[] = {"script", "style",  "head",   "title",    "iframe",   "frame",  "frameset",
                                     "object", "applet", "noscript", "template", "svg",    "math",   "audio",
                                     "video",  "canvas", "select", "textarea", "button", "noembed"};
    for (const char* d : kDropped)
      if (Is(n, d)) return true;
    return false;
  }
  // Elements without content of their own: the parser may hang what follows them under them,
  // so they go alone and what is under them stays.
  static bool DroppedVoid(const xmlNode* n) {
    static const char* kVoid[] = {"embed", "input", "param", "source", "track", "meta", "link", "base", "keygen", "area"};
    for (const char* d : kVoid)
      if (Is(n, d)) return true;
    return false;
  }
  // Walk breaks paragraphs around these, and Styles takes the align attribute and the side margins
  // from them alone. Lists and table parts are not among them: a list breaks through its items,
  // and Table_ closes paragraphs cell by cell.
  static bool IsBlock(const xmlNode* n) {
    static const char* kBlocks[] = {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "blockquote", "pre",
                                    "center", "address", "section", "article", "header", "footer", "dd", "dt", "hr"};
    for (const char* b : kBlocks)
      if (Is(n, b)) return true;
    return false;
  }

  // Takes the first face of a list without its quotes: "'Times New Roman', serif" gives Times New
  // Roman. A name already in the table is found whatever its case; a new one goes at the end, so
  // indexes given out earlier stay valid. An empty name gives 0.
  int FontIndex(const std::string& face) {
    std::string name = face;
    if (auto comma = name.find(','); comma != std::string::npos) name.resize(comma);
    name = Trim(name);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '\'' || c == '"'; }), name.end());
    if (name.empty()) return 0;
    auto& fonts = doc_.Fonts();
    for (std::size_t i = 0; i < fonts.size(); ++i)
      if (com::EqualsNoCase(fonts[i], name)) return static_cast<int>(i);
    fonts.push_back(name);
    return static_cast<int>(fonts.size()) - 1;
  }

  // The tag speaks first, then its attributes, then its style declarations, so the later source
  // wins: a b element with "font-weight:normal" comes out not bold.
  void Styles(const xmlNode* n, Context& c) {
    if (Is(n, "b") || Is(n, "strong")) c.style.bold = true;
    if (Is(n, "i") || Is(n, "em")) c.style.italic = true;
    if (Is(n, "u")) c.style.underline = true;
    if (Is(n, "center")) c.align = Align::Center;
    if (Is(n, "h1") || Is(n, "h2") || Is(n, "h3")) {
      c.style.bold = true;
      // In half points: 24, 18 and 14 points. The smaller headings just break the paragraph.
      c.style.halfPoints = Is(n, "h1") ? 48 : Is(n, "h2") ? 36 : 28;
    }
    if (Is(n, "pre")) c.pre = true;
    if (Is(n, "li")) c.bullet = true;
    // Added to the inherited indent, so nested quotes step in half an inch each; a margin-left
    // below replaces the sum instead.
    if (Is(n, "blockquote")) c.left += 720;
    if (Is(n, "font")) {
      if (auto color = ParseColor(Attr(n, "color"))) c.style.color = *color;
      if (HasAttr(n, "face")) c.style.font = FontIndex(Attr(n, "face"));
      // Half points for the sizes 1 to 7, so size "3" gives 24, which is 12 points. Relative sizes
      // such as "+1" are passed over.
      static constexpr int kSizes[] = {16, 20, 24, 28, 36, 48, 72};
      const std::string size = Trim(Attr(n, "size"));
      if (!size.empty() && size[0] >= '1' && size[0] <= '7' && size.size() == 1) c.style.halfPoints = kSizes[size[0] - '1'];
    }
    if (Is(n, "a")) {
      const std::string href = Trim(Attr(n, "href"));
      // A refused or missing address clears the link and does not leave an outer one in force. The
      // text stays.
      c.style.link = SafeLink(href) ? href : std::string();
    }
    const std::string align = com::AsciiLower(Attr(n, "align"));
    if (IsBlock(n) && !align.empty()) c.align = AlignOf(align, c.align);
    for (const auto& [name, value] : Declarations(Attr(n, "style"))) {
      const std::string v = com::AsciiLower(value);
      if (name == "color") {
        if (auto color = ParseColor(value)) c.style.color = *color;
      } else if (name == "font-family") {
        c.style.font = FontIndex(value);
      } else if (name == "font-size") {
        // Ten twips make a half point: "12pt" is 240 twips and gives 24. The lower bound lifts
        // "0.5pt", 10 twips, from 1 to 2.
        if (auto tw = ParseLength(value); tw && *tw > 0) c.style.halfPoints = std::clamp(*tw / 10, 2, 3276);
      } else if (name == "font-weight") {
        // atoi gives 0 for words, so "normal" turns bold off, as does any number below 600.
        c.style.bold = v == "bold" || v == "bolder" || std::atoi(v.c_str()) >= 600;
      } else if (name == "font-style") {
        c.style.italic = v == "italic" || v == "oblique";
      } else if (name == "text-decoration" || name == "text-decoration-line") {
        c.style.underline = v.find("underline") != std::string::npos;
      } else if (name == "text-align") {
        c.align = AlignOf(v, c.align);
      } else if (name == "margin-left" || name == "padding-left") {
        // Replaces the inherited indent, and for block elements alone. The padding the writer puts
        // on its ul is thereby passed over, and the bullet paragraph's indent comes from the
        // margin on its li.
        if (auto tw = ParseLength(value); tw && IsBlock(n)) c.left = *tw;
      } else if (name == "margin-right") {
        if (auto tw = ParseLength(value); tw && IsBlock(n)) c.right = *tw;
      } else if (name == "white-space") {
        // Covers "pre", "pre-wrap" and "pre-line"; any other value goes back to collapsing. The
        // writer puts "pre-wrap" on its paragraphs, so runs of spaces in them come back whole.
        c.pre = v.rfind("pre", 0) == 0;
      } else if (name == "text-indent") {
        if (auto tw = ParseLength(value)) c.first = *tw;
      }
    }
  }

  static Align AlignOf(const std::string& v, Align fallback) {
    if (v == "left") return Align::Left;
    if (v == "center" || v == "middle") return Align::Center;
    if (v == "right") return Align::Right;
    if (v == "justify") return Align::Justify;
    return fallback;
  }

  std::vector<Paragraph>* CellTarget() { return cell_ ? &cell_->paragraphs : nullptr; }

  void Flush() {
    // Without an open paragraph this does nothing, so callers may flush before and after a block
    // freely and an empty element adds no paragraph. A block holding just a br does open one; its
    // break is then taken off, which leaves an empty paragraph, the form the writer gives an empty
    // line.
    if (!open_) return;
    Paragraph p = std::move(pending_);
    pending_ = Paragraph{};
    open_ = false;
    // A closing line break shows nothing.
    if (!p.items.empty())
      if (auto* r = std::get_if<TextRun>(&p.items.back()); r && !r->text.empty() && r->text.back() == u'\u2028')
        r->text.pop_back();
    // Spaces that end a paragraph show nothing either.
    if (!p.items.empty())
      if (auto* r = std::get_if<TextRun>(&p.items.back()))
        while (!r->text.empty() && r->text.back() == u' ') r->text.pop_back();
    Tidy(p);
    if (auto* cell = CellTarget()) cell->push_back(std::move(p));
    else doc_.Sections()[0].blocks.push_back(std::move(p));
  }

  void Open(const Context& c) {
    // The first content decides: alignment, indents and bullet come from the context that opens
    // the paragraph, and later contexts do not change them.
    if (open_) return;
    open_ = true;
    pending_.align = c.align;
    pending_.leftIndentTw = c.left;
    pending_.firstIndentTw = c.first;
    pending_.rightIndentTw = c.right;
    pending_.bullet = c.bullet;
  }

  void Text(std::string_view utf8, const Context& c) {
    std::u16string t = com::Utf8ToUtf16(utf8);
    if (!c.pre) {
      std::u16string collapsed;
      for (char16_t ch : t) {
        const bool space = ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\f';
        if (space) {
          // At the start of this piece the character before it lies in an earlier run, so LastChar
          // is asked: "a " followed by " b" gives one space. A space at the start of a paragraph
          // or after a line break is dropped.
          if (collapsed.empty() ? (LastChar() == u' ' || LastChar() == 0) : collapsed.back() == u' ') continue;
          collapsed += u' ';
        } else {
          collapsed += ch;
        }
      }
      t = std::move(collapsed);
    } else {
      std::u16string kept;
      // A newline becomes the model's line break, U+2028. Carriage returns are marked with a zero
      // and erased in the next step, so that CR LF gives one break.
      for (char16_t ch : t) kept += ch == u'\n' ? u'\u2028' : ch == u'\r' ? u'\0' : ch;
      kept.erase(std::remove(kept.begin(), kept.end(), u'\0'), kept.end());
      t = std::move(kept);
    }
    if (t.empty()) return;
    // Reached for preformatted text alone, since collapsing has already removed leading spaces: a
    // single space between blocks does not start a paragraph.
    if (!open_ && t == u" ") return;
    Open(c);
    pending_.items.push_back(TextRun{std::move(t), c.style});
  }

  // The last character of the open paragraph, 0 at its start.
  char16_t LastChar() const {
    if (!open_) return 0;
    for (auto it = pending_.items.rbegin(); it != pending_.items.rend(); ++it) {
      if (auto* r = std::get_if<TextRun>(&*it)) {
        if (!r->text.empty()) return r->text.back() == u'\u2028' ? 0 : r->text.back();
      } else {
        // A picture or field counts as a visible character, so that a space after it is kept.
        return u'x';
      }
    }
    return 0;
  }

  // Joins the text below a node for a field's data, with white space as it stands in the source
  // and without the contents of dropped elements.
  std::string TextOf(const xmlNode* n) {
    std::string s;
    for (const xmlNode* k = n->children; k; k = k->next) {
      if (k->type == XML_TEXT_NODE && k->content) s += reinterpret_cast<const char*>(k->content);
      else if (k->type == XML_ELEMENT_NODE && !Dropped(k)) s += TextOf(k);
    }
    return s;
  }

  void Picture_(const xmlNode* n, const Context& c) {
    const std::string src = Trim(Attr(n, "src"));
    // The longest prefix tested has 23 characters, so lowering the first 40 is enough and spares a
    // copy of the whole picture. The data itself comes from src, as case matters in base64.
    const std::string lower = com::AsciiLower(src.substr(0, 40));
    std::string type;
    if (lower.rfind("data:image/png;base64,", 0) == 0) type = "png";
    else if (lower.rfind("data:image/jpeg;base64,", 0) == 0 || lower.rfind("data:image/jpg;base64,", 0) == 0) type = "jpeg";
    if (type.empty()) return;  // another address would load something from elsewhere
    Picture pic;
    pic.type = type;
    std::string data = src.substr(src.find(',') + 1);
    // Base64 may be wrapped over several lines, so white space goes before decoding.
    data.erase(std::remove_if(data.begin(), data.end(), [](unsigned char c) { return std::isspace(c); }), data.end());
    const auto bytes = crypto::FromBase64(data);
    if (!bytes) return;
    pic.bytes.assign(bytes->begin(), bytes->end());
    if (pic.bytes.empty()) return;
    // A bare number is in pixels: "96" gives 1440 twips. A missing or unreadable size gives 0, and
    // a size in the style below takes precedence where it can be read.
    pic.widthTw = ParseLength(Attr(n, "width")).value_or(0);
    pic.heightTw = ParseLength(Attr(n, "height")).value_or(0);
    for (const auto& [name, value] : Declarations(Attr(n, "style"))) {
      if (name == "width") pic.widthTw = ParseLength(value).value_or(pic.widthTw);
      if (name == "height") pic.heightTw = ParseLength(value).value_or(pic.heightTw);
      if (name == "float" && (com::AsciiLower(value) == "left" || com::AsciiLower(value) == "right")) pic.placement = Placement::Wrap;
    }
    pic.widthTw = std::max(0, pic.widthTw);
    pic.heightTw = std::max(0, pic.heightTw);
    // Opened after the picture has been accepted, so that a refused one leaves no empty paragraph
    // behind.
    Open(c);
    pending_.items.push_back(std::move(pic));
  }

  // Our own form of a paragraph with tabs (html.h): the cells' pieces joined by tabs, the stops
  // and the paragraph's indents and alignment from the table's attributes.
  void TabTable_(const xmlNode* n, const Context& c, int depth) {
    Flush();
    Context inner = c;
    // The writer's cells hold literal spaces, which collapsing would lose.
    inner.pre = true;
    const std::string para = Attr(n, "data-para");
    int values[3] = {0, 0, 0};
    std::size_t at = 0;
    // For "720,-360,0,center" the loop reads left 720, first line -360 and right 0, and leaves
    // `at` at "center". When the text runs out early, `at` goes one past its end: this stops the
    // loop, keeps the later substr in range and leaves the inherited alignment.
    for (int k = 0; k < 3 && at <= para.size(); ++k) {
      const std::size_t comma = para.find(',', at);
      values[k] = std::atoi(para.substr(at, comma == std::string::npos ? std::string::npos : comma - at).c_str());
      at = comma == std::string::npos ? para.size() + 1 : comma + 1;
    }
    inner.left = std::clamp(values[0], 0, kMaxTabTw);
    inner.first = std::clamp(values[1], -kMaxTabTw, kMaxTabTw);
    inner.right = std::clamp(values[2], 0, kMaxTabTw);
    if (at <= para.size()) inner.align = AlignOf(com::AsciiLower(Trim(para.substr(at))), Align::Left);
    Open(inner);
    // Has to follow Open, as the stops belong to the paragraph just opened.
    pending_.tabs = TabsOf(Attr(n, "data-tabs"));
    bool first = true;
    const xmlNode* row = n->children;
    while (row && !(row->type == XML_ELEMENT_NODE && Is(row, "tr"))) {
      // The parser may put the row in a body of the table.
      row = row->type == XML_ELEMENT_NODE && Is(row, "tbody") ? row->children : row->next;
    }
    for (const xmlNode* d = row ? row->children : nullptr; d; d = d->next) {
      // Gap cells are the writer's spacing between pieces; counting one would add a tab that the
      // paragraph did not have.
      if (d->type != XML_ELEMENT_NODE || !Is(d, "td") || HasAttr(d, "data-gap")) continue;
      if (!first) {
        CharStyle style = inner.style;
        // The tab takes the style of the last text run before it, so that it does not fall back to
        // the table's style in the middle of formatted text.
        for (auto it = pending_.items.rbegin(); it != pending_.items.rend(); ++it)
          if (auto* r = std::get_if<TextRun>(&*it)) {
            style = r->style;
            break;
          }
        // Has an effect just when a block inside the piece before has closed the paragraph.
        Open(inner);
        pending_.items.push_back(TextRun{u"\t", style});
      }
      first = false;
      for (const xmlNode* k = d->children; k; k = k->next) Walk(k, inner, depth + 1);
    }
    Open(inner);
    Flush();
  }

  // "2880r.,4320l": position, kind letter and leader character (html.h).
  static std::vector<TabStop> TabsOf(const std::string& text) {
    // "2880r.,4320l" gives a right stop at 2880 with dots and a left stop at 4320 without a
    // leader. An unknown kind letter counts as left.
    std::vector<TabStop> tabs;
    std::size_t at = 0;
    while (at < text.size() && tabs.size() < 64) {
      std::size_t comma = text.find(',', at);
      if (comma == std::string::npos) comma = text.size();
      const std::string part = text.substr(at, comma - at);
      at = comma + 1;
      TabStop t;
      std::size_t k = 0;
      while (k < part.size() && std::isdigit(static_cast<unsigned char>(part[k])) && k < 6) t.positionTw = t.positionTw * 10 + (part[k++] - '0');
      if (t.positionTw <= 0 || t.positionTw > kMaxTabTw) continue;
      if (k < part.size()) {
        const char kind = part[k++];
        t.align = kind == 'c' ? TabAlign::Center : kind == 'r' ? TabAlign::Right : kind == 'd' ? TabAlign::Decimal : TabAlign::Left;
      }
      if (k < part.size()) t.leader = part[k] == '.' ? TabLeader::Dots : part[k] == '-' ? TabLeader::Hyphens : part[k] == '_' ? TabLeader::Underline : TabLeader::None;
      // Stops stay in strictly rising order: after 2880, a stop at 1440 or again at 2880 is
      // dropped. The writer relies on this when it takes the first stop beyond a position.
      if (!tabs.empty() && tabs.back().positionTw >= t.positionTw) continue;
      tabs.push_back(t);
    }
    return tabs;
  }

  void Table_(const xmlNode* n, const Context& c, int depth) {
    // cell_ can point to one cell at a time, so tables do not nest in the model.
    if (cell_) {
      // A table in a cell: its cells' content joins the cell.
      for (const xmlNode* k = n->children; k; k = k->next) Walk(k, c, depth + 1);
      return;
    }
    // Text before the table must become a block before the table does, or it would follow it.
    Flush();
    Table table;
    // The lambda takes itself as a parameter in order to recurse. Rows of thead, tbody and tfoot
    // join one list in source order.
    auto rows = [&](auto&& self, const xmlNode* parent) -> void {
      for (const xmlNode* r = parent->children; r; r = r->next) {
        if (r->type != XML_ELEMENT_NODE) continue;
        if (Is(r, "thead") || Is(r, "tbody") || Is(r, "tfoot")) {
          self(self, r);
          continue;
        }
        if (!Is(r, "tr")) continue;
        Row row;
        // The last declaration decides: the writer's "height:20pt;min-height:20pt" ends with 400
        // twips and not exact, while "height:20pt" alone makes the row exact.
        for (const auto& [name, value] : Declarations(Attr(r, "style")))
          if (name == "height" || name == "min-height")
            if (auto tw = ParseLength(value); tw && *tw > 0) row.heightTw = *tw, row.exact = name == "height";
        for (const xmlNode* d = r->children; d; d = d->next) {
          if (d->type != XML_ELEMENT_NODE || !(Is(d, "td") || Is(d, "th"))) continue;
          Cell cell;
          // Starts from no paragraphs and no border, whatever a new Cell holds, so that the cell
          // shows what the markup gives it.
          cell.paragraphs.clear();
          cell.borderTw = 0;
          if (auto w = ParseLength(Attr(d, "width")); w && *w > 0) cell.widthTw = *w;
          for (const auto& [name, value] : Declarations(Attr(d, "style"))) {
            const std::string v = com::AsciiLower(value);
            if (name == "width") {
              if (auto w = ParseLength(value); w && *w > 0) cell.widthTw = *w;
            } else if (name == "vertical-align") {
              cell.valign = v == "middle" ? VAlign::Center : v == "bottom" ? VAlign::Bottom : VAlign::Top;
            } else if (name == "background-color" || name == "background") {
              if (auto col = ParseColor(value)) cell.shading = *col;
            } else if (name == "border") {
              // The first word is tried as the width and the last as the colour: "0.5pt solid
              // #ff0000" gives 10 twips and red. "none" reads as neither and changes nothing.
              std::size_t sp = v.find(' ');
              if (auto w = ParseLength(v.substr(0, sp)); w && *w > 0) cell.borderTw = *w;
              if (auto col = ParseColor(v.substr(v.rfind(' ') + 1))) cell.borderColor = *col;
            }
          }
          Context inner = c;
          inner.align = AlignOf(com::AsciiLower(Attr(d, "align")), Align::Left);
          if (Is(d, "th")) inner.style.bold = true;
          // From here Flush puts paragraphs into this cell. The Flush after the loop must come
          // before the pointer is reset, or the cell's last paragraph would land in the section,
          // and before the cell is moved into the row.
          cell_ = &cell;
          for (const xmlNode* k = d->children; k; k = k->next) Walk(k, inner, depth + 1);
          Flush();
          cell_ = nullptr;
          if (cell.paragraphs.empty()) cell.paragraphs.push_back(Paragraph{});
          row.cells.push_back(std::move(cell));
        }
        if (!row.cells.empty()) table.rows.push_back(std::move(row));
      }
    };
    rows(rows, n);
    if (!table.rows.empty()) doc_.Sections()[0].blocks.push_back(std::move(table));
  }

  void Walk(const xmlNode* n, const Context& parent, int depth) {
    if (depth > kMaxDepth) return;
    if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
      if (n->content) Text(reinterpret_cast<const char*>(n->content), parent);
      return;
    }
    // Comments, the document type and processing instructions end here; document nodes pass so
    // that their children are reached.
    if (n->type != XML_ELEMENT_NODE && n->type != XML_DOCUMENT_NODE && n->type != XML_HTML_DOCUMENT_NODE) return;
    if (n->type == XML_ELEMENT_NODE && Dropped(n)) return;
    if (n->type == XML_ELEMENT_NODE && DroppedVoid(n)) {
      for (const xmlNode* k = n->children; k; k = k->next) Walk(k, parent, depth + 1);
      return;
    }
    Context c = parent;
    if (n->type == XML_ELEMENT_NODE) {
      if (Is(n, "br")) {
        Open(c);
        pending_.items.push_back(TextRun{u"\u2028", c.style});
        return;
      }
      if (Is(n, "img")) return Picture_(n, c);
      // The data-tabs attribute marks the writer's table for a paragraph with tabs, which must
      // become a paragraph again.
      if (Is(n, "table")) return HasAttr(n, "data-tabs") ? TabTable_(n, c, depth) : Table_(n, c, depth);
      if (Is(n, "ul") || Is(n, "ol")) c.left = std::max(c.left, 0);
      Styles(n, c);
      if (Is(n, "span") && HasAttr(n, "data-field")) {
        Field f;
        f.name = Attr(n, "data-field");
        f.data = com::Utf8ToUtf16(TextOf(n));
        // A field has its own colour beside its style, so the colour moves there and the style
        // goes back to automatic. The writer passes the two separately in the same way.
        f.color = c.style.color;
        f.style = c.style;
        f.style.color = kAutoColor;
        f.style.link.clear();
        Open(c);
        pending_.items.push_back(std::move(f));
        // The children have already been read as the field's data; walking them too would repeat
        // the text beside the field.
        return;
      }
    }
    const bool block = n->type == XML_ELEMENT_NODE && IsBlock(n);
    // Closing before and after keeps a block's text apart from its neighbours: a div holding "a",
    // a p with "b", then "c" gives three paragraphs.
    if (block) Flush();
    for (const xmlNode* k = n->children; k; k = k->next) Walk(k, c, depth + 1);
    if (block) Flush();
  }

  Document doc_;
  // Its contents count while open_ is true; Flush resets both together.
  Paragraph pending_;
  bool open_ = false;
  // Not owned: it points to a local of Table_ while that cell's content is walked and is null
  // otherwise.
  Cell* cell_ = nullptr;
};

}  // namespace

Document ReadHtml(std::string_view html) { return Reader().Run(html); }

}  // namespace richtext
