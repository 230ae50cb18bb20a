// HelpServices (App.Modules.help): the help module's services for pages and other modules: the
// index's state and rebuild, the table of contents' branches, a help document by module and
// task, and the stop words.
#pragma once

#include <memory>
#include <string>

#include "com/dispatch.h"
#include "qvhlpmod/HelpHost.h"
#include "qvhlpmod/HelpIndex.h"

namespace qvhlpmod {

class HelpServices : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "QVHELP_1_12.HelpServices"; }

  void OnInitialize(const com::Variant& application);
  // Binds the services to a host (the module's, or a test's).
  void Attach(std::shared_ptr<HelpHost> host);

  void ExpandChildren(const com::Variant& row);
  void UpdateIndex();
  bool Expanded(const com::Variant&) const { return false; }
  bool IsIndexOutdated();
  std::string GetDocument(const std::string& module, const std::string& task);
  bool IsStopWord(const com::Variant& word) const;

  HelpHost& Host() { return *host_; }
  HelpIndex& Index() { return *index_; }
  // The pane's current content kept as the table of contents the user left.
  void KeepContents();

 private:
  std::shared_ptr<HelpHost> host_;
  std::unique_ptr<HelpIndex> index_;
  com::Variant search_;  // QVHELP.Search, kept between GetDocument calls until the index changes
};

}  // namespace qvhlpmod
