// HTML in and out of the document model. The writer makes e-mail-safe markup: inline styles
// only (no style sheet, no classes, no script), tables for tables, pictures as data:
// addresses, every text and merged value escaped. The reader (libxml2's HTML parser) keeps a
// whitelist: a short list of tags and, of their attributes and style properties, only those
// that format text; scripts, style sheets, frames, objects and forms go with their content,
// event attributes and styles that load anything (url(), expression(), @import, behavior)
// go, links other than http, https and mailto lose their address, and pictures other than
// PNG or JPEG data: addresses are left out. Whatever comes in, what the writer makes of the
// model can carry none of it.
//
// A paragraph with tab characters is written, outside the editing view, as a table of one row
// (`data-tabs`: its stops), each piece of text in a cell at its stop; the reader makes such a
// table a paragraph with its stops again. In the editing view a tab is an atom
// (`span.bv-tab`) that the page's script makes as wide as the paragraph's stops say.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "richtext/document.h"

namespace richtext {

struct HtmlOptions {
  // A whole page (<!DOCTYPE html>, <html>, <body>) instead of a fragment.
  bool page = false;
  // Each section's page size and margins as @page rules and its content width, each
  // section on a page of its own: for printing.
  bool print = false;
  // The editing surface's markup: each paragraph carries its line (`data-line`), fields are
  // atomic (`contenteditable="false"`) and every element that takes columns says how many
  // (`data-len`), so that the page maps its selection to lines and columns.
  bool surface = false;
  // With `surface`: each section's header above its text and its footer below, shown but not
  // editable there (`data-story` "header" or "footer", `data-section`).
  bool stories = false;
  // With `surface`: the story edited in place (Document::EditStory). Its paragraphs carry the
  // lines and can be edited; the body is shown without lines and cannot. Every story shows.
  std::optional<StoryRef> editing;
  // With `print`: only this section (from 0), its header and footer left out (they are laid
  // over each printed page from WriteStoryPageHtml); -1 every section, each with its own.
  int section = -1;
};

std::string WriteHtml(const Document& doc, const HtmlOptions& options = {});
// One line's paragraph as the surface shows it.
std::string WriteLineHtml(const Document& doc, int line);
// One page of a section's paper with its header at the header's distance from the page's top
// and its footer at the footer's distance from its foot, between the side margins: laid over
// each page the section prints on. Empty when the section has neither.
std::string WriteStoryPageHtml(const Document& doc, int section);
Document ReadHtml(std::string_view html);

// True for an address a link may keep: http, https or mailto.
bool SafeLink(std::string_view url);
// Escaped text for HTML content and attribute values.
std::string HtmlEscape(std::u16string_view text);

}  // namespace richtext
