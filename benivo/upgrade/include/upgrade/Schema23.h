// The schema-23 step's run: what one call of UpgradeToSchema23 keeps (the page's script, the
// stage counter, the field step 8 chose, the area-code default) and its numbered steps, one
// member each. The frame (Schema23Frame.cpp) asks the page before each step and handles failure;
// the steps are in files by their subject.
#pragma once

#include <cstdint>
#include <string>

#include "com/variant.h"

namespace benivo::modUpgrade {

class Schema23Run {
 public:
  // Takes the page script of the open dialog, once for the whole run.
  Schema23Run();

  bool Run();

  // The answer the upgrade options page left under `key`, lower-cased ("" when none).
  static std::string Option(const std::string& key);
  // One progress line: the stage counter moves on and the page shows "Step n of 53".
  void Progress(const std::string& stage);
  void Report(const std::string& category, const std::string& message);

  // The numbered steps.
  void ApplySchema22Fixes();         // 1
  void DeleteOrphanedRows();         // 2
  void ResetVolunteersFlag();        // 3
  void ChangeStructure();            // 4
  void CopyInitialData();            // 5
  void SettleOnBehalfGifts();        // 6
  void FillDonorTypes();             // 7
  void CopyRelationshipField();      // 8
  void UpdateListDefinitions();      // 9
  void AddDefaultValues();           // 10
  void FixListDuplicates();          // 11
  void CreateRelationships();        // 12
  void ConvertToAffiliates();        // 13
  void CopySharedContactItems();     // 14
  void CreateAggregates();           // 15
  void ModifyViews();                // 16
  void RepairSmartLists();           // 17
  void CategorizeSmartLists();       // 18

  static constexpr std::int16_t kStageTotal = 53;

 private:
  com::Variant script_;
  std::int16_t stage_ = 0;
  std::int32_t relationshipField_ = 0;  // the custom field step 8 chose; 0 for none
  std::string areaCodeDefault_;         // read by step 9, written by step 10
};

}  // namespace benivo::modUpgrade
