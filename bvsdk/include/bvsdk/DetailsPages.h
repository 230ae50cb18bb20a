// The details-page model (a page's tabs, each tab's sections, each section's rows) that
// several modules fill for one record's details page, and the entity registries that hold
// one page model per kind of page: Donors (with the donor links, the donor class extensions
// and the donor deletion's event data), Donations and RecurringProfiles.
#pragma once

#include <string>

#include "bvsdk/Record.h"

namespace bvsdk {

class DetailsPageTab : public Record {
 public:
  DetailsPageTab();
  const com::DispatchTable& Table() const override;
};

class DetailsPageSection : public Record {
 public:
  DetailsPageSection();
  const com::DispatchTable& Table() const override;
};

class DetailsPageSectionRow : public Record {
 public:
  DetailsPageSectionRow();
  const com::DispatchTable& Table() const override;
};

class DetailsPage : public Record {
 public:
  DetailsPage();
  com::ComPtr<DetailsPageTab> GetNewTab();
  com::ComPtr<DetailsPageSection> GetNewSection();
  com::ComPtr<DetailsPageSectionRow> GetNewSectionRow();
  // Takes the record the page shows and removes every tab.
  void Init(com::Variant& detailObject);
  com::Variant DetailObject() const;
  const com::DispatchTable& Table() const override;

 private:
  com::Variant detail_;
};

class ClassExtension : public Record {
 public:
  ClassExtension();
  const com::DispatchTable& Table() const override;
};

class Donors : public Record {
 public:
  Donors();
  com::ComPtr<com::IDispatch> GetNewLink();
  com::ComPtr<ClassExtension> GetNewExtension();
  com::ComPtr<com::IDispatch> GetNewDonorDeleteEventData();
  const com::DispatchTable& Table() const override;
};

class Donations : public Record {
 public:
  Donations();
  com::ComPtr<com::IDispatch> GetNewLink();
  const com::DispatchTable& Table() const override;
};

class RecurringProfiles : public Record {
 public:
  RecurringProfiles();
  const com::DispatchTable& Table() const override;
};

}  // namespace bvsdk
