// Custom field categories, definitions and values on a real database (Jet here, SQL Server in
// the pg build): categories saved and read back, definitions in category order with the
// defaults of list fields, the fixed conditions a caller may add, renumbering when a hidden
// slot is taken into use, and the defaults given to a new donor (properties) and a new gift
// row (record set), by slot range, read in the user's regional settings.
#include <gtest/gtest.h>

#include <map>

#include "com/convert.h"
#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "db_fixture.h"
#include "services/AttributeManage.h"
#include "services/CustomFields.h"
#if BV_SERVICES_SCRIPT
#include <fstream>
#include <sstream>

#include "script/ScriptControl.h"
#endif

namespace benivo::testsvc {
namespace {

using com::Variant;

// An entity that takes any property, as the donor and gift entities take their custom ones.
class FakeEntity : public com::Object {
 public:
  std::map<std::string, Variant, com::NoCaseLess> values;

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    auto it = ids_.find(std::string(name));
    if (it == ids_.end()) it = ids_.emplace(std::string(name), 1000 + static_cast<com::DISPID>(ids_.size())).first;
    id = it->second;
    return com::S_OK;
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<Variant> args, Variant* result,
                             com::ExcepInfo*) override {
    for (const auto& [name, known] : ids_) {
      if (known != id) continue;
      if (flags & (com::DISPATCH_PROPERTYPUT | com::DISPATCH_PROPERTYPUTREF)) values[name] = args.back().Deref();
      else if (result) *result = values[name];
      return com::S_OK;
    }
    return com::DISP_E_MEMBERNOTFOUND;
  }

 private:
  std::map<std::string, com::DISPID, com::NoCaseLess> ids_;
};

// The core's facade as far as the values reach it: App.Modules.Provider.CustomFields.
class FakeFacade : public com::Object {
 public:
  com::ComPtr<CustomFields> fields = com::MakeObject<CustomFields>();
  com::ComPtr<AttributeManage> attributes = com::MakeObject<AttributeManage>();
  com::ComPtr<CustomFields> Fields() const { return fields; }
  com::ComPtr<AttributeManage> Attributes() const { return attributes; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<FakeFacade>("FakeFacade")
                                  .Get("CustomFields", &FakeFacade::Fields)
                                  .Get("AttributeManage", &FakeFacade::Attributes)
                                  .Done();
    return table;
  }
};

class CustomFieldsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    app->modules->Register("Provider", facade);
  }
  void TearDown() override {
    com::SetRegional(com::RegionalSettings{});
    DbTest::TearDown();
  }
  std::string Yes() const { return Sql("-1", "1"); }
  // Takes slot `id` of both definition tables into use.
  void Show(int id, int type, int order, const std::string& defaultText, int category = 1) {
    for (const char* table : {"donor_field_metadata", "donor_field_gifts_metadata"})
      Run(std::string("UPDATE ") + table + " SET visible = " + Yes() + ", [type] = " + std::to_string(type) +
          ", [order] = " + std::to_string(order) + ", [default] = '" + defaultText + "', FKCategory = " +
          std::to_string(category) + ", caption = '  Field " + std::to_string(id) + "  ' WHERE id = " + std::to_string(id));
  }
  // The field's list with ids of the test's own: the new database's empty table gives way.
  void MakeList(const std::string& table) {
    Run("DROP TABLE " + table);
    Run(Sql(("CREATE TABLE " + table + " (id LONG PRIMARY KEY, [value] TEXT(50), [Visible] YESNO, [Order] LONG)").c_str(),
            ("CREATE TABLE " + table + " (id int PRIMARY KEY, [value] nvarchar(50), [Visible] bit, [Order] int)").c_str()));
    Run("INSERT INTO " + table + " (id, [value], [Visible], [Order]) VALUES (7, 'Later', " + Yes() + ", 3)");
    Run("INSERT INTO " + table + " (id, [value], [Visible], [Order]) VALUES (9, 'First', " + Yes() + ", 1)");
    Run("INSERT INTO " + table + " (id, [value], [Visible], [Order]) VALUES (5, 'Hidden', 0, 0)");
  }
  std::vector<int> Ids(const com::ComPtr<com::Collection>& defs) {
    std::vector<int> out;
    for (const Variant& d : defs->Items()) out.push_back(com::Get(d, "id").ToInt32());
    return out;
  }
  FieldDefinition& Def(const com::ComPtr<com::Collection>& defs, int id) {
    for (const Variant& d : defs->Items())
      if (com::Get(d, "id").ToInt32() == id) return *dynamic_cast<FieldDefinition*>(d.RawDispatch());
    throw std::runtime_error("no definition " + std::to_string(id));
  }

  com::ComPtr<FakeFacade> facade = com::MakeObject<FakeFacade>();
  com::ComPtr<CustomFields>& fields = facade->fields;
};

TEST_F(CustomFieldsTest, CategoriesAreSavedAndReadBack) {
  auto manage = com::MakeObject<AttributeManage>();
  auto start = manage->GetCustomFieldCategories(Variant(-1), com::Missing());
  ASSERT_EQ(start->Count(), 1);
  EXPECT_EQ(com::Get(start->Item(Variant(1)), "Name").ToString(), "Custom Fields");

  auto fresh = manage->GetNewCustomFieldCategory(Variant(2));
  EXPECT_EQ(fresh->CustomFieldType(), "2");
  EXPECT_TRUE(fresh->IsNew() && fresh->IsDirty() && fresh->Visible() && !fresh->Default());
  fresh->SetName("O'Brien's fields ");
  fresh->SetOrder(2);
  manage->UpdateCustomFieldCategory(Variant(2), Variant(fresh));
  ASSERT_GT(fresh->id(), 1);
  auto back = manage->GetCustomFieldCategory(Variant(2), fresh->id());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Name(), "O'Brien's fields");
  EXPECT_FALSE(back->IsNew());
  EXPECT_FALSE(back->IsDirty());
  EXPECT_FALSE(manage->GetCustomFieldCategory(Variant(2), 999));

  // A hidden category shows only when asked; a collection saves deletions first.
  back->SetVisible(false);
  manage->UpdateCustomFieldCategory(Variant(2), Variant(back));
  EXPECT_EQ(manage->GetCustomFieldCategories(Variant(2), com::Missing())->Count(), 1);
  auto all = manage->GetCustomFieldCategories(Variant(2), Variant(true));
  ASSERT_EQ(all->Count(), 2);
  EXPECT_EQ(com::Get(all->ItemByKey(Variant(fresh->id())), "Name").ToString(), "O'Brien's fields");
  all->RemoveByKey(Variant(fresh->id()), Variant(true));
  manage->UpdateCustomFieldCategories(Variant(2), Variant(all));
  EXPECT_EQ(manage->GetCustomFieldCategories(Variant(2), Variant(true))->Count(), 1);

  // A second category of the same name is refused by the table and reported.
  app->shell->pageHandlesStop = true;
  auto twin = manage->GetNewCustomFieldCategory(Variant(-1));
  twin->SetName("Custom Fields");
  manage->UpdateCustomFieldCategory(Variant(-1), Variant(twin));
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].message.rfind("AttributeManage:UpdateCustomFieldCategory:", 0), 0u);

  // A code that names no table fails only where a statement would run, on the data store's
  // refusal of that statement, and stores nothing.
  auto named = manage->GetNewCustomFieldCategory(Variant(5));
  named->SetName("Fifth");
  struct Case {
    const char* name;
    com::ComPtr<CustomFieldCategory> category;
    bool remove;
    const char* reported;  // the start of the reported message, or null for none
  };
  const std::vector<Case> cases = {
      {"deleting a new category", manage->GetNewCustomFieldCategory(Variant(5)), true, nullptr},
      {"saving an unchanged category", manage->GetCustomFieldCategory(Variant(-1), 1), false, nullptr},
      {"deleting a stored category", manage->GetCustomFieldCategory(Variant(-1), 1), true,
       "AttributeManage:DeleteCustomFieldCategory:"},
      {"saving a new category", named, false, "AttributeManage:UpdateCustomFieldCategory:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->shell->errors.clear();
    if (c.remove) manage->DeleteCustomFieldCategory(Variant(5), Variant(c.category));
    else manage->UpdateCustomFieldCategory(Variant(5), Variant(c.category));
    ASSERT_EQ(app->shell->errors.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(app->shell->errors[0].message.rfind(c.reported, 0), 0u) << app->shell->errors[0].message;
    }
  }
  EXPECT_EQ(manage->GetCustomFieldCategories(Variant(-1), com::Missing())->Count(), 1);
  EXPECT_EQ(manage->GetCustomFieldCategories(Variant(2), Variant(true))->Count(), 1);
}

// A list save deletes first and then saves its items in order: each rename below takes a name
// that is free only once the step before it has run.
TEST_F(CustomFieldsTest, AListSaveDeletesFirstThenSavesInOrder) {
  auto manage = com::MakeObject<AttributeManage>();
  std::int32_t order = 10;  // after the table's own first category
  for (const char* name : {"Old", "Events", "Mailings"}) {
    auto c = manage->GetNewCustomFieldCategory(Variant(2));
    c->SetName(name);
    c->SetOrder(++order);
    manage->UpdateCustomFieldCategory(Variant(2), Variant(c));
  }
  auto all = manage->GetCustomFieldCategories(Variant(2), Variant(true));
  ASSERT_EQ(all->Count(), 4);
  const Variant oldId = com::Get(all->Item(Variant(2)), "id");
  com::Put(all->Item(Variant(3)), "Name", "Old");
  com::Put(all->Item(Variant(4)), "Name", "Events");
  all->RemoveByKey(oldId, Variant(true));
  manage->UpdateCustomFieldCategories(Variant(2), Variant(all));
  EXPECT_TRUE(app->shell->errors.empty());
  std::vector<std::string> names;
  for (const Variant& c : com::Items(Variant(manage->GetCustomFieldCategories(Variant(2), Variant(true)))))
    names.push_back(com::Get(c, "Name").ToString());
  EXPECT_EQ(names, (std::vector<std::string>{"Custom Fields", "Old", "Events"}));
  EXPECT_FALSE(manage->GetCustomFieldCategory(Variant(2), oldId.ToInt32()));
}

// Categories made the way the field pages make them, with accented and quoted names and hidden
// ones among them, list as a query of their own over the table lists them; a name that differs
// from a stored one only in the case of an accented letter is refused like any duplicate.
TEST_F(CustomFieldsTest, CategoryListsMatchTheTableOnAccentedNames) {
  auto manage = com::MakeObject<AttributeManage>();
  struct Made {
    const char* name;
    std::int32_t order;
    bool visible;
  };
  for (const Made& m : {Made{"\u00c9v\u00e9nements", 4, true}, Made{"\u00c4rger", 2, false},
                        Made{"O'Hara ", 3, true}, Made{"\u00d8konomi", 5, false}}) {
    auto c = manage->GetNewCustomFieldCategory(Variant(-1));
    c->SetName(m.name);
    c->SetOrder(m.order);
    c->SetVisible(m.visible);
    manage->UpdateCustomFieldCategory(Variant(-1), Variant(c));
  }
  ASSERT_TRUE(app->shell->errors.empty());
  auto listed = [&](const Variant& includeHidden) {
    std::vector<std::string> names;
    for (const Variant& c : com::Items(Variant(manage->GetCustomFieldCategories(Variant(-1), includeHidden)))) {
      EXPECT_EQ(com::Get(c, "CollectionId").ToInt32(), com::Get(c, "id").ToInt32());
      names.push_back(com::Get(c, "Name").ToString());
    }
    return names;
  };
  auto queried = [&](const std::string& where) {
    std::vector<std::string> names;
    com::Variant rs = com::Call(doc, "GetDataSet", "SELECT [Value] FROM donor_field_categories" + where + " ORDER BY [Order]");
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext")) names.push_back(com::Call(rs, "Collect", 0).ToString());
    com::Call(rs, "Close");
    return names;
  };
  EXPECT_EQ(listed(com::Missing()), queried(" WHERE [Visible] <> 0"));
  EXPECT_EQ(listed(Variant(true)), queried(""));
  EXPECT_EQ(listed(com::Missing()),
            (std::vector<std::string>{"Custom Fields", "O'Hara", "\u00c9v\u00e9nements"}));

  app->shell->pageHandlesStop = true;
  auto twin = manage->GetNewCustomFieldCategory(Variant(-1));
  twin->SetName("\u00e9v\u00e9NEMENTS");
  manage->UpdateCustomFieldCategory(Variant(-1), Variant(twin));
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(listed(Variant(true)).size(), 5u);
}

// The loaders read the donor categories for a code equal to -1 and the gift categories for any
// other code; a code that is text but no number is reported.
TEST_F(CustomFieldsTest, TheLoadersReadTheDonorTableOnlyForMinusOne) {
  auto manage = com::MakeObject<AttributeManage>();
  auto gift = manage->GetNewCustomFieldCategory(Variant(2));
  gift->SetName("Gift side");
  gift->SetOrder(2);
  manage->UpdateCustomFieldCategory(Variant(2), Variant(gift));
  ASSERT_TRUE(app->shell->errors.empty());
  struct Case {
    Variant code;
    std::int32_t count;  // 1: the donor table's one category, 2: the gift table's two
  };
  const Case cases[] = {{Variant(std::int32_t{-1}), 1}, {Variant("-1"), 1},          {Variant(true), 1},
                        {Variant(-1.4), 2},             {Variant(std::int32_t{2}), 2}, {Variant(), 2},
                        {Variant(std::int32_t{7}), 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code.ToDisplayString());
    EXPECT_EQ(manage->GetCustomFieldCategories(c.code, Variant(true))->Count(), c.count);
    EXPECT_EQ(static_cast<bool>(manage->GetCustomFieldCategory(c.code, gift->id())), c.count == 2);
  }
  EXPECT_TRUE(app->shell->errors.empty());
  app->shell->pageHandlesStop = true;
  EXPECT_FALSE(manage->GetCustomFieldCategories(Variant("donors"), com::Missing()));
  ASSERT_EQ(app->shell->errors.size(), 1u);
  EXPECT_EQ(app->shell->errors[0].message.rfind("AttributeManage:GetCustomFieldCategories:", 0), 0u);
}

TEST_F(CustomFieldsTest, DefinitionsComeInCategoryOrderWithListDefaults) {
  Run("INSERT INTO donor_field_categories ([Value], Description, [Order], [Default], [Visible]) VALUES ('First', '', 0, 0, " + Yes() + ")");
  const int firstCategory = Scalar("SELECT Id FROM donor_field_categories WHERE [Value] = 'First'").ToInt32();
  for (const char* list : {"donor_list_custom104", "donor_list_custom105", "donor_list_gifts_custom104",
                           "donor_list_gifts_custom105"})
    MakeList(list);
  Show(3, fieldText, 2, "");
  Show(52, fieldDate, 1, " 3/4/2005 ");
  Show(104, fieldDropList, 3, "ignored");
  Show(105, fieldDropEdit, 4, "ignored");
  Show(151, fieldNumber, 0, "", firstCategory);

  auto defs = fields->Definitions(com::Missing(), com::Missing(), com::Missing());
  EXPECT_EQ(Ids(defs), (std::vector<int>{151, 52, 3, 104, 105}));
  EXPECT_EQ(Def(defs, 3).Caption, "Field 3");
  EXPECT_EQ(Def(defs, 52).Default, "3/4/2005");
  EXPECT_EQ(Def(defs, 104).Default, "9");
  EXPECT_EQ(Def(defs, 105).Default, "First");
  EXPECT_EQ(Def(defs, 151).FKCategory, firstCategory);
  EXPECT_FALSE(Def(defs, 3).Reserved);
  EXPECT_EQ(fields->Definitions(Variant(true), com::Missing(), com::Missing())->Count(), 75);

  // A hidden list field defaults to "0"; a category that is gone hides its fields unless the
  // category table is left out.
  Run("UPDATE donor_field_metadata SET visible = 0 WHERE id = 104");
  EXPECT_EQ(Def(fields->Definitions(Variant(true), com::Missing(), com::Missing()), 104).Default, "0");
  Run("DELETE FROM donor_field_categories WHERE Id = " + std::to_string(firstCategory));
  EXPECT_EQ(Ids(fields->Definitions(com::Missing(), com::Missing(), com::Missing())), (std::vector<int>{52, 3, 105}));
  auto loose = fields->Definitions(com::Missing(), com::Missing(), Variant(false));
  EXPECT_EQ(Ids(loose), (std::vector<int>{151, 52, 3, 105}));
  EXPECT_EQ(Def(loose, 151).FKCategory, 1);
  // Definitions2 reads the gift tables, where the category "First" does not exist.
  EXPECT_EQ(Ids(fields->Definitions2(com::Missing(), com::Missing())), (std::vector<int>{52, 3, 104, 105}));
}

TEST_F(CustomFieldsTest, OnlyFixedConditionsAreAccepted) {
  Show(3, fieldText, 1, "");
  Show(104, fieldDropList, 2, "");
  MakeList("donor_list_custom104");
  EXPECT_EQ(Ids(fields->Definitions(com::Missing(), Variant("T1.type = 2"), com::Missing())), (std::vector<int>{104}));
  EXPECT_EQ(fields->Definitions(Variant(true), Variant("T1.[order] >= 1 AND NOT T1.id IN (3, 104)"), com::Missing())->Count(), 0);
  for (const char* bad : {"1=1; DELETE FROM history", "T1.caption = 'x'", "T1.id = 1 -- ", "T1.id = (SELECT 1)",
                          "T2.Id = 1", "T1.id = 0x10"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(CustomFields::IsAcceptedCondition(bad));
    EXPECT_THROW(fields->Definitions(com::Missing(), Variant(bad), com::Missing()), com::ComError);
  }
}

TEST_F(CustomFieldsTest, TakingAHiddenSlotIntoUseRenumbersInOrder) {
  Show(3, fieldText, 2, "");
  Show(4, fieldText, 5, "");
  Show(5, fieldText, 9, "");
  Run("UPDATE donor_field_metadata SET [order] = 1 WHERE id = 7");
  Run("UPDATE donor_field_metadata SET [order] = 2 WHERE id = 6");

  auto def = fields->GetNewFieldDefinition();
  EXPECT_EQ(def->id, 0);
  EXPECT_EQ(def->FieldType, 0);
  def->id = 8;
  def->FieldType = fieldText;
  def->Caption = "Nickname";
  def->Visible = true;
  def->Order = 77;
  def->FKCategory = 1;
  def->Update(-1, com::Missing());
  auto order = [&](int id) {
    return Scalar("SELECT [order] FROM donor_field_metadata WHERE id = " + std::to_string(id)).ToInt32();
  };
  EXPECT_EQ(order(3), 1);
  EXPECT_EQ(order(4), 2);
  EXPECT_EQ(order(5), 3);
  EXPECT_EQ(order(8), 4);
  EXPECT_EQ(def->Order, 77);  // only the stored row gets the new order
  EXPECT_EQ(order(7) + 1, order(6));  // hidden rows follow in their old order
  EXPECT_GT(order(7), 4);
  EXPECT_EQ(Scalar("SELECT caption FROM donor_field_metadata WHERE id = 8").ToString(), "Nickname");

  // Editing a visible field, or taking one into use without Reorder, stores its own order.
  def->Order = 12;
  def->Update(-1, Variant(true));
  EXPECT_EQ(order(8), 12);
  auto other = fields->GetNewFieldDefinition();
  other->id = 9;
  other->Visible = true;
  other->Order = 30;
  other->Update(-1, Variant(false));
  EXPECT_EQ(order(9), 30);
  EXPECT_EQ(order(3), 1);

  // A custom type that names no table fails on the data store's statement and writes nothing.
  other->Caption = "Elsewhere";
  try {
    other->Update(5, com::Missing());
    FAIL() << "a custom type without a table was stored";
  } catch (const com::ComError& e) {
    EXPECT_NE(e.source(), "FieldDefinition.Update") << e.number() << " " << e.description();
  }
  EXPECT_EQ(order(9), 30);
  EXPECT_NE(Scalar("SELECT caption FROM donor_field_metadata WHERE id = 9").ToString(), "Elsewhere");

  other->id = 999;
  try {
    other->Update(-1, com::Missing());
    FAIL();
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 1);
    EXPECT_EQ(e.description(), "Invalid field id");
  }
}

// Texts read as the item-text helper reads them (blanks trimmed, tabs kept, Null empty), and an
// optional flag given as Empty is false, as a condition reads it: no category table, no
// renumbering.
TEST_F(CustomFieldsTest, TextsTrimBlanksOnlyAndAnEmptyFlagIsFalse) {
  Show(52, fieldDate, 1, "");
  Show(3, fieldText, 2, " \t3/4/2005\t ");
  Run("UPDATE donor_field_metadata SET caption = ' \tTabbed ', description = NULL, [default] = NULL WHERE id = 52");
  auto defs = fields->Definitions(com::Missing(), com::Missing(), com::Missing());
  EXPECT_EQ(Def(defs, 52).Caption, "\tTabbed");
  EXPECT_EQ(Def(defs, 52).Description, "");
  EXPECT_EQ(Def(defs, 52).Default, "");
  EXPECT_EQ(Def(defs, 3).Default, "\t3/4/2005\t");

  Run("UPDATE donor_field_metadata SET FKCategory = 999 WHERE id = 3");
  EXPECT_EQ(Ids(fields->Definitions(com::Missing(), com::Missing(), com::Missing())), (std::vector<int>{52}));
  auto loose = fields->Definitions(com::Missing(), com::Missing(), Variant());
  EXPECT_EQ(Ids(loose), (std::vector<int>{52, 3}));
  EXPECT_EQ(Def(loose, 3).FKCategory, 1);

  auto order = [&](int id) {
    return Scalar("SELECT [order] FROM donor_field_metadata WHERE id = " + std::to_string(id)).ToInt32();
  };
  auto def = fields->GetNewFieldDefinition();
  def->id = 8;
  def->Visible = true;
  def->Order = 40;
  def->FKCategory = 1;
  def->Update(-1, Variant());
  EXPECT_EQ(order(8), 40);
  EXPECT_EQ(order(3), 2);
}

TEST_F(CustomFieldsTest, NewDonorsAndGiftsGetTheDefaultsOfTheirVisibleFields) {
  MakeList("donor_list_custom104");
  MakeList("donor_list_gifts_custom104");
  Show(3, fieldText, 1, "");
  Show(52, fieldDate, 2, "4/3/2005");
  Show(53, fieldDate, 3, "");
  Show(104, fieldDropList, 4, "");
  Show(151, fieldNumber, 5, "not a number");
  Show(200, fieldCurrency, 6, "12,50");
  // Day first, decimal comma: the user's settings read the defaults.
  com::RegionalSettings europe;
  europe.dateOrder = "DMY";
  europe.decimalSeparator = ",";
  europe.thousandsSeparator = ".";
  com::SetRegional(europe);

  auto donor = com::MakeObject<FakeEntity>();
  donor->values["Custom151"] = Variant(3.5);
  Variant ref(donor);
  fields->GetCustomFieldValues(Variant(-1), ref);
  EXPECT_TRUE(donor->values["Custom3"].IsString());
  EXPECT_EQ(donor->values["Custom3"].ToString(), "");
  double march4 = 0;
  com::DateFromParts({2005, 3, 4, 0, 0, 0, 0}, march4);
  EXPECT_EQ(donor->values["Custom52"].vt(), com::VT_DATE);
  EXPECT_DOUBLE_EQ(donor->values["Custom52"].ToDate().days, march4);
  EXPECT_TRUE(donor->values["Custom53"].IsEmpty());
  EXPECT_EQ(donor->values["FKCustom104"].ToString(), "9");
  EXPECT_DOUBLE_EQ(donor->values["Custom151"].ToDouble(), 3.5);  // left as the entity had it
  EXPECT_DOUBLE_EQ(donor->values["Custom200"].ToDouble(), 12.5);
  Variant truth(true);
  fields->GetCustomFieldValues(truth, ref);  // true counts as -1

  // A gift table with a few slots stands in for the schema's (the views that read gifts wait
  // aside until their columns come back, on both engines).
  Run(Sql("DROP TABLE donor_gifts", "DROP TABLE donor_gifts"));
  Run(Sql("CREATE TABLE donor_gifts (Id COUNTER PRIMARY KEY, Custom3 TEXT(255) NOT NULL DEFAULT '', Custom52 DATETIME, "
          "Custom53 DATETIME, FKcustom104 LONG DEFAULT 0, custom151 DOUBLE DEFAULT 0, custom200 CURRENCY DEFAULT 0)",
          "CREATE TABLE donor_gifts (Id int IDENTITY(1,1) PRIMARY KEY, Custom3 nvarchar(255) NOT NULL DEFAULT '', "
          "Custom52 datetime NULL, Custom53 datetime NULL, FKcustom104 int DEFAULT 0, custom151 float DEFAULT 0, "
          "custom200 money DEFAULT 0)"));
  Variant rs = com::Call(doc, "GetDataSet", "SELECT * FROM donor_gifts WHERE 0=1", 1, 3);
  com::Call(rs, "AddNew");
  fields->SetCustomFields(Variant(2), rs);
  com::Call(rs, "Update");
  com::Call(rs, "Close");
  EXPECT_EQ(Scalar("SELECT FKcustom104 FROM donor_gifts").ToInt32(), 9);
  EXPECT_DOUBLE_EQ(Scalar("SELECT custom200 FROM donor_gifts").ToDouble(), 12.5);
  EXPECT_DOUBLE_EQ(Scalar("SELECT custom151 FROM donor_gifts").ToDouble(), 0);
  EXPECT_DOUBLE_EQ(Scalar("SELECT Custom52 FROM donor_gifts").ToDate().days, march4);
  EXPECT_TRUE(Scalar("SELECT Custom53 FROM donor_gifts").IsNull());

  Variant none(5);
  EXPECT_THROW(fields->GetCustomFieldValues(none, ref), com::ComError);
}

TEST_F(CustomFieldsTest, IdsOutsideTheSlotRangesAreSkipped) {
  auto donor = com::MakeObject<FakeEntity>();
  Variant ref(donor);
  for (int id : {30, 75, 130, 170, 215}) {
    Run("INSERT INTO donor_field_metadata (id, caption, description, columnSpan, [type], required, visible, [order], "
        "[default], FKCategory) VALUES (" + std::to_string(id) + ", 'Odd', '', 0, 1, 0, " + Yes() + ", 1, '1', 1)");
  }
  fields->GetCustomFieldValues(Variant(-1), ref);
  EXPECT_TRUE(donor->values.empty());
}

#if BV_SERVICES_SCRIPT
// The field dialogs' and the categories' scripts from the services' pages, on JavaScriptCore, with
// a stand-in for the host: the facade as `services`, the document as `document`, and a dialog
// whose inputs are `clip` and whose answer lands in `closed`.
com::ComPtr<script::ScriptControl> PageScript(com::IDispatch* services, com::IDispatch* document) {
  auto control = com::MakeObject<script::ScriptControl>();
  control->SetLanguage("JavaScript");
  control->AddObject("services", services, std::nullopt);
  control->AddObject("document", document, std::nullopt);
  control->AddCode(
      "var clip = { customtype: -1 }, closed = null;"
      "var window = { external: { Modules: { Provider: services }, Document: document, Shell: { Dialog: {"
      "  ClipBoard: { Value: function (k) { return clip[k]; } },"
      "  Close: function () { closed = this.ReturnValue; } } } } };");
  for (const char* file : {"fields-categories.js", "fields-dialog.js"}) {
    std::ifstream in(std::string(BV_SERVICES_PAGES) + "/" + file);
    std::stringstream script;
    script << in.rdbuf();
    control->AddCode(script.str());
  }
  return control;
}

// The categories' script against the real manager: categories added and renamed under names
// kept as typed (accents, quotes; the blanks around cut), in their own table per kind and after
// the last; the names refused as the category dialog refuses them; a category deleted only while
// no field is filed under it, and never the one new fields go to. The field dialogs offer the
// new categories and file a field under the one chosen; a free slot left in a deleted category
// is taken into use again.
TEST_F(CustomFieldsTest, TheCategoriesScriptAddsRenamesAndDeletesCategories) {
  auto control = PageScript(facade.get(), doc.get());
  auto run = [&](const std::string& expression) { return control->Eval(expression).ToDisplayString(); };
  // The categories of a table as "name:order" in display order, read by hand.
  auto stored = [&](const char* table) {
    std::string out;
    com::Variant rs = com::Call(doc, "GetDataSet", std::string("SELECT [Value], [Order] FROM ") + table + " ORDER BY [Order], Id");
    for (; !com::Get(rs, "EOF").ToBool(); com::Call(rs, "MoveNext"))
      out += (out.empty() ? "" : "|") + com::Call(rs, "Collect", 0).ToString() + ":" + com::Call(rs, "Collect", 1).ToString();
    com::Call(rs, "Close");
    return out;
  };
  auto idOf = [&](const std::string& table, const std::string& name) {
    return Scalar("SELECT Id FROM " + table + " WHERE [Value] = '" + name + "'").ToInt32();
  };

  EXPECT_EQ(run("FieldCategories.add(-1, '  Événements d\u2019été  ')"), "");
  EXPECT_EQ(run("FieldCategories.add(-1, \"O'Neil's notes \")"), "");
  EXPECT_EQ(run("FieldCategories.add(2, 'Tribute')"), "");
  EXPECT_EQ(stored("donor_field_categories"), "Custom Fields:1|Événements d\u2019été:2|O'Neil's notes:3");
  EXPECT_EQ(stored("donor_field_gifts_categories"), "Custom Fields:1|Tribute:2");
  const int summer = idOf("donor_field_categories", "Événements d\u2019été");
  const int notes = idOf("donor_field_categories", "O''Neil''s notes");
  const std::string s = std::to_string(summer), n = std::to_string(notes);

  EXPECT_EQ(run("FieldCategories.rename(-1, " + s + ", ' Fêtes « été » ')"), "");
  EXPECT_EQ(stored("donor_field_categories"), "Custom Fields:1|Fêtes « été »:2|O'Neil's notes:3");

  // A field filed under a new category through the add dialog, then moved by the edit dialog;
  // the dialogs offer every category of the kind.
  EXPECT_EQ(run("FieldDialog.categories(0).map(function (c) { return c.Name; }).join('|')"),
            "Custom Fields|Fêtes « été »|O'Neil's notes");
  EXPECT_EQ(run("FieldDialog.add('Nickname', 1, '', false, " + s + ")"), "");
  EXPECT_EQ(Scalar("SELECT FKCategory FROM donor_field_metadata WHERE id = 1").ToInt32(), summer);
  EXPECT_EQ(run("FieldDialog.add('Spouse', 1, '', false)"), "");
  EXPECT_EQ(Scalar("SELECT FKCategory FROM donor_field_metadata WHERE id = 2").ToInt32(), 1);
  EXPECT_EQ(run("FieldDialog.edit(2, { caption: 'Spouse', category: " + n + " })"), "");
  EXPECT_EQ(Scalar("SELECT FKCategory FROM donor_field_metadata WHERE id = 2").ToInt32(), notes);
  EXPECT_EQ(run("FieldDialog.edit(2, { caption: 'Spouse', category: 999 })"), "This category no longer exists.");
  EXPECT_EQ(Scalar("SELECT FKCategory FROM donor_field_metadata WHERE id = 2").ToInt32(), notes);

  const struct {
    const char* change;
    const char* told;
  } refused[] = {
      {"FieldCategories.add(-1, '   ')", "Please enter a name for the category."},
      {"FieldCategories.add(-1, new Array(52).join('é'))", "The name of a category can have at most 50 characters."},
      {"FieldCategories.add(-1, ' custom FIELDS ')", "Another category already has this name."},
      {"FieldCategories.rename(-1, ID_S, \"o'neil's NOTES\")", "Another category already has this name."},
      {"FieldCategories.rename(-1, 999, 'Anything')", "This category no longer exists."},
      {"FieldCategories.remove(-1, 1)", "The category \"Custom Fields\" is where new fields go; it cannot be deleted."},
      {"FieldCategories.remove(-1, ID_S)", "The category \"Fêtes « été »\" still holds 1 field. Give it another category first."},
      {"FieldCategories.remove(-1, 999)", "This category no longer exists."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.change);
    std::string change = c.change;
    if (auto at = change.find("ID_S"); at != std::string::npos) change.replace(at, 4, s);
    EXPECT_EQ(run(change), c.told);
  }
  EXPECT_EQ(stored("donor_field_categories"), "Custom Fields:1|Fêtes « été »:2|O'Neil's notes:3");

  // Once its field is removed the category goes; the freed slot is taken by the next field,
  // which goes where new fields go. A gift category goes from the gifts' table alone.
  EXPECT_EQ(run("FieldDialog.remove(1)"), "");
  EXPECT_EQ(run("FieldCategories.remove(-1, " + s + ")"), "");
  EXPECT_EQ(stored("donor_field_categories"), "Custom Fields:1|O'Neil's notes:3");
  EXPECT_EQ(run("FieldDialog.add('Pet', 1, '', false, " + s + ")"), "");
  EXPECT_EQ(Scalar("SELECT caption FROM donor_field_metadata WHERE id = 1").ToString(), "Pet");
  EXPECT_EQ(Scalar("SELECT FKCategory FROM donor_field_metadata WHERE id = 1").ToInt32(), 1);
  EXPECT_EQ(run("FieldCategories.remove(2, " + std::to_string(idOf("donor_field_gifts_categories", "Tribute")) + ")"), "");
  EXPECT_EQ(stored("donor_field_gifts_categories"), "Custom Fields:1");
  EXPECT_EQ(stored("donor_field_categories"), "Custom Fields:1|O'Neil's notes:3");
  EXPECT_TRUE(app->shell->errors.empty());
}

// The field dialogs' shared script, on JavaScriptCore, with the real services behind a stand-in
// for the host dialog: add takes the lowest free slot of the type, edit keeps a list's default,
// delete frees the slot.
TEST_F(CustomFieldsTest, TheFieldDialogsScriptChangesTheDefinitions) {
  auto control = PageScript(facade.get(), doc.get());
  auto run = [&](const std::string& expression) { return control->Eval(expression).ToDisplayString(); };
  auto column = [&](const char* name, int id) {
    return Scalar(std::string("SELECT ") + name + " FROM donor_field_metadata WHERE id = " + std::to_string(id));
  };

  EXPECT_EQ(run("FieldDialog.add('  ', 1, '', false)"), "Please enter a caption for the field.");
  EXPECT_EQ(run("FieldDialog.add('Nickname', 1, ' what friends say ', true)"), "");
  EXPECT_EQ(run("FieldDialog.add('Spouse', 1, '', false)"), "");
  EXPECT_EQ(run("FieldDialog.add('First gift', 4, '', false)"), "");
  EXPECT_EQ(column("caption", 1).ToString(), "Nickname");
  EXPECT_EQ(column("description", 1).ToString(), "what friends say");
  EXPECT_TRUE(column("required", 1).ToBool());
  EXPECT_EQ(column("[order]", 1).ToInt32(), 1);
  EXPECT_EQ(column("caption", 2).ToString(), "Spouse");
  EXPECT_EQ(column("[order]", 2).ToInt32(), 2);
  EXPECT_EQ(column("caption", 50).ToString(), "First gift");
  EXPECT_TRUE(column("visible", 50).ToBool());

  EXPECT_EQ(run("FieldDialog.edit(1, { caption: 'Nick', defaultValue: ' Ada ', required: false, columnSpan: true })"), "");
  EXPECT_EQ(column("caption", 1).ToString(), "Nick");
  EXPECT_EQ(column("[default]", 1).ToString(), "Ada");
  EXPECT_FALSE(column("required", 1).ToBool());
  EXPECT_EQ(run("FieldDialog.edit(999, { caption: 'x' })"), "This field no longer exists.");

  EXPECT_EQ(run("FieldDialog.remove(2)"), "");
  EXPECT_FALSE(column("visible", 2).ToBool());
  EXPECT_EQ(column("caption", 2).ToString(), "Untitled Field");
  EXPECT_EQ(run("FieldDialog.remove(2)"), "This field no longer exists.");
  EXPECT_EQ(Ids(fields->Definitions(com::Missing(), com::Missing(), com::Missing())), (std::vector<int>{1, 50}));

  // Gift fields when the dialog is asked for them.
  EXPECT_EQ(run("clip.customtype = 2; FieldDialog.add('Campaign', 8, '', false)"), "");
  EXPECT_EQ(Ids(fields->Definitions2(com::Missing(), com::Missing())), (std::vector<int>{200}));
  EXPECT_EQ(run("FieldDialog.close(true); closed"), "True");
}
#endif

}  // namespace
}  // namespace benivo::testsvc
