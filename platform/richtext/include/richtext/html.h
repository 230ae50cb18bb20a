// HTML in and out of the document model. The writer makes e-mail-safe markup: inline styles
// only (no style sheet, no classes, no script), tables for tables, pictures as data:
// addresses, every text and merged value escaped. The reader (libxml2's HTML parser) keeps a
// whitelist: a short list of tags and, of their attributes and style properties, only those
// that format text; scripts, style sheets, frames, objects and forms go with their content,
// event attributes and styles that load anything (url(), expression(), @import, behavior)
// go, links other than http, https and mailto lose their address, and pictures other than
// PNG or JPEG data: addresses are left out. Whatever comes in, what the writer makes of the
// model can carry none of it.
#pragma once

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
};

std::string WriteHtml(const Document& doc, const HtmlOptions& options = {});
// One line's paragraph as the surface shows it.
std::string WriteLineHtml(const Document& doc, int line);
Document ReadHtml(std::string_view html);

// True for an address a link may keep: http, https or mailto.
bool SafeLink(std::string_view url);
// Escaped text for HTML content and attribute values.
std::string HtmlEscape(std::u16string_view text);

}  // namespace richtext
