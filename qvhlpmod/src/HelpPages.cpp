// The help pages: each built as header, body and footer and handed to the help pane.
#include "qvhlpmod/HelpPages.h"

#include "com/late.h"
#include "com/strings.h"
#include "qvhlpmod/PageFrame.h"
#include "qvhlpmod/SearchUtils.h"

namespace qvhlpmod {
namespace {

// Only blanks count as no search text: a tab or a line end is searched like any other text.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

// Each line is split at its first " | ", so "a | b | c" gives "a" and "b | c"; a line without the
// bar leaves the second part empty. A final line end adds no hit, but an empty line in between
// gives a hit with both parts empty, which is why callers test the key.
std::vector<SearchHit> ReadHits(const std::string& answer) {
  std::vector<SearchHit> hits;
  std::size_t from = 0;
  while (from < answer.size()) {
    std::size_t end = answer.find("\r\n", from);
    if (end == std::string::npos) end = answer.size();
    const std::string line = answer.substr(from, end - from);
    from = end + 2;
    const std::size_t bar = line.find(" | ");
    hits.push_back({line.substr(0, bar), bar == std::string::npos ? std::string() : line.substr(bar + 3)});
  }
  return hits;
}

void HelpPages::EnsureIndex(const std::string& title) {
  if (!services_.IsIndexOutdated()) return;
  // Shown before the rebuild, with DoEvents giving the pane a chance to draw it, because
  // UpdateIndex returns only when the build has ended.
  host_.ShowHtml(PageHeader(title) + "<br><br>Updated help has been found. Please wait while the help files are loaded...");
  host_.DoEvents();
  // Goes through the services object and not straight to the index, so that the search object kept
  // there is dropped too.
  services_.UpdateIndex();
  host_.DoEvents();
}

// A search the service refuses is the navigation's error, not an empty answer.
std::vector<SearchHit> HelpPages::Search(const std::string& query) {
  // A new object for each call, so none opened over an earlier index is used after a rebuild.
  const com::Variant search = host_.CreateObject("QVHELP.Search");
  return ReadHits(com::Call(search, "Execute", services_.Index().Database(), query).ToDisplayString());
}

std::string HelpPages::ReadDocument(const std::string& key) {
  const com::Variant search = host_.CreateObject("QVHELP.Search");
  return com::Call(search, "ReadDocument", services_.Index().Database(), key).ToDisplayString();
}

void HelpPages::ShowSearchPage(const std::string& text) {
  EnsureIndex("Help");
  std::string body = PageHeader("Search Terms: \"" + text + "\"");
  if (!IsBlank(text)) {
    // Only the query is normalized; the header and the links get the text as typed.
    const std::vector<SearchHit> hits = Search(BuildSearchQuery(NormalizeSearchText(text)));
    for (const SearchHit& hit : hits)
      if (!hit.key.empty()) body += SearchHitLink(hit.key, hit.title, text);
    if (hits.empty()) body += "No help found. Please rephrase your question.";
  }
  host_.ShowHtml(body + PageFooter());
}

// Tries the query, then the query for the missing page, and only then a built-in message. `wanted`
// serves that message alone. If the first hit has no key, the pane stays as it is.
void HelpPages::OpenFound(const std::string& query, const std::string& wanted) {
  std::vector<SearchHit> hits = Search(query);
  if (hits.empty()) hits = Search(kMissingQuery);
  if (hits.empty()) {
    host_.ShowHtml(PageHeader("Locating Document: " + wanted) + "Document was not found." + PageFooter());
    return;
  }
  if (hits.front().key.empty()) return;
  OpenDocumentByKey(hits.front().key);
}

void HelpPages::OpenDocumentByFile(const std::string& module, std::string fileName) {
  EnsureIndex("Help");
  // "print" becomes "print.qvp", while "PRINT.QVP" stays. The length is tested first because
  // size() - 4 would wrap around for a shorter name.
  if (fileName.size() < 4 || !com::EqualsNoCase(std::string_view(fileName).substr(fileName.size() - 4), ".qvp"))
    fileName += ".qvp";
  OpenFound(FileQuery(module, fileName), module + "/" + fileName);
}

void HelpPages::OpenDocumentByKey(const std::string& key) { host_.ShowHtml(ReadDocument(key)); }

void HelpPages::ShowContextHelp(const std::string& module, const std::string& task) {
  EnsureIndex("Help");
  // Must come before the context is read, so that help set during this call is seen.
  host_.Execute("*contexthelp");
  if (const std::string context = host_.HelpContext(); !context.empty()) {
    host_.ShowHtml(context);
    // Cleared after use, or the next request for context help would show the same text again.
    host_.SetHelpContext("");
    return;
  }
  // The task's first character is dropped for the query: "/edit" is looked up as "edit". The test
  // for empty is needed because substr(1) throws on an empty string.
  OpenFound(TaskQuery(module, task.empty() ? task : task.substr(1)), module + "/" + task);
}

void HelpPages::ShowContents() {
  // Comes before the kept page is read: a rebuild empties that session value, so contents from the
  // old index are not shown.
  EnsureIndex("Contents");
  if (const std::string kept = host_.SessionValue("help-table-of-contents"); !kept.empty()) {
    host_.ShowHtml(kept);
    return;
  }
  std::string body = PageHeader("Contents");
  const std::vector<SearchHit> hits = Search(kContentsQuery);
  if (hits.empty()) {
    body += "No table of contents found.";
  } else {
    body += "<table border=0 cellpadding=1 cellspacing=0 width=100%>";
    for (const SearchHit& hit : hits) {
      if (hit.key.empty()) continue;
      const std::string document = ReadDocument(hit.key);
      // Cuts the first six characters, the length of "<html>", and everything from "</html>" on,
      // so the rows of several documents can share one table.
      const std::string rows = document.size() > 6 ? document.substr(6) : std::string();
      body += rows.substr(0, rows.find("</html>"));
    }
    // A closing row of depth 0 ends the walk of ExpandChildren for the last branch, as no branch
    // lies above that depth.
    body += "<tr depth=\"0\"><td width=10>&nbsp;</td>"
            "<td width=10>&nbsp;</td><td width=10>&nbsp;</td><td width=100%>&nbsp;</td></tr></table>";
  }
  host_.ShowHtml(body + PageFooter());
}

}  // namespace qvhlpmod
