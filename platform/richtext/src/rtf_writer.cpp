// The RTF writer (rtf.h). Each run is a group of its own that states its whole formatting, so
// a reader never depends on what came before; each paragraph starts with \pard and states
// its properties; sections carry their own page setup (\sectd … \pgwsxn …).
#include <map>

#include "com/strings.h"
#include "richtext/html.h"
#include "richtext/rtf.h"

namespace richtext {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Builds the text front to back in out_. Run collects the colours first, because the colour table
// stands in the header, before the text that refers to it. A Writer serves one Run, which moves
// the text out, and holds the document by reference only, so it must not outlive it.
class Writer {
 public:
  explicit Writer(const Document& doc) : doc_(doc) {}

  std::string Run() {
    CollectColors();
    const PageSetup& first = doc_.Sections().front().page;
    out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (std::size_t i = 0; i < doc_.Fonts().size(); ++i) {
      out_ += "{\\f" + std::to_string(i) + "\\fnil ";
      out_ += RtfEscape(com::Utf8ToUtf16(doc_.Fonts()[i]));
      out_ += ";}";
    }
    // The lone semicolon is entry 0, the automatic colour, so the collected colours start at 1.
    // Each is packed as 0xRRGGBB: 0x008000 comes out as \red0\green128\blue0.
    out_ += "}{\\colortbl;";
    for (std::uint32_t c : colorList_)
      out_ += "\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
              std::to_string(c & 0xFF) + ";";
    out_ += "}\n";
    PageWords(first, false);
    out_ += "\n";
    const auto& sections = doc_.Sections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
      if (s > 0) out_ += "\\sect\n";
      out_ += "\\sectd";
      PageWords(sections[s].page, true);
      out_ += "\n";
      // A section takes the header and footer of the one before unless it states its own.
      const Section* before = s > 0 ? &sections[s - 1] : nullptr;
      // An empty line left from editing a story in place is no story.
      const auto shown = [](const std::vector<Paragraph>& story) { return !StoryShowsNothing(story); };
      // An empty group is written to stop a header from carrying over. If section 0 has one and
      // sections 1 and 2 have none, section 1 writes the empty group and section 2 writes nothing,
      // since it then takes over section 1's empty one.
      if (shown(sections[s].header) || (before && shown(before->header))) Story("header", shown(sections[s].header) ? sections[s].header : std::vector<Paragraph>{});
      if (shown(sections[s].footer) || (before && shown(before->footer))) Story("footer", shown(sections[s].footer) ? sections[s].footer : std::vector<Paragraph>{});
      const auto& blocks = sections[s].blocks;
      for (std::size_t b = 0; b < blocks.size(); ++b) {
        const bool last = b + 1 == blocks.size();
        if (auto* p = std::get_if<Paragraph>(&blocks[b])) {
          ParagraphText(*p, false);
          // The last paragraph of a section gets no \par: \sect or the end of the file closes it,
          // and a \par would leave an empty paragraph behind it.
          if (!last) out_ += "\\par\n";
        } else if (auto* t = std::get_if<Table>(&blocks[b])) {
          TableText(*t);
        } else {
          out_ += "\\page\n";
        }
      }
    }
    out_ += "}";
    return std::move(out_);
  }

 private:
  void CollectColors() {
    // A colour's number is the list's size after the push, so the first gets 1, matching the table
    // written in Run. A repeated colour keeps its first number.
    auto add = [&](std::uint32_t c) {
      if (c == kAutoColor || colors_.count(c)) return;
      colorList_.push_back(c);
      colors_[c] = static_cast<int>(colorList_.size());
    };
    auto addPara = [&](const Paragraph& p) {
      for (const auto& i : p.items) {
        if (auto* r = std::get_if<TextRun>(&i)) add(r->style.color);
        else if (auto* f = std::get_if<Field>(&i)) add(f->color), add(f->style.color);
      }
    };
    for (const auto& s : doc_.Sections()) {
      for (const auto& p : s.header) addPara(p);
      for (const auto& p : s.footer) addPara(p);
      for (const auto& b : s.blocks) {
        if (auto* p = std::get_if<Paragraph>(&b)) addPara(*p);
        else if (auto* t = std::get_if<Table>(&b))
          for (const auto& r : t->rows)
            for (const auto& c : r.cells) {
              add(c.borderColor);
              add(c.shading);
              for (const auto& p : c.paragraphs) addPara(p);
            }
      }
    }
  }
  // 0 means automatic, or a colour that was not collected, and callers then write no colour word.
  // A new place that holds a colour therefore has to be added to CollectColors too.
  int Color(std::uint32_t c) const {
    auto it = colors_.find(c);
    return it == colors_.end() ? 0 : it->second;
  }

  // Nothing is written after the number, so the next character must not be a digit: a control
  // word, a brace, a blank or a line break may follow. Negative values give words such as \fi-360.
  void Word(std::string_view word, int value) {
    out_ += '\\';
    out_ += word;
    out_ += std::to_string(value);
  }

  void PageWords(const PageSetup& p, bool section) {
    if (section) {
      Word("pgwsxn", p.widthTw), Word("pghsxn", p.heightTw), Word("marglsxn", p.marginLeftTw);
      Word("margrsxn", p.marginRightTw), Word("margtsxn", p.marginTopTw), Word("margbsxn", p.marginBottomTw);
      Word("headery", p.headerTw), Word("footery", p.footerTw);
      if (p.landscape) out_ += "\\lndscpsxn";
      out_ += "{\\*\\bvpsz" + std::to_string(p.paperSize) + "}";
    } else {
      Word("paperw", p.widthTw), Word("paperh", p.heightTw), Word("margl", p.marginLeftTw);
      Word("margr", p.marginRightTw), Word("margt", p.marginTopTw), Word("margb", p.marginBottomTw);
      Word("psz", p.paperSize);
      if (p.landscape) out_ += "\\landscape";
    }
  }

  void Story(std::string_view kind, const std::vector<Paragraph>& paras) {
    out_ += "{\\";
    out_ += kind;
    for (std::size_t i = 0; i < paras.size(); ++i) {
      ParagraphText(paras[i], false);
      if (i + 1 < paras.size()) out_ += "\\par";
    }
    out_ += "}\n";
  }

  void Style(const CharStyle& s, std::uint32_t color) {
    out_ += "\\plain";
    Word("f", s.font);
    Word("fs", s.halfPoints);
    if (s.bold) out_ += "\\b";
    if (s.italic) out_ += "\\i";
    if (s.underline) out_ += "\\ul";
    if (int c = Color(color)) Word("cf", c);
    // The blank ends the last control word and is swallowed by the reader; without it, text such
    // as 2nd would run into the number before it.
    out_ += ' ';
  }

  void ParagraphText(const Paragraph& p, bool inTable) {
    out_ += "\\pard";
    if (inTable) out_ += "\\intbl";
    // Indexed by the enum's value, like the arrays for tabs and cells below, so each has to keep
    // its enum's order and grow with it.
    static constexpr const char* kAlign[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    out_ += kAlign[static_cast<int>(p.align)];
    if (p.leftIndentTw) Word("li", p.leftIndentTw);
    if (p.firstIndentTw) Word("fi", p.firstIndentTw);
    if (p.rightIndentTw) Word("ri", p.rightIndentTw);
    for (const TabStop& t : p.tabs) {
      static constexpr const char* kKind[] = {"", "\\tqc", "\\tqr", "\\tqdec"};
      static constexpr const char* kLeader[] = {"", "\\tldot", "\\tlhyph", "\\tlul"};
      // Kind and leader apply to the \tx that comes next, so they go before the position.
      out_ += kKind[static_cast<int>(t.align)];
      out_ += kLeader[static_cast<int>(t.leader)];
      Word("tx", t.positionTw);
    }
    if (p.bullet) out_ += "{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'b7}}{\\pntext\\'b7\\tab}";
    for (const auto& i : p.items) {
      if (auto* r = std::get_if<TextRun>(&i)) {
        const bool link = !r->style.link.empty() && SafeLink(r->style.link);
        if (link) {
          out_ += "{\\field{\\*\\fldinst{ HYPERLINK \"";
          for (char16_t c : com::Utf8ToUtf16(r->style.link)) out_ += c == u'"' ? std::string("%22") : RtfEscape(std::u16string(1, c));
          out_ += "\" }}{\\fldrslt";
        }
        out_ += '{';
        Style(r->style, r->style.color);
        out_ += RtfEscape(r->text);
        out_ += '}';
        if (link) out_ += "}}";
      } else if (auto* f = std::get_if<Field>(&i)) {
        out_ += "{\\field{\\*\\fldinst{ MERGEFIELD ";
        const std::u16string name = com::Utf8ToUtf16(f->name);
        // A name with blanks or quotes needs quoting, and an empty one needs the quotes to be an
        // argument at all. A quote inside gets a backslash, itself escaped for RTF: a"b stands in
        // the file as "a\\"b".
        const bool quote = f->name.find_first_of(" \t\"") != std::string::npos || f->name.empty();
        if (quote) out_ += '"';
        for (char16_t c : name) {
          if (c == u'"') out_ += "\\\\";
          out_ += RtfEscape(std::u16string(1, c));
        }
        if (quote) out_ += '"';
        out_ += " }}{\\fldrslt{";
        Style(f->style, f->color != kAutoColor ? f->color : f->style.color);
        out_ += RtfEscape(f->data);
        out_ += "}}}";
      } else {
        PictureText(std::get<Picture>(i));
      }
    }
  }

  void PictureText(const Picture& pic) {
    out_ += pic.type == "jpeg" ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
    Word("picwgoal", pic.widthTw);
    Word("pichgoal", pic.heightTw);
    if (pic.placement != Placement::Inline) {
      out_ += "{\\*\\bvfloat";
      Word("bvwrap", pic.placement == Placement::Wrap ? 2 : 1);
      Word("bvx", pic.xTw);
      Word("bvy", pic.yTw);
      out_ += '}';
    }
    // For an inline picture the line break ends the number of \pichgoal; without it the first hex
    // digits would be read as part of the height, 1440 and 89 as 144089.
    out_ += '\n';
    out_.reserve(out_.size() + pic.bytes.size() * 2 + pic.bytes.size() / 64 + 2);
    for (std::size_t k = 0; k < pic.bytes.size(); ++k) {
      const auto b = static_cast<unsigned char>(pic.bytes[k]);
      out_ += kHex[b >> 4];
      out_ += kHex[b & 15];
      if (k % 64 == 63) out_ += '\n';
    }
    out_ += '}';
  }

  void TableText(const Table& t) {
    for (const auto& row : t.rows) {
      out_ += "\\trowd\\trgaph108";
      // RTF reads a positive height as at least and a negative one as exact; with 0 the word is
      // left out and the content decides.
      if (row.heightTw) Word("trrh", row.exact ? -row.heightTw : row.heightTw);
      int right = 0;
      for (const auto& c : row.cells) {
        static constexpr const char* kV[] = {"\\clvertalt", "\\clvertalc", "\\clvertalb"};
        out_ += kV[static_cast<int>(c.valign)];
        if (c.borderTw > 0) {
          for (const char* side : {"t", "l", "b", "r"}) {
            out_ += "\\clbrdr";
            out_ += side;
            out_ += "\\brdrs";
            Word("brdrw", c.borderTw);
            if (int k = Color(c.borderColor)) Word("brdrcf", k);
          }
        }
        if (int k = Color(c.shading)) Word("clcbpat", k);
        if (c.rotation == 90) out_ += "\\cltxbtlr";
        if (c.rotation == 270) out_ += "\\cltxtbrl";
        // \cellx is the cell's right edge measured along the row, not its width: widths 2000 and
        // 3000 give 2000 and 5000.
        right += c.widthTw;
        Word("cellx", right);
      }
      out_ += '\n';
      for (const auto& c : row.cells) {
        for (std::size_t p = 0; p < c.paragraphs.size(); ++p) {
          ParagraphText(c.paragraphs[p], true);
          out_ += p + 1 < c.paragraphs.size() ? "\\par" : "\\cell";
        }
        // Each \cellx needs its \cell, even for a cell without paragraphs, or the cells after it
        // would move one column to the left.
        if (c.paragraphs.empty()) out_ += "\\pard\\intbl\\cell";
        out_ += '\n';
      }
      out_ += "\\row\n";
    }
  }

  const Document& doc_;
  std::map<std::uint32_t, int> colors_;
  std::vector<std::uint32_t> colorList_;
  std::string out_;
};

}  // namespace

std::string RtfEscape(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == u'\t') {
      // The blank ends the word; without it a letter that follows would make it a different word.
      // The same goes for \line.
      out += "\\tab ";
    } else if (c == u'\u2028' || c == u'\n') {
      out += "\\line ";
    } else if (c == u'\r') {
      // A carriage return on its own is no text.
    } else if (c >= 0x20 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // Other control characters have no place in a run.
    } else {
      out += "\\u";
      out += std::to_string(static_cast<int>(static_cast<std::int16_t>(c)));
      // The fallback for readers without Unicode: the Windows-1252 character, else "?".
      std::string fallback = c >= 0xD800 && c <= 0xDFFF ? "?" : com::Utf8ToCp1252(com::Utf16ToUtf8(std::u16string(1, c)));
      const auto b = fallback.size() == 1 ? static_cast<unsigned char>(fallback[0]) : '?';
      if (b >= 0x80) {
        out += "\\'";
        out += kHex[b >> 4];
        out += kHex[b & 15];
      } else {
        out += b == '\\' || b == '{' || b == '}' || b < 0x20 ? '?' : static_cast<char>(b);
      }
    }
  }
  return out;
}

std::string WriteRtf(const Document& doc) { return Writer(doc).Run(); }

}  // namespace richtext
