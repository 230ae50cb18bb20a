// Every SDK class numbers its members in its interface's slot order, fields and own members
// together, so that a late binder that caches member numbers reaches the right member.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bvsdk/ApplicationLink.h"
#include "bvsdk/DetailsPages.h"
#include "bvsdk/EventData.h"
#include "bvsdk/Mailings.h"
#include "bvsdk/Module.h"
#include "bvsdk/Reports.h"
#include "bvsdk/SecureCollection.h"
#include "bvsdk/Sievra.h"
#include "bvsdk/Widgets.h"
#include "com/late.h"
#include "testing/slot_order.h"

namespace {

struct Case {
  com::ComPtr<com::Object> object;
  std::string order;
};

template <class C>
com::ComPtr<com::Object> Make() {
  return com::MakeObject<C>();
}

TEST(SlotOrder, EveryClassNumbersItsMembersInItsInterfaceOrder) {
  using namespace bvsdk;
  const std::vector<Case> cases = {
      {Make<Benivo>(),
       "OnInitialize Donors Donations Reports Sievra SmartListUpdate Settings Mailings HomePage Widgets "
       "RecurringProfiles"},
      {Make<Sievra>(),
       "Types GetNewSmartListType GetNewColumn GetNewLink Links GetNewTab GetNewColumnsEventData "
       "GetNewSmartListViewEventData GetNewSmartListTabEventData"},
      {Make<SmartListType>(),
       "Key Name DefaultSelectXML DefaultParamsXML RecordXMLPath DefaultSelectFields Schema SchemaPath "
       "AppendSchema HasSchema RecordIdField EntityDisplay EntityDisplayPlural Operation PreviewTabs"},
      {Make<SmartListTypeTab>(), "Title Key Content DeferredContent Operation"},
      {Make<SmartListColumn>(),
       "ModuleId Key Caption Width Visible DataField DataSource DataType ControlType SortOrder TotalType "
       "TotalAlign Operation Reserved IsAllowed"},
      {Make<SmartListUpdate>(), "GetNewSmartListUpdateOption Options"},
      {Make<SmartListUpdateOption>(),
       "Key Name DescriptionSelectSmartList DescriptionWithSmartList SmartListType Path Language Operation"},
      {Make<Reports>(),
       "GetNewCategory GetNewReport Categories GetReportTaskString GetNewChooserDialogEventData LoadReportsFromXml"},
      {Make<ReportsCategory>(), "Key Name Description Reports"},
      {Make<ReportsCategoryReport>(), "Key Name Description Path Language Script IconImage Operation"},
      {Make<Mailings>(), "FieldSchema Info"},
      {Make<MailingFields>(), "Init Doms"},
      {Make<MailingInfo>(),
       "AddQuery AddFieldMapping AddFieldLookup FieldMappings QueryCount Remove RemoveAll Reset NewEnum"},
      {Make<MailingQuery>(), "Id Join SelectString MailingTypes"},
      {Make<MailingFieldRecord>(), "Id FieldType DataField DataFormat FormatCurrency MailingTypes"},
      {Make<DetailsPage>(), "GetNewTab GetNewSection GetNewSectionRow Init Donor DetailObject Tabs"},
      {Make<DetailsPageTab>(), "Title Key Sections Operation"},
      {Make<DetailsPageSection>(), "Title Key Rows Link"},
      {Make<DetailsPageSectionRow>(), "Id Name Value HtmlContent HalfWidth"},
      {Make<Donors>(),
       "DetailsPage GetNewLink Links GetNewExtension DonorExtensions GetNewDonorDeleteEventData DetailsDonationPage"},
      {Make<Donations>(), "GetNewLink Links DetailsPage PledgeDetailsPage"},
      {Make<RecurringProfiles>(), "DetailsPage"},
      {Make<ClassExtension>(), "ClassName ProgId"},
      {Make<Widgets>(),
       "GetNewWidget Widgets GetNewWidgetOptionsActionEventData GetNewWidgetOptionsEventData "
       "GetNewWidgetDeferredEventData"},
      {Make<Widget>(), "Key Title Content ColumnSpan DeferredContent Height Style Operation"},
      {Make<HomePage>(), "GetNewReminder Reminders"},
      {Make<HomePageReminder>(), "Important Html Link Script Language"},
      {Make<Settings>(), "GetNewCategory Categories"},
      {Make<SettingsCategory>(), "Key Title Description Language Script Operation"},
      {Make<SecureCollection>(), "Add Count Item ItemByKey Remove NewEnum"},
      {Make<ApplicationLink>(), "Key Title Description Language Script Operation"},
      {Make<SmartListColumnsEventdata>(), "ListType Columns"},
      {Make<SmartListViewEventData>(),
       "ListId ListContentType ActionMenu ActionId EntityId EntityData Position BrowseList"},
      {Make<SmartListTabEventData>(), "ListId ListContentType EntityId PreviewTab"},
      {Make<ReportsChooserDialogEventData>(), "IsEntitySmartList EntityType EntityId Reports"},
      {Make<DonorDeleteEventData>(),
       "EntityId EntityType DeleteType UserData ValidationErrors ConfirmationMessages AddValidationError "
       "AddConfirmationMessage"},
      {Make<WidgetOptionsEventData>(), "Widget OptionsMenu LocationKey"},
      {Make<WidgetOptionsActionEventData>(), "Widget OptionsMenu ActionId LocationKey"},
      {Make<WidgetDeferredEventData>(), "Widget ContentElement LocationKey"},
      {Make<SmartListSchema>(), "Init Doms ModuleId ModuleDisplay"},
  };
  for (const auto& [object, order] : cases) testing_support::ExpectSlotOrder(object->Table(), order);
}

// A number a late binder cached reaches the member of that place, field or own member alike,
// and a read-only field still refuses a write through its number.
TEST(SlotOrder, CachedNumbersReachFieldsAndOwnMembers) {
  auto type = com::MakeObject<bvsdk::SmartListType>();
  com::DISPID key = 0, hasSchema = 0, tabs = 0;
  ASSERT_EQ(type->GetIDsOfNames("KEY", key), com::S_OK);
  ASSERT_EQ(type->GetIDsOfNames("HasSchema", hasSchema), com::S_OK);
  ASSERT_EQ(type->GetIDsOfNames("PreviewTabs", tabs), com::S_OK);
  EXPECT_EQ(std::vector<com::DISPID>({key, hasSchema, tabs}), std::vector<com::DISPID>({1, 10, 15}));

  std::vector<com::Variant> value{com::Variant("donors")};
  EXPECT_EQ(type->Invoke(key, com::DISPATCH_PROPERTYPUT, value, nullptr, nullptr), com::S_OK);
  com::Variant read;
  EXPECT_EQ(type->Invoke(key, com::DISPATCH_PROPERTYGET, {}, &read, nullptr), com::S_OK);
  EXPECT_EQ(read.ToString(), "donors");
  EXPECT_EQ(type->Invoke(hasSchema, com::DISPATCH_PROPERTYGET, {}, &read, nullptr), com::S_OK);
  EXPECT_FALSE(read.ToBool());
  std::vector<com::Variant> other{com::Variant(com::MakeObject<bvsdk::SecureCollection>())};
  EXPECT_EQ(type->Invoke(tabs, com::DISPATCH_PROPERTYPUTREF, other, nullptr, nullptr), com::DISP_E_MEMBERNOTFOUND);
}

}  // namespace
