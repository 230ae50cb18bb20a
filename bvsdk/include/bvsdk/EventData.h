// The data objects that travel with host events: the raiser makes one (through an SDK
// factory or by ProgID), sets the inputs, fires the event, and reads what the listeners
// filled in. Plain records; the donor deletion's data also collects vetoes and warnings.
#pragma once

#include "bvsdk/Record.h"

namespace bvsdk {

// "smartlist-columns": ListType (read-only, set by the factory) and the Columns listeners add.
class SmartListColumnsEventdata : public Record {
 public:
  SmartListColumnsEventdata();
  const com::DispatchTable& Table() const override;
};

// The smart-list view's events (action menu, default action, deletion).
class SmartListViewEventData : public Record {
 public:
  SmartListViewEventData();
  const com::DispatchTable& Table() const override;
};

// "smartlist-previewtab-content".
class SmartListTabEventData : public Record {
 public:
  SmartListTabEventData();
  const com::DispatchTable& Table() const override;
};

// "reports-chooser-dialog": the entity and the Reports listeners offer (rights-filtered).
class ReportsChooserDialogEventData : public Record {
 public:
  ReportsChooserDialogEventData();
  const com::DispatchTable& Table() const override;
};

// The donor deletion's events: vetoes in ValidationErrors, warnings in ConfirmationMessages.
class DonorDeleteEventData : public Record {
 public:
  DonorDeleteEventData();
  // Adds the message under the key that is the text of (count + 1).
  void AddValidationError(const com::Variant& message);
  void AddConfirmationMessage(const com::Variant& message);
  const com::DispatchTable& Table() const override;

 private:
  void AddNumbered(std::string_view collection, const com::Variant& message);
};

// "widgets-options", "widgets-options-action" and "widgets-content".
class WidgetOptionsEventData : public Record {
 public:
  WidgetOptionsEventData();
  const com::DispatchTable& Table() const override;
};
class WidgetOptionsActionEventData : public Record {
 public:
  WidgetOptionsActionEventData();
  const com::DispatchTable& Table() const override;
};
class WidgetDeferredEventData : public Record {
 public:
  WidgetDeferredEventData();
  const com::DispatchTable& Table() const override;
};

// Builder-schema documents with the id and display name of the module contributing them.
class SmartListSchema : public Record {
 public:
  SmartListSchema();
  // Removes every document from Doms.
  void Init();
  const com::DispatchTable& Table() const override;
};

}  // namespace bvsdk
