// The help module's services object.
#include "qvhlpmod/HelpServices.h"

#include "com/late.h"
#include "qvhlpmod/Contents.h"
#include "qvhlpmod/HelpPages.h"
#include "qvhlpmod/SearchUtils.h"

namespace qvhlpmod {

// These names are what late-bound callers use, so renaming one here breaks them even if the C++
// method keeps its name.
const com::DispatchTable& HelpServices::Table() const {
  static const auto table = com::DispatchTable::Build<HelpServices>("_HelpServices")
      .Method("OnInitialize", &HelpServices::OnInitialize)
      .Method("ExpandChildren", &HelpServices::ExpandChildren)
      .Method("UpdateIndex", &HelpServices::UpdateIndex)
      .Method("Expanded", &HelpServices::Expanded)
      .Method("IsIndexOutdated", &HelpServices::IsIndexOutdated)
      .Method("GetDocument", &HelpServices::GetDocument)
      .Method("IsStopWord", &HelpServices::IsStopWord)
      .Done();
  return table;
}

void HelpServices::OnInitialize(const com::Variant& application) { Attach(MakeAppHost(application)); }

// Has to run before the other calls that use host_ or index_. The kept search object came from the
// previous host and is dropped with it.
void HelpServices::Attach(std::shared_ptr<HelpHost> host) {
  host_ = std::move(host);
  index_ = std::make_unique<HelpIndex>(host_);
  search_ = com::Variant();
}

// The qualified name is needed, as the member hides the free function. The page is stored after
// the rows have changed, so ShowContents later brings it back with the same branches open.
void HelpServices::ExpandChildren(const com::Variant& row) {
  qvhlpmod::ExpandChildren(*PageRow(row));
  KeepContents();
}

void HelpServices::KeepContents() { host_->SetSessionValue("help-table-of-contents", host_->PaneHtml()); }

void HelpServices::UpdateIndex() {
  index_->Update();
  search_ = com::Variant();  // its group was opened over the old index
}

bool HelpServices::IsIndexOutdated() { return index_->IsOutdated(); }

std::string HelpServices::GetDocument(const std::string& module, const std::string& task) {
  // The check precedes the use of search_ because UpdateIndex empties it; the object is then
  // created anew and kept for later calls.
  if (IsIndexOutdated()) {
    UpdateIndex();
    host_->DoEvents();
  }
  if (search_.IsEmpty()) search_ = host_->CreateObject("QVHELP.Search");
  const std::string database = index_->Database();
  const std::vector<SearchHit> hits = ReadHits(com::Call(search_, "Execute", database, TaskQuery(module, task)).ToDisplayString());
  // No hit gives a readable message, while a first hit without a key gives an empty string.
  if (hits.empty()) return "Help not found for: " + module + "/" + task;
  if (hits.front().key.empty()) return {};
  return com::Call(search_, "ReadDocument", database, hits.front().key).ToDisplayString();
}

bool HelpServices::IsStopWord(const com::Variant& word) const {
  // An empty or null value is looked up as an empty string, which is not in the list, so the
  // answer is false.
  return qvhlpmod::IsStopWord(word.IsEmpty() || word.IsNull() ? std::string() : word.ToDisplayString());
}

}  // namespace qvhlpmod
