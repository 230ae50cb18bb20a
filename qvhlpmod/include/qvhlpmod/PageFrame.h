// The frame every help page is shown in (a title bar above the page's body), and the texts made
// safe to stand in a page: every text that came from the user, a URL or the index is escaped.
#pragma once

#include <string>
#include <string_view>

namespace qvhlpmod {

// The frame's top with the title (plain text, escaped here) in bold.
std::string PageHeader(std::string_view title);
std::string PageFooter();

// Plain text as HTML text or attribute value.
std::string HtmlText(std::string_view text);
// Text as one component of a URL: everything but letters, digits and "-_.~" written as %XX.
std::string UriComponent(std::string_view text);
// Text inside a single-quoted script string.
std::string ScriptString(std::string_view text);

// The link of a search hit: opens the document with this key, the searched text passed along.
std::string SearchHitLink(std::string_view key, std::string_view title, std::string_view searched);

}  // namespace qvhlpmod
