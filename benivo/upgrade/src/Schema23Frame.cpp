// The frame of the schema-23 step: the page script taken once, the three progress lines that
// stand outside the numbered steps, the "Upgrade Options" report lines, each numbered step run
// only when the page answers true for its number, and the one error handler that reports the
// failure and leaves as error 1717 with the source and description of what failed.
#include <utility>

#include "com/error.h"
#include "com/late.h"
#include "com/safearray.h"
#include "com/strings.h"
#include "core/DialogTemplate.h"
#include "core/ProviderServices.h"
#include "datastore/DataStoreBase.h"
#include "upgrade/NewDatabaseIndexes.h"
#include "upgrade/Schema23.h"
#include "upgrade/Schema31.h"
#include "upgrade/SchemaStep.h"
#include "upgrade/Schema27.h"
#include "upgrade/modUpgrade.h"

namespace benivo::modUpgrade {

using com::Variant;

Schema23Run::Schema23Run() : script_(com::Get(ShellDialog(), "Script")) {}

std::string Schema23Run::Option(const std::string& key) {
  Variant value = com::Get(com::Get(ShellDialog(), "ClipBoard"), "Value", key);
  if (!value.IsString()) return {};
  return com::ToLower(value.RawString());
}

void Schema23Run::Progress(const std::string& stage) {
  ++stage_;
  com::Call(script_, "Increment", std::string("Upgrading the database"), stage,
            "Step " + std::to_string(stage_) + " of " + std::to_string(kStageTotal));
}

void Schema23Run::Report(const std::string& category, const std::string& message) {
  com::Call(script_, "AddReport", category, message);
}

bool Schema23Run::Run() {
  try {
    Progress("preparing schema 23");
    Variant info = com::Get(com::Get(ShellDialog(), "ClipBoard"), "Value", std::string("upgradeinfo"));
    if (info.IsArray() && info.RawArray()->dims() == 1) {
      const auto& lines = *info.RawArray();
      for (std::int32_t i = lines.LBound(); i <= lines.UBound(); ++i) {
        Variant line = lines.Get({i}).Deref();
        if (line.IsEmpty() || line.IsNull()) continue;
        const std::string text = line.ToDisplayString();
        if (!text.empty()) Report("Upgrade Options", text);
      }
    }
    using Step = void (Schema23Run::*)();
    static const std::pair<std::int16_t, Step> steps[] = {
        {1, &Schema23Run::ApplySchema22Fixes},   {2, &Schema23Run::DeleteOrphanedRows},
        {3, &Schema23Run::ResetVolunteersFlag},  {4, &Schema23Run::ChangeStructure},
        {5, &Schema23Run::CopyInitialData},      {6, &Schema23Run::SettleOnBehalfGifts},
        {7, &Schema23Run::FillDonorTypes},       {8, &Schema23Run::CopyRelationshipField},
        {9, &Schema23Run::UpdateListDefinitions}, {10, &Schema23Run::AddDefaultValues},
        {11, &Schema23Run::FixListDuplicates},   {12, &Schema23Run::CreateRelationships},
        {13, &Schema23Run::ConvertToAffiliates}, {14, &Schema23Run::CopySharedContactItems},
        {15, &Schema23Run::CreateAggregates},    {16, &Schema23Run::ModifyViews},
        {17, &Schema23Run::RepairSmartLists},    {18, &Schema23Run::CategorizeSmartLists},
    };
    for (const auto& [number, step] : steps) {
      if (number == 4) Progress("structure changes");
      if (number == 5) Progress("initial data changes");
      if (ReportUpgradeStep(Variant(number))) (this->*step)();
    }
    return true;
  } catch (const std::exception& failure) {
    FailStep(script_, 22, 23, failure);
  }
}

bool UpgradeToSchema23() { return Schema23Run().Run(); }

void InstallSchemaSteps() {
  SetUpgradeStep(23, [](const std::string&) { return UpgradeToSchema23(); });
  SetUpgradeStep(24, [](const std::string& startSchema) { return UpgradeToSchema24(startSchema); });
  SetUpgradeStep(25, [](const std::string& startSchema) { return UpgradeToSchema25(startSchema); });
  SetUpgradeStep(26, [](const std::string& startSchema) { return UpgradeToSchema26(startSchema); });
  AddUpgradeSqlFunctions();  // before any file opens: the step to 27 calls them
  SetUpgradeStep(27, [](const std::string& startSchema) { return UpgradeToSchema27(startSchema); });
  SetUpgradeStep(28, [](const std::string& startSchema) { return UpgradeToSchema28(startSchema); });
  SetUpgradeStep(29, [](const std::string& startSchema) { return UpgradeToSchema29(startSchema); });
  SetUpgradeStep(30, [](const std::string& startSchema) { return UpgradeToSchema30(startSchema); });
  SetUpgradeStep(31, [](const std::string& startSchema) { return UpgradeToSchema31(startSchema); });
  // A server database already at 31 whose figures functions lack their settings gets them at sign-in.
  SetFiguresFunctionsInstaller(InstallAggregateProcedures);
  // A database already at 31 that lacks an index a new database has gets it at sign-in.
  SetNewDatabaseIndexesMender(NewDatabaseIndexesLacking, MendNewDatabaseIndexes);
}

}  // namespace benivo::modUpgrade
