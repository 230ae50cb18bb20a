// List references and the company's lists over a canned processor: resolving through the
// master list before asking the package, writing a reference, linking children, the parent
// check, the transaction object types, and the company's collections and `Lists`.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "com/enum.h"
#include "com/late.h"
#include "fake_processor.h"
#include "member_names.h"
#include "tandrel/Address.h"
#include "tandrel/DataEventSubscriptions.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/DeletedItems.h"
#include "tandrel/Enumerations.h"
#include "tandrel/EntryQueries.h"
#include "tandrel/base/txnAppliedTo.h"
#include "tandrel/base/txnDetailLine.h"
#include "tandrel/base/txnExpenseLine.h"
#include "tandrel/base/txnItemLine.h"
#include "tandrel/base/txnLinkedTransaction.h"
#include "tandrel/qcErrors.h"
#include "tandrel/qcListObjectRef.h"
#include "tandrel/Company.h"
#include "tandrel/LibraryState.h"
#include "tandrel/TandrelGlobals.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/names/EmployeePayroll.h"
#include "tandrel/reports/ReportResults.h"
#include "tandrel/qcTxnList.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"
#include "xml/document.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;

using testing::ClassRet;

constexpr auto ErrorOf = testing::RaisedNumber;

// The answer to a class query: the records, or status 1 (nothing found) without any.
std::string ClassReply(const std::string& records) {
  return testing::Reply("<ClassQueryRs requestID=\"1\" statusCode=\"" + std::string(records.empty() ? "1" : "0") +
                        "\">" + records + "</ClassQueryRs>");
}

class References : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLibraryState();
    testing::OpenCannedSession(processor, company);
  }
  void TearDown() override { ResetLibraryState(); }

  qcList& Classes() { return *company->GetLists()->Item(com::Variant("Class")); }
  // "Youth" loaded in the company's classes.
  void LoadYouth() {
    processor->replies.push_back(ClassReply(ClassRet("80000005-1", "Youth")));
    ASSERT_TRUE(Classes().GetByFullName("Youth"));
    processor->sent.clear();
  }
  com::ComPtr<qcListObjectRef> Ref(const std::string& fullName, const std::string& id, std::int32_t list = 10) {
    auto ref = com::MakeObject<qcListObjectRef>();
    ref->SetList(list);
    ref->SetFullName(fullName);
    ref->SetListID(id);
    return ref;
  }

  com::ComPtr<FakeProcessor> processor = com::MakeObject<FakeProcessor>();
  com::ComPtr<Company> company = com::MakeObject<Company>();
};


// Late binders that cache member numbers rely on each interface's order.
TEST(BaseInterfaces, ListTheirMembersInSlotOrder) {
  const std::vector<std::pair<com::ComPtr<com::Object>, std::string>> cases = {
      {com::MakeObject<qcListObjectRef>(),
       "ListID List FullName Object UserData"},
      {com::MakeObject<qcListObjectRefs>(),
       "Add ItemExists Item Clear Object Count NewEnum Remove"},
      {com::MakeObject<ListEntries>(),
       "IncludeCustomFields ListType Fields Count FieldValueStrings GetNext GetFirst GetByActiveStatus"},
      {com::MakeObject<TxnEntries>(),
       "TxnType Fields Count FieldValueStrings GetAll"},
      {com::MakeObject<txnItemLine>(),
       "TaxCode CustomFields LinkedTxnId LinkedTxnLineId Other1 Other2 BillableStatus TxnLineId UserData "
       "ObjectState ItemObject Errors IsGroup CostIsPercent Amount Description Quantity Cost Class Customer "
       "Item ServiceDate ReceivedQuantity SalesTaxCode MarkupIsPercent Markup PrintItemsInGroup GroupLines "
       "IsTaxable Invoiced IsManuallyClosed IsGroupMemberLine FieldCanBeUpdated FieldDisplayString "
       "FieldUpdate Refresh OverrideAccount"},
      {com::MakeObject<txnItemLines>(),
       "ObjectState Errors Total TaxableTotal Add ItemExists Item Count NewEnum Clear Remove"},
      {com::MakeObject<txnExpenseLine>(),
       "TaxCode TxnLineId BillableStatus UserData ObjectState Errors Account Customer Class Amount "
       "AmountAsString Memo FromDom"},
      {com::MakeObject<txnExpenseLines>(),
       "ObjectState Errors Add ItemExists Item Clear Count NewEnum Total Remove"},
      {com::MakeObject<txnAppliedTo>(),
       "UserData Errors TxnId TxnType TxnDate RefNumber BalanceRemaining DiscountAmount DiscountAccount "
       "Amount Credits FromDom"},
      {com::MakeObject<txnAppliedTos>(),
       "ObjectState Errors Add ItemExists Item Count NewEnum Clear TotalDiscounts TotalCredits Total Remove"},
      {com::MakeObject<Address>(),
       "ObjectState Errors UserData IsEmpty Line1 Line2 Line3 Line4 Line5 Note City State PostalCode "
       "Country Validate CopyAddress"},
      {com::MakeObject<txnDetailLine>(),
       "UserData Errors CreditTxnID Amount AsCredit"},
      {com::MakeObject<txnDetailLines>(),
       "ObjectState Errors AddCredit ItemExists Item Count NewEnum Clear Remove"},
      {com::MakeObject<txnLinkedTransaction>(),
       "IsQuantityLink UserData ObjectState Errors TxnId TxnLineId TxnType TxnDate RefNumber Amount"},
      {com::MakeObject<txnLinkedTransactions>(),
       "ObjectState Errors ItemExists Item Count NewEnum Clear Add Remove"},
      {com::MakeObject<DataExtensionDefinition>(),
       "ObjectState CollectionKey Errors OwnerId Name DataType AssignedTos Validate"},
      {com::MakeObject<dataExtAssignedTos>(),
       "ObjectState Clear Add Item Count Remove"},
      {com::MakeObject<DataExtensionDefinitions>(),
       "Errors ItemExists Item Count NewEnum Remove Clear Rename Add Delete GetBy GetByOwner "
       "GetByAssignedToObject GetAll Commit2 Commit SaveToXml LoadFromXml Validate"},
      {com::MakeObject<DataExtension>(),
       "TxnLineId UserData ObjectState Errors ListOrTxnId Name DataType ValueAsString Value FromDom"},
      {com::MakeObject<DataExtensions>(),
       "OwnerType ListOrTxnId OwnerId ObjectState Errors Add ItemExists Item Clear Count NewEnum Commit "
       "Validate GetAll"},
      {com::MakeObject<DeletedItems>(),
       "Errors ItemExists Item Count NewEnum Clear GetByDateSpan GetAll"},
      {com::MakeObject<DeletedItem>(),
       "DeletedObjectType ListOrTxnId TimeCreated TimeDeleted FullNameOrRefNumber"},
  };
  for (const auto& [object, order] : cases) testing::ExpectOnlySlotOrder(object->Table(), order);
}

// The collections of the object base, the error list, the event descriptors, the earnings lines
// and the report results name their enumerator NewEnum, and it is the for-each member: a walk
// visits what each holds.
TEST(BaseInterfaces, EveryCollectionEnumeratesThroughNewEnum) {
  ResetLibraryState();
  auto errors = com::MakeObject<qcErrors>();
  errors->Add(qErrorValidateFailed, "1", "first");
  errors->Add(qErrorValidateFailed, "2", "second");
  auto descriptors = com::MakeObject<dataEventDescriptors>();
  descriptors->Add(14, true, false, false, false);
  auto refs = com::MakeObject<qcListObjectRefs>();
  refs->Add("Parent:Child", 5, "L1");
  auto rows = com::MakeObject<rptRows>();
  rows->Add();
  const struct {
    com::ComPtr<com::Object> collection;
    std::size_t held;
  } cases[] = {
      {com::MakeObject<testing::TestClasses>(), 0}, {com::MakeObject<txnItemLines>(), 0},
      {com::MakeObject<txnExpenseLines>(), 0},      {com::MakeObject<txnAppliedTos>(), 0},
      {com::MakeObject<txnDetailLines>(), 0},       {com::MakeObject<txnLinkedTransactions>(), 0},
      {refs, 1},                                    {com::MakeObject<DataExtensionDefinitions>(), 0},
      {com::MakeObject<DataExtensions>(), 0},       {com::MakeObject<DeletedItems>(), 0},
      {errors, 2},                                  {descriptors, 1},
      {com::MakeObject<empEarningsTypes>(), 0},     {com::MakeObject<rptColumnHeaders>(), 0},
      {rows, 1},                                    {com::MakeObject<rptColumns>(), 0},
  };
  for (const auto& c : cases) {
    const com::DispatchTable& table = c.collection->Table();
    SCOPED_TRACE(table.ClassName());
    com::DISPID each = 0;
    ASSERT_EQ(table.IdOfName("NewEnum", each), com::S_OK);
    EXPECT_EQ(each, com::DISPID_NEWENUM);
    EXPECT_EQ(table.IdOfName("_NewEnum", each), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(com::Items(com::Variant(c.collection)).size(), c.held);
  }
  ResetLibraryState();
}

TEST_F(References, ResolvingAsksThePackageOnlyForWhatIsNotLoaded) {
  LoadYouth();
  EXPECT_EQ(ResolveRef(*Ref("Youth", "80000005-1"))->ListID(), "80000005-1");
  EXPECT_TRUE(IsRefValid(*Ref("", "")));
  EXPECT_TRUE(processor->sent.empty());

  // Not loaded, with a ListID: asked by ListID, the full name untouched.
  processor->replies.push_back(ClassReply(ClassRet("80000006-1", "Adults")));
  auto byID = Ref("Seniors", "80000006-1");
  EXPECT_EQ(ResolveRef(*byID)->Name(), "Adults");
  EXPECT_NE(processor->sent.back().find("<ListID>80000006-1</ListID>"), std::string::npos);
  EXPECT_EQ(byID->FullName(), "Seniors");

  // Only a full name the package knows: the reference takes the ListID.
  processor->replies.push_back(ClassReply(ClassRet("80000009-1", "Music")));
  auto byName = Ref("Music", "");
  EXPECT_TRUE(RefExists(*byName));
  EXPECT_EQ(byName->ListID(), "80000009-1");
}

TEST_F(References, ObjectIsCachedButAMissIsAskedAgain) {
  auto ref = Ref("", "80000005-1");
  EXPECT_FALSE(ref->Object());  // a ListID alone is not looked up
  EXPECT_TRUE(processor->sent.empty());

  auto missing = Ref("Nobody", "");
  processor->replies.push_back(ClassReply(""));
  processor->replies.push_back(ClassReply(""));
  EXPECT_FALSE(missing->Object());
  EXPECT_FALSE(missing->Object());
  EXPECT_EQ(processor->sent.size(), 2u);

  LoadYouth();
  auto youth = Ref("Youth", "");
  auto first = youth->Object();
  ASSERT_TRUE(first);
  Classes().Clear();
  EXPECT_EQ(youth->Object().get(), first.get());  // kept
  xml::Document reply;
  reply.LoadXml("<ClassRef><ListID>80000005-1</ListID><FullName>Youth</FullName></ClassRef>");
  youth->FromDom(*reply.documentElement());
  EXPECT_EQ(youth->ListID(), "80000005-1");
  EXPECT_EQ(youth->Object().get(), first.get());  // a reply read again keeps it
  EXPECT_TRUE(processor->sent.empty());
  youth->SetFullName("Youth");                     // dropped by the setter
  processor->replies.push_back(ClassReply(ClassRet("80000005-1", "Youth")));
  EXPECT_NE(youth->Object().get(), first.get());
}

// The keyed references: names compare without case, a name held twice is refused and adds
// nothing, a miss is an error for `Item` and False for `ItemExists`, and `Object` resolves
// through the master list, asking the package by ListID for what is not loaded.
TEST_F(References, AKeyedCollectionOfReferences) {
  auto refs = com::MakeObject<qcListObjectRefs>();
  EXPECT_EQ(refs->Count(), 0);
  refs->Add("Youth", 10);
  refs->Add("Seniors", 10, "80000006-1");
  EXPECT_EQ(ErrorOf([&] { refs->Add("YOUTH", 10); }), 457u);
  EXPECT_EQ(refs->Count(), 2);
  EXPECT_EQ(refs->Item(com::Variant("seniors"))->ListID(), "80000006-1");
  for (const com::Variant& missing : {com::Variant("Adults"), com::Variant(3), com::Variant(0)}) {
    EXPECT_FALSE(refs->ItemExists(missing));
    EXPECT_NE(ErrorOf([&] { refs->Item(missing); }), 0u);
  }

  LoadYouth();
  EXPECT_EQ(refs->Object(com::Variant(1))->ListID(), "80000005-1");
  EXPECT_TRUE(processor->sent.empty());
  processor->replies.push_back(ClassReply(ClassRet("80000006-1", "Seniors")));
  EXPECT_EQ(refs->Object(com::Variant("Seniors"))->Name(), "Seniors");
  EXPECT_NE(processor->sent.back().find("<ListID>80000006-1</ListID>"), std::string::npos);

  refs->Remove(com::Variant(1));
  EXPECT_EQ(refs->Item(com::Variant(1))->FullName(), "Seniors");
  EXPECT_FALSE(refs->ItemExists(com::Variant("Youth")));
  refs->Clear();
  EXPECT_EQ(refs->Count(), 0);
}

TEST_F(References, ListTypesWithoutAListFail) {
  EXPECT_EQ(ErrorOf([&] { ResolveRef(*Ref("X", "", 14)); }), 5u);            // journal entries: no list
  EXPECT_EQ(ErrorOf([&] { ResolveRef(*Ref("X", "", 99)); }), 0x800403EBu);  // no such list type
  State().session.company = nullptr;
  EXPECT_EQ(ErrorOf([&] { Ref("X", "")->Object(); }), 91u);
}

// A list type a caller gave the keyed references outside the enumeration, also one whose low
// 16 bits alone name a list (65546 would be a class), is an unknown code for an untagged write,
// which writes nothing and leaves the tag empty, and for both look-ups, which ask nothing; a type
// inside it writes under its list's name and finds its element.
TEST_F(References, AListTypeOutsideTheEnumerationIsAnUnknownCode) {
  LoadYouth();
  struct Case {
    std::int32_t list;
    const char* written;  // nullptr: refused
  };
  const Case cases[] = {
      {65536, nullptr}, {65539, nullptr}, {65546, nullptr}, {-1, nullptr},
      {10, "<ClassRef><FullName>Youth</FullName></ClassRef>"},
  };
  const std::string unknown = "800403EB Tandrel: TypeCodes: Unknown Code";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    auto refs = com::MakeObject<qcListObjectRefs>();
    auto ref = refs->Add("Youth", c.list);
    xmlBldr b;
    std::string tag;
    if (!c.written) {
      EXPECT_EQ(testing::RaisedText([&] { ref->XMLInsert(b, tag); }), unknown);
      EXPECT_EQ(b.GetXML().ToString(), "");
      EXPECT_EQ(tag, "");
      EXPECT_EQ(testing::RaisedText([&] { ref->Object(); }), unknown);
      EXPECT_EQ(testing::RaisedText([&] { refs->Object(com::Variant(1)); }), unknown);
      EXPECT_EQ(ref->ListID(), "");
      continue;
    }
    ref->XMLInsert(b, tag);
    EXPECT_EQ(b.GetXML().ToString(), c.written);
    EXPECT_EQ(ref->Object()->ListID(), "80000005-1");
    EXPECT_EQ(refs->Object(com::Variant(1))->ListID(), "80000005-1");
  }
  EXPECT_TRUE(processor->sent.empty());
}

TEST_F(References, WritingAReference) {
  struct Case {
    const char* fullName;
    const char* listID;
    std::int32_t list;
    const char* expected;
    const char* tag;
  };
  const Case cases[] = {
      {"Youth", "80000005-1", 10, "<ClassRef><ListID>80000005-1</ListID></ClassRef>", "ClassRef"},
      {"Youth", "", 10, "<ClassRef><FullName>Youth</FullName></ClassRef>", "ClassRef"},
      {"", "80000005-1", 10, "<ClassRef><ListID>80000005-1</ListID></ClassRef>", "ClassRef"},
      {"Exempt", "", 2, "<SalesTaxCodeRef><FullName>Exempt</FullName></SalesTaxCodeRef>", "SalesTaxCodeRef"},
      {"", "", 10, "", "ClassRef"},
  };
  for (const auto& c : cases) {
    xmlBldr b;
    std::string tag;
    Ref(c.fullName, c.listID, c.list)->XMLInsert(b, tag);
    EXPECT_EQ(b.GetXML().ToString(), c.expected) << c.fullName;
    EXPECT_EQ(tag, c.tag);
  }
  // A parent reference names itself and takes its element's ListID.
  LoadYouth();
  auto parent = Ref("Youth", "");
  parent->SetIsParentRef(true);
  xmlBldr b;
  std::string tag;
  parent->XMLInsert(b, tag);
  EXPECT_EQ(b.GetXML().ToString(), "<ParentRef><ListID>80000005-1</ListID></ParentRef>");
}

TEST_F(References, AddRefElementPrefersTheFullName) {
  struct Case {
    const char* fullName;
    const char* listID;
    bool force;
    std::int64_t minimum;
    const char* expected;
  };
  const Case cases[] = {
      {"Net 30", "80000001-1", false, 0, "<TermsRef><FullName>Net 30</FullName></TermsRef>"},
      {"", "80000001-1", false, 0, "<TermsRef><ListID>80000001-1</ListID></TermsRef>"},
      {"", "", true, 0, "<TermsRef><FullName></FullName></TermsRef>"},
      {"", "", false, 0, ""},
      {"", "", true, 70000, ""},
      {"A<B", "", false, 60000, "<TermsRef><FullName>A&lt;B</FullName></TermsRef>"},
  };
  for (const auto& c : cases) {
    xmlBldr b;
    AddRefElement(*Ref(c.fullName, c.listID, 15), b, "TermsRef", c.force, c.minimum);
    EXPECT_EQ(b.GetXML().ToString(), c.expected) << c.fullName << "/" << c.listID;
    if (c.force) continue;
    // The writers' form, with the tags made once, writes the same when neither forced nor gated.
    static const ElementName kTermsRef("TermsRef");
    xmlBldr named;
    AddRefElement(*Ref(c.fullName, c.listID, 15), named, kTermsRef);
    EXPECT_EQ(named.GetXML().ToString(), c.expected) << c.fullName << "/" << c.listID;
  }
}

TEST_F(References, ChildrenAndParents) {
  testing::TestClasses list;
  list.SetIsMaster(true);
  auto parent = list.Add("Programs");
  auto child = list.Add("Youth", "Programs");  // linked as it is added
  EXPECT_EQ(parent->Children()->Count(), 1);
  LinkToParent(list, *child);  // already there: ignored
  EXPECT_EQ(parent->Children()->Count(), 1);
  EXPECT_EQ(ErrorOf([&] { LinkChildren(list); }), 457u);
  parent->Children()->Clear();
  LinkChildren(list);
  EXPECT_EQ(parent->Children()->Item(com::Variant("programs:youth"))->List(), 10);

  // The parent check asks the company's list of the element's type.
  EXPECT_FALSE(ResolveParent(*parent, 10));
  EXPECT_EQ(parent->Errors()->Count(), 0);
  processor->replies.push_back(ClassReply(""));
  EXPECT_FALSE(ResolveParent(*child, 10));
  ASSERT_EQ(child->Errors()->Count(), 1);
  EXPECT_EQ(child->Errors()->Item(com::Variant(1))->Field(), "Parent");
  EXPECT_EQ(static_cast<std::uint32_t>(child->Errors()->Item(com::Variant(1))->Number()), 0x800403F2u);
}

TEST_F(References, AMissingParentIsAskedOncePerValidation) {
  testing::TestClasses list;
  list.SetIsMaster(true);
  for (const char* name : {"A", "B", "C"}) list.Add(name, "Nowhere");
  processor->replies.push_back(ClassReply(""));
  processor->replies.push_back(ClassReply(""));
  EXPECT_FALSE(list.Validate());
  EXPECT_EQ(list.Errors()->Count(), 3);
  EXPECT_EQ(processor->sent.size(), 1u);  // the miss is remembered within the validation
  EXPECT_FALSE(list.Validate());
  EXPECT_EQ(processor->sent.size(), 2u);  // and asked again by the next one
}

TEST_F(References, TransactionObjectTypes) {
  for (int type : {22, 23, 27, 29, 33, 34, 36, 38, 39, 40, 41, 42, 44, 48, 50, 51, 52}) EXPECT_TRUE(IsTxnObjectType(type));
  for (int type : {0, 1, 14, 32, 35, 43, 59, 100}) EXPECT_FALSE(IsTxnObjectType(type)) << type;
}

TEST_F(References, TheCompanysListsAndCollections) {
  const char* keys[] = {"Account", "Customer", "SalesTaxCode", "Item", "Vendor", "OtherName", "Terms", "Employee",
                        "SalesRep", "CustomerMessage", "ToDo", "Class", "PaymentMethod", "CustomerType", "JobType",
                        "VendorType", "ShipMethod", "Template", "Entity", "PayrollItemWage", "TaxCodes", "PriceLevels"};
  auto lists = company->GetLists();
  ASSERT_EQ(lists->Count(), 22);
  for (std::size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(lists->Key(i + 1), keys[i]);
  // Every list type but those without a list leads to its list.
  const QCEnum& types = Enum(3);
  for (std::int32_t i = 1; i <= types.Count(); ++i) {
    const auto value = types.Item(static_cast<std::size_t>(i));
    const bool hasList = lists->Find(value->CollectionKey()) != nullptr;
    const std::string key = value->CollectionKey();
    EXPECT_EQ(hasList, key != "JournalEntry" && key != "Bill" && key != "PayrollItemNonWage" && key != "Currencies")
        << key;
  }
  auto* templates = dynamic_cast<qcList*>(company->Collection("Templates").get());
  EXPECT_FALSE(templates->IsMaster());
  EXPECT_TRUE(dynamic_cast<qcList*>(company->Collection("Customers").get())->IsMaster());
  EXPECT_TRUE(dynamic_cast<qcTxnList*>(company->Collection("BillPayments").get())->IsMaster());
  EXPECT_TRUE(dynamic_cast<qcTxnList*>(company->Collection("JournalEntries").get())->IsMaster());
  EXPECT_EQ(company->Collection("Invoices").get(), company->Collection("Invoices").get());
  EXPECT_EQ(ErrorOf([&] { company->Collection("TaxCodes"); }), 0x80040408u);  // the US edition
  EXPECT_TRUE(company->Collection("SalesTaxCodes"));
  State().session.isUSProduct = false;
  EXPECT_TRUE(company->Collection("TaxCodes"));
  // Through automation the properties are there under their names.
  EXPECT_TRUE(com::Get(company, "AssemblyBuilds").ToDispatch());
}

// `Lists` takes any object under a key; only reaching one that is no list collection fails,
// with a type error, while the lists beside it stay reachable.
TEST_F(References, ListsTakeAnyObjectAndRefuseItOnlyWhenReached) {
  auto lists = com::MakeObject<Lists>();
  auto classes = company->GetLists()->Item(com::Variant("Class"));
  EXPECT_TRUE(com::Call(lists, "AddObject", com::Variant(com::MakeObject<QCEnum>()), com::Variant("Odd")).IsEmpty());
  com::Call(lists, "AddObject", com::Variant(classes), com::Variant("Class"));
  EXPECT_EQ(lists->Count(), 2);
  EXPECT_EQ(ErrorOf([&] { lists->Item(com::Variant("Odd")); }), 13u);
  EXPECT_EQ(ErrorOf([&] { com::CallId(lists, com::DISPID_VALUE, com::Variant(1)); }), 13u);
  EXPECT_EQ(lists->Item(com::Variant(2)).get(), classes.get());
  EXPECT_EQ(lists->Find("Odd"), nullptr);
}

// The global object's collection members are the session company's, behind the guard; the
// tax codes need a non-US edition besides.
TEST_F(References, TheGlobalCollectionsAreTheCompanys) {
  auto globals = com::MakeObject<TandrelGlobals>();
  const struct {
    const char* member;
    bool us;
    std::uint32_t error;  // 0: the company's collection
  } cases[] = {
      {"Customers", true, 0},
      {"PriceLevels", true, 0},
      {"TaxCodes", true, 0x80040408u},
      {"TaxCodes", false, 0},
      {"SalesTaxCodes", false, 0},
  };
  for (const auto& c : cases) {
    State().session.isUSProduct = c.us;
    EXPECT_EQ(ErrorOf([&] { com::Get(globals, c.member); }), c.error) << c.member;
    if (c.error) continue;
    auto first = com::Get(globals, c.member).ToDispatch();
    EXPECT_EQ(first.get(), company->Collection(c.member).get()) << c.member;
    EXPECT_EQ(first.get(), com::Get(globals, c.member).ToDispatch().get()) << c.member;
  }
  // The errors keep the sources that raised them.
  const auto sourceOf = [&](const char* member) {
    try {
      com::Get(globals, member);
    } catch (const com::ComError& e) {
      return e.source();
    }
    return std::string("nothing raised");
  };
  State().session.isUSProduct = true;
  EXPECT_EQ(sourceOf("TaxCodes"), "tandrel");
  State().session.ticket.clear();
  for (const char* member : {"Customers", "TaxCodes", "Company"}) {
    EXPECT_EQ(ErrorOf([&] { com::Get(globals, member); }), 0x800403E8u) << member;
    EXPECT_EQ(sourceOf(member), "Tandrel") << member;
  }
  EXPECT_NO_THROW(com::Get(globals, "UISubscriptions"));
}

TEST_F(References, ValidateAllNamesTheFailingListByItsKey) {
  EXPECT_TRUE(company->ValidateAll());
  EXPECT_EQ(company->Errors()->Count(), 0);
  // A class whose parent the package does not know fails, and with it the company.
  auto& classes = Classes();
  auto element = com::MakeObject<StubListObject>(classes.Traits());
  element->SetName("Orphan");
  element->SetParent("Nowhere");
  classes.AddNew(element);
  processor->replies.push_back(ClassReply(""));
  EXPECT_FALSE(company->ValidateAll());
  ASSERT_EQ(company->Errors()->Count(), 1);
  EXPECT_EQ(company->Errors()->Item(com::Variant(1))->Field(), "Class");
}

// How many times `what` stands in `text`.
int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST_F(References, DeletedItemsAskEachQueryForTheTypesOfItsSide) {
  struct Case {
    const char* name;
    std::int32_t objectType;
    double from;
    int listTypes, txnTypes;  // -1: the query is not sent
    const char* firstType;    // the first type element's text
    int dateFilters;
  };
  const Case cases[] = {
      {"everything", 0, 0, 28, 18, "<ListDelType>Account</ListDelType>", 0},
      {"from a date", 0, 46021, 28, 18, "<ListDelType>Account</ListDelType>", 2},
      {"a list type", qoObjectTypeCustomer, 0, 1, -1, "<ListDelType>Customer</ListDelType>", 0},
      {"a transaction type", qoObjectTypeInvoice, 0, -1, 1, "<TxnDelType>Invoice</TxnDelType>", 0},
      {"bill payments", qoObjectTypeBillPayment, 0, -1, 2, "<TxnDelType>BillPaymentCheck</TxnDelType>", 0},
      {"every item kind", qoObjectTypeItem, 46021, 11, -1, "<ListDelType>ItemService</ListDelType>", 1},
  };
  auto deleted = com::MakeObject<DeletedItems>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    processor->sent.clear();
    processor->replies = {testing::Reply("")};
    EXPECT_EQ(deleted->GetByDateSpan(com::Date{c.from}, com::Date{}, c.objectType), 0);
    ASSERT_EQ(processor->sent.size(), 1u);
    const std::string body = testing::MessageBody(processor->sent[0]);
    EXPECT_EQ(Occurrences(body, "<ListDeletedQueryRq>"), c.listTypes < 0 ? 0 : 1);
    EXPECT_EQ(Occurrences(body, "<TxnDeletedQueryRq>"), c.txnTypes < 0 ? 0 : 1);
    EXPECT_EQ(Occurrences(body, "<ListDelType>"), std::max(c.listTypes, 0));
    EXPECT_EQ(Occurrences(body, "<TxnDelType>"), std::max(c.txnTypes, 0));
    EXPECT_EQ(body.find(c.firstType), std::min(body.find("<ListDelType>"), body.find("<TxnDelType>")));
    EXPECT_EQ(Occurrences(body, "<FromDeletedDate>2025-12-30</FromDeletedDate>"), c.dateFilters);
    EXPECT_EQ(Occurrences(body, "<DeletedDateRangeFilter>"), c.dateFilters);
    EXPECT_EQ(Occurrences(body, "ToDeletedDate"), 0);
  }
}

TEST_F(References, DeletedItemsTakeTheListRecordsBeforeTheTransactions) {
  processor->replies = {testing::Reply(
      "<ListDeletedQueryRs statusCode=\"0\"><ListDeletedRet><ListDelType>CustomerMsg</ListDelType>"
      "<ListID>80000001-1</ListID><TimeCreated>2025-12-30T08:00:00</TimeCreated>"
      "<TimeDeleted>2025-12-31T09:30:00</TimeDeleted><FullName>Thanks</FullName><Other>x</Other></ListDeletedRet>"
      "</ListDeletedQueryRs><TxnDeletedQueryRs statusCode=\"0\"><TxnDeletedRet><TxnDelType>BillPaymentCreditCard"
      "</TxnDelType><TxnID>T-9</TxnID><RefNumber>1007</RefNumber></TxnDeletedRet></TxnDeletedQueryRs>")};
  auto deleted = com::MakeObject<DeletedItems>();
  ASSERT_EQ(deleted->GetAll(), 2);
  auto list = deleted->Item(com::Variant(1));
  EXPECT_EQ(list->DeletedObjectType(), qoObjectTypeCustomerMessage);
  EXPECT_EQ(list->ListOrTxnId(), "80000001-1");
  EXPECT_EQ(list->FullNameOrRefNumber(), "Thanks");
  EXPECT_NEAR(list->TimeCreated().days, 46021 + 8.0 / 24, 1e-6);
  EXPECT_NEAR(list->TimeDeleted().days, 46022 + 9.5 / 24, 1e-6);
  auto txn = deleted->Item(com::Variant(2));
  EXPECT_EQ(txn->DeletedObjectType(), qoObjectTypeBillPayment);
  EXPECT_EQ(txn->FullNameOrRefNumber(), "1007");
  EXPECT_EQ(txn->TimeCreated().days, 0);
  EXPECT_FALSE(deleted->ItemExists(com::Variant("T-9")));
  // A failed query leaves nothing behind: an unknown type is refused before anything is sent.
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { deleted->GetAll(9999); }), 0x800403EFu);
  EXPECT_TRUE(processor->sent.empty());
  EXPECT_EQ(deleted->Count(), 0);
}

// A transaction type the session's qbXML does not know yet is refused before anything is sent:
// the package would refuse the query, and its empty answer would read as nothing deleted.
TEST_F(References, DeletedItemsRefuseATransactionTypeTheSessionCannotAskFor) {
  State().session.versionNumber = 20000;
  auto deleted = com::MakeObject<DeletedItems>();
  processor->sent.clear();
  EXPECT_EQ(ErrorOf([&] { deleted->GetAll(qoObjectTypeSalesOrder); }), 0x800403EDu);
  EXPECT_TRUE(processor->sent.empty());
  State().session.versionNumber = 21000;
  processor->replies = {testing::Reply("")};
  EXPECT_EQ(deleted->GetAll(qoObjectTypeSalesOrder), 0);
  ASSERT_EQ(processor->sent.size(), 1u);
  EXPECT_NE(testing::MessageBody(processor->sent[0]).find("<TxnDelType>SalesOrder</TxnDelType>"), std::string::npos);
}

// Before the query names its fields, a transaction's field is read wherever the record holds
// it: a customer's name inside its reference, an address as its markup with its references
// resolved, a field the record lacks as an empty cell.
TEST_F(References, TxnEntriesReadEachFieldWhereverTheRecordHoldsIt) {
  State().session.versionNumber = 30000;
  processor->replies = {testing::Reply(
      "<InvoiceQueryRs statusCode=\"0\"><InvoiceRet><TxnID>7-1</TxnID><CustomerRef><ListID>C-1</ListID>"
      "<FullName>Smith &amp; Sons</FullName></CustomerRef><BillAddress><Addr1>5 Oak &amp; Elm</Addr1></BillAddress>"
      "</InvoiceRet><InvoiceRet><TxnID>7-2</TxnID></InvoiceRet></InvoiceQueryRs>")};
  auto invoices = com::MakeObject<TxnEntries>();
  invoices->SetTxnType(13);
  invoices->SetFields({qoFldTxnId, qoFldFullName, 120});
  ASSERT_EQ(invoices->GetAll(), 0);
  EXPECT_EQ(testing::MessageBody(processor->sent.back()), "<InvoiceQueryRq></InvoiceQueryRq>");
  ASSERT_EQ(invoices->Count(), 2);
  const std::vector<std::vector<std::string>> rows = {{"7-1", "Smith & Sons", "<Addr1>5 Oak & Elm</Addr1>"},
                                                      {"7-2", "", ""}};
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t f = 0; f < rows[r].size(); ++f)
      EXPECT_EQ(invoices->Cell(static_cast<std::int32_t>(f + 1), static_cast<std::int32_t>(r + 1)), rows[r][f]);
}

// The items list names each record by its kind: the item type is the kind, a price by
// percentage is its percentage with "%", an empty record is no record, and with both type
// columns only the item type is filled. A query without a limit sends none.
TEST_F(References, ListEntriesReadTheItemsListByEachRecordsKind) {
  State().session.versionNumber = 130000;
  processor->replies = {testing::Reply(
      "<ItemQueryRs statusCode=\"0\"><ItemServiceRet><Name>Fee</Name><FullName>Fees:Fee</FullName>"
      "<SalesOrPurchase><Desc>Ten percent</Desc><PricePercent>10.0</PricePercent></SalesOrPurchase></ItemServiceRet>"
      "<ItemNonInventoryRet/><ItemInventoryAssemblyRet><Name>Kit &amp; Case</Name><SalesDesc>A kit</SalesDesc>"
      "<SalesPrice>25.00</SalesPrice></ItemInventoryAssemblyRet></ItemQueryRs>")};
  auto items = com::MakeObject<ListEntries>();
  items->SetListType(4);
  items->SetFields({qoFldFullName, qoFldItemType, qoFldItemSalesDesc, qoFldItemPrice, qoFldEntityType});
  ASSERT_EQ(items->GetByActiveStatus(2, 0), 0);
  const std::string body = testing::MessageBody(processor->sent.back());
  EXPECT_EQ(body.find("MaxReturned"), std::string::npos);
  EXPECT_NE(body.find("</ActiveStatus><IncludeRetElement>FullName</IncludeRetElement><IncludeRetElement>Name"
                      "</IncludeRetElement><IncludeRetElement>SalesDesc</IncludeRetElement><IncludeRetElement>ItemDesc"
                      "</IncludeRetElement><IncludeRetElement>SalesOrPurchase</IncludeRetElement><IncludeRetElement>"
                      "SalesAndPurchase</IncludeRetElement><IncludeRetElement>SalesPrice</IncludeRetElement>"
                      "<IncludeRetElement>SalesOrPurchase</IncludeRetElement><IncludeRetElement>SalesAndPurchase"
                      "</IncludeRetElement></ItemQueryRq>"),
            std::string::npos)
      << body;
  ASSERT_EQ(items->Count(), 2);
  const std::vector<std::vector<std::string>> rows = {{"Fees:Fee", "Service", "Ten percent", "10.0%", ""},
                                                      {"Kit & Case", "InventoryAssembly", "A kit", "25.00", ""}};
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t f = 0; f < rows[r].size(); ++f)
      EXPECT_EQ(items->Cell(static_cast<std::int32_t>(f + 1), static_cast<std::int32_t>(r + 1)), rows[r][f])
          << r << "," << f;

  // A reply without records empties the table of the query before.
  processor->replies = {testing::Reply("<ItemQueryRs statusCode=\"1\"/>")};
  ASSERT_EQ(items->GetByActiveStatus(2, 0), 0);
  EXPECT_EQ(items->Count(), 0);
}

// A company may define more custom fields for customers than the seven columns: the query still
// answers, each column takes the value of its own definition, and the eighth is left out.
TEST_F(References, ListEntriesCustomColumnsTakeTheFirstSevenDefinitions) {
  std::string definitions;
  for (int i = 1; i <= 8; ++i)
    definitions += "<DataExtDefRet><OwnerID>0</OwnerID><DataExtName>F" + std::to_string(i) +
                   "</DataExtName><DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer</AssignToObject>"
                   "</DataExtDefRet>";
  std::string values;
  for (int i : {8, 7, 2})
    values += "<DataExtRet><OwnerID>0</OwnerID><DataExtName>F" + std::to_string(i) +
              "</DataExtName><DataExtType>STR255TYPE</DataExtType><DataExtValue>v" + std::to_string(i) +
              "</DataExtValue></DataExtRet>";
  State().session.versionNumber = 130000;
  processor->replies = {testing::Reply("<DataExtDefQueryRs statusCode=\"0\">" + definitions + "</DataExtDefQueryRs>"),
                        testing::Reply("<CustomerQueryRs statusCode=\"0\"><CustomerRet><FullName>Ann</FullName>" + values +
                                       "</CustomerRet></CustomerQueryRs>")};
  auto customers = com::MakeObject<ListEntries>();
  customers->SetListType(5);
  customers->SetFields({qoFldFullName, qoFldCustom2, qoFldCustom7, qoFldCustom1});
  ASSERT_EQ(customers->GetByActiveStatus(3), 0);
  EXPECT_TRUE(customers->IncludeCustomFields());
  EXPECT_NE(testing::MessageBody(processor->sent.back())
                .find("<IncludeRetElement>DataExtRet</IncludeRetElement><OwnerID>0</OwnerID></CustomerQueryRq>"),
            std::string::npos);
  ASSERT_EQ(customers->Count(), 1);
  const std::vector<std::string> row = {"Ann", "v2", "v7", ""};
  for (std::size_t f = 0; f < row.size(); ++f)
    EXPECT_EQ(customers->Cell(static_cast<std::int32_t>(f + 1), 1), row[f]) << f;
}

}  // namespace
}  // namespace tandrel
