// The help pages the module puts into the help pane: search results, a document by file name,
// by key or by task (context help), and the table of contents. Each page that searches first
// makes sure the index is up to date.
#pragma once

#include <string>
#include <vector>

#include "qvhlpmod/HelpServices.h"

namespace qvhlpmod {

// One line of the search service's answer: the document's key and its title.
struct SearchHit {
  std::string key, title;
};
std::vector<SearchHit> ReadHits(const std::string& answer);

class HelpPages {
 public:
  explicit HelpPages(HelpServices& services) : services_(services), host_(services.Host()) {}

  void ShowSearchPage(const std::string& text);
  void OpenDocumentByFile(const std::string& module, std::string fileName);
  void OpenDocumentByKey(const std::string& key);
  void ShowContextHelp(const std::string& module, const std::string& task);
  void ShowContents();

 private:
  void EnsureIndex(const std::string& title);
  // The hits of a query; none (and a trace line) when the service refused it.
  std::vector<SearchHit> Search(const std::string& query);
  std::string ReadDocument(const std::string& key);
  // The document the query finds, else the help's "missing" page, else a page saying so.
  void OpenFound(const std::string& query, const std::string& wanted);

  HelpServices& services_;
  HelpHost& host_;
};

}  // namespace qvhlpmod
