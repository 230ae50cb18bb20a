// The help library: the help documents installed in the application's help folder (HTML files,
// and the ".qvc" help files add-ins copy there), read into topics with an id (the file's name
// without its extension), a title and a body, and searched by their words. Until the full-text
// engine is installed, a search is a plain match of every searched word in a topic's text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"

namespace qvhlpmod {

struct HelpTopic {
  std::string id;     // the file name without its extension
  std::string title;  // the document's <title>, else its first <h1>, else its id
  std::string body;   // the document's body, without scripts or event handlers
  std::string text;   // title and body as plain text in lower case, for the search
};

// True when the word is on the search's stop-word list (compared without regard to case).
bool IsStopWord(std::string_view word);

// A help document's HTML made into a topic; `id` is kept as given.
HelpTopic ReadTopic(std::string id, std::string_view html);

// Text made safe to stand in HTML.
std::string HtmlText(std::string_view text);

class HelpLibrary {
 public:
  // Reads every help document of the folders (missing folders give nothing), in title order,
  // through the file-system library's entry object. A topic whose id came earlier is not read
  // again.
  HelpLibrary(const com::Variant& fileSystem, const std::vector<std::string>& folders);

  const std::vector<HelpTopic>& Topics() const { return topics_; }
  // The topic with this id (without regard to case), or null.
  const HelpTopic* Find(std::string_view id) const;
  // The topics holding every searched word that is no stop word, most occurrences first; none
  // when no such word was given.
  std::vector<const HelpTopic*> Search(std::string_view query) const;

 private:
  std::vector<HelpTopic> topics_;
};

// The help pane's content for each kind of help request.
std::string ContentsHtml(const HelpLibrary& library);
std::string SearchHtml(const HelpLibrary& library, std::string_view query);
std::string TopicHtml(const HelpTopic& topic);
std::string NoTopicHtml(std::string_view message);

}  // namespace qvhlpmod
