// DonorServices, the object pages and the other modules reach as App.Modules.donor: it hands
// out the module's managers (each made on first read and kept), prepares item lists and
// editable record sets over the donors, gifts and lists tables, and runs the refresh that
// follows an import of donors and gifts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace donors::module {

// What the post-import refresh did: the imported donors it saved again.
struct ImportRefreshReport {
  std::int32_t donorsRefreshed = 0;
};

class DonorServices : public com::Object {
 public:
  // The managers, in the order of the interface; each is made by its class name on first read.
  enum Manager {
    Relationship, ViravOdirerEziviz, VaredIdadidTeams, SmartEntrySaveManage, GroupManage, DonorManage,
    AttributeManage, ContactManage, ListManage, MailingManage, EmailService, Dialogs, MailingExcludeList, kManagers
  };

  void OnInitialize(const com::Variant& app);
  void SetModuleContext(const com::Variant& context);
  com::Variant GetManager(Manager which);
  template <Manager M>
  com::Variant Mgr() { return GetManager(M); }
  void PurgeCachedInfo() {}
  void PostImportRefresh(const com::Variant& start, const com::Variant& end, const com::Variant& updateAggregates);
  com::Variant GetEditableRecordset(const std::string& key, com::Variant& recordset, const com::Variant& id);
  com::Variant GetDonor(std::int32_t donorId);
  com::Variant GetDonors(const std::string& filter, const com::Variant& includeDeleted);
  // The saved donor lists' pages (DonorLists), made on first read and kept.
  com::Variant GetDonorLists();

  // The refresh with its report, for the module's own callers.
  ImportRefreshReport RunPostImportRefresh(std::optional<double> start, std::optional<double> end,
                                           bool updateAggregates);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "DonorServices"; }

 private:
  std::array<com::ComPtr<com::IDispatch>, kManagers> managers_{};
  com::ComPtr<com::IDispatch> donorLists_;
};

// Raw SQL fragments (GetDonors' filter) are taken only inside such a scope, which the module's
// own code and other in-process modules open around their call; a page cannot open one.
class TrustedSqlScope {
 public:
  TrustedSqlScope();
  ~TrustedSqlScope();
  TrustedSqlScope(const TrustedSqlScope&) = delete;
  TrustedSqlScope& operator=(const TrustedSqlScope&) = delete;
  static bool Active();
};

}  // namespace donors::module
