// The saved donor lists' pages of the smart-list module (DonorLists.h).
#include "donorsmodule/DonorLists.h"

#include <string>

#include "com/late.h"
#include "host.h"

namespace donors::module {

namespace {
// The page "list-<verb>" of the list; the id enters the address as a number only.
void OpenListPage(const char* verb, const com::Variant& listId) {
  com::Call(host::Shell(), "Navigate",
            std::string("quorvane://sievra/list-") + verb + "?id=" + std::to_string(listId.Deref().ToInt32()));
}
}  // namespace

void DonorLists::Browse(const com::Variant& listId) { OpenListPage("browse", listId); }
void DonorLists::Edit(const com::Variant& listId) { OpenListPage("edit", listId); }
void DonorLists::Report(const com::Variant& listId) { OpenListPage("report", listId); }

const com::DispatchTable& DonorLists::Table() const {
  static const auto table = com::DispatchTable::Build<DonorLists>("DonorLists")
                                .Method("Browse", &DonorLists::Browse)
                                .Method("Edit", &DonorLists::Edit)
                                .Method("Report", &DonorLists::Report)
                                .Done();
  return table;
}

}  // namespace donors::module
