// Custom fields over a canned processor: definitions read, written and committed; values
// made from the definitions, written by their type and state, and read back; the address.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "com/late.h"
#include "fake_processor.h"
#include "schema_check.h"
#include "tandrel/Address.h"
#include "tandrel/Company.h"
#include "tandrel/DataExtensionDefinitions.h"
#include "tandrel/DataExtensions.h"
#include "tandrel/LibraryState.h"
#include "tandrel/modQBObjLib.h"
#include "tandrel/xmlBldr.h"
#include "test_list.h"
#include "testing/temp_dir.h"

namespace tandrel {
namespace {

using testing::FakeProcessor;
using testing::Reply;

// Runs the callable and gives back the number of the error it raised, as unsigned so that it
// compares with literals such as 0x800403EAu. The check of a bad position further down compares
// with 0, the result when nothing is raised.
constexpr auto ErrorOf = testing::RaisedNumber;

// `assigned` is pasted in as raw markup, so a caller passes no AssignToObject element or several
// in one string. The trailing Extra element makes a read of the record also pass over an element
// the definition does not know.
std::string DefRet(const std::string& name, const std::string& type, const std::string& assigned, const std::string& owner = "0") {
  return "<DataExtDefRet><OwnerID>" + owner + "</OwnerID><DataExtName>" + name + "</DataExtName><DataExtType>" + type +
         "</DataExtType>" + assigned + "<Extra>x</Extra></DataExtDefRet>";
}

// The test framework builds a new fixture for each test, so the processor, its reply queue and the
// company start afresh. What would leak between tests is the library state behind `State()`, which
// is shared by the whole process and therefore reset on both sides of a test.
class CustomFields : public ::testing::Test {
 protected:
  // The reset has to come first: done after the session is opened, it would throw away library
  // state the opening had set up. Tests that change the version, edition, error mode or GUID rely
  // on this pair of resets and mostly do not restore them.
  void SetUp() override {
    ResetLibraryState();
    testing::OpenCannedSession(processor, company);
  }
  void TearDown() override { ResetLibraryState(); }
  // Gives the last message the processor was handed, or an empty string before the first one,
  // because `back()` on an empty container is undefined.
  std::string Sent() const { return processor->sent.empty() ? std::string() : processor->sent.back(); }
  // Cuts out the requests between the message set's tags. 41 is the length of the opening tag as
  // spelled here, spaces around the equals sign included, so the two must change together. A
  // message without that tag comes back whole, which makes a failed comparison show the full text.
  static std::string Body(const std::string& message) {
    const auto from = message.find("<QBXMLMsgsRq onError = \"continueOnError\">");
    const auto to = message.find("</QBXMLMsgsRq>");
    return from == std::string::npos ? message : message.substr(from + 41, to - from - 41);
  }

  com::ComPtr<FakeProcessor> processor = com::MakeObject<FakeProcessor>();
  com::ComPtr<Company> company = com::MakeObject<Company>();
};

// Follows one definition from its record to its modify body, then takes new definitions through
// name validation, the missing type and records that fail half way.
TEST_F(CustomFields, ADefinitionReadRenamedAndReassigned) {
  xml::Document doc;
  doc.LoadXml(DefRet("Colour", "STR255TYPE",
                     "<AssignToObject>Customer</AssignToObject><AssignToObject>Vendor</AssignToObject>"
                     "<AssignToObject>BillPaymentCheck</AssignToObject>"));
  auto d = com::MakeObject<DataExtensionDefinition>();
  d->FromDom(*doc.documentElement());
  EXPECT_EQ(d->ObjectState(), qoObjectStateClean);
  ASSERT_EQ(d->AssignedTos()->Count(), 3);
  EXPECT_EQ(d->AssignedTos()->Item(com::Variant(3)), 42);  // the bill payment the library writes as BillPaymentCheck
  EXPECT_EQ(d->DataType(), qbDataExtTypeSTR255TYPE);
  // Once read, a definition refuses a new data type and raises. A New one takes whatever number it
  // is given, as the 99 in the next test shows.
  EXPECT_EQ(ErrorOf([&] { d->SetDataType(1); }), 0x800403EAu);
  // Positions count from 1, so this drops Vendor. Adding 26, written as Employee, leaves one
  // addition and one removal against the record; Customer and the bill payment are unchanged and
  // must not appear in the modify body.
  d->AssignedTos()->Remove(com::Variant(2));
  d->AssignedTos()->Add(26);
  EXPECT_EQ(d->ObjectState(), qoObjectStateDirty);
  d->SetName("Color");
  xmlBldr b;
  // The request has to find the field under the name the package knows, so the name as read stays
  // in DataExtName and the new one goes out beside it as DataExtNewName.
  d->XMLModify(b);
  EXPECT_EQ(b.GetXML().ToString(),
            "<OwnerID>0</OwnerID><DataExtName>Colour</DataExtName><DataExtNewName>Color</DataExtNewName>"
            "<AssignToObject>Employee</AssignToObject><RemoveFromObject>Vendor</RemoveFromObject>");

  struct Case {
    std::size_t length;
    std::uint32_t error;
  };
  // The limit is inclusive: 31 characters pass and 32 fail with their own number, different from
  // that of a missing name.
  for (const Case c : {Case{0, 0x800403F4u}, Case{31, 0u}, Case{32, 0x800403F5u}}) {
    auto fresh = com::MakeObject<DataExtensionDefinition>();
    // Length 0 leaves the name unset instead of calling `SetName("")`, since the setter itself
    // refuses an empty name on a read definition. This way the missing name is reported by
    // `Validate`.
    if (c.length) fresh->SetName(std::string(c.length, 'n'));
    EXPECT_EQ(fresh->Validate(), c.error == 0) << c.length;
    if (c.error) {
      // Error positions count from 1 and `Number()` is signed, so the cast is needed before
      // comparing with a literal above 0x7FFFFFFF.
      EXPECT_EQ(static_cast<std::uint32_t>(fresh->Errors()->Item(com::Variant(1))->Number()), c.error);
    }
  }
  auto untyped = com::MakeObject<DataExtensionDefinition>();
  untyped->SetName("X");
  // The missing type is found while the request is being written, since the type must be turned
  // into its text there. The name alone is not enough for an insert.
  EXPECT_EQ(ErrorOf([&] { xmlBldr w; untyped->XMLInsert(w); }), 0x800403EFu);

  // A text outside its enumeration ends the read: what came before it is taken, and the
  // definition does not turn Clean.
  for (const char* bad : {"<DataExtType>TEXT</DataExtType>", "<AssignToObject>Nothing</AssignToObject>"}) {
    xml::Document record;
    record.LoadXml(std::string("<DataExtDefRet><OwnerID>0</OwnerID><DataExtName>Half</DataExtName>") + bad +
                   "</DataExtDefRet>");
    auto half = com::MakeObject<DataExtensionDefinition>();
    EXPECT_EQ(ErrorOf([&] { half->FromDom(*record.documentElement()); }), 0x800403F0u) << bad;
    // The owner and name stand before the bad element in the record, so the name is already taken
    // when the read stops. Callers must expect a partly filled definition after a failed read.
    EXPECT_EQ(half->Name(), "Half") << bad;
    EXPECT_EQ(half->ObjectState(), qoObjectStateNew) << bad;
  }
}

// A read definition changed back and forth: the modify body shows only what differs from what
// was read, while the state stays Dirty once touched; a new one writes what it holds, repeats
// and unknown types included until they are written.
TEST_F(CustomFields, AModifyWritesOnlyTheDifferenceFromWhatWasRead) {
  // Each call parses a new record into a new definition, so the changes of one case cannot reach
  // the next.
  const auto read = [] {
    xml::Document doc;
    doc.LoadXml(DefRet("Colour", "STR255TYPE",
                       "<AssignToObject>Customer</AssignToObject><AssignToObject>Vendor</AssignToObject>"));
    auto d = com::MakeObject<DataExtensionDefinition>();
    d->FromDom(*doc.documentElement());
    return d;
  };
  // `change` is applied to a freshly read definition and `body` is the complete modify text
  // expected afterwards. `what` only labels a failure.
  struct Case {
    const char* what;
    std::function<void(DataExtensionDefinition&)> change;
    std::string body;
  };
  // The baseline in all four cases is Colour, assigned to Customer and Vendor. The second case
  // shows that the name comparison for the modify body minds upper and lower case, although the
  // collection's lookup by name does not.
  const Case cases[] = {
      {"renamed and named back", [](DataExtensionDefinition& d) { d.SetName("Color"); d.SetName("Colour"); },
       "<OwnerID>0</OwnerID><DataExtName>Colour</DataExtName>"},
      {"a change of case", [](DataExtensionDefinition& d) { d.SetName("colour"); },
       "<OwnerID>0</OwnerID><DataExtName>Colour</DataExtName><DataExtNewName>colour</DataExtNewName>"},
      {"every type removed", [](DataExtensionDefinition& d) { d.AssignedTos()->Clear(); },
       "<OwnerID>0</OwnerID><DataExtName>Colour</DataExtName><RemoveFromObject>Customer</RemoveFromObject>"
       "<RemoveFromObject>Vendor</RemoveFromObject>"},
      {"one type replaced",
       [](DataExtensionDefinition& d) {
         // Position 1 is Customer, so Vendor stays and is not written. The expected text puts
         // additions before removals, whatever order the changes were made in.
         d.AssignedTos()->Remove(com::Variant(1));
         d.AssignedTos()->Add(26);
       },
       "<OwnerID>0</OwnerID><DataExtName>Colour</DataExtName><AssignToObject>Employee</AssignToObject>"
       "<RemoveFromObject>Customer</RemoveFromObject>"},
  };
  for (const auto& c : cases) {
    auto d = read();
    c.change(*d);
    // Dirty says that a setter or the list was touched, not that there is a difference. The first
    // case ends with the name it began with and is Dirty all the same.
    EXPECT_EQ(d->ObjectState(), qoObjectStateDirty) << c.what;
    EXPECT_TRUE(d->Validate()) << c.what;  // a definition as read is not tested
    xmlBldr b;
    d->XMLModify(b);
    EXPECT_EQ(b.GetXML().ToString(), c.body) << c.what;
  }

  // A failed rename and the position outside the list change nothing but the list's state.
  auto d = read();
  // `RaisedText` joins number and text, so this pins the wording as well as the code. The setter
  // has to refuse before it stores or marks anything, which the next two checks confirm.
  EXPECT_EQ(testing::RaisedText([&] { d->SetName(""); }), "800403F4 Name: Name cannot be null");
  EXPECT_EQ(d->Name(), "Colour");
  EXPECT_EQ(d->ObjectState(), qoObjectStateClean);
  // The list holds two entries, so 3 is outside it. The removal fails and both entries stay, yet
  // the definition turns Dirty: a refused list change still marks its owner.
  EXPECT_NE(ErrorOf([&] { d->AssignedTos()->Remove(com::Variant(3)); }), 0u);
  EXPECT_EQ(d->AssignedTos()->Count(), 2);
  EXPECT_EQ(d->ObjectState(), qoObjectStateDirty);
  xmlBldr queried;
  // The query answer form adds nothing for a definition, even for a Dirty one.
  d->XMLQueryRs(queried);
  EXPECT_EQ(queried.GetXML().ToString(), "");

  auto fresh = com::MakeObject<DataExtensionDefinition>();
  fresh->SetDataType(99);  // not tested while New
  EXPECT_EQ(fresh->DataType(), 99);
  // The 99 has to be replaced before the insert further down, because writing the request needs a
  // type that has a text.
  fresh->SetDataType(qbDataExtTypeINTTYPE);
  fresh->SetName("Count");
  // The same type is added twice on purpose. The list does not drop repeats, and the insert writes
  // one AssignToObject for each entry.
  fresh->AssignedTos()->Add(14);
  fresh->AssignedTos()->Add(14);
  EXPECT_EQ(fresh->ObjectState(), qoObjectStateNew);
  xmlBldr added;
  // This definition was made outside a collection and never got an owner, so OwnerID is written as
  // an empty element rather than left out.
  fresh->XMLInsert(added);
  EXPECT_EQ(added.GetXML().ToString(),
            "<OwnerID></OwnerID><DataExtName>Count</DataExtName><DataExtType>INTTYPE</DataExtType>"
            "<AssignToObject>Customer</AssignToObject><AssignToObject>Customer</AssignToObject>");
}

// Works on the company's own collection of public fields, owner 0: query, add, rename and commit
// in one run, with request numbers tied to positions in the collection.
TEST_F(CustomFields, TheCollectionQueriesAddsAndCommitsByPosition) {
  auto fields = company->CustomFields();  // the first read loads the public fields
  processor->replies.push_back(Reply("<DataExtDefQueryRs statusCode=\"0\">" + DefRet("Colour", "STR255TYPE", "") +
                                     DefRet("Size", "INTTYPE", "") + "</DataExtDefQueryRs>"));
  EXPECT_EQ(fields->GetAll(), 2);
  EXPECT_NE(Sent().find("<DataExtDefQueryRq><OwnerID>0</OwnerID></DataExtDefQueryRq>"), std::string::npos);
  // Names are compared without regard to case, so "colour" collides with the Colour just read. The
  // refused add leaves the count at two, which is why Region lands at position 3 and is request 3
  // below.
  EXPECT_EQ(ErrorOf([&] { fields->Add("colour"); }), 457u);
  auto added = fields->Add("Region", qbDataExtTypeSTR255TYPE);
  added->AssignedTos()->Add(14);
  fields->Item(com::Variant(2))->SetName("Sizes");  // position 2 Dirty; position 1 Clean
  // The answers are queued in the opposite order to the requests, 3 before 2. They can only reach
  // the right definitions if the commit matches them by requestID and not by sequence.
  processor->replies.push_back(Reply(
      "<DataExtDefAddRs requestID=\"3\" statusCode=\"3100\" statusMessage=\"in use\"/>"
      "<DataExtDefModRs requestID=\"2\" statusCode=\"0\">" + DefRet("Sizes", "INTTYPE", "") + "</DataExtDefModRs>"));
  // With the error mode off, a refusal by the package is recorded and counted in the result of
  // `Commit`. With it on, the commit would raise instead of returning 1.
  State().session.errorMode = false;
  EXPECT_EQ(fields->Commit(), 1);
  // Request numbers are positions. Position 1 is Clean and sends nothing, so the numbering starts
  // at 2 and is not closed up. The Dirty definition becomes a Mod under its old name and the New
  // one an Add.
  EXPECT_EQ(Body(Sent()),
            "<DataExtDefModRq requestID = \"2\"><DataExtDefMod><OwnerID>0</OwnerID><DataExtName>Size</DataExtName>"
            "<DataExtNewName>Sizes</DataExtNewName></DataExtDefMod></DataExtDefModRq>"
            "<DataExtDefAddRq requestID = \"3\"><DataExtDefAdd><OwnerID>0</OwnerID><DataExtName>Region</DataExtName>"
            "<DataExtType>STR255TYPE</DataExtType><AssignToObject>Customer</AssignToObject></DataExtDefAdd>"
            "</DataExtDefAddRq>");
  // The collection's error entry carries the name of the definition that failed, which is how a
  // caller tells which one it was.
  EXPECT_EQ(fields->Errors()->Item(com::Variant(1))->Field(), "Region");
  // The accepted rename is found under its new name, again without regard to case, and is Clean
  // because its answer came back. A further commit would not send it.
  EXPECT_EQ(fields->Item(com::Variant("sizes"))->ObjectState(), qoObjectStateClean);

  // A name another definition holds is refused before anything moves.
  EXPECT_EQ(ErrorOf([&] { fields->Rename(fields->Item(com::Variant("Colour")), "Region"); }), 457u);
  EXPECT_EQ(fields->Item(com::Variant(1))->Name(), "Colour");

  // A collection made on its own refuses `Add` until it is made a master. The tests below that add
  // to one call `SetIsMaster(true)` first for this reason.
  auto own = com::MakeObject<DataExtensionDefinitions>();
  EXPECT_EQ(ErrorOf([&] { own->Add("X"); }), 0x800403FDu);
  State().session.versionNumber = 20000;
  EXPECT_EQ(ErrorOf([&] { fields->Add(""); }), 0x80040AF1u);  // public fields below 3.0, before the name test
}

// Checks the round trip through a file: names, types and assignments survive, but the state does
// not, since a definition loaded from a file has not been read from the package.
TEST_F(CustomFields, SavedDefinitionsLoadBackAsNew) {
  ::testing_support::TempDir dir;
  auto fields = com::MakeObject<DataExtensionDefinitions>();
  fields->SetIsMaster(true);
  fields->SetOwnerID("0");
  fields->Add("Colour", qbDataExtTypeSTR255TYPE)->AssignedTos()->Add(14);
  fields->Add("Size", qbDataExtTypeINTTYPE);
  // A definition's answer form writes nothing; the file's records are its own.
  xmlBldr b;
  // The builder gets some content first, so that the comparison shows both that nothing was
  // appended and that nothing already written was lost.
  b.CreateElement("Before", "x");
  const std::string before = b.GetXML().ToString();
  EXPECT_EQ(fields->Item(com::Variant(1))->XMLQueryRs(b), 0);
  EXPECT_EQ(b.GetXML().ToString(), before);
  const std::string path = (dir.path() / "fields.xml").string();
  fields->SaveToXml(path);
  auto loaded = com::MakeObject<DataExtensionDefinitions>();
  // The loading collection is neither made a master nor given an owner beforehand; unlike `Add`,
  // the load works without either.
  loaded->LoadFromXml(path);
  ASSERT_EQ(loaded->Count(), 2);
  EXPECT_EQ(loaded->Item(com::Variant("Colour"))->AssignedTos()->Item(com::Variant(1)), 14);
  EXPECT_EQ(loaded->Item(com::Variant(2))->DataType(), qbDataExtTypeINTTYPE);
  // New and not Clean, so a commit of a loaded collection would send its definitions as additions.
  EXPECT_EQ(loaded->Item(com::Variant(2))->ObjectState(), qoObjectStateNew);
  // A file this library did not write is refused before anything is emptied.
  const std::string foreign = (dir.path() / "other.xml").string();
  {
    // The inner block closes the stream, so the text is on disk before the load opens the file.
    // The markup is well formed, which means the refusal rests on its content and not on a parse
    // error.
    std::ofstream out(foreign);
    out << "<?xml version=\"1.0\"?><Other><List><Row><Name>X</Name></Row></List></Other>";
  }
  EXPECT_EQ(ErrorOf([&] { loaded->LoadFromXml(foreign); }), 75u);
  // The two definitions loaded before are still there, so a failed load must not be treated as
  // leaving an empty collection.
  EXPECT_EQ(loaded->Count(), 2);
}

// A delete goes out at once under the registered owner; the package's refusal raises, a message
// that cannot be sent (a delete or a query) raises as the builder raised it, and either way the
// definitions stay.
TEST_F(CustomFields, ADeleteIsSentAtOnceAndKeepsTheDefinitionWhenItFails) {
  // The company's collection of public fields refuses the delete with the same number that `Add`
  // gives for public fields below 3.0.
  EXPECT_EQ(ErrorOf([&] { company->CustomFields()->Delete("Colour"); }), 0x80040AF1u);
  auto own = com::MakeObject<DataExtensionDefinitions>();
  // The count is taken before the refused call, so the test shows that this error arises in the
  // library, without a message going out.
  const auto sentBefore = processor->sent.size();
  EXPECT_EQ(ErrorOf([&] { own->Delete("Fund"); }), 0x80040AF2u);
  EXPECT_EQ(processor->sent.size(), sentBefore);

  const std::string guid = "{A1000000-0000-0000-0000-000000000001}";
  // The GUID is registered before the query, and the collection and both records carry the same
  // owner. The delete request further down is written under it.
  State().session.dataExtensionsGUID = guid;
  own->SetOwnerID(guid);
  processor->replies.push_back(Reply("<DataExtDefQueryRs statusCode=\"0\">" + DefRet("Fund", "STR255TYPE", "", guid) +
                                     DefRet("Region", "STR255TYPE", "", guid) + "</DataExtDefQueryRs>"));
  ASSERT_EQ(own->GetAll(), 2);

  processor->replies.push_back(Reply("<DataExtDefDelRs requestID=\"1\" statusCode=\"3120\" statusMessage=\"in use\"/>"));
  // A try block is used here instead of `ErrorOf`, because the source and the description are
  // checked as well as the number. `ADD_FAILURE` covers the case that nothing is raised.
  try {
    own->Delete("Fund");
    ADD_FAILURE() << "a refused delete raised nothing";
  } catch (const com::ComError& e) {
    // A refusal has a number and source of its own and passes on the package's message. A message
    // that never got through, tested next, raises 0x80040401 with the builder as source, so a
    // caller can tell the two apart.
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040402u);
    EXPECT_EQ(e.source(), "DataExtDef");
    EXPECT_EQ(e.description(), "in use");
  }
  EXPECT_EQ(Body(Sent()), "<DataExtDefDelRq requestID = \"1\"><OwnerID>" + guid +
                              "</OwnerID><DataExtName>Fund</DataExtName></DataExtDefDelRq>");
  // From here each attempt to send fails until the flag is cleared again. It has to be cleared
  // before the successful deletes at the end.
  processor->fail = true;
  try {
    own->Delete("Fund");
    ADD_FAILURE() << "a delete that could not be sent raised nothing";
  } catch (const com::ComError& e) {
    EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040401u);
    EXPECT_EQ(e.source(), "XMLBldr");
  }
  // A query that cannot be sent raises the same way and keeps what the collection held.
  EXPECT_EQ(ErrorOf([&] { own->GetAll(); }), 0x80040401u);
  // The failure was raised and is not recorded a second time in the collection's error list.
  EXPECT_EQ(own->Errors()->Count(), 0);
  processor->fail = false;
  EXPECT_EQ(own->Count(), 2);

  processor->replies.push_back(Reply("<DataExtDefDelRs requestID=\"1\" statusCode=\"0\"/>"));
  // With false as second argument, the package is asked to delete the field but the definition
  // stays in the collection, so the count is still two. The result 0 means no failure.
  EXPECT_EQ(own->Delete("Region", false), 0);
  EXPECT_EQ(own->Count(), 2);
  processor->replies.push_back(Reply("<DataExtDefDelRs requestID=\"1\" statusCode=\"0\"/>"));
  // Without the second argument, the accepted delete also removes the definition. Fund was at
  // position 1, so Region moves up from 2 to 1.
  EXPECT_EQ(own->Delete("Fund"), 0);
  ASSERT_EQ(own->Count(), 1);
  EXPECT_EQ(own->Item(com::Variant(1))->Name(), "Region");
}

// A new definition takes the collection's owner, or without one the registered GUID (the
// package's schema takes no empty owner); a commit that cannot be sent raises the builder's
// error as it is, in either error mode, and the definitions keep their state.
TEST_F(CustomFields, DefinitionsTakeTheCollectionsOwnerAndAnUnsentCommitRaisesAsSent) {
  const std::string guid = "{A1000000-0000-0000-0000-000000000001}";
  State().session.dataExtensionsGUID = guid;
  auto fields = com::MakeObject<DataExtensionDefinitions>();
  fields->SetIsMaster(true);
  // Fund is added while the collection has no owner of its own and falls back to the registered
  // GUID. Region, added after `SetOwnerID("0")`, takes the collection's owner instead.
  EXPECT_EQ(fields->Add("Fund", qbDataExtTypeSTR255TYPE)->OwnerId(), guid);
  fields->SetOwnerID("0");
  auto region = fields->Add("Region", qbDataExtTypeSTR255TYPE);
  EXPECT_EQ(region->OwnerId(), "0");

  processor->fail = true;
  // Both modes run against the same definitions. The second pass only proves something because the
  // first left them New and therefore still to be sent.
  for (bool errorMode : {false, true}) {
    State().session.errorMode = errorMode;
    try {
      fields->Commit();
      ADD_FAILURE() << "a commit that could not be sent was answered";
    } catch (const com::ComError& e) {
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040401u) << errorMode;
      EXPECT_EQ(e.source(), "XMLBldr") << errorMode;
    }
    EXPECT_EQ(fields->Errors()->Count(), 0) << errorMode;
    // The state has to stay New after a failed send; otherwise the next commit would pass over a
    // definition the package never received.
    EXPECT_EQ(region->ObjectState(), qoObjectStateNew) << errorMode;
  }
}

// An object that is no definition is asked its `Validate` by name and then recorded, as failing
// or as no member; nothing is sent, and the error mode raises the commit's failure.
TEST_F(CustomFields, ACommitOfAnotherObjectRecordsItsValidationOrThatItIsNoMember) {
  auto fields = com::MakeObject<DataExtensionDefinitions>();
  fields->SetIsMaster(true);
  fields->SetOwnerID("0");
  fields->Add("Fund", qbDataExtTypeSTR255TYPE);
  // Two other collections serve as objects that are not definitions. An empty one validates, while
  // one holding a name of 32 characters does not, which gives the two outcomes to be recorded.
  auto valid = com::MakeObject<DataExtensionDefinitions>();
  auto invalid = com::MakeObject<DataExtensionDefinitions>();
  invalid->SetIsMaster(true);
  invalid->Add(std::string(32, 'n'), qbDataExtTypeSTR255TYPE);  // a name too long to validate
  // The recorded number depends on the foreign object's own `Validate`: one that passes is
  // reported as no member of this collection, one that fails as failing validation.
  const struct {
    com::ComPtr<DataExtensionDefinitions> member;
    std::uint32_t number;
    std::string field;
  } cases[] = {{valid, 0x800403FEu, "DataExtDef"}, {invalid, 0x800403F3u, "0"}};
  for (const auto& c : cases) {
    const auto before = processor->sent.size();
    State().session.errorMode = false;
    // The call goes by name with the object wrapped in a variant, as a late-bound client would
    // make it, so `Commit` has to find out for itself what it was given.
    EXPECT_EQ(com::Call(fields, "Commit", com::Variant(c.member)).ToInt32(), 1) << c.field;
    // One entry in each round, although earlier rounds also recorded failures: a commit starts
    // with an emptied error list and does not add to the last one.
    ASSERT_EQ(fields->Errors()->Count(), 1) << c.field;
    EXPECT_EQ(static_cast<std::uint32_t>(fields->Errors()->Item(com::Variant(1))->Number()), c.number);
    EXPECT_EQ(fields->Errors()->Item(com::Variant(1))->Field(), c.field);
    State().session.errorMode = true;
    EXPECT_EQ(ErrorOf([&] { com::Call(fields, "Commit", com::Variant(c.member)); }), 0x800403FFu) << c.field;
    EXPECT_EQ(processor->sent.size(), before) << c.field;
  }
  // Committing a single object does not commit the rest. Fund was pending all the time and is
  // still New after four calls.
  EXPECT_EQ(fields->Item(com::Variant(1))->ObjectState(), qoObjectStateNew);
}

// Takes one collection of values through creation by name, a commit with one refusal and then the
// change and delete forms. The definitions queued first decide how each number is turned into
// text.
TEST_F(CustomFields, ValuesAreMadeFromTheDefinitionsAndWrittenByTypeAndState) {
  processor->replies.push_back(Reply("<DataExtDefQueryRs statusCode=\"0\">" + DefRet("Price", "PRICETYPE", "") +
                                     DefRet("Amount", "AMTTYPE", "") + DefRet("When", "DATETIMETYPE", "") +
                                     "</DataExtDefQueryRs>"));
  auto values = com::MakeObject<DataExtensions>();
  values->SetOwnerId("0");
  values->SetOwnerType(3);  // an item kind: written as an item
  // With the public owner 0, asking for a name that no definition has makes the value and treats
  // it as text. Under an application's GUID the same request raises.
  auto colour = values->Item(com::Variant("Colour"));
  EXPECT_EQ(colour->DataType(), qbDataExtTypeSTR255TYPE);  // not defined
  // The pointers are compared, so a second request in another case has to return the same object
  // and not a new value.
  EXPECT_EQ(values->Item(com::Variant("colour")).get(), colour.get());
  // Only a name can make a value. A position beyond the end raises and leaves the collection as it
  // was.
  EXPECT_EQ(ErrorOf([&] { values->Item(com::Variant(9)); }), 0x80040AF0u);
  colour->SetValue(com::Variant("Red"));
  values->Item(com::Variant("Price"))->SetValue(com::Variant(1.23456));
  values->Item(com::Variant("Amount"))->SetValue(com::Variant(12.5));
  values->Item(com::Variant("When"))->SetValue(com::Variant(com::Date{46024.75}));
  values->Item(com::Variant("Unset"))->SetValue(com::Variant(""));  // the empty value: Clean, not sent
  // Four answers for four requests: the value named Unset holds the empty value and gets no
  // request. The second refuses Price, with the useful text behind a longer lead-in.
  processor->replies.push_back(Reply(
      "<DataExtAddRs requestID=\"1\" statusCode=\"0\"/>"
      "<DataExtAddRs requestID=\"2\" statusCode=\"3140\" statusMessage=\"Bad. QuickBooks error message: No such item\"/>"
      "<DataExtAddRs requestID=\"3\" statusCode=\"0\"/><DataExtAddRs requestID=\"4\" statusCode=\"0\"/>"));
  State().session.errorMode = false;
  // The id is handed over once and appears in the ListObjRef of each request. The result 1 counts
  // the refused Price.
  EXPECT_EQ(values->Commit("80000001-1"), 1);
  const std::string body = Body(Sent());
  EXPECT_NE(body.find("<DataExtAddRq requestID = \"1\"><DataExtAdd><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName>"
                      "<ListDataExtType>Item</ListDataExtType><ListObjRef><ListID>80000001-1</ListID></ListObjRef>"
                      "<DataExtValue>Red</DataExtValue></DataExtAdd></DataExtAddRq>"),
            std::string::npos);
  // A price is padded to seven digits before the point and has five after it in an add. An amount
  // has two places and no padding, so 12.5 becomes 12.50.
  EXPECT_NE(body.find("<DataExtValue>0000001.23456</DataExtValue>"), std::string::npos);
  EXPECT_NE(body.find("<DataExtValue>12.50</DataExtValue>"), std::string::npos);
  // The stored 46024.75 is six in the evening on 2 January 2026. Only the day is written, even
  // though the field's type is a date and time.
  EXPECT_NE(body.find("<DataExtValue>2026-01-02</DataExtValue>"), std::string::npos);
  EXPECT_EQ(body.find("Unset"), std::string::npos);
  auto price = values->Item(com::Variant("Price"));
  // Of the package's message, "Bad. QuickBooks error message: No such item", only the part after
  // the marker is kept. It is recorded on the value itself.
  EXPECT_EQ(price->Errors()->Item(com::Variant(1))->Description(), "No such item");

  // A value read from the package and emptied is cleared; a price change is written at four places.
  xml::Document doc;
  doc.LoadXml("<DataExtRet><OwnerID>0</OwnerID><DataExtName>Amount</DataExtName><DataExtType>AMTTYPE</DataExtType>"
              "<DataExtValue>3.00</DataExtValue></DataExtRet>");
  auto amount = values->Item(com::Variant("Amount"));
  // Reading the record replaces the 12.50 set earlier with 3.00 and makes the value Clean, so that
  // the next change counts as a change to something stored.
  amount->FromDom(*doc.documentElement());
  EXPECT_EQ(amount->ObjectState(), qoObjectStateClean);
  // Zero is the empty value of an amount, so this does not write 0.00 but turns the value into a
  // delete request.
  amount->SetValue(com::Variant(0));
  // Price was refused and so was never stored. Setting Clean by hand puts it in the position of a
  // stored value; setting the number it already holds then still produces a change request.
  price->SetObjectState(qoObjectStateClean);
  price->SetValue(com::Variant(1.23456));
  xmlBldr b;
  // The second argument is the request number. The state and the value pick the request: the
  // emptied amount gives a Del, the changed price a Mod with 1.23456 rounded to 1.2346 and padded
  // to 1.23460.
  amount->XMLCommitRq(b, 2);
  price->XMLCommitRq(b, 3);
  EXPECT_EQ(b.GetXML().ToString(),
            "<DataExtDelRq requestID = \"2\"><DataExtDel><OwnerID>0</OwnerID><DataExtName>Amount</DataExtName>"
            "<ListDataExtType>Item</ListDataExtType><ListObjRef><ListID>80000001-1</ListID></ListObjRef></DataExtDel>"
            "</DataExtDelRq><DataExtModRq requestID = \"3\"><DataExtMod><OwnerID>0</OwnerID><DataExtName>Price"
            "</DataExtName><ListDataExtType>Item</ListDataExtType><ListObjRef><ListID>80000001-1</ListID></ListObjRef>"
            "<DataExtValue>0000001.23460</DataExtValue></DataExtMod></DataExtModRq>");
  // Each writer of the object base frames its own aggregate.
  xmlBldr own;
  // No numbered request is wrapped around these. `XMLModify` still becomes a delete for the
  // emptied amount, while `XMLInsert` writes an add for Price although it was last changed as a
  // stored value, and so shows five places again.
  amount->XMLModify(own);
  price->XMLInsert(own);
  EXPECT_EQ(own.GetXML().ToString(),
            "<DataExtDel><OwnerID>0</OwnerID><DataExtName>Amount</DataExtName><ListDataExtType>Item</ListDataExtType>"
            "<ListObjRef><ListID>80000001-1</ListID></ListObjRef></DataExtDel><DataExtAdd><OwnerID>0</OwnerID>"
            "<DataExtName>Price</DataExtName><ListDataExtType>Item</ListDataExtType><ListObjRef><ListID>80000001-1"
            "</ListID></ListObjRef><DataExtValue>0000001.23456</DataExtValue></DataExtAdd>");
}

TEST_F(CustomFields, AClientsTextMarksAStoredValueChanged) {
  auto values = com::MakeObject<DataExtensions>();
  values->SetOwnerId("0");
  values->SetOwnerType(14);
  xml::Document doc;
  doc.LoadXml("<DataExtRet><OwnerID>0</OwnerID><DataExtName>Colour</DataExtName><DataExtType>STR255TYPE</DataExtType>"
              "<DataExtValue>Red</DataExtValue></DataExtRet>");
  auto colour = values->Item(com::Variant("Colour"));
  colour->FromDom(*doc.documentElement());
  // The property is set by name, the way a script client does it. That route has to mark the value
  // Dirty just as `SetValue` does, or the commit below would send nothing.
  com::Put(colour, "ValueAsString", "Blue");
  EXPECT_EQ(colour->ObjectState(), qoObjectStateDirty);
  processor->replies.push_back(Reply("<DataExtModRs requestID=\"1\" statusCode=\"0\"/>"));
  EXPECT_EQ(values->Commit("80000001-1"), 0);
  // The record read before makes this a Mod. A value that was only made by name would have gone
  // out as an Add for this owner type.
  EXPECT_NE(Sent().find("<DataExtModRq requestID = \"1\"><DataExtMod><OwnerID>0</OwnerID><DataExtName>Colour"),
            std::string::npos);
}

// Text from the package or a client becomes a value by the data type: percentages are held as
// amounts though a client's number is held as a single; a whole number, quantity or percentage
// needs a number.
TEST_F(CustomFields, TextIsReadByTheDataType) {
  // `vt` is the variant type the text must end up in and `value` the number it must hold.
  struct Case {
    std::int32_t type;
    const char* text;
    com::VARTYPE vt;
    double value;
  };
  // An empty text is accepted for an amount and reads as 0. The loop below shows that a whole
  // number, a quantity and a percentage raise 13 for the same text.
  for (const Case& c : {Case{qbDataExtTypeINTTYPE, "42", com::VT_I4, 42}, Case{qbDataExtTypeAMTTYPE, "12.5", com::VT_CY, 12.5},
                        Case{qbDataExtTypeAMTTYPE, "", com::VT_CY, 0}, Case{qbDataExtTypePRICETYPE, "1.5", com::VT_R4, 1.5},
                        Case{qbDataExtTypeQUANTYPE, "3.25", com::VT_CY, 3.25},
                        Case{qbDataExtTypePERCENTTYPE, "12.5", com::VT_CY, 12.5}}) {
    auto value = com::MakeObject<DataExtension>();
    value->SetDataType(c.type);
    value->SetValueAsString(c.text);
    EXPECT_EQ(value->Value().vt(), c.vt) << c.type << " " << c.text;
    // The sample numbers are exact both in a single and in a currency's four decimal places, so
    // they can be compared as doubles without a wider tolerance.
    EXPECT_DOUBLE_EQ(value->Value().ToDouble(), c.value) << c.type << " " << c.text;
  }
  for (std::int32_t type : {qbDataExtTypeINTTYPE, qbDataExtTypeQUANTYPE, qbDataExtTypePERCENTTYPE}) {
    auto value = com::MakeObject<DataExtension>();
    value->SetDataType(type);
    EXPECT_EQ(ErrorOf([&] { value->SetValueAsString(""); }), 13u) << type;
  }
  auto percent = com::MakeObject<DataExtension>();
  percent->SetDataType(qbDataExtTypePERCENTTYPE);
  percent->SetValue(com::Variant(12.5));
  EXPECT_EQ(percent->Value().vt(), com::VT_R4);  // a client's number
}

// The text each type writes in an add: a quantity at five places, a percentage through an
// amount's four, a date and time as the day it falls on, also before the calendar's day 0.
TEST_F(CustomFields, EachTypeWritesItsValueText) {
  struct Case {
    std::int32_t type;
    com::Variant value;
    const char* text;
  };
  // 12.345678 first becomes 12.3457 and then, at five places, 12.34570. In dates before day 0 the
  // fraction still counts forward from midnight: -1.25 is six in the morning on 29 December 1899.
  // The day is found by cutting the fraction off; rounding down would give the 28th.
  for (const Case& c : {Case{qbDataExtTypeINTTYPE, com::Variant(-7), "-7"},
                        Case{qbDataExtTypeQUANTYPE, com::Variant(2.5), "0000002.50000"},
                        Case{qbDataExtTypePERCENTTYPE, com::Variant(12.345678), "0000012.34570"},
                        Case{qbDataExtTypeDATETIMETYPE, com::Variant(com::Date{46024.75}), "2026-01-02"},
                        Case{qbDataExtTypeDATETIMETYPE, com::Variant(com::Date{-1.25}), "1899-12-29"},
                        Case{qbDataExtTypeDATETIMETYPE, com::Variant(com::Date{-0.5}), "1899-12-30"},
                        Case{qbDataExtTypeDATETIMETYPE, com::Variant(com::Date{0.5}), "1899-12-30"},
                        Case{qbDataExtTypeDATETIMETYPE, com::Variant(com::Date{-36522.375}), "1800-01-01"}}) {
    auto value = com::MakeObject<DataExtension>();
    value->SetOwnerType(14);
    value->SetDataType(c.type);
    value->SetValue(c.value);
    xmlBldr b;
    value->XMLInsert(b);
    const std::string xml = b.GetXML().ToString();
    // 14 is the length of the opening tag, so `from` stands on the first character of the value's
    // text.
    const auto from = xml.find("<DataExtValue>") + 14;
    EXPECT_EQ(xml.substr(from, xml.find("</DataExtValue>") - from), c.text) << c.type << " " << c.value.ToString();
  }
}

// An invoice's values: new ones go as changes, numbered by their place in the collection; the
// owner's id is kept where set and the line id always replaced; a deleted value stays changed
// in its reading but has no request left to write.
TEST_F(CustomFields, AnInvoicesValuesAreNumberedByPlaceAndFilledByTheCommit) {
  processor->replies.push_back(Reply("<DataExtDefQueryRs statusCode=\"0\"></DataExtDefQueryRs>"));
  auto values = com::MakeObject<DataExtensions>();
  values->SetOwnerId("0");
  values->SetOwnerType(36);
  auto a = values->Item(com::Variant("A"));
  auto b = values->Item(com::Variant("B"));
  auto c = values->Item(com::Variant("C"));
  // A gets both ids in advance while B and C have none. This sets up the difference between an
  // owner's id that is kept and a line id that is overwritten.
  a->SetListOrTxnId("T-OLD");
  a->SetTxnLineId("L-OLD");
  State().session.errorMode = false;
  const std::size_t before = processor->sent.size();
  // The ids are filled in even though there is nothing to send, so a commit without pending values
  // still changes its values.
  EXPECT_EQ(values->Commit("T1", "L1"), 0);  // nothing pending: nothing sent
  EXPECT_EQ(processor->sent.size(), before);
  EXPECT_EQ(a->ListOrTxnId(), "T-OLD");
  EXPECT_EQ(b->ListOrTxnId(), "T1");
  EXPECT_EQ(a->TxnLineId(), "L1");

  // B is left unset on purpose. The requests then carry 1 and 3, which shows that a place without
  // a request is skipped and not renumbered.
  a->SetValue(com::Variant("x"));
  c->SetValue(com::Variant("z"));
  // The answer for A returns the stored value, and that is what turns A Clean. The answer for C is
  // a refusal and brings no record.
  processor->replies.push_back(Reply(
      "<DataExtModRs requestID=\"1\" statusCode=\"0\"><DataExtRet><OwnerID>0</OwnerID><DataExtName>A</DataExtName>"
      "<DataExtType>STR255TYPE</DataExtType><DataExtValue>x</DataExtValue></DataExtRet></DataExtModRs>"
      "<DataExtModRs requestID=\"3\" statusCode=\"3100\" statusMessage=\"taken\"/>"));
  EXPECT_EQ(values->Commit("T1", "L1"), 1);
  const std::string body = Body(Sent());
  EXPECT_EQ(body,
            "<DataExtModRq requestID = \"1\"><DataExtMod><OwnerID>0</OwnerID><DataExtName>A</DataExtName>"
            "<TxnDataExtType>Invoice</TxnDataExtType><TxnID>T-OLD</TxnID><TxnLineID>L1</TxnLineID>"
            "<DataExtValue>x</DataExtValue></DataExtMod></DataExtModRq>"
            "<DataExtModRq requestID = \"3\"><DataExtMod><OwnerID>0</OwnerID><DataExtName>C</DataExtName>"
            "<TxnDataExtType>Invoice</TxnDataExtType><TxnID>T1</TxnID><TxnLineID>L1</TxnLineID>"
            "<DataExtValue>z</DataExtValue></DataExtMod></DataExtModRq>");
  EXPECT_EQ(a->ObjectState(), qoObjectStateClean);
  auto entry = values->Errors()->Item(com::Variant(1));
  // A refusal is recorded in two places: the collection's entry names the value and points to it,
  // and the value's own entry says what went wrong.
  EXPECT_EQ(static_cast<std::uint32_t>(entry->Number()), 0x800403FAu);
  EXPECT_EQ(entry->Field(), "C");
  EXPECT_EQ(entry->Description(), "Indicated object failed commit.  Check object's errors for details.");
  auto detail = c->Errors()->Item(com::Variant(1));
  EXPECT_EQ(static_cast<std::uint32_t>(detail->Number()), 0x800403F9u);
  EXPECT_EQ(detail->Field(), "Name");
  // For status 3100 the library supplies its own wording and drops the package's message "taken".
  EXPECT_EQ(detail->Description(), "Name specified already exists on file");
  EXPECT_EQ(c->ObjectState(), qoObjectStateDirty);  // sent again next time

  // Emptied: a delete without a value and, without a line id, without TxnLineID.
  a->SetValue(com::Variant(""));
  c->SetObjectState(qoObjectStateClean);  // still reads changed, but writes nothing
  processor->replies.push_back(Reply("<DataExtDelRs requestID=\"1\" statusCode=\"0\"><DataExtDelRet><OwnerID>0"
                                     "</OwnerID><DataExtName>A</DataExtName></DataExtDelRet></DataExtDelRs>"));
  // Only the owner's id is passed this time. The line id is replaced by nothing, so the earlier L1
  // is gone from the request, while T-OLD is still kept.
  EXPECT_EQ(values->Commit("T1"), 0);
  EXPECT_EQ(Body(Sent()), "<DataExtDelRq requestID = \"1\"><DataExtDel><OwnerID>0</OwnerID><DataExtName>A</DataExtName>"
                          "<TxnDataExtType>Invoice</TxnDataExtType><TxnID>T-OLD</TxnID></DataExtDel></DataExtDelRq>");
  EXPECT_EQ(a->ObjectState(), qoObjectStateDirty);  // the answer to a delete carries no value

  // Only such values pending: a message set without a request goes out.
  const schema_check::Paused emptySet;
  // A has been deleted and C set back to Clean, yet both still count as pending. The number of
  // messages therefore grows by one although the body is empty, unlike the first commit of this
  // test.
  const std::size_t sentBefore = processor->sent.size();
  EXPECT_EQ(values->Commit("T1"), 0);
  EXPECT_EQ(processor->sent.size(), sentBefore + 1);
  EXPECT_EQ(Body(Sent()), "");
}

// With the error mode off, a refusal by the package would only be counted. A message that cannot
// be sent raises in both modes, because there is no answer to record against any value.
TEST_F(CustomFields, ACommitThatCannotBeSentRaisesAndRecordsNothing) {
  processor->replies.push_back(Reply("<DataExtDefQueryRs statusCode=\"0\"></DataExtDefQueryRs>"));
  auto values = com::MakeObject<DataExtensions>();
  values->SetOwnerId("0");
  values->SetOwnerType(14);
  auto colour = values->Item(com::Variant("Colour"));
  colour->SetValue(com::Variant("Red"));
  processor->fail = true;
  for (bool errorMode : {false, true}) {
    State().session.errorMode = errorMode;
    try {
      values->Commit("80000001-1");
      ADD_FAILURE() << "a message that could not be sent was answered";
    } catch (const com::ComError& e) {
      EXPECT_EQ(static_cast<std::uint32_t>(e.number()), 0x80040401u) << errorMode;
      EXPECT_EQ(e.source(), "XMLBldr") << errorMode;
    }
    EXPECT_EQ(values->Errors()->Count(), 0) << errorMode;
    EXPECT_EQ(colour->Errors()->Count(), 0) << errorMode;
    // Still New, so the retry below sends the same value as an add without the client having to
    // set it again.
    EXPECT_EQ(colour->ObjectState(), qoObjectStateNew) << errorMode;
  }
  // Sent again once the package answers.
  processor->fail = false;
  State().session.errorMode = false;
  processor->replies.push_back(Reply("<DataExtAddRs requestID=\"1\" statusCode=\"0\"><DataExtRet><OwnerID>0</OwnerID>"
                                     "<DataExtName>Colour</DataExtName><DataExtType>STR255TYPE</DataExtType>"
                                     "<DataExtValue>Red</DataExtValue></DataExtRet></DataExtAddRs>"));
  EXPECT_EQ(values->Commit("80000001-1"), 0);
  EXPECT_EQ(colour->ObjectState(), qoObjectStateClean);
}

// Values under an application's owner are stricter than public ones: the name must be defined and
// the definition assigned to the kind of object that owns the value.
TEST_F(CustomFields, ApplicationFieldsNeedTheirDefinitionAndAssignment) {
  State().session.dataExtensionsGUID = "{A1000000-0000-0000-0000-000000000001}";
  processor->replies.push_back(Reply("<DataExtDefQueryRs statusCode=\"0\">" +
                                     DefRet("Fund", "STR255TYPE", "<AssignToObject>Customer</AssignToObject>", "{A1000000-0000-0000-0000-000000000001}") +
                                     "</DataExtDefQueryRs>"));
  auto values = com::MakeObject<DataExtensions>();
  values->SetOwnerId("{A1000000-0000-0000-0000-000000000001}");
  values->SetOwnerType(20);
  // An undefined name raises and leaves nothing behind, as the count of 0 shows.
  EXPECT_EQ(ErrorOf([&] { values->Item(com::Variant("Nothing")); }), 0x80040AF4u);
  EXPECT_EQ(values->Count(), 0);
  EXPECT_EQ(ErrorOf([&] { values->Item(com::Variant("Fund")); }), 0x80040AF4u);  // not assigned to vendors
  // Fund is defined, but only for customers. The request raises the same number as an undefined
  // name, yet the value has already been put into the collection, so the count alone does not show
  // whether a request succeeded.
  EXPECT_EQ(values->Count(), 1);
  EXPECT_EQ(processor->sent.size(), 1u);  // the definitions were asked for once

  // Queries with data extensions ask for the application's fields where one is assigned.
  xmlBldr b;
  // The two calls together write the public owner twice and the application's GUID once, so the
  // GUID goes out for only one of the two object types.
  b.AddDataExtTag(true, 57);
  b.AddDataExtTag(true, 1);
  EXPECT_EQ(b.GetXML().ToString(), "<OwnerID>0</OwnerID><OwnerID>{A1000000-0000-0000-0000-000000000001}</OwnerID><OwnerID>0</OwnerID>");
}

TEST_F(CustomFields, TheCompanyReadsItsAddressesAndApplicationValues) {
  State().session.dataExtensionsGUID = "{A1000000-0000-0000-0000-000000000001}";
  // Reading the application's value out of the company record needs its definition, so this answer
  // has to be queued before `FromDom` runs.
  processor->replies.push_back(Reply("<DataExtDefQueryRs statusCode=\"0\">" +
                                     DefRet("Fund", "STR255TYPE", "<AssignToObject>Company</AssignToObject>", "{A1000000-0000-0000-0000-000000000001}") +
                                     "</DataExtDefQueryRs>"));
  xml::Document doc;
  // The region comes as Province and must end up in `State()`. Odd, Unheard and NewElement stand
  // at three different depths, and the reads have to pass over them and still take what follows.
  doc.LoadXml("<CompanyQueryRs><CompanyRet><CompanyName>Hope</CompanyName><Address><Addr1>1 Main</Addr1>"
              "<Province>ON</Province><Odd>x</Odd></Address><IsSampleCompany>true</IsSampleCompany>"
              "<DataExtRet><OwnerID>{A1000000-0000-0000-0000-000000000001}</OwnerID><DataExtName>Fund</DataExtName><DataExtType>STR255TYPE</DataExtType>"
              "<Unheard>x</Unheard><DataExtValue>General</DataExtValue></DataExtRet><NewElement/></CompanyRet></CompanyQueryRs>");
  company->FromDom(*doc.documentElement());
  EXPECT_EQ(company->Name(), "Hope");
  EXPECT_EQ(company->GetAddress()->Line1(), "1 Main");
  EXPECT_EQ(company->GetAddress()->State(), "ON");
  EXPECT_EQ(company->GetAddress()->ObjectState(), qoObjectStateClean);
  EXPECT_TRUE(company->IsSampleCompany());
  auto fund = company->CompanyApplicationFields()->Item(com::Variant("Fund"));
  EXPECT_EQ(fund->Value().ToString(), "General");
  // A value that arrived with the company record is Clean, so the change below goes out as a Mod
  // and not as an Add.
  EXPECT_EQ(fund->ObjectState(), qoObjectStateClean);

  fund->SetValue(com::Variant("Building"));
  processor->replies.push_back(Reply("<DataExtModRs requestID=\"1\" statusCode=\"0\"/>"));
  // The company's commit passes on to its changed application value. The request names the object
  // type as Company and needs no id, because there is only one company.
  EXPECT_EQ(company->Commit(), 0);
  EXPECT_NE(Sent().find("<DataExtModRq requestID = \"1\"><DataExtMod><OwnerID>{A1000000-0000-0000-0000-000000000001}</OwnerID><DataExtName>Fund"
                        "</DataExtName><OtherDataExtType>Company</OtherDataExtType><DataExtValue>Building"),
            std::string::npos);
}

// Pins the order of the member table, not just its content. A member inserted between existing
// ones or moved breaks this test.
TEST_F(CustomFields, TheCompanyListsItsMembersInSlotOrder) {
  std::string names;
  // The separator goes in front of each name but the first, so the searches below can include the
  // leading space and match whole names only at their start.
  for (const auto& m : company->Table().members()) names += std::string(names.empty() ? "" : " ") + m.name;
  // Compares the part before SalesOrders; the tail from PriceLevels on is compared next. The
  // members between the two are not covered here.
  EXPECT_EQ(names.substr(0, names.find(" SalesOrders")),
            "CompanyApplicationFields ObjectType SaveApplicationFields IsSampleCompany DefaultARAccount "
            "DefaultAPAccount DefaultBankAccount FirstMonthIncomeTaxYear FirstMonthFiscalYear Name LegalName Address "
            "AddressForCustomers LegalAddress Phone Fax Email EmailForCustomers WebSite qbEnumTaxForm CompanyType EIN "
            "Preferences Lists Errors");
  EXPECT_EQ(names.substr(names.find(" PriceLevels")),
            " PriceLevels Commit ValidateAll XMLVendorQueryRs SetClearedStatus LastCondenseTime LastRestoreTime Refresh "
            "AssemblyBuilds");
}

TEST_F(CustomFields, TheCompanyRecordsMonthsAndSampleFlagAreConvertedOrRefused) {
  // A company that has not been loaded gives "0" for both months, a text and not an empty string.
  EXPECT_EQ(company->FirstMonthFiscalYear(), "0");
  EXPECT_EQ(company->FirstMonthIncomeTaxYear(), "0");
  // Each call loads a small record into the same company, so values from an earlier load stay
  // unless the new record replaces them.
  const auto load = [&](const std::string& fields) {
    xml::Document doc;
    doc.LoadXml("<CompanyQueryRs><CompanyRet>" + fields + "</CompanyRet></CompanyQueryRs>");
    company->FromDom(*doc.documentElement());
  };
  load("<FirstMonthFiscalYear>October</FirstMonthFiscalYear><FirstMonthIncomeTaxYear>January</FirstMonthIncomeTaxYear>"
       "<IsSampleCompany>false</IsSampleCompany>");
  // Month names are turned into their number, still held as text: October becomes "10", without
  // padding for January's "1".
  EXPECT_EQ(company->FirstMonthFiscalYear(), "10");
  EXPECT_EQ(company->FirstMonthIncomeTaxYear(), "1");
  EXPECT_FALSE(company->IsSampleCompany());

  // A month or flag the conversions do not know fails the load; what came before it stays read.
  EXPECT_THROW(load("<CompanyName>First</CompanyName><FirstMonthFiscalYear>Octember</FirstMonthFiscalYear>"
                    "<CompanyName>Second</CompanyName>"),
               com::ComError);
  // The load stops at Octember, so First was taken and Second never reached. The fiscal month
  // still holds 10 from the earlier load: a failed conversion does not clear it.
  EXPECT_EQ(company->Name(), "First");
  EXPECT_EQ(company->FirstMonthFiscalYear(), "10");
  EXPECT_EQ(ErrorOf([&] { load("<IsSampleCompany>maybe</IsSampleCompany>"); }), 13u);
}

TEST_F(CustomFields, TheCompanysOwnRequests) {
  processor->replies.push_back(Reply("<ClearedStatusModRs requestID=\"1\" statusCode=\"3120\" statusMessage=\"no txn\"/>"));
  // The status 2 is written as NotCleared, and the empty third argument leaves no element in the
  // request.
  company->SetClearedStatus(2, "T-9", "");
  EXPECT_EQ(Body(Sent()), "<ClearedStatusModRq requestID = \"1\"><ClearedStatusMod><TxnID>T-9</TxnID>"
                          "<ClearedStatus>NotCleared</ClearedStatus></ClearedStatusMod></ClearedStatusModRq>");
  ASSERT_EQ(company->Errors()->Count(), 1);  // the refusal is kept
  // 4 has no text in the enumeration, so the call raises, unlike the refusal by the package above,
  // which was only recorded.
  EXPECT_EQ(ErrorOf([&] { company->SetClearedStatus(4, "T-9", ""); }), 0x800403EFu);

  // Activity times by element name, whatever their order.
  processor->replies.push_back(Reply("<CompanyActivityQueryRs statusCode=\"0\"><CompanyActivityRet><LastCondenseTime>"
                                     "2026-03-01T00:00:00</LastCondenseTime><LastRestoreTime>2026-02-01T00:00:00"
                                     "</LastRestoreTime></CompanyActivityRet></CompanyActivityQueryRs>"));
  // 46054 is midnight on 1 February 2026. The condense time stands first in the record, so reading
  // by position would have given 1 March, which is 46082.
  EXPECT_EQ(company->LastRestoreTime().days, 46054.0);

  State().session.dataExtensionsGUID = "{A1000000-0000-0000-0000-000000000001}";
  processor->replies.push_back(Reply("<CompanyQueryRs statusCode=\"0\"><CompanyRet><CompanyName>Again</CompanyName>"
                                     "</CompanyRet></CompanyQueryRs>"));
  company->Refresh();
  // With a GUID registered, the company query asks for that owner's fields too. The test further
  // down that clears the GUID gets a bare request.
  EXPECT_EQ(Body(Sent()), "<CompanyQueryRq><OwnerID>{A1000000-0000-0000-0000-000000000001}</OwnerID></CompanyQueryRq>");
  EXPECT_EQ(company->Name(), "Again");

  xmlBldr b;
  // Writes the company as if it were a vendor in a query answer, with its name in both Name and
  // CompanyName. Elements without a value are written empty, not left out.
  company->XMLVendorQueryRs(b, 2);
  EXPECT_EQ(b.GetXML().ToString(),
            "<VendorQueryRs requestID = \"2\"><VendorRet><Name>Again</Name><CompanyName>Again</CompanyName>"
            "<VendorAddress><Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><Addr5></Addr5><City></City>"
            "<State></State><PostalCode></PostalCode><Country></Country></VendorAddress><Phone></Phone><Fax></Fax>"
            "<Email></Email></VendorRet></VendorQueryRs>");

  // The first accounts-receivable account is kept once found; none found asks again.
  processor->replies.push_back(Reply("<AccountQueryRs statusCode=\"1\"/>"));
  // Two answers are queued for three calls. The first finds nothing, so the second call has to ask
  // again; the third must be served from what was kept.
  processor->replies.push_back(Reply("<AccountQueryRs statusCode=\"0\"><AccountRet><Name>AR</Name><FullName>AR</FullName>"
                                     "</AccountRet></AccountQueryRs>"));
  EXPECT_EQ(company->DefaultARAccount(), "");
  EXPECT_EQ(company->DefaultARAccount(), "AR");
  const auto asked = processor->sent.size();
  // The unchanged message count proves that the name came from the stored result.
  EXPECT_EQ(company->DefaultARAccount(), "AR");
  EXPECT_EQ(processor->sent.size(), asked);
  // The accounts collection's own query by type.
  EXPECT_EQ(Body(Sent()), "<AccountQueryRq><AccountType>AccountsReceivable</AccountType></AccountQueryRq>");
}

TEST_F(CustomFields, TheCompanysTaxCodesBelongToTheOtherEditions) {
  // The last member says whether the edition offers TaxCodes. In these rows it is simply the
  // opposite of `us`, and the row with no flag set counts as one of the other editions.
  struct Edition {
    bool us, uk, australian;
    bool taxCodes;
  } const editions[] = {
      {true, false, false, false}, {false, false, false, true}, {false, true, false, true}, {false, false, true, true}};
  for (const auto& e : editions) {
    State().session.isUSProduct = e.us;
    State().session.isUK = e.uk;
    State().session.isAustralian = e.australian;
    if (e.taxCodes) EXPECT_TRUE(company->Collection("TaxCodes")) << e.us << e.uk << e.australian;
    else EXPECT_EQ(ErrorOf([&] { company->Collection("TaxCodes"); }), 0x80040408u);
    // SalesTaxCodes is there in all four editions, so only the one collection depends on the
    // edition.
    EXPECT_TRUE(company->Collection("SalesTaxCodes")) << e.us << e.uk << e.australian;
  }
  EXPECT_TRUE(processor->sent.empty());  // reading a collection asks the package nothing
}

TEST_F(CustomFields, TheCompanysApplicationFieldsWaitForTheOwnersGuid) {
  State().session.dataExtensionsGUID.clear();
  // Without a GUID there is no owner to ask for, so the collection is empty and no message goes
  // out.
  EXPECT_EQ(company->ApplicationFields()->Count(), 0);
  EXPECT_TRUE(processor->sent.empty());
  processor->replies.push_back(Reply("<CompanyQueryRs statusCode=\"0\"><CompanyRet><CompanyName>Plain</CompanyName>"
                                     "</CompanyRet></CompanyQueryRs>"));
  company->Refresh();
  EXPECT_EQ(Body(Sent()), "<CompanyQueryRq></CompanyQueryRq>");

  State().session.dataExtensionsGUID = "{A1000000-0000-0000-0000-000000000001}";
  processor->replies.push_back(Reply("<DataExtDefQueryRs statusCode=\"0\">" +
                                     DefRet("Fund", "STR255TYPE", "<AssignToObject>Company</AssignToObject>",
                                            "{A1000000-0000-0000-0000-000000000001}") +
                                     "</DataExtDefQueryRs>"));
  // The empty result from before must not have been kept as loaded: once the GUID is known, the
  // next access asks for the definitions.
  EXPECT_EQ(company->ApplicationFields()->Count(), 1);
  const auto asked = processor->sent.size();
  EXPECT_EQ(company->ApplicationFields()->Count(), 1);
  EXPECT_EQ(processor->sent.size(), asked);  // loaded once
}

TEST_F(CustomFields, AddressRules) {
  // The setter is held as a pointer to member, so one loop can try each field at its limit and one
  // character above it.
  struct Case {
    void (Address::*set)(const std::string&);
    std::size_t length;
    const char* field;
    bool valid;
  };
  // Limits are inclusive. The fifth line and the note have no limit here, as their 100 characters
  // pass, and so they have no failing row.
  const Case cases[] = {
      {&Address::SetLine1, 41, "Line1", true},       {&Address::SetLine1, 42, "Line1", false},
      {&Address::SetCity, 31, "City", true},         {&Address::SetCity, 32, "City", false},
      {&Address::SetState, 21, "State", true},       {&Address::SetState, 22, "State", false},
      {&Address::SetPostalCode, 13, "Postal Code", true},
      {&Address::SetPostalCode, 14, "Postal Code", false},
      {&Address::SetCountry, 31, "Country", true},   {&Address::SetCountry, 32, "Country", false},
      {&Address::SetLine5, 100, "", true},           {&Address::SetNote, 100, "", true},
  };
  for (const auto& c : cases) {
    // A new address for each case, so that the first error can only come from the field under
    // test.
    Address a;
    (a.*c.set)(std::string(c.length, 'a'));
    EXPECT_EQ(a.Validate(), c.valid) << c.field << c.length;
    if (!c.valid) {
      EXPECT_EQ(a.Errors()->Item(com::Variant(1))->Field(), c.field);
    }
  }
  Address a;
  // 42 characters go in, but the leading line break is dropped and 41 remain, which is just within
  // the limit. Counting before the break is removed would fail this line.
  a.SetLine2("\n" + std::string(41, 'b'));
  EXPECT_TRUE(a.Validate());
  EXPECT_EQ(a.Line2(), std::string(41, 'b'));
  EXPECT_EQ(a.ObjectState(), qoObjectStateNew);
  a.SetCountry(std::string(40, 'c'));
  qcErrors owner;
  // Reports into another object's error list and puts the given label in front of the usual text,
  // so that an owner with several addresses can tell them apart.
  a.ValidateInto("Ship To", owner);
  EXPECT_EQ(owner.Item(com::Variant(1))->Description(), "Ship To Address country cannot exceed 31 characters.");

  // The region is named by the edition; an employee's address is shorter; below 6.0 no fifth line.
  struct Edition {
    bool us, uk;
    std::int64_t version;
    std::int32_t owner;
    const char* expected;
  };
  // The region element is State for the US edition, County for the UK and Province when neither
  // flag is set. Owner type 26 is the employee, whose address has two lines and no country.
  const Edition editions[] = {
      {true, false, 60000, 0, "<Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><Addr5></Addr5><City></City>"
                              "<State></State><PostalCode></PostalCode><Country></Country>"},
      {false, false, 50000, 0, "<Addr1></Addr1><Addr2></Addr2><Addr3></Addr3><Addr4></Addr4><City></City>"
                               "<Province></Province><PostalCode></PostalCode><Country></Country>"},
      {false, true, 60000, 26, "<Addr1></Addr1><Addr2></Addr2><City></City><County></County><PostalCode></PostalCode>"},
  };
  for (const auto& e : editions) {
    State().session.isUSProduct = e.us;
    State().session.isUK = e.uk;
    State().session.versionNumber = e.version;
    Address empty;
    empty.SetOwnerType(e.owner);
    xmlBldr b;
    empty.XMLInsert(b, true);
    EXPECT_EQ(b.GetXML().ToString(), e.expected);
  }
  // 11000 lies below 2.0, where the fourth line does not exist. Both reading and setting it raise,
  // and the refused set leaves the address empty.
  State().session.versionNumber = 11000;
  Address old;
  EXPECT_EQ(ErrorOf([&] { old.SetLine4("x"); }), 0x800403EDu);
  EXPECT_EQ(ErrorOf([&] { old.Line4(); }), 0x800403EDu);
  EXPECT_TRUE(old.IsEmpty());
  // A loaded address is not measured until it changes; the same text counts as a change.
  xml::Document loaded;
  // The first line has 50 characters, nine above the limit, so the later checks can tell whether
  // lengths were tested.
  ASSERT_TRUE(loaded.LoadXml("<BillAddress><Addr1>" + std::string(50, 'l') + "</Addr1><Addr4>Far</Addr4>"
                             "<City>Leeds</City></BillAddress>"));
  Address read;
  read.FromDom(*loaded.documentElement());
  EXPECT_TRUE(read.Validate());
  // City is set to the text it already has. That alone makes the address Dirty, and `Validate`
  // then measures all of it, so the error is about Line1 and not about the city.
  read.SetCity("Leeds");
  EXPECT_EQ(read.ObjectState(), qoObjectStateDirty);
  EXPECT_FALSE(read.Validate());
  EXPECT_EQ(read.Errors()->Item(com::Variant(1))->Field(), "Line1");
  // Below 2.0 the copy takes neither the fourth line nor writes one.
  read.CopyAddress(old);
  EXPECT_EQ(old.Line1(), std::string(50, 'l'));
  EXPECT_EQ(old.City(), "Leeds");
  // The version is raised only so that `Line4()` can be read without raising, and put back before
  // the write below, which depends on the lower one.
  State().session.versionNumber = 20000;
  EXPECT_EQ(old.Line4(), "");
  State().session.versionNumber = 11000;
  xmlBldr written;
  read.XMLInsert(written, true);
  // The record had a fourth line, Far, but the write at this version must not mention the element
  // at all, not even empty.
  EXPECT_EQ(written.GetXML().ToString().find("Addr4"), std::string::npos);
}

// One call reports every length at once, lines first; the note alone is no content; a reply's
// region under any of its three names fills the state, an absent line keeps its text and an
// element the address does not know is passed over.
TEST_F(CustomFields, AddressReportsEveryLengthAndReadsEveryRegion) {
  State().session.versionNumber = 60000;
  Address a;
  // Each of the five fields is exactly one character above its limit, so a check that stopped at
  // the first error would give a count of 1 and not 5.
  a.SetLine3(std::string(42, 'l'));
  a.SetCity(std::string(32, 'c'));
  a.SetState(std::string(22, 's'));
  a.SetPostalCode(std::string(14, 'p'));
  a.SetCountry(std::string(32, 'n'));
  EXPECT_FALSE(a.Validate());
  const std::pair<const char*, const char*> expected[] = {
      {"Line3", "Address lines cannot exceed 41 characters."},
      {"City", "Address city cannot exceed 31 characters."},
      {"State", "Address state cannot exceed 21 characters."},
      {"Postal Code", "Address postal code cannot exceed 13 characters."},
      {"Country", "Address country cannot exceed 31 characters."},
  };
  ASSERT_EQ(a.Errors()->Count(), 5);
  for (std::int32_t i = 0; i < 5; ++i) {
    auto e = a.Errors()->Item(com::Variant(i + 1));
    // All five share one number. Only the field and the description tell them apart, and their
    // order follows the checks, not the order in which the fields were set.
    EXPECT_EQ(static_cast<std::uint32_t>(e->Number()), 0x800404B2u);
    EXPECT_EQ(e->Field(), expected[i].first);
    EXPECT_EQ(e->Description(), expected[i].second);
  }
  Address noted;
  noted.SetNote("Ring twice");
  EXPECT_TRUE(noted.IsEmpty());

  for (const char* region : {"State", "Province", "County"}) {
    SCOPED_TRACE(region);
    Address read;
    // The record has no Addr2, so this text has to survive the read. It shows that a read fills in
    // what it finds and does not empty the address first.
    read.SetLine2("kept");
    xml::Document reply;
    ASSERT_TRUE(reply.LoadXml(std::string("<ShipAddress><Addr1>1 High St</Addr1><") + region + ">Kent</" + region +
                              "><Extra>x</Extra></ShipAddress>"));
    read.FromDom(*reply.documentElement());
    EXPECT_EQ(read.State(), "Kent");
    EXPECT_EQ(read.Line1(), "1 High St");
    EXPECT_EQ(read.Line2(), "kept");
    EXPECT_EQ(read.ObjectState(), qoObjectStateClean);
  }
  // An Australian connection names the region as the UK one does.
  State().session.isUSProduct = false;
  State().session.isUK = false;
  State().session.isAustralian = true;
  Address au;
  xmlBldr b;
  // The address is empty, yet County is written as an empty element. No Addr5 appears here
  // although the version is 6.0; this call passes false where the ones above pass true.
  au.XMLInsert(b, false);
  EXPECT_NE(b.GetXML().ToString().find("<County></County>"), std::string::npos);
  EXPECT_EQ(b.GetXML().ToString().find("Addr5"), std::string::npos);
  State().session.isAustralian = false;
}

}  // namespace
}  // namespace tandrel
