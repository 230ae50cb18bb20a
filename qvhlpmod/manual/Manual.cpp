// The manual's pages: the help topics' markup read into blocks (headings, paragraphs, list
// items), laid out with pango on A4 pages of a cairo PDF. The layout runs twice: the first run
// only measures, to learn each topic's page for the contents; the second draws.
#include "Manual.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "qvhlpmod/HelpTopics.h"

namespace qvhlpmod {
namespace {

constexpr double kPageWidth = 595, kPageHeight = 842, kLeft = 64, kRight = 64, kTop = 64, kBottom = 72;
constexpr double kTextWidth = kPageWidth - kLeft - kRight;
constexpr const char* kBodyFont = "Liberation Sans 10.5";

struct Block {
  enum class Kind { Chapter, Topic, Heading, Paragraph, Item } kind;
  std::string markup;
  std::string marker;  // a list item's number or bullet
  int level = 0;       // a list item's depth
};

bool StartsWithTag(std::string_view tag, std::string_view name) {
  if (tag.size() < name.size() || tag.substr(0, name.size()) != name) return false;
  return tag.size() == name.size() || tag[name.size()] == ' ' || tag[name.size()] == '>' || tag[name.size()] == '/';
}

// Text of the help's markup as pango markup: runs of white space made one blank, the references
// pango does not know written as characters, a lone "&" escaped.
void AppendText(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if (c == '&') {
      const std::size_t end = text.find(';', i);
      const std::string_view reference = end == std::string_view::npos ? std::string_view() : text.substr(i, end - i + 1);
      if (reference == "&nbsp;") {
        out += "\xC2\xA0";
        i = end;
      } else if (reference == "&amp;" || reference == "&lt;" || reference == "&gt;" || reference == "&quot;" ||
                 (reference.size() > 3 && reference[1] == '#')) {
        out += reference;
        i = end;
      } else {
        out += "&amp;";
      }
    } else {
      out += c;
    }
  }
}

// The blocks of a topic's text. Bold and italic stay; help links are shown as their text.
std::vector<Block> ReadBlocks(std::string_view html, const std::string& title) {
  std::vector<Block> blocks;
  std::vector<std::pair<bool, int>> lists;  // ordered, items so far
  Block current{Block::Kind::Paragraph, {}, {}, 0};
  bool skipping = false;  // the topic's own title, repeated as its first heading
  const auto flush = [&] {
    while (!current.markup.empty() && current.markup.back() == ' ') current.markup.pop_back();
    const std::size_t first = current.markup.find_first_not_of(' ');
    if (first != std::string::npos) {
      current.markup.erase(0, first);
      blocks.push_back(current);
    }
    current = Block{lists.empty() ? Block::Kind::Paragraph : Block::Kind::Item, {}, {}, 0};
  };
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] != '<') {
      const std::size_t next = std::min(html.find('<', i), html.size());
      if (!skipping) AppendText(current.markup, html.substr(i, next - i));
      i = next;
      continue;
    }
    const std::size_t end = html.find('>', i);
    if (end == std::string_view::npos) break;
    const std::string_view tag = html.substr(i + 1, end - i - 1);
    i = end + 1;
    if (StartsWithTag(tag, "h3") || StartsWithTag(tag, "h4")) {
      flush();
      current.kind = Block::Kind::Heading;
      const std::size_t close = html.find("</", i);
      std::string heading;
      AppendText(heading, html.substr(i, close == std::string_view::npos ? 0 : close - i));
      skipping = StartsWithTag(tag, "h3") && heading == title;
    } else if (StartsWithTag(tag, "/h3") || StartsWithTag(tag, "/h4")) {
      if (!skipping) flush();
      skipping = false;
      current = Block{lists.empty() ? Block::Kind::Paragraph : Block::Kind::Item, {}, {}, 0};
    } else if (StartsWithTag(tag, "p") || StartsWithTag(tag, "/p") || StartsWithTag(tag, "br") ||
               StartsWithTag(tag, "/li")) {
      flush();
    } else if (StartsWithTag(tag, "ul") || StartsWithTag(tag, "ol")) {
      flush();
      lists.emplace_back(tag[0] == 'o', 0);
      current.kind = Block::Kind::Item;
    } else if (StartsWithTag(tag, "/ul") || StartsWithTag(tag, "/ol")) {
      flush();
      if (!lists.empty()) lists.pop_back();
      current.kind = lists.empty() ? Block::Kind::Paragraph : Block::Kind::Item;
    } else if (StartsWithTag(tag, "li")) {
      flush();
      current.kind = Block::Kind::Item;
      if (!lists.empty()) {
        auto& [ordered, count] = lists.back();
        current.marker = ordered ? std::to_string(++count) + "." : "\xE2\x80\xA2";
        current.level = static_cast<int>(lists.size());
      }
    } else if (StartsWithTag(tag, "b") || StartsWithTag(tag, "strong")) {
      current.markup += "<b>";
    } else if (StartsWithTag(tag, "/b") || StartsWithTag(tag, "/strong")) {
      current.markup += "</b>";
    } else if (StartsWithTag(tag, "i") || StartsWithTag(tag, "em")) {
      current.markup += "<i>";
    } else if (StartsWithTag(tag, "/i") || StartsWithTag(tag, "/em")) {
      current.markup += "</i>";
    }
  }
  flush();
  return blocks;
}

std::string Escaped(std::string_view text) {
  std::string out;
  AppendText(out, text);
  for (std::size_t at = 0; (at = out.find('<', at)) != std::string::npos;) out.replace(at, 1, "&lt;");
  return out;
}

cairo_status_t Discard(void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }

// One run of the layout over a surface: pages, the place on the page, and text drawn or only
// measured.
class Pages {
 public:
  Pages(cairo_surface_t* surface, bool drawing) : surface_(surface), cr_(cairo_create(surface)), drawing_(drawing) {}
  ~Pages() { cairo_destroy(cr_); }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  int Page() const { return page_; }
  double Y() const { return y_; }
  bool Drawing() const { return drawing_; }

  void NewPage() {
    if (drawing_) {
      if (numbered_) Footer();
      cairo_show_page(cr_);
    }
    ++page_;
    y_ = kTop;
  }
  void Numbered(bool numbered) { numbered_ = numbered; }
  void Space(double points) { y_ += points; }
  void Finish() {
    if (drawing_ && numbered_) Footer();
    cairo_show_page(cr_);
  }

  // A paragraph of markup: lines broken to the width left of `indent`, carried on to the next
  // page where the page ends; `keep` points below it must fit on the same page (a heading's
  // first lines of text).
  void Flow(const std::string& markup, const char* font, double indent, double keep = 0, const std::string& marker = {},
            const char* colour = nullptr) {
    PangoLayout* layout = Layout(markup, font, kTextWidth - indent);
    int height = 0;
    pango_layout_get_size(layout, nullptr, &height);
    if (y_ + height / double(PANGO_SCALE) + keep > kPageHeight - kBottom && y_ > kTop) NewPage();
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    bool first = true;
    do {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      const double lineHeight = logical.height / double(PANGO_SCALE);
      const double baseline = (pango_layout_iter_get_baseline(it) - logical.y) / double(PANGO_SCALE);
      if (y_ + lineHeight > kPageHeight - kBottom) NewPage();
      if (drawing_) {
        if (colour) SetColour(colour);
        cairo_move_to(cr_, kLeft + indent + logical.x / double(PANGO_SCALE), y_ + baseline);
        pango_cairo_show_layout_line(cr_, pango_layout_iter_get_line_readonly(it));
        if (first && !marker.empty()) {
          PangoLayout* mark = Layout(marker, font, 0);
          int markWidth = 0;
          pango_layout_get_size(mark, &markWidth, nullptr);
          cairo_move_to(cr_, kLeft + indent - 6 - markWidth / double(PANGO_SCALE), y_ + baseline);
          pango_cairo_show_layout_line(cr_, pango_layout_get_line_readonly(mark, 0));
          g_object_unref(mark);
        }
        SetColour("#000000");
      }
      first = false;
      y_ += lineHeight;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    g_object_unref(layout);
  }

  // A contents line: the text, its page at the right, the whole line a link to that page.
  void ContentsLine(const std::string& markup, const char* font, double indent, int page) {
    if (y_ + 16 > kPageHeight - kBottom) NewPage();
    PangoLayout* text = Layout(markup, font, kTextWidth - indent - 40);
    PangoLayout* number = Layout(std::to_string(page), font, 0);
    int textHeight = 0, numberWidth = 0;
    pango_layout_get_size(text, nullptr, &textHeight);
    pango_layout_get_size(number, &numberWidth, nullptr);
    if (drawing_) {
      const std::string link = "page=" + std::to_string(page);
      cairo_tag_begin(cr_, CAIRO_TAG_LINK, link.c_str());
      cairo_move_to(cr_, kLeft + indent, y_);
      pango_cairo_show_layout(cr_, text);
      cairo_move_to(cr_, kPageWidth - kRight - numberWidth / double(PANGO_SCALE), y_);
      pango_cairo_show_layout(cr_, number);
      cairo_tag_end(cr_, CAIRO_TAG_LINK);
    }
    y_ += textHeight / double(PANGO_SCALE) + 3;
    g_object_unref(text);
    g_object_unref(number);
  }

  // An outline entry for the place the next text goes to; answers its id (0 while measuring).
  int Outline(int parent, const std::string& title) {
    if (!drawing_) return 0;
    const std::string place = "page=" + std::to_string(page_) + " pos=[" + std::to_string(kLeft) + " " +
                              std::to_string(y_) + "]";
    return cairo_pdf_surface_add_outline(surface_, parent, title.c_str(), place.c_str(),
                                         parent == CAIRO_PDF_OUTLINE_ROOT ? CAIRO_PDF_OUTLINE_FLAG_OPEN
                                                                          : cairo_pdf_outline_flags_t(0));
  }

 private:
  PangoLayout* Layout(const std::string& markup, const char* font, double width) {
    PangoLayout* layout = pango_cairo_create_layout(cr_);
    PangoFontDescription* description = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    if (width > 0) {
      pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    if (pango_parse_markup(markup.c_str(), -1, 0, nullptr, nullptr, nullptr, nullptr))
      pango_layout_set_markup(layout, markup.c_str(), -1);
    else
      pango_layout_set_text(layout, markup.c_str(), -1);
    return layout;
  }
  void SetColour(const char* colour) {
    unsigned value = 0;
    std::sscanf(colour + 1, "%x", &value);
    cairo_set_source_rgb(cr_, ((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0);
  }
  void Footer() {
    PangoLayout* number = Layout(std::to_string(page_), "Liberation Sans 9", 0);
    int width = 0;
    pango_layout_get_size(number, &width, nullptr);
    SetColour("#606060");
    cairo_move_to(cr_, (kPageWidth - width / double(PANGO_SCALE)) / 2, kPageHeight - kBottom / 2 - 6);
    pango_cairo_show_layout(cr_, number);
    SetColour("#000000");
    g_object_unref(number);
  }

  cairo_surface_t* surface_;
  cairo_t* cr_;
  bool drawing_;
  bool numbered_ = false;
  int page_ = 1;
  double y_ = kTop;
};

struct Chapter {
  std::string title;
  std::vector<const HelpTopic*> topics;
};

// The chapters in the contents' order: a top branch each, with the topics of its rows; then the
// topics no row names.
std::vector<Chapter> Chapters(const HelpLibrary& library) {
  std::vector<Chapter> chapters;
  std::vector<const HelpTopic*> named;
  for (const ContentsEntry& row : library.contents) {
    if (row.depth == 1 && row.key.empty()) {
      chapters.push_back({row.caption, {}});
      continue;
    }
    const HelpTopic* topic = row.key.empty() ? nullptr : FindHelpTopic(library.topics, row.key);
    if (!topic || std::find(named.begin(), named.end(), topic) != named.end()) continue;
    if (chapters.empty()) chapters.push_back({"Benivo", {}});
    chapters.back().topics.push_back(topic);
    named.push_back(topic);
  }
  Chapter more{"More Help Topics", {}};
  for (const HelpTopic& topic : library.topics)
    if (std::find(named.begin(), named.end(), &topic) == named.end() &&
        !(topic.module == "help" && topic.fileName == "missing"))
      more.topics.push_back(&topic);
  if (!more.topics.empty()) chapters.push_back(std::move(more));
  chapters.erase(std::remove_if(chapters.begin(), chapters.end(), [](const Chapter& c) { return c.topics.empty(); }),
                 chapters.end());
  return chapters;
}

// One run over the whole manual; `pages` holds each chapter's and topic's page when measured
// and is read when drawing.
void Lay(Pages& out, const std::vector<Chapter>& chapters, std::map<const void*, int>& pages) {
  out.Flow("<b>Benivo Manual</b>", "Liberation Sans 30", 0);
  out.Space(10);
  out.Flow("The help that comes with Benivo, chapter by chapter. The same topics are in the Help pane: choose "
           "<b>Help &gt; Contents</b>, or type a few words in the pane's search box.",
           kBodyFont, 0, 0, {}, "#404040");
  out.Space(22);
  out.Flow("<b>Contents</b>", "Liberation Sans 15", 0, 40);
  out.Space(6);
  for (const Chapter& chapter : chapters) {
    out.Space(5);
    out.ContentsLine("<b>" + Escaped(chapter.title) + "</b>", kBodyFont, 0, pages[&chapter]);
    for (const HelpTopic* topic : chapter.topics) out.ContentsLine(Escaped(topic->title), kBodyFont, 16, pages[topic]);
  }
  for (const Chapter& chapter : chapters) {
    out.NewPage();
    out.Numbered(true);  // the body's pages, from the first chapter's
    pages[&chapter] = out.Page();
    const int parent = out.Outline(CAIRO_PDF_OUTLINE_ROOT, chapter.title);
    out.Flow("<b>" + Escaped(chapter.title) + "</b>", "Liberation Sans 22", 0, 60, {}, "#1f4e79");
    out.Space(14);
    for (const HelpTopic* topic : chapter.topics) {
      out.Space(10);
      // A topic starts on a new page when its title and first lines do not fit on this one.
      if (out.Y() + 90 > kPageHeight - kBottom) out.NewPage();
      pages[topic] = out.Page();
      out.Outline(parent, topic->title);
      out.Flow("<b>" + Escaped(topic->title) + "</b>", "Liberation Sans 15", 0, 40, {}, "#1f4e79");
      out.Space(6);
      for (const Block& block : ReadBlocks(topic->content, topic->title)) {
        switch (block.kind) {
          case Block::Kind::Heading:
            out.Space(6);
            out.Flow("<b>" + block.markup + "</b>", "Liberation Sans 11.5", 0, 36);
            out.Space(3);
            break;
          case Block::Kind::Item:
            out.Flow(block.markup, kBodyFont, 18.0 * std::max(block.level, 1), 0, block.marker);
            out.Space(3);
            break;
          default:
            out.Flow(block.markup, kBodyFont, 0);
            out.Space(6);
            break;
        }
      }
    }
  }
  out.Finish();
}

}  // namespace

bool WriteManual(const std::string& helpFolder, const std::string& pdfPath, std::string& error) {
  const HelpLibrary library = ReadHelpFolder(helpFolder);
  const std::vector<Chapter> chapters = Chapters(library);
  if (chapters.empty()) {
    error = "no help topics in " + helpFolder;
    return false;
  }
  std::map<const void*, int> pages;
  {
    cairo_surface_t* measure = cairo_pdf_surface_create_for_stream(Discard, nullptr, kPageWidth, kPageHeight);
    {
      Pages run(measure, false);
      Lay(run, chapters, pages);
    }
    cairo_surface_destroy(measure);
  }
  cairo_surface_t* surface = cairo_pdf_surface_create(pdfPath.c_str(), kPageWidth, kPageHeight);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + pdfPath + ": " + cairo_status_to_string(cairo_surface_status(surface));
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "Benivo Manual");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Benivo");
  {
    Pages run(surface, true);
    Lay(run, chapters, pages);
  }
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + pdfPath + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace qvhlpmod
