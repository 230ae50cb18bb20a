// The help files read as topics, apart from the index: the records of a help file with their
// fields, the rows of the table of contents, and the help links a topic's text holds. The manual
// is made from them, and the checks of the help that comes with the program read them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvhlpmod {

struct HelpTopic {
  std::string module;
  std::vector<std::string> tasks;  // the pages it is the context help of: "XXX<task>XXX" each
  std::string fileName;            // without ".qvp"
  std::string keywords, title, content;
};

// The topics of a help file's text, in their order; the table-of-contents records are left out.
std::vector<HelpTopic> ReadHelpTopics(std::string_view fileText);

// A row of the table of contents: a branch (no key) or a topic's link ("module/file").
struct ContentsEntry {
  int depth = 0;
  std::string caption, key;
};
// The rows of the table-of-contents records of a help file's text, in their order.
std::vector<ContentsEntry> ReadContentsEntries(std::string_view fileText);

// The keys ("module/file") of the help links in a topic's text: OpenDocument('<key>').
std::vector<std::string> HelpLinks(std::string_view html);

// The topic a key ("module/file", ".qvp" optional) names, or null.
const HelpTopic* FindHelpTopic(const std::vector<HelpTopic>& topics, std::string_view key);

// The topics and contents rows of every "*.qvc" of a folder (files in name order).
struct HelpLibrary {
  std::vector<HelpTopic> topics;
  std::vector<ContentsEntry> contents;
};
HelpLibrary ReadHelpFolder(const std::string& folder);

}  // namespace qvhlpmod
