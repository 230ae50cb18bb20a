// Help documents into topics, the plain word search over them, and the pane's HTML.
#include "qvhlpmod/HelpLibrary.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "com/late.h"
#include "com/strings.h"

namespace qvhlpmod {
namespace {

// Works byte by byte; the cast to unsigned char is needed because std::tolower is undefined for
// negative values, which a plain char can hold for bytes above 127.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The inner text of the first element named `tag`, or nothing.
std::string Inner(const std::string& html, const char* tag) {
  // The lazy group ends at the first closing tag, and [\s\S] lets it run over line ends, which a
  // dot would not. An element that is never closed gives an empty string, just as a missing one
  // does.
  const std::regex element(std::string("<") + tag + "\\b[^>]*>([\\s\\S]*?)</" + tag + "\\s*>", std::regex::icase);
  std::smatch m;
  return std::regex_search(html, m, element) ? m[1].str() : std::string();
}

std::string Decode(std::string s) {
  static const std::pair<const char*, const char*> entities[] = {
      {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  // "&amp;" must stay last: "&amp;lt;" then ends as the text "&lt;", while decoding the ampersand
  // first would turn it into "<".
  for (const auto& [entity, text] : entities)
    for (std::size_t at; (at = s.find(entity)) != std::string::npos;) s.replace(at, std::string_view(entity).size(), text);
  return s;
}

std::string PlainText(const std::string& html) {
  static const std::regex tags("<[^>]*>");
  static const std::regex spaces("\\s+");
  // Tags go before the entities are decoded, so an escaped "&lt;b&gt;" survives as the visible
  // text "<b>". Each tag leaves a blank, so "<td>one</td><td>two</td>" gives " one two " and not
  // "onetwo". The result can begin or end with a blank; callers trim it where that matters.
  return std::regex_replace(Decode(std::regex_replace(html, tags, " ")), spaces, " ");
}

// Help files may come with an add-in from elsewhere: what the pane shows carries no script.
std::string WithoutScripts(const std::string& html) {
  // An element left unclosed is matched through the $ alternative.
  static const std::regex scripts("<(script|iframe|object|embed)\\b[\\s\\S]*?(</\\1\\s*>|$)", std::regex::icase);
  static const std::regex handlers("\\s+on[a-z]+\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)", std::regex::icase);
  static const std::regex scriptLinks("(href|src)\\s*=\\s*([\"'])\\s*javascript:[^\"']*\\2", std::regex::icase);
  std::string out = std::regex_replace(html, scripts, "");
  out = std::regex_replace(out, handlers, "");
  // The attribute's name is kept and only its value replaced: href="javascript:run()" becomes
  // href="#".
  return std::regex_replace(out, scriptLinks, "$1=\"#\"");
}

// "How to print Labels" gives "print" and "labels". A query made of stop words alone gives no
// words, and a repeated word stays in the list twice, so it also counts twice in the ranking.
std::vector<std::string> Words(std::string_view query) {
  std::vector<std::string> words;
  std::istringstream in{std::string(query)};
  for (std::string w; in >> w;)
    if (!IsStopWord(w)) words.push_back(Lower(w));
  return words;
}

// Counts matches that do not overlap, inside longer words too: "art" is found in "start". The word
// must not be empty, as the search would then never move on; Words cannot deliver an empty one.
std::size_t Occurrences(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

bool IsHelpFile(const std::string& name) {
  const std::string ext = Lower(std::filesystem::path(name).extension().string());
  return ext == ".htm" || ext == ".html" || ext == ".qvc";
}

// A topic link for the pane: ids are file names, kept to characters that need no escaping.
std::string TopicLink(const HelpTopic& topic) {
  static const std::regex plain("[A-Za-z0-9_.-]+");
  // The id stands inside a quoted script argument, where a quote would end the string early. A
  // topic whose id has other characters, such as a blank, is still listed, but without a link.
  if (!std::regex_match(topic.id, plain)) return "<li>" + HtmlText(topic.title) + "</li>";
  return "<li><a class=\"help-topic\" href=\"#\" onclick=\"ShowDocument('" + topic.id + "'); return false\">" +
         HtmlText(topic.title) + "</a></li>";
}

}  // namespace

// Matches without regard to case. Words drops what this accepts, so a word added here can no
// longer narrow or rank a search.
bool IsStopWord(std::string_view word) {
  static const std::set<std::string> words = {"a",  "an", "and", "are", "as", "at", "be",  "by",   "can", "do",
                                              "does", "for", "from", "how", "i", "in", "is", "it", "my",  "of",
                                              "on", "or", "the", "to",  "what", "when", "with"};
  return words.count(Lower(word)) > 0;
}

std::string HtmlText(std::string_view text) { return com::EscapeMarkup(text); }

HelpTopic ReadTopic(std::string id, std::string_view source) {
  const std::string html(source);
  HelpTopic topic;
  topic.id = std::move(id);
  topic.title = PlainText(Inner(html, "title"));
  // An empty or blank title falls back to the first h1, and if that is blank too, to the id.
  // Testing for ' ' is enough, since PlainText has turned other white space into single blanks.
  if (topic.title.find_first_not_of(' ') == std::string::npos) topic.title = PlainText(Inner(html, "h1"));
  const auto first = topic.title.find_first_not_of(' '), last = topic.title.find_last_not_of(' ');
  topic.title = first == std::string::npos ? topic.id : topic.title.substr(first, last - first + 1);
  std::string body = Inner(html, "body");
  // A source without a closed body element is taken whole, so a bare fragment still makes a topic.
  if (body.empty()) body = html;
  topic.body = WithoutScripts(body);
  // The text is kept in lower case because Words lowers the query and Occurrences compares
  // exactly. The title is put in front so that its words are found and counted as well.
  topic.text = Lower(topic.title + " " + PlainText(topic.body));
  return topic;
}

// The order of the folders matters: a topic id found in an earlier folder hides the same id in
// later ones. Missing folders are passed over.
HelpLibrary::HelpLibrary(const com::Variant& fileSystem, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    if (!com::Call(fileSystem, "FolderExists", folder).ToBool()) continue;
    std::vector<std::string> names;
    const com::Variant listing = com::Call(fileSystem, "EnumFolder", folder, std::string());
    while (com::Get(listing, "IsOpen").ToBool()) {
      const std::string name = com::Get(listing, "Name").ToString();
      if (!com::Get(listing, "IsFolder").ToBool() && IsHelpFile(name)) names.push_back(name);
      com::Call(listing, "GetNextItem");
    }
    // Makes the choice between files of one stem independent of the listing's order: of
    // "intro.htm" and "intro.html" the first is read and the second skipped by Find below.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string id = std::filesystem::path(name).stem().string();
      if (Find(id)) continue;
      const std::string path = folder + "\\" + name;
      const com::Variant text = com::Call(fileSystem, "OpenTextStream", path);
      const std::string html = com::Call(text, "ReadToEnd").ToString();
      com::Call(text, "CloseStream");
      topics_.push_back(ReadTopic(id, html));
    }
  }
  // This order is what the contents page shows, and Search falls back on it for equal counts.
  std::stable_sort(topics_.begin(), topics_.end(),
                   [](const HelpTopic& a, const HelpTopic& b) { return Lower(a.title) < Lower(b.title); });
}

// Compares ids without regard to case. The pointer leads into topics_, so it must not be used
// after the library is gone; it is null when no topic matches.
const HelpTopic* HelpLibrary::Find(std::string_view id) const {
  const std::string wanted = Lower(id);
  for (const HelpTopic& topic : topics_)
    if (Lower(topic.id) == wanted) return &topic;
  return nullptr;
}

// A topic must contain every word; the sum of all occurrences ranks it. For "print label", a topic
// with 3 and 1 hits (4) comes before one with 2 and 1 (3), and one with 9 and 0 is left out.
std::vector<const HelpTopic*> HelpLibrary::Search(std::string_view query) const {
  const std::vector<std::string> words = Words(query);
  std::vector<std::pair<std::size_t, const HelpTopic*>> found;
  if (words.empty()) return {};
  for (const HelpTopic& topic : topics_) {
    std::size_t hits = 0;
    bool all = true;
    for (const std::string& word : words) {
      const std::size_t n = Occurrences(topic.text, word);
      all = all && n > 0;
      hits += n;
    }
    if (all) found.emplace_back(hits, &topic);
  }
  // Stable, so topics with equal counts stay in title order.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<const HelpTopic*> topics;
  for (const auto& [hits, topic] : found) topics.push_back(topic);
  return topics;
}

std::string ContentsHtml(const HelpLibrary& library) {
  if (library.Topics().empty()) return "<div class=\"help-topics\"><p>No help topics are installed yet.</p></div>";
  std::string html = "<div class=\"help-topics\"><h3>Table of Contents</h3><ul>";
  for (const HelpTopic& topic : library.Topics()) html += TopicLink(topic);
  return html + "</ul></div>";
}

std::string SearchHtml(const HelpLibrary& library, std::string_view query) {
  const std::vector<const HelpTopic*> found = library.Search(query);
  const std::string quoted = "&quot;" + HtmlText(query) + "&quot;";
  // Takes the raw query, not `quoted`: NoTopicHtml escapes the whole message, and text escaped
  // beforehand would show its entities to the user.
  if (found.empty()) return NoTopicHtml("No help topics were found for \"" + std::string(query) + "\".");
  std::string html = "<div class=\"help-topics\"><h3>Search Results for " + quoted + "</h3><ul>";
  for (const HelpTopic* topic : found) html += TopicLink(*topic);
  return html + "</ul></div>";
}

// The body goes in as markup, unescaped; ReadTopic has already passed it through WithoutScripts.
std::string TopicHtml(const HelpTopic& topic) {
  return "<div class=\"help-document\">" + topic.body + "</div>";
}

// Expects plain text, since any markup in the message is escaped and shown literally.
std::string NoTopicHtml(std::string_view message) {
  return "<div class=\"help-topics\"><p>" + HtmlText(message) +
         "</p><p><a class=\"help-topic\" onclick=\"ShowHelpContents(); return false\">Table of "
         "Contents</a></p></div>";
}

}  // namespace qvhlpmod
