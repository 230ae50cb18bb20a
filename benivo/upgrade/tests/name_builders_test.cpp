// The four mailing-text builders: one table of name parts and the four texts each gives, the
// layout codes and attention word of an organization's addressee, and the settings read once
// through the default values with the cache reset after.
#include <gtest/gtest.h>

#include "upgrade/NameBuilders.h"
#include "upgrade_host.h"

namespace benivo::testupgrade {
namespace {

using namespace modUpgrade;

// One row of the table: a label for the failure message, the input, and the four texts expected
// under the default organization settings.
struct Case {
  const char* what;
  NameParts parts;
  const char *formalSalutation, *informalSalutation, *formalAddressee, *informalAddressee;
};

// The texts are taken in the order prefix, first, middle, last, suffix. As they are all strings,
// two swapped arguments would still compile and only show up as a wrong text.
NameParts Person(std::int16_t kind, std::string prefix, std::string first, std::string middle, std::string last,
                 std::string suffix, std::string company = {}) {
  NameParts p;
  p.outputFormat = kind;
  p.Prefix = std::move(prefix);
  p.FirstName = std::move(first);
  p.MiddleName = std::move(middle);
  p.LastName = std::move(last);
  p.Suffix = std::move(suffix);
  p.CompanyName = std::move(company);
  return p;
}
// Works on its own copy, so the same household can serve several rows with different spouses.
NameParts WithSpouse(NameParts p, std::string prefix, std::string first, std::string last) {
  p.SpousePrefix = std::move(prefix);
  p.SpouseFirstName = std::move(first);
  p.SpouseLastName = std::move(last);
  return p;
}

// Most rows leave out one or more parts, because the texts depend mainly on which parts are
// filled.
TEST(NameBuildersTest, EachKindOfDonorGetsItsFourTexts) {
  const NameParts john = Person(kOutputIndividual, "Mr.", "John", "Quincy", "Smith", "Jr.", "Acme Inc");
  NameParts org = john;
  org.outputFormat = kOutputOrganization;
  NameParts household = john;
  household.outputFormat = kOutputHousehold;
  NameParts other = john;
  // Every name part is still filled here, so the four empty texts expected for this row come from
  // the kind alone.
  other.outputFormat = 2;
  // The blanks in the expected texts are exact: without a last name, "Mr. John Q.  Jr." keeps two
  // blanks before the suffix, and "Mr. John " ends in one. With a full name, middle name and
  // suffix do not appear at all. Spouses share one last name only if it is spelt alike, case
  // included, and a spouse lacking a first or last name is left out. An organization whose contact
  // has no last name is addressed by its company alone; one without a company name gets no
  // attention word, and even its informal addressee keeps "Mr.".
  const Case cases[] = {
      {"individual", john, "Mr. Smith", "John", "Mr. John Smith", "John Smith"},
      {"organization", org, "Mr. Smith", "John", "Acme Inc\r\nATTN Mr. John Smith", "Acme Inc\r\nATTN John Smith"},
      {"household, same last names", WithSpouse(household, "Mrs.", "Jane", "Smith"), "Mr. and Mrs. Smith",
       "John and Jane", "Mr. and Mrs. John Smith", "John and Jane Smith"},
      {"household, other last names", WithSpouse(household, "Mrs.", "Jane", "Doe"), "Mr. Smith and Mrs. Doe",
       "John and Jane", "Mr. John Smith and Mrs. Jane Doe", "John Smith and Jane Doe"},
      {"household, last names differ in case only", WithSpouse(household, "", "Jane", "smith"),
       "John Smith and Jane smith", "John and Jane", "John Smith and Jane smith", "John Smith and Jane smith"},
      {"household, spouse without a first name", WithSpouse(household, "Mrs.", "", "Smith"), "Mr. Smith", "John",
       "Mr. John Smith", "John Smith"},
      {"household, spouse without a last name", WithSpouse(household, "Mrs.", "Jane", ""), "Mr. Smith", "John",
       "Mr. John Smith", "John Smith"},
      {"another kind", other, "", "", "", ""},
      {"no last name", Person(kOutputIndividual, "Mr.", "John", "Quincy", "", "Jr."), "Mr. John Q.  Jr.", "John",
       "Mr. John ", "John Q. "},
      {"no last or middle name", Person(kOutputIndividual, "Mr.", "John", "", "", "Jr."), "Mr. John ", "John",
       "Mr. John ", "John"},
      {"middle and last name only", Person(kOutputIndividual, "", "", "Quincy", "Smith", ""), " Q. Smith", " Q. Smith",
       " Q. Smith", " Q. Smith"},
      {"prefix and suffix only", Person(kOutputIndividual, "Mr.", "", "", "", "Jr."), "Mr.  ", "Mr.  ", "Mr.  ",
       "Mr.  "},
      {"prefix and company only", Person(kOutputIndividual, "Mr.", "", "", "", "", "Acme Inc"), "Mr.  ", "",
       "Mr.  ", "Acme Inc"},
      {"individual with a company only", Person(kOutputIndividual, "", "", "", "", "", "Acme Inc"), "", "",
       "Acme Inc", "Acme Inc"},
      {"organization with a company only", Person(kOutputOrganization, "", "", "", "", "", "Acme Inc"), "Acme Inc",
       "Acme Inc", "Acme Inc", "Acme Inc"},
      {"organization, contact without a first name", Person(kOutputOrganization, "Mr.", "", "", "Smith", "", "Acme Inc"),
       "Mr. Smith", "Smith", "Acme Inc\r\nATTN Mr. Smith", "Acme Inc\r\nATTN Mr. Smith"},
      {"organization, contact without a last name", Person(kOutputOrganization, "Mr.", "John", "", "", "", "Acme Inc"),
       "Mr. John ", "John", "Acme Inc", "Acme Inc"},
      {"organization without a company name", Person(kOutputOrganization, "Mr.", "John", "", "Smith", ""), "Mr. Smith",
       "John", "Mr. John Smith", "Mr. John Smith"},
      {"blanks are parts", Person(kOutputIndividual, "", " ", "", "O'Brien ", ""), " ", " ", "  O'Brien ",
       "  O'Brien "},
  };
  // Passed in explicitly, so these cases need no database. The organization rows show what the
  // defaults mean: company first, then the contact after ATTN.
  const OrganizationSettings defaults;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GetFormalSalutation(c.parts), c.formalSalutation);
    EXPECT_EQ(GetInformalSalutation(c.parts), c.informalSalutation);
    EXPECT_EQ(GetFormalAddressee(c.parts, defaults), c.formalAddressee);
    EXPECT_EQ(GetInformalAddressee(c.parts, defaults), c.informalAddressee);
  }
}

// Codes 1 and 2 use the attention word, with the company first or last; 3 and 4 are the same two
// orders without it; 5 gives the company alone. Codes are compared as text: read as numbers, "02"
// would put the contact first and " 3" would drop ATTN, but both are expected to give the layout
// of code 1.
TEST(NameBuildersTest, TheLayoutCodePlacesCompanyContactAndAttention) {
  const NameParts org = Person(kOutputOrganization, "Mr.", "John", "", "Smith", "", "Acme Inc");
  const struct {
    const char *layout, *attention, *formal;
  } cases[] = {
      {"1", "ATTN", "Acme Inc\r\nATTN Mr. John Smith"}, {"2", "ATTN", "ATTN Mr. John Smith\r\nAcme Inc"},
      {"3", "ATTN", "Acme Inc\r\nMr. John Smith"},      {"4", "ATTN", "Mr. John Smith\r\nAcme Inc"},
      {"5", "ATTN", "Acme Inc"},                        {"02", "ATTN", "Acme Inc\r\nATTN Mr. John Smith"},
      {" 3", "ATTN", "Acme Inc\r\nATTN Mr. John Smith"}, {"1", "Attn:", "Acme Inc\r\nAttn: Mr. John Smith"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    EXPECT_EQ(GetFormalAddressee(org, {c.layout, c.attention}), c.formal);
  }
}

// Unlike the tests above, these read the settings from the database, so they need the upgrade
// fixture.
class OrganizationSettingsTest : public UpgradeTest {};

TEST_F(OrganizationSettingsTest, ReadFromTheDefaultValuesAndTheCacheReset) {
  // Neither setting has been written yet, so this read has to yield the built-in values.
  auto read = ReadOrganizationSettings();
  EXPECT_EQ(read.addresseeLayout, "1");
  EXPECT_EQ(read.attention, "ATTN");
  Exec("INSERT INTO donor_list_defaultvalues (contenttype, [value], defaultvalue) VALUES (0, 'organizationaddressee', '3')");
  Exec("INSERT INTO donor_list_defaultvalues (contenttype, [value], defaultvalue) VALUES (0, 'organizationattention', 'Attn:')");
  // The first read left no cache behind: the rows written since are seen.
  read = ReadOrganizationSettings();
  EXPECT_EQ(read.addresseeLayout, "3");
  EXPECT_EQ(read.attention, "Attn:");
}

// The overloads without a settings argument must not keep an answer from one call to the next,
// since the rows may change in between.
TEST_F(OrganizationSettingsTest, EachAddresseeCallReadsTheSettingsAnew) {
  const NameParts org = Person(kOutputOrganization, "Mr.", "John", "", "Smith", "", "Acme Inc");
  EXPECT_EQ(GetFormalAddressee(org), "Acme Inc\r\nATTN Mr. John Smith");
  EXPECT_EQ(GetInformalAddressee(org), "Acme Inc\r\nATTN John Smith");
  NameParts other = org;
  other.outputFormat = 2;
  // The last row empties both settings: an empty text counts like a missing one and brings back
  // layout 1 and ATTN.
  const struct {
    const char *layout, *attention, *formal, *informal;
  } changes[] = {
      {"2", "Attn:", "Attn: Mr. John Smith\r\nAcme Inc", "Attn: John Smith\r\nAcme Inc"},
      {"4", "Attn:", "Mr. John Smith\r\nAcme Inc", "John Smith\r\nAcme Inc"},
      {"", "", "Acme Inc\r\nATTN Mr. John Smith", "Acme Inc\r\nATTN John Smith"},
  };
  // Both rows must exist before the loop, whose UPDATE statements would otherwise match nothing
  // and pass without an error.
  Exec("INSERT INTO donor_list_defaultvalues (contenttype, [value], defaultvalue) VALUES (0, 'organizationaddressee', '1')");
  Exec("INSERT INTO donor_list_defaultvalues (contenttype, [value], defaultvalue) VALUES (0, 'organizationattention', '')");
  for (const auto& c : changes) {
    SCOPED_TRACE(c.layout);
    // Changed between two calls, through a call of another kind (which reads too and gives nothing).
    Exec(std::string("UPDATE donor_list_defaultvalues SET defaultvalue = '") + c.layout +
         "' WHERE [value] = 'organizationaddressee'");
    Exec(std::string("UPDATE donor_list_defaultvalues SET defaultvalue = '") + c.attention +
         "' WHERE [value] = 'organizationattention'");
    // This call comes between the change and the two checks that matter. If any call left its
    // settings behind, the next round would show it: in the second round the formal text would
    // still be "Attn: Mr. John Smith" above the company, where layout 4 has no attention word.
    EXPECT_EQ(GetFormalAddressee(other), "");
    EXPECT_EQ(GetFormalAddressee(org), c.formal);
    EXPECT_EQ(GetInformalAddressee(org), c.informal);
  }
}

}  // namespace
}  // namespace benivo::testupgrade
