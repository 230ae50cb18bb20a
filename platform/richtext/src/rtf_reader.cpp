// The RTF reader (rtf.h): a single pass over the text with a stack of group states. Each
// group knows its destination (the body, a header or footer, the font or colour table, a
// field's instruction or result, a picture, or a group to skip) and its character and
// paragraph properties; paragraphs, cells, rows and sections are closed by \par, \cell,
// \row and \sect.
#include <algorithm>
#include <cstring>
#include <memory>

#include "com/strings.h"
#include "richtext/html.h"
#include "richtext/rtf.h"

namespace richtext {

namespace {

// What the text and control words of a group mean. Body, Header, Footer and FieldResult give shown
// text. Float, PaperCode and Bullet are groups whose words matter but whose text is dropped, and
// Skip drops both.
enum class Dest { Body, Header, Footer, FontTable, ColorTable, FieldInst, FieldResult, Pict, Float, PaperCode, Bullet, Skip };

// Paragraph properties as the open group has them. They are copied into nested groups and lost at
// the closing brace, and they reach a Paragraph when TakePending reads them.
struct ParaProps {
  Align align = Align::Left;
  int left = 0, first = 0, right = 0;
  bool bullet = false;
  bool inTable = false;
  std::vector<TabStop> tabs;
  TabStop tab;  // the kind and leader of the stop the next \tx places
};

// One \field group while it is being read. Nested groups share it by pointer, so the instruction
// and the result may each arrive in many pieces.
struct FieldState {
  std::string inst;
  Paragraph result;
  bool hasResult = false;
};

// What a "{" copies and a "}" restores. Anything that must outlive its group, such as the pending
// paragraph or the open table, is kept in Reader instead.
struct State {
  Dest dest = Dest::Body;
  CharStyle style;
  int colorIndex = 0;
  ParaProps para;
  int uc = 1;
  FieldState* field = nullptr;  // the field this group belongs to
  bool ownsField = false;
  bool fontEntry = false;       // a group inside the font table
};

// One cell's layout, gathered from the words before its \cellx. There is a single border for all
// four sides, so the last border word read for the cell decides.
struct CellDef {
  int right = 0;
  VAlign valign = VAlign::Top;
  int border = 0;
  int borderColor = 0;
  int shading = 0;
  int rotation = 0;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The argument of an instruction `word arg …` (quoted or not), or nullopt for another word.
std::optional<std::string> FieldArgument(std::string_view inst, std::string_view word) {
  std::size_t i = inst.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) return std::nullopt;
  // The length is checked first so that a short instruction is not compared with the whole word.
  if (inst.size() - i < word.size() || !com::EqualsNoCase(inst.substr(i, word.size()), word)) return std::nullopt;
  i += word.size();
  i = inst.find_first_not_of(" \t\r\n", i);
  // The word without an argument gives an empty string, which differs from nullopt: the field is
  // still of this kind.
  if (i == std::string_view::npos) return std::string();
  std::string name;
  if (inst[i] == '"') {
    for (++i; i < inst.size() && inst[i] != '"'; ++i) {
      // Inside quotes a backslash makes the next character literal, so "a\"b" gives a"b and does
      // not end at the inner quote.
      if (inst[i] == '\\' && i + 1 < inst.size()) ++i;
      name += inst[i];
    }
    return name;
  }
  while (i < inst.size() && inst[i] != ' ' && inst[i] != '\t' && inst[i] != '\\') name += inst[i++];
  return name;
}

// Reads one text once: Run moves the document out at its end. The reader keeps a view of the text,
// which must stay alive until Run returns. Control words change the state on top of the stack,
// text gathers in pending_, and the closing words move it into cells, rows, tables and sections.
class Reader {
 public:
  Reader(std::string_view text, const RtfLimits& limits) : in_(text), limits_(limits) {}

  Document Run() {
    // The sections and fonts of a new Document are dropped, so that the sections come from the
    // text alone and the font list lines up with fontNumbers_.
    doc_.Sections().clear();
    doc_.Fonts().clear();
    // ReadRtf has already taken off the first brace, so this state stands for the document's
    // group. It stays on the stack during the whole read, which is why Top() is valid everywhere.
    stack_.push_back(State{});
    // The text starts with "{\rtf": its first group is the document.
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        Open();
      } else if (c == '}') {
        ++pos_;
        if (stack_.size() == 1) break;  // the document's group ended
        Close();
      } else if (c == '\\') {
        ControlWord();
      } else if (c == '\r' || c == '\n') {
        // Raw line breaks only wrap the RTF text. They are no characters of the document and do
        // not use up a fallback character.
        ++pos_;
      } else if (Top().dest == Dest::Pict) {
        // Picture digits go straight to PictureHex, ahead of the plain text branch, which would
        // build a string from them first.
        starOpen_ = false;
        PictureHex(static_cast<unsigned char>(c));
        // Plain text is taken in one stretch only while no fallback is being skipped; otherwise
        // each byte goes through Char, which counts it against skip_.
        ++pos_;
      } else if (skip_ == 0 && static_cast<unsigned char>(c) < 0x80) {
        // A stretch of plain text at once.
        starOpen_ = false;
        const std::size_t start = pos_;
        while (pos_ < in_.size() && static_cast<unsigned char>(in_[pos_]) < 0x80 && in_[pos_] != '\\' &&
               in_[pos_] != '{' && in_[pos_] != '}' && in_[pos_] != '\r' && in_[pos_] != '\n')
          ++pos_;
        const std::string_view run = in_.substr(start, pos_ - start);
        Text(std::u16string(run.begin(), run.end()));
      } else {
        starOpen_ = false;
        Char(static_cast<unsigned char>(c));
        ++pos_;
      }
    }
    while (stack_.size() > 1) Close();  // an unended text ends its groups
    EndSection();
    // With no font table, fontNumbers_ is empty and MapFonts gives every run index 0, so there has
    // to be a font at that index.
    if (doc_.Fonts().empty()) doc_.Fonts().push_back("Arial");
    for (auto& s : doc_.Sections())
      if (s.blocks.empty()) s.blocks.push_back(Paragraph{});
    // This has to wait until the sections are complete, as the runs carry RTF font numbers up to
    // here.
    MapFonts();
    doc_.Changed();
    doc_.SetCaret({0, 0});
    return std::move(doc_);
  }

 private:
  State& Top() { return stack_.back(); }

  void Open() {
    // The document's own state counts towards the depth. The limit keeps a text of nothing but
    // opening braces from growing the stack without end.
    if (static_cast<int>(stack_.size()) > limits_.maxDepth) throw RtfError("The RTF text is nested too deeply");
    State s = Top();
    // The copy still points to the field, but only the group that held \field may finish it;
    // otherwise every nested group would end the field again.
    s.ownsField = false;
    // A group opened inside the font table is one font, and its closing brace stores it through
    // EndFont.
    if (s.dest == Dest::FontTable) s.fontEntry = true;
    stack_.push_back(s);
    starOpen_ = true;  // a "\*" may follow
  }

  // Ends the top group and whatever it was collecting. The state is popped first, so that Top() is
  // the parent when the picture, field or story is handed over.
  void Close() {
    if (stack_.size() <= 1) return;
    State s = std::move(stack_.back());
    stack_.pop_back();
    // Groups nested in a picture inherit Pict. The picture is finished only where the parent is
    // something else, which is the outermost picture group.
    if (s.dest == Dest::Pict && !stack_.empty() && Top().dest != Dest::Pict) EndPicture();
    if (s.dest == Dest::FontTable && s.fontEntry) EndFont();
    if (s.ownsField) EndField(s);
    // The same test for stories: a formatting group inside a header is also a Header, and closing
    // it must not end the story.
    if ((s.dest == Dest::Header || s.dest == Dest::Footer) && Top().dest != s.dest) EndStory(s.dest, s.para);
  }

  // ---- text ----
  void Char(unsigned char c) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    if (c >= 0x80) {
      Text(com::Utf8ToUtf16(com::Cp1252ToUtf8(std::string(1, static_cast<char>(c)))));
      return;
    }
    Text(std::u16string(1, static_cast<char16_t>(c)));
  }

  // Sends text where the current group wants it. Shown text joins the last run if the style is
  // equal, so that text cut up by escapes or groups stays one run.
  void Text(std::u16string_view t) {
    State& s = Top();
    switch (s.dest) {
      case Dest::FontTable:
        fontName_ += com::Utf16ToUtf8(t);
        return;
      case Dest::ColorTable:
        if (t == u";") {
          // An entry with no \red, \green or \blue is the automatic colour.
          // {\colortbl;\red255\green0\blue0;} gives two entries: automatic at 0 and 0xFF0000 at 1.
          colors_.push_back(colorOpen_ ? color_ : kAutoColor);
          color_ = 0;
          colorOpen_ = false;
        }
        return;
      case Dest::FieldInst:
        if (s.field) s.field->inst += com::Utf16ToUtf8(t);
        return;
      case Dest::Pict:
        for (char16_t c : t) PictureHex(c);
        return;
      case Dest::Skip:
      case Dest::Float:
      case Dest::PaperCode:
      case Dest::Bullet:
        return;
      default:
        break;
    }
    // A field's result is kept apart until the field ends, since only then is it known whether it
    // becomes a Field or ordinary runs.
    Paragraph& target = s.dest == Dest::FieldResult && s.field ? s.field->result : pending_;
    if (s.dest == Dest::FieldResult && s.field) s.field->hasResult = true;
    touched_ = true;
    CharStyle st = s.style;
    // The colour number is looked up as the text arrives, so the colour table has to come before
    // the text that uses it.
    st.color = ColorAt(s.colorIndex);
    if (!target.items.empty())
      if (auto* r = std::get_if<TextRun>(&target.items.back()); r && r->style == st) {
        r->text += t;
        return;
      }
    target.items.push_back(TextRun{std::u16string(t), st});
  }

  // Colour 0, a negative number and one past the table all give the automatic colour.
  std::uint32_t ColorAt(int index) const {
    return index > 0 && index < static_cast<int>(colors_.size()) ? colors_[index] : kAutoColor;
  }

  // ---- control words ----
  void ControlWord() {
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      switch (c) {
        case '\\': case '{': case '}': Char(static_cast<unsigned char>(c)); break;
        case '\'': {
          if (pos_ + 2 > in_.size()) return;
          // The two digits are one byte: \'e9 gives 14 * 16 + 9 = 233, which Char turns into é. A
          // pair that is not hex is passed over.
          const int h = HexValue(in_[pos_]), l = HexValue(in_[pos_ + 1]);
          pos_ += 2;
          if (h >= 0 && l >= 0) Char(static_cast<unsigned char>(h * 16 + l));
          break;
        }
        case '*':
          // The star counts only at the start of a group, where starOpen_ is still set. Returning
          // here skips the reset below; the word that follows clears both flags.
          star_ = starOpen_;
          return;
        case '~': Symbol(u"\u00A0"); break;
        case '_': Symbol(u"\u2011"); break;
        case '-': break;  // an optional hyphen shows nothing
        case '\r': case '\n': Paragraph_(); break;
        default: break;
      }
      starOpen_ = false;
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) && pos_ - start < 32) ++pos_;
    const std::string_view word = in_.substr(start, pos_ - start);
    bool hasValue = false;
    long long value = 0;
    bool negative = false;
    if (pos_ < in_.size() && in_[pos_] == '-') negative = true, ++pos_;
    const std::size_t digits = pos_;
    // Ten digits at most keep the value well inside a long long, whatever the text holds.
    while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_])) && pos_ - digits < 10)
      value = value * 10 + (in_[pos_++] - '0');
    hasValue = pos_ > digits;
    if (negative) value = -value;
    // One space after a word belongs to the word. A second one is text.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    const bool wasStar = star_;
    star_ = false;
    starOpen_ = false;
    // The clamp leaves out the lowest int, so that a value can be negated later without overflow,
    // as EndRow does with the row height.
    Act(word, hasValue, static_cast<int>(std::clamp<long long>(value, -2147483647LL, 2147483647LL)), wasStar);
  }

  void Symbol(std::u16string_view t) {
    if (skip_ > 0) {
      --skip_;
      return;
    }
    Text(t);
  }

  void Destination(Dest d) { Top().dest = d; }

  // Carries out one control word. The order matters: destinations first, then unknown starred
  // groups, \bin, the words of special destinations, the Unicode fallback, and formatting last. A
  // word with no match does nothing.
  void Act(std::string_view w, bool hasValue, int v, bool starred) {
    State& s = Top();
    // Destinations.
    if (w == "fonttbl") return Destination(Dest::FontTable);
    if (w == "colortbl") return Destination(Dest::ColorTable);
    if (w == "header" || w == "headerr") return StartStory(Dest::Header);
    if (w == "footer" || w == "footerr") return StartStory(Dest::Footer);
    if (w == "field") {
      // Each field has its own allocation, so the pointers held in the states stay valid while
      // fields_ grows.
      fields_.push_back(std::make_unique<FieldState>());
      s.field = fields_.back().get();
      s.ownsField = true;
      return;
    }
    if (w == "fldinst") return Destination(s.field ? Dest::FieldInst : Dest::Skip);
    if (w == "fldrslt") return Destination(s.field ? Dest::FieldResult : Dest::Body);
    if (w == "pict") {
      // A picture in a skipped group stays skipped; switching to Pict here would bring it back
      // into the text.
      if (s.dest == Dest::Skip) return;
      // Everything about the previous picture is cleared here, so size, type and \bvfloat words
      // count only when they come after \pict.
      picture_ = Picture{};
      pictureHex_.clear();
      pictureTooLarge_ = false;
      pictureType_.clear();
      picw_ = pich_ = 0;
      scaleX_ = scaleY_ = 100;
      halfByte_ = -1;
      return Destination(Dest::Pict);
    }
    // The group keeps the destination it inherited, so the \pict inside is read. This must stand
    // before the starred test, which would skip the group.
    if (w == "shppict") return;  // its \pict is the picture
    if (w == "bvfloat") return Destination(Dest::Float);
    if (w == "bvpsz") {
      if (hasValue) SectionPage().paperSize = v;
      return Destination(Dest::PaperCode);
    }
    if (w == "pn") return Destination(Dest::Bullet);
    // These groups hold nothing the model takes over. \nonshppict is a second form of a picture
    // already given by \shppict, and \pntext is the bullet's text, which the bullet property
    // replaces.
    if (w == "pntext" || w == "nonshppict" || w == "info" || w == "stylesheet" || w == "listtable" ||
        w == "listoverridetable" || w == "headerl" || w == "headerf" || w == "footerl" || w == "footerf" ||
        w == "object" || w == "themedata" || w == "xmlnstbl" || w == "generator")
      return Destination(Dest::Skip);
    if (starred) {
      // An ignorable destination this reader does not know.
      return Destination(Dest::Skip);
    }
    // Binary data is jumped over even in a skipped group, hence the place before the Skip test:
    // its bytes may contain braces and backslashes that would upset the group stack.
    if (w == "bin") return Binary(hasValue ? v : 0);
    if (s.dest == Dest::Skip) return;
    if (s.dest == Dest::Bullet) {
      // The property set on this group is lost at its closing brace, so pendingBullet_ carries the
      // bullet out to the paragraph. It holds until the next \pard.
      if (w == "pnlvlblt") s.para.bullet = true, pendingBullet_ = true;
      return;
    }
    if (s.dest == Dest::Float) {
      if (w == "bvwrap") picture_.placement = v == 2 ? Placement::Wrap : Placement::InFront;
      else if (w == "bvx") picture_.xTw = v;
      else if (w == "bvy") picture_.yTw = v;
      return;
    }
    if (s.dest == Dest::Pict) {
      if (w == "pngblip") pictureType_ = "png";
      else if (w == "jpegblip") pictureType_ = "jpeg";
      else if (w == "wmetafile" || w == "emfblip" || w == "macpict" || w == "dibitmap" || w == "wbitmap") pictureType_ = "other";
      else if (w == "picwgoal") picture_.widthTw = std::max(0, v);
      else if (w == "pichgoal") picture_.heightTw = std::max(0, v);
      else if (w == "picw") picw_ = std::max(0, v);
      else if (w == "pich") pich_ = std::max(0, v);
      else if (w == "picscalex") scaleX_ = std::clamp(v, 1, 10000);
      else if (w == "picscaley") scaleY_ = std::clamp(v, 1, 10000);
      return;
    }
    if (s.dest == Dest::FontTable) {
      if (w == "f") fontNumber_ = v;
      return;
    }
    if (s.dest == Dest::ColorTable) {
      // Each word replaces its own byte of 0xRRGGBB and leaves the other two:
      // \red18\green52\blue86 gives 0x123456.
      if (w == "red") color_ = (color_ & 0x00FFFF) | (std::clamp(v, 0, 255) << 16), colorOpen_ = true;
      else if (w == "green") color_ = (color_ & 0xFF00FF) | (std::clamp(v, 0, 255) << 8), colorOpen_ = true;
      else if (w == "blue") color_ = (color_ & 0xFFFF00) | std::clamp(v, 0, 255), colorOpen_ = true;
      return;
    }
    // Unicode and its fallback.
    if (w == "uc") {
      s.uc = std::clamp(v, 0, 8);
      return;
    }
    if (w == "u") {
      skip_ = 0;
      const char16_t unit = static_cast<char16_t>(v < 0 ? v + 65536 : v);
      Text(std::u16string_view(&unit, 1));
      skip_ = s.uc;
      return;
    }
    if (skip_ > 0) {
      --skip_;  // a control word counts as one fallback character
      return;
    }
    // Characters.
    if (w == "plain") {
      s.style = CharStyle{};
      s.style.font = defaultFont_;
      s.colorIndex = 0;
      return;
    }
    // \b and \b1 turn bold on, \b0 turns it off; the next two words work alike.
    if (w == "b") return void(s.style.bold = !hasValue || v != 0);
    if (w == "i") return void(s.style.italic = !hasValue || v != 0);
    if (w == "ul") return void(s.style.underline = !hasValue || v != 0);
    if (w == "ulnone") return void(s.style.underline = false);
    if (w == "f") return void(s.style.font = v);
    if (w == "fs") return void(s.style.halfPoints = std::clamp(v, 1, 3276));
    if (w == "cf") return void(s.colorIndex = v);
    // Takes effect at the next \plain, not on the current style.
    if (w == "deff") return void(defaultFont_ = v);
    if (w == "tab") return Symbol(u"\t");
    if (w == "line") return Symbol(u"\u2028");
    if (w == "emdash") return Symbol(u"\u2014");
    if (w == "endash") return Symbol(u"\u2013");
    if (w == "bullet") return Symbol(u"\u2022");
    if (w == "lquote") return Symbol(u"\u2018");
    if (w == "rquote") return Symbol(u"\u2019");
    if (w == "ldblquote") return Symbol(u"\u201C");
    if (w == "rdblquote") return Symbol(u"\u201D");
    // Paragraphs.
    if (w == "pard") {
      s.para = ParaProps{};
      // The bullet from \pn is not part of ParaProps, so it has to be cleared on its own.
      pendingBullet_ = false;
      touched_ = true;
      return;
    }
    if (w == "ql") return void(s.para.align = Align::Left);
    if (w == "qc") return void(s.para.align = Align::Center);
    if (w == "qr") return void(s.para.align = Align::Right);
    if (w == "qj") return void(s.para.align = Align::Justify);
    if (w == "li") return void(s.para.left = v);
    if (w == "fi") return void(s.para.first = v);
    if (w == "ri") return void(s.para.right = v);
    // Any list reference is shown as a bullet; the list tables are skipped, so the list's real
    // kind is not known here.
    if (w == "ls") return void(s.para.bullet = true);
    // Tab stops: the kind and leader come first, \tx places the stop.
    if (w == "tqc") return void(s.para.tab.align = TabAlign::Center);
    if (w == "tqr") return void(s.para.tab.align = TabAlign::Right);
    if (w == "tqdec") return void(s.para.tab.align = TabAlign::Decimal);
    if (w == "tldot") return void(s.para.tab.leader = TabLeader::Dots);
    if (w == "tlhyph") return void(s.para.tab.leader = TabLeader::Hyphens);
    if (w == "tlul" || w == "tlth") return void(s.para.tab.leader = TabLeader::Underline);
    if (w == "tleq" || w == "tlmdot") return void(s.para.tab.leader = TabLeader::Dots);
    if (w == "tx" || w == "tb") {
      // \tqr\tldot\tx9000 adds a right-aligned stop with dots at 9000. \tb, a position out of
      // range or a stop past the 64th adds nothing, but the kind and leader are still used up.
      if (w == "tx" && v > 0 && v <= kMaxTabTw && s.para.tabs.size() < 64) {
        s.para.tab.positionTw = v;
        s.para.tabs.push_back(s.para.tab);
      }
      s.para.tab = TabStop{};
      return;
    }
    if (w == "intbl") return void(s.para.inTable = true);
    if (w == "par") return Paragraph_();
    if (w == "page") return PageBreak_();
    if (w == "sect") return EndSection();
    if (w == "cell") return EndCell();
    if (w == "row") return EndRow();
    if (w == "trowd") {
      // Starts new definitions. Without \trowd a row uses those of the row before it, because
      // EndRow leaves them in place.
      cellDefs_.clear();
      cell_ = {};
      rowHeight_ = 0;
      return;
    }
    if (w == "trrh") return void(rowHeight_ = v);
    if (w == "clvertalt") return void(cell_.valign = VAlign::Top);
    if (w == "clvertalc") return void(cell_.valign = VAlign::Center);
    if (w == "clvertalb") return void(cell_.valign = VAlign::Bottom);
    if (w == "brdrw") return void(cell_.border = std::max(1, v));
    if (w == "brdrcf") return void(cell_.borderColor = v);
    // The style words only make sure there is a border: a width already given by \brdrw stays,
    // otherwise it is 10.
    if (w == "brdrs" || w == "brdrth" || w == "brdrdb") return void(cell_.border = cell_.border ? cell_.border : 10);
    if (w == "brdrnone") return void(cell_.border = 0);
    if (w == "clcbpat") return void(cell_.shading = v);
    if (w == "cltxbtlr") return void(cell_.rotation = 90);
    if (w == "cltxtbrl") return void(cell_.rotation = 270);
    if (w == "cellx") {
      cell_.right = v;
      // \cellx ends a cell's definition, so the words for its borders, shading and alignment must
      // come before it.
      cellDefs_.push_back(cell_);
      cell_ = {};
      return;
    }
    // Page setup: the document's defaults, then each section's own.
    if (w == "paperw") return void(docPage_.widthTw = v);
    if (w == "paperh") return void(docPage_.heightTw = v);
    if (w == "margl") return void(docPage_.marginLeftTw = v);
    if (w == "margr") return void(docPage_.marginRightTw = v);
    if (w == "margt") return void(docPage_.marginTopTw = v);
    if (w == "margb") return void(docPage_.marginBottomTw = v);
    if (w == "psz") return void(docPage_.paperSize = v);
    if (w == "landscape") return void(docPage_.landscape = true);
    if (w == "sectd") {
      // Copies the defaults as they are now; document page words that come later no longer reach
      // this section.
      section_.page = docPage_;
      sectionPageSet_ = true;
      return;
    }
    if (w == "pgwsxn") return void(SectionPage().widthTw = v);
    if (w == "pghsxn") return void(SectionPage().heightTw = v);
    if (w == "marglsxn") return void(SectionPage().marginLeftTw = v);
    if (w == "margrsxn") return void(SectionPage().marginRightTw = v);
    if (w == "margtsxn") return void(SectionPage().marginTopTw = v);
    if (w == "margbsxn") return void(SectionPage().marginBottomTw = v);
    if (w == "headery") return void(SectionPage().headerTw = v);
    if (w == "footery") return void(SectionPage().footerTw = v);
    if (w == "lndscpsxn") return void(SectionPage().landscape = true);
  }

  // The current section's page for writing. At first use it starts from the document's defaults,
  // so that a text without \sectd still gets its paper and margins.
  PageSetup& SectionPage() {
    if (!sectionPageSet_) section_.page = docPage_, sectionPageSet_ = true;
    return section_.page;
  }

  // Takes the raw bytes behind \bin: into the picture if one is open, otherwise past them. Both
  // limits are checked before pos_ moves, so it cannot leave the text.
  void Binary(int size) {
    if (size < 0 || static_cast<std::size_t>(size) > limits_.maxBinaryBytes)
      throw RtfError("A binary group of the RTF text is too large");
    if (static_cast<std::size_t>(size) > in_.size() - pos_) throw RtfError("A binary group runs past the end of the RTF text");
    if (Top().dest == Dest::Pict && !pictureTooLarge_) {
      if (picture_.bytes.size() + size > limits_.maxPictureBytes) pictureTooLarge_ = true;
      else picture_.bytes.append(in_.substr(pos_, size));
    }
    pos_ += size;
  }

  // ---- pictures ----
  void PictureHex(char16_t c) {
    if (c > 0x7F) return;
    const int h = HexValue(static_cast<char>(c));
    if (h < 0 || pictureTooLarge_) return;
    if (halfByte_ < 0) {
      halfByte_ = h;
      return;
    }
    if (picture_.bytes.size() >= limits_.maxPictureBytes) {
      pictureTooLarge_ = true;
      // Past the limit the whole picture is given up, not cut short, and the memory is released
      // for use at once.
      picture_.bytes.clear();
      return;
    }
    picture_.bytes += static_cast<char>(halfByte_ * 16 + h);
    halfByte_ = -1;
  }

  // Moves a finished PNG or JPEG into the pending paragraph; a picture that is empty, too large or
  // of another type is left out.
  void EndPicture() {
    if (pictureTooLarge_ || picture_.bytes.empty() || (pictureType_ != "png" && pictureType_ != "jpeg")) return;
    picture_.type = pictureType_;
    // The goal size is in twips. Without one, the pixel size is used at 15 twips a pixel, so 96
    // pixels make 1440 twips, an inch.
    if (picture_.widthTw == 0) picture_.widthTw = picw_ * 15;
    if (picture_.heightTw == 0) picture_.heightTw = pich_ * 15;
    // The product is formed in 64 bits, as a large size times a scale of up to 10000 does not fit
    // an int. 1440 twips at 50 percent give 720.
    picture_.widthTw = static_cast<int>(static_cast<long long>(picture_.widthTw) * scaleX_ / 100);
    picture_.heightTw = static_cast<int>(static_cast<long long>(picture_.heightTw) * scaleY_ / 100);
    touched_ = true;
    State& s = Top();
    if (s.dest == Dest::FieldResult && s.field) return;  // a field shows its text only
    pending_.items.push_back(std::move(picture_));
    picture_ = Picture{};
  }

  // ---- fonts ----
  void EndFont() {
    std::string name = fontName_;
    if (auto semi = name.find(';'); semi != std::string::npos) name.resize(semi);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (fontNumber_ >= 0) {
      fontNumbers_.push_back(fontNumber_);
      doc_.Fonts().push_back(name.empty() ? "Arial" : name);
    }
    fontName_.clear();
    fontNumber_ = -1;
  }

  // Fonts are referred to by their RTF numbers while reading; afterwards by index.
  void MapFonts() {
    auto map = [&](CharStyle& st) {
      int index = 0;
      for (std::size_t i = 0; i < fontNumbers_.size(); ++i)
        if (fontNumbers_[i] == st.font) index = static_cast<int>(i);
      st.font = index;
    };
    auto para = [&](Paragraph& p) {
      for (auto& i : p.items) {
        if (auto* r = std::get_if<TextRun>(&i)) map(r->style);
        else if (auto* f = std::get_if<Field>(&i)) map(f->style);
      }
      Tidy(p);
    };
    for (auto& s : doc_.Sections()) {
      for (auto& p : s.header) para(p);
      for (auto& p : s.footer) para(p);
      for (auto& b : s.blocks) {
        if (auto* p = std::get_if<Paragraph>(&b)) para(*p);
        else if (auto* t = std::get_if<Table>(&b))
          for (auto& r : t->rows)
            for (auto& c : r.cells)
              for (auto& p : c.paragraphs) para(p);
      }
    }
  }

  // ---- fields ----
  void EndField(State& s) {
    FieldState* f = s.field;
    if (!f) return;
    const auto name = FieldArgument(f->inst, "MERGEFIELD");
    touched_ = true;
    if (name) {
      Field field;
      field.name = *name;
      field.data = ParagraphText(f->result);
      // The field takes the style of its first text run. The colour moves to field.color, and the
      // style itself is left automatic.
      for (const auto& i : f->result.items)
        if (auto* r = std::get_if<TextRun>(&i)) {
          field.style = r->style;
          field.color = r->style.color;
          field.style.color = kAutoColor;
          break;
        }
      if (field.color == kAutoColor) field.style.color = kAutoColor;
      FieldTarget().items.push_back(std::move(field));
    } else {
      // Another kind of field shows its result as text; a link keeps a safe address.
      if (const auto url = FieldArgument(f->inst, "HYPERLINK"); url && SafeLink(*url))
        for (auto& i : f->result.items)
          if (auto* r = std::get_if<TextRun>(&i)) r->style.link = *url;
      auto& target = FieldTarget().items;
      for (auto& i : f->result.items) target.push_back(std::move(i));
    }
  }
  // Where a finished field goes: into the outer field's result if it is nested in one, otherwise
  // into the pending paragraph.
  Paragraph& FieldTarget() {
    State& s = Top();
    return s.dest == Dest::FieldResult && s.field ? s.field->result : pending_;
  }

  // ---- paragraphs, tables, sections ----
  Paragraph TakePending() { return TakePending(Top().para); }
  // Turns the pending content into a paragraph and empties it for the next one. The properties are
  // those in force at the paragraph's end, not at its start.
  Paragraph TakePending(const ParaProps& props) {
    Paragraph p = std::move(pending_);
    pending_ = Paragraph{};
    p.align = props.align;
    p.leftIndentTw = props.left;
    p.firstIndentTw = props.first;
    p.rightIndentTw = props.right;
    p.bullet = props.bullet || pendingBullet_;
    p.tabs = props.tabs;
    // unique removes only neighbours, so the stops are sorted first. The sort is stable, so of two
    // stops at one position the one given first stays.
    std::stable_sort(p.tabs.begin(), p.tabs.end(), [](const TabStop& a, const TabStop& b) { return a.positionTw < b.positionTw; });
    p.tabs.erase(std::unique(p.tabs.begin(), p.tabs.end(),
                             [](const TabStop& a, const TabStop& b) { return a.positionTw == b.positionTw; }),
                 p.tabs.end());
    touched_ = false;
    return p;
  }

  // Header and footer share one list, as one story is read at a time; EndStory decides where it
  // goes. Null means the body.
  std::vector<Paragraph>* StoryTarget() {
    const Dest d = Top().dest;
    if (d == Dest::Header) return &storyParas_;
    if (d == Dest::Footer) return &storyParas_;
    return nullptr;
  }

  void Paragraph_() {
    State& s = Top();
    // A field's result is a single paragraph, so a paragraph end inside it becomes a space.
    if (s.dest == Dest::FieldResult) return Text(u" ");
    // A backslash before a line break gets here without passing the destination tests in Act, so
    // they are needed here too.
    if (s.dest != Dest::Body && s.dest != Dest::Header && s.dest != Dest::Footer) return;
    if (auto* story = StoryTarget()) return story->push_back(TakePending());
    if (s.para.inTable) {
      cellParas_.push_back(TakePending());
      return;
    }
    // The table must be stored before this paragraph to keep the order of the text.
    CloseTable();
    section_.blocks.push_back(TakePending());
  }

  // Ends the pending text as a paragraph of its own and adds the break. Inside tables, headers and
  // footers the word is ignored.
  void PageBreak_() {
    if (Top().dest != Dest::Body || Top().para.inTable) return;
    CloseTable();
    if (!pending_.items.empty()) section_.blocks.push_back(TakePending());
    section_.blocks.push_back(PageBreak{});
    touched_ = false;
  }

  void EndCell() {
    if (Top().dest != Dest::Body) return;
    // Added even when empty, so every cell has at least one paragraph. "a\par b\cell" gives a cell
    // of two.
    cellParas_.push_back(TakePending());
    Cell c;
    c.paragraphs = std::move(cellParas_);
    cellParas_.clear();
    row_.cells.push_back(std::move(c));
  }

  // Joins the cells read so far with their definitions. They are looked up only now, so \trowd may
  // stand before the cells or just before \row.
  void EndRow() {
    if (Top().dest != Dest::Body) return;
    if (!pending_.items.empty()) EndCell();
    int left = 0;
    for (std::size_t i = 0; i < row_.cells.size(); ++i) {
      Cell& c = row_.cells[i];
      if (i < cellDefs_.size()) {
        const CellDef& d = cellDefs_[i];
        // \cellx gives right edges, not widths: edges at 2000 and 5000 make cells of 2000 and
        // 3000. The width is kept at 1 or more if the edges do not rise.
        c.widthTw = std::max(1, d.right - left);
        left = d.right;
        c.valign = d.valign;
        c.borderTw = d.border;
        // Colour number 0 means black for a border but no colour of its own for shading.
        c.borderColor = d.borderColor > 0 ? ColorAt(d.borderColor) : 0;
        c.shading = d.shading > 0 ? ColorAt(d.shading) : kAutoColor;
        c.rotation = d.rotation;
      }
    }
    row_.exact = rowHeight_ < 0;
    // The sign of \trrh is the rule: -400 is exactly 400, while 400 is stored without the exact
    // flag.
    row_.heightTw = rowHeight_ < 0 ? -rowHeight_ : rowHeight_;
    if (!row_.cells.empty()) {
      if (!table_) table_ = std::make_unique<Table>();
      table_->rows.push_back(std::move(row_));
    }
    row_ = Row{};
    touched_ = false;
  }

  // Rows gather in table_ until something outside the table comes: an ordinary paragraph, a page
  // break or the end of the section.
  void CloseTable() {
    if (!cellParas_.empty() || !row_.cells.empty()) EndRow();
    if (table_) {
      section_.blocks.push_back(std::move(*table_));
      table_.reset();
    }
  }

  // Closes whatever is open, from the inside out: cell, row, table, last paragraph, then the
  // section itself.
  void EndSection() {
    if (!cellParas_.empty() || !row_.cells.empty()) {
      if (!pending_.items.empty()) EndCell();
      EndRow();
    }
    CloseTable();
    // touched_ keeps a last paragraph that was begun but has no content, for example after a
    // \pard.
    if (touched_ || !pending_.items.empty()) section_.blocks.push_back(TakePending());
    SectionPage();
    doc_.Sections().push_back(std::move(section_));
    section_ = Section{};
    section_.blocks.clear();
    // The next section goes on with this one's page, header and footer until its own words replace
    // them.
    section_.page = doc_.Sections().back().page;
    section_.header = doc_.Sections().back().header;
    section_.footer = doc_.Sections().back().footer;
  }

  // A header or footer may stand in the middle of a body paragraph, so that paragraph is put aside
  // here and brought back by EndStory.
  void StartStory(Dest d) {
    Destination(d);
    storyParas_.clear();
    Top().para = ParaProps{};
    savedPending_ = std::move(pending_);
    pending_ = Paragraph{};
    savedTouched_ = touched_;
    touched_ = false;
  }

  // The story's group is already off the stack, so Close passes its properties in; Top() would
  // give those of the body.
  void EndStory(Dest d, const ParaProps& props) {
    // The story's last paragraph (no \par behind it) keeps its properties too.
    if (!pending_.items.empty() || touched_) storyParas_.push_back(TakePending(props));
    (d == Dest::Header ? section_.header : section_.footer) = std::move(storyParas_);
    storyParas_.clear();
    pending_ = std::move(savedPending_);
    savedPending_ = Paragraph{};
    touched_ = savedTouched_;
  }

  std::string_view in_;
  RtfLimits limits_;
  std::size_t pos_ = 0;
  std::vector<State> stack_;
  Document doc_;
  bool star_ = false, starOpen_ = false;
  // Fallback characters still to be dropped. It is not part of State, so the count runs on across
  // braces.
  int skip_ = 0;
  // Fonts and colours.
  std::string fontName_;
  int fontNumber_ = -1, defaultFont_ = 0;
  std::vector<int> fontNumbers_;
  std::vector<std::uint32_t> colors_;
  std::uint32_t color_ = 0;
  bool colorOpen_ = false;
  // Fields and pictures.
  std::vector<std::unique_ptr<FieldState>> fields_;
  Picture picture_;
  std::string pictureType_;
  int picw_ = 0, pich_ = 0, scaleX_ = 100, scaleY_ = 100, halfByte_ = -1;
  bool pictureTooLarge_ = false;
  std::string pictureHex_;
  // Structure.
  PageSetup docPage_;
  Section section_ = [] {
    Section s;
    s.blocks.clear();
    return s;
  }();
  Paragraph pending_, savedPending_;
  // touched_ says that a paragraph was begun even if it has no items, which tells an empty last
  // paragraph from none at all.
  bool touched_ = false, savedTouched_ = false, pendingBullet_ = false;
  std::vector<Paragraph> storyParas_;
  std::vector<Paragraph> cellParas_;
  Row row_;
  std::unique_ptr<Table> table_;
  std::vector<CellDef> cellDefs_;
  CellDef cell_;
  int rowHeight_ = 0;
  bool sectionPageSet_ = false;
};

// Makes one paragraph of each line. Text that is not valid UTF-8 is read as code page 1252.
Document PlainText(std::string_view text) {
  Document d;
  auto& blocks = d.Sections()[0].blocks;
  blocks.clear();
  const std::u16string t = com::Utf8ToUtf16(com::IsValidUtf8(text) ? std::string(text) : com::Cp1252ToUtf8(text));
  std::size_t start = 0;
  // The loop runs one step past the end so that the last line is stored too; an empty text gives
  // one empty paragraph.
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && t[i] != u'\n' && t[i] != u'\r') continue;
    Paragraph p;
    if (i > start) p.items.push_back(TextRun{t.substr(start, i - start), {}});
    blocks.push_back(std::move(p));
    // \r\n is one line end: in "a\r\nb" the next line starts at 3, so no empty paragraph comes
    // between a and b.
    if (i + 1 < t.size() && t[i] == u'\r' && t[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  d.Changed();
  return d;
}

}  // namespace

// Reads RTF, or plain text if the first thing after any blanks is not "{\rtf". The size is checked
// before any other work.
Document ReadRtf(std::string_view rtf, const RtfLimits& limits) {
  if (rtf.size() > limits.maxTextBytes) throw RtfError("The RTF text is too large");
  std::size_t i = 0;
  while (i < rtf.size() && (rtf[i] == ' ' || rtf[i] == '\r' || rtf[i] == '\n' || rtf[i] == '\t')) ++i;
  if (rtf.substr(i, 5) != "{\\rtf") return PlainText(rtf);
  return Reader(rtf.substr(i + 1), limits).Run();
}

// The text is read completely before the document is changed, so an RtfError from reading leaves
// doc as it was.
void InsertRtf(Document& doc, std::string_view rtf, const RtfLimits& limits) { doc.InsertDocument(ReadRtf(rtf, limits)); }

}  // namespace richtext
