// The help files read as topics, contents rows and links.
#include "qvhlpmod/HelpTopics.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "com/strings.h"

namespace qvhlpmod {
namespace {

// The text between the first "<name>" and its "</name>"; empty when there is none.
std::string Element(std::string_view text, std::string_view name) {
  // The tag is matched literally and case counts, so an opening tag written with attributes is not
  // found.
  const std::string open = "<" + std::string(name) + ">", close = "</" + std::string(name) + ">";
  const std::size_t start = text.find(open);
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find(close, start + open.size());
  // With no closing tag the rest of the text is the value, so an unterminated field also takes in
  // the fields behind it.
  return std::string(text.substr(start + open.size(), end == std::string_view::npos ? std::string_view::npos
                                                                                    : end - start - open.size()));
}

// A field's value without the tokens around it ("XXX<task>XXX", "YYY<file>.qvpYYY").
std::string Unwrapped(std::string value, std::string_view token, std::string_view suffix = {}) {
  // The length check keeps one token from serving as both ends: "XXX" alone stays as it is, while
  // "XXXaddXXX" gives "add". An empty token passes the check and leaves the value whole.
  if (value.size() >= 2 * token.size() && value.rfind(token, 0) == 0 && value.substr(value.size() - token.size()) == token)
    value = value.substr(token.size(), value.size() - 2 * token.size());
  // The suffix is cut after the tokens because it stands inside them: "YYYgifts.qvpYYY" becomes
  // "gifts.qvp", then "gifts".
  if (!suffix.empty() && value.size() >= suffix.size() &&
      com::EqualsNoCase(std::string_view(value).substr(value.size() - suffix.size()), suffix))
    value.resize(value.size() - suffix.size());
  return value;
}

// The records of a help file: each from "<html>" to its "</html>".
std::vector<std::string_view> Records(std::string_view text) {
  // The views point into the caller's text, which must outlive them.
  std::vector<std::string_view> records;
  for (std::size_t at = text.find("<html>"); at != std::string_view::npos;) {
    std::size_t end = text.find("</html>", at);
    // The 7 is the length of "</html>". A record that is never closed runs to the end of the text,
    // and the next search then ends the loop.
    end = end == std::string_view::npos ? text.size() : end + 7;
    records.push_back(text.substr(at, end - at));
    // Going on from the record's end keeps an "<html>" inside a record from starting another one.
    at = text.find("<html>", end);
  }
  return records;
}

// Markup as the text a reader sees: tags dropped, the common references read.
std::string PlainText(std::string_view html) {
  std::string out;
  for (std::size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      const std::size_t end = html.find('>', i);
      // A "<" without its ">" drops the rest of the text.
      if (end == std::string_view::npos) break;
      i = end;
      continue;
    }
    out += html[i];
  }
  // The references are read after the tags are gone, so "&lt;b&gt;" stays visible as "<b>".
  // "&amp;" comes last: "&amp;lt;" then ends as the text "&lt;" and not as "<".
  static const std::pair<const char*, const char*> kReferences[] = {
      {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&#x27;", "'"}, {"&amp;", "&"}};
  for (const auto& [reference, character] : kReferences)
    for (std::size_t at; (at = out.find(reference)) != std::string::npos;) out.replace(at, std::string_view(reference).size(), character);
  const std::size_t first = out.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::vector<HelpTopic> ReadHelpTopics(std::string_view fileText) {
  std::vector<HelpTopic> topics;
  for (std::string_view record : Records(fileText)) {
    HelpTopic topic;
    topic.module = Element(record, "module");
    // Contents records are left to ReadContentsEntries, which goes through the same file text.
    if (topic.module == "table-of-contents") continue;
    // One record may name several tasks, parted by whitespace and wrapped one by one: "XXXaddXXX
    // XXXeditXXX" gives "add" and "edit".
    std::istringstream tasks(Element(record, "task"));
    for (std::string task; tasks >> task;) topic.tasks.push_back(Unwrapped(task, "XXX"));
    topic.fileName = Unwrapped(Element(record, "filename"), "YYY", ".qvp");
    topic.keywords = Element(record, "keywords");
    topic.title = Element(record, "title");
    topic.content = Element(record, "content");
    topics.push_back(std::move(topic));
  }
  return topics;
}

std::vector<ContentsEntry> ReadContentsEntries(std::string_view fileText) {
  std::vector<ContentsEntry> rows;
  for (std::string_view record : Records(fileText)) {
    if (Element(record, "module") != "table-of-contents") continue;
    for (std::size_t at = record.find("<tr depth=\""); at != std::string_view::npos; at = record.find("<tr depth=\"", at + 1)) {
      const std::size_t end = record.find("</tr>", at);
      const std::string_view row = record.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
      ContentsEntry entry;
      // The number starts behind the 11 characters of the search text. Up to three characters are
      // taken and atoi stops at the closing quote; a value that is no number counts as 0.
      entry.depth = std::atoi(std::string(row.substr(11, 3)).c_str());
      // The caption is read from the row's last cell, which leaves out what the cells before it
      // hold; a row without cells is read whole.
      const std::size_t lastCell = row.rfind("<td");
      entry.caption = PlainText(row.substr(lastCell == std::string_view::npos ? 0 : lastCell));
      if (const std::vector<std::string> links = HelpLinks(row); !links.empty()) entry.key = links.front();
      rows.push_back(std::move(entry));
    }
  }
  return rows;
}

std::vector<std::string> HelpLinks(std::string_view html) {
  std::vector<std::string> keys;
  constexpr std::string_view kCall = "OpenDocument('";
  for (std::size_t at = html.find(kCall); at != std::string_view::npos; at = html.find(kCall, at + 1)) {
    const std::size_t start = at + kCall.size(), end = html.find('\'', start);
    // No later call can follow here, since the call's own text holds a quote and none is left.
    if (end == std::string_view::npos) break;
    keys.emplace_back(html.substr(start, end - start));
  }
  return keys;
}

const HelpTopic* FindHelpTopic(const std::vector<HelpTopic>& topics, std::string_view key) {
  const std::size_t slash = key.find('/');
  if (slash == std::string_view::npos) return nullptr;
  // The key is split at its first slash, and ".qvp" is optional. "donors/List.qvp" finds the topic
  // of module "donors" with the file name "list": the module must match exactly, the file name in
  // any case.
  const std::string module(key.substr(0, slash)), file = Unwrapped(std::string(key.substr(slash + 1)), "", ".qvp");
  const auto it = std::find_if(topics.begin(), topics.end(), [&](const HelpTopic& t) {
    return t.module == module && com::EqualsNoCase(t.fileName, file);
  });
  // The pointer leads into the caller's vector and is void once that vector reallocates or goes
  // away.
  return it == topics.end() ? nullptr : &*it;
}

HelpLibrary ReadHelpFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty walk, and so an empty
  // library, instead of an exception.
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".qvc") files.push_back(entry.path());
  // A directory is listed in no set order. Sorting fixes the order of topics and contents rows,
  // and decides which of two topics with the same key FindHelpTopic returns: the one from the file
  // sorted first.
  std::sort(files.begin(), files.end());
  HelpLibrary library;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    for (HelpTopic& topic : ReadHelpTopics(text.str())) library.topics.push_back(std::move(topic));
    for (ContentsEntry& row : ReadContentsEntries(text.str())) library.contents.push_back(std::move(row));
  }
  return library;
}

}  // namespace qvhlpmod
