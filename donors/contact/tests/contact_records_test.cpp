// The contact records: the HTML summaries with the state and country lists, what marks a record
// dirty (the season too), validation messages, copying, and conversion failures.
#include "com/error.h"
#include "contact/ContactManage.h"
#include "fixture.h"

namespace donors::contact::testing {
namespace {

class ContactRecordsTest : public ContactFixture {
 protected:
  // The base SetUp comes first, since OpenJet copies the database into the folder and hands it to
  // the app made there.
  void SetUp() override {
    ContactFixture::SetUp();
    OpenJet();
    // State 18 is a new database's Illinois (1 is "no state"), country 2 its United States (1 is
    // "no country").
    StartCodes();
  }
  // State and country are ids in the code lists, not codes: 18 gives "IL". The fields are set
  // directly, which leaves isDirty as it was; a Put by name is what marks a record.
  com::ComPtr<Address> NewAddress(const std::string& s1, const std::string& s2, const std::string& city, int state,
                                  const std::string& zip, int country) {
    auto a = com::MakeObject<Address>();
    a->street1 = s1, a->street2 = s2, a->city = city, a->state = state, a->zip = zip, a->country = country;
    return a;
  }
};

TEST_F(ContactRecordsTest, AddressSummaries) {
  // The expected texts follow one pattern. A street line that is present ends in <br>, and a lone
  // second line keeps the first one's <br>. City and state are joined by a comma if both are
  // there. Zip and country each follow a space even when blank, so state alone gives "IL" and two
  // spaces, and city with zip "1" gives "Springfield 1 ". Blanks inside a country name become
  // &nbsp;.
  struct Case {
    const char* name;
    const char *s1, *s2, *city;
    int state;
    const char* zip;
    int country;
    const char* want;
  } cases[] = {
      {"full", "12 Elm St", "Apt 4", "Springfield", 18, "62704", 2,
       "12 Elm St<br>Apt 4<br>Springfield, IL 62704 United&nbsp;States"},
      {"no streets", "", "", "Springfield", 18, "62704", 2, "Springfield, IL 62704 United&nbsp;States"},
      {"only the second line", "", "Apt 4", "Springfield", 18, "62704", 2,
       "<br>Apt 4<br>Springfield, IL 62704 United&nbsp;States"},
      {"state 1 is no state: no separator", "", "", "Springfield", 1, "1", 0, "Springfield 1 "},
      {"empty city: no separator", "", "", "", 18, "", 0, "IL  "},
      {"escaped", "Smith & Sons <Main>", "", "", 0, "", 0, "Smith &amp; Sons &lt;Main&gt;<br>  "},
  };
  for (const auto& c : cases) {
    // Names the case in a failure message, as the loop's checks share one line.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NewAddress(c.s1, c.s2, c.city, c.state, c.zip, c.country)->HtmlSummary(), c.want);
  }
}

TEST_F(ContactRecordsTest, EmailAndPhoneSummariesAreEscaped) {
  auto e = com::MakeObject<EmailAddress>();
  // The address appears twice in the link, as attribute and as text. An unescaped quote would end
  // the href early.
  e->address = "a\"b@x.org";
  EXPECT_EQ(e->HtmlSummary(), "<a href=\"mailto:a&quot;b@x.org\" class=\"link-action\">a&quot;b@x.org</a>");
  auto p = com::MakeObject<PhoneNumber>();
  p->number = "555 <1>";
  EXPECT_EQ(p->HtmlSummary(), "555 &lt;1&gt;");
}

// A new record holds no parent object (Nothing, not Empty), and loses a parent of ours once
// nothing else holds it.
TEST_F(ContactRecordsTest, ANewRecordHasNoParentObject) {
  // The three kinds are held as Variants and reached by name, so one loop covers them all.
  const com::Variant records[] = {com::Variant(com::MakeObject<Address>()), com::Variant(com::MakeObject<EmailAddress>()),
                                  com::Variant(com::MakeObject<PhoneNumber>())};
  for (const com::Variant& record : records) {
    SCOPED_TRACE(com::Get(record, "ObjectType").ToString());
    EXPECT_TRUE(com::Get(record, "Parent").IsNothing());
    {
      // Holder has the one reference to this address. When the block ends the object is destroyed,
      // and Parent must then read Nothing: the record must not keep its parent alive or point at a
      // dead one.
      com::Variant holder(com::MakeObject<Address>());
      com::PutRef(record, "Parent", holder);
      // Compares object identity, so a copy of the parent wouldn't pass.
      EXPECT_EQ(com::Get(record, "Parent").RawDispatch(), holder.RawDispatch());
    }
    EXPECT_TRUE(com::Get(record, "Parent").IsNothing());
  }
}

TEST_F(ContactRecordsTest, EveryStoredFieldMarksTheRecordDirtyButSortAndTheFlagsDoNot) {
  for (const char* member : {"Seasonal", "BegMonth", "BegDay", "EndMonth", "EndDay", "Order", "Latitude", "DisplayName",
                             "Street1", "State", "fax"}) {
    SCOPED_TRACE(member);
    // A new record for each member, because one that is already dirty would hide a member that
    // fails to set the flag.
    auto a = com::MakeObject<Address>();
    // The 3 is converted to the member's own type, such as the text "3" for DisplayName; Seasonal
    // gets a boolean.
    com::Put(a, member, std::string(member) == "Seasonal" ? Variant(true) : Variant(std::int32_t{3}));
    EXPECT_TRUE(a->isDirty);
  }
  auto a = com::MakeObject<Address>();
  // Sort and IsNew share one record on purpose: the flag must still be clear after both.
  com::Put(a, "Sort", "x");
  com::Put(a, "IsNew", true);
  EXPECT_FALSE(a->isDirty);
  // The direct assignment doesn't set the flag, so the Put that follows is what makes the record
  // dirty.
  a->displayName = "Home";
  com::Put(a, "DisplayName", "Home");  // the same value still counts
  EXPECT_TRUE(a->isDirty);
}

TEST_F(ContactRecordsTest, AValueThatDoesNotConvertLeavesTheFieldAndTheFlag) {
  auto a = com::MakeObject<Address>();
  // Starts from a value other than 0, so a field reset by the failed conversion would show. The
  // conversion has to come before both the store and the flag.
  a->state = 4;
  EXPECT_THROW(com::Put(a, "State", "not a number"), com::ComError);
  EXPECT_EQ(a->state, 4);
  EXPECT_FALSE(a->isDirty);
}

TEST_F(ContactRecordsTest, ValidationTellsTheFirstProblemOnly) {
  auto p = com::MakeObject<PhoneNumber>();
  // Both name and number are missing, but the report list at the end holds just the message about
  // the name for this call.
  EXPECT_FALSE(p->Validate());
  p->displayName = "Home";
  EXPECT_FALSE(p->Validate());
  // A single blank passes as a number: the check is for an empty text and doesn't trim.
  p->number = " ";
  EXPECT_TRUE(p->Validate());
  // The record tests only that both are there: what the number holds is the dialog's to check.
  for (const char* number : {"abc'; DROP TABLE Donors;--", "01463 <b>2</b>", "+", "+44 (0)1463 222-333 ext. 12"}) {
    p->number = number;
    EXPECT_TRUE(p->Validate()) << number;
  }
  auto a = com::MakeObject<Address>();
  EXPECT_FALSE(a->Validate());
  // Three failing calls leave three reports, in order, and the passing calls add none.
  EXPECT_EQ(Reports(), (std::vector<std::string>{"All phone numbers must specify a display name.",
                                                 "The 'Home' phone number must not be blank.",
                                                 "All addresses must specify a display name."}));
}

TEST_F(ContactRecordsTest, CopyingTakesTheDescriptiveFieldsAndLeavesTheRecordDirty) {
  auto from = NewAddress("1 Main", "", "Town", 2, "111", 1);
  from->displayName = "Summer", from->seasonal = true, from->begMonth = 6, from->endDay = 30, from->latitude = 1.5;
  // These belong to the source record alone: its id, its donor, its place in the list and its
  // phone. Each differs from the target's value so that a wrongly copied one would show.
  from->id = 9, from->donorId = 3, from->order = 7, from->phone = 4;
  auto to = com::MakeObject<Address>();
  to->id = -1, to->donorId = 5, to->order = 1, to->isNew = true;
  // The target was filled by direct assignment and is not dirty yet, so the flag checked below
  // comes from CopyFrom.
  to->CopyFrom(Variant(from));
  EXPECT_EQ(to->street1, "1 Main");
  EXPECT_EQ(to->displayName, "Summer");
  EXPECT_TRUE(to->seasonal);
  EXPECT_EQ(to->begMonth, 6);
  EXPECT_EQ(to->endDay, 30);
  EXPECT_EQ(to->latitude, 1.5);
  EXPECT_EQ(to->id, -1);
  EXPECT_EQ(to->donorId, 5);
  EXPECT_EQ(to->order, 1);
  // The source has phone 4 and the target never had one, so 0 shows that the phone link stays
  // behind.
  EXPECT_EQ(to->phone, 0);
  EXPECT_TRUE(to->isNew);
  EXPECT_TRUE(to->isDirty);
  // A record of another class is refused before anything is copied.
  auto phone = com::MakeObject<PhoneNumber>();
  phone->displayName = "x";
  EXPECT_THROW(to->CopyFrom(Variant(phone)), com::ComError);
  // The name is still the one from the first copy, not "x", so the refusal came before the first
  // field was written.
  EXPECT_EQ(to->displayName, "Summer");
}

}  // namespace
}  // namespace donors::contact::testing
