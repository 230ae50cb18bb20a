// The fourteen styles over a corpus of names whose parts are worked out by hand from the
// rules of each style. "&", "and" and "+" are connectors of the test reference file; the
// fields not named in a row are not looked at.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "fixture.h"

namespace nomivex {
namespace {

using test::Text;

// "F=John|L=Smith|Q=H" style: the named fields of the record, in the order named.
std::string Describe(const ParseRecord& r, const std::string& keys) {
  const std::map<std::string, std::string> all = {
      {"P", Text(r.Prefix, 128)},     {"F", Text(r.First, 128)},        {"M", Text(r.Middle, 128)},
      {"L", Text(r.Last, 128)},       {"S", Text(r.Suffix, 128)},       {"O", Text(r.Name_Out, 128)},
      {"C", Text(r.Company, 128)},    {"G", Text(r.Gender, 1)},         {"Q", Text(r.Name_Quality, 1)},
      {"X", Text(r.Name_Filtered_Data, 128)},
      {"P2", Text(r.Prefix2, 128)},   {"F2", Text(r.First2, 128)},      {"M2", Text(r.Middle2, 128)},
      {"L2", Text(r.Last2, 128)},     {"S2", Text(r.Suffix2, 128)},     {"O2", Text(r.Name2_Out, 128)},
      {"C2", Text(r.Company2, 128)},  {"G2", Text(r.Gender2, 1)},       {"Q2", Text(r.Name2_Quality, 1)},
      {"X2", Text(r.Name2_Filtered_Data, 128)}, {"R", Text(r.Return_Code, 3)}};
  std::string out;
  std::stringstream in(keys);
  std::string key;
  while (std::getline(in, key, '|')) {
    if (!out.empty()) out += '|';
    out += key + "=" + all.at(key);
  }
  return out;
}

// The keys of an expected description.
std::string Keys(const std::string& expected) {
  std::string keys;
  std::stringstream in(expected);
  std::string part;
  while (std::getline(in, part, '|')) {
    if (!keys.empty()) keys += '|';
    keys += part.substr(0, part.find('='));
  }
  return keys;
}

struct Case {
  const char* name;
  const char* style;
  const char* expected;
  test::Options options = {};
};

void Check(const Case* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    ParseRecord r = test::Parse(c.name, c.style, c.options);
    EXPECT_EQ(Describe(r, Keys(c.expected)), c.expected) << c.style << ": " << c.name;
  }
}

TEST(Styles, FML) {
  const Case cases[] = {
      {"Anna Maria Lind", "FML", "F=Anna|M=Maria|L=Lind|Q=H|O=Anna Maria Lind"},
      {"Anna M. Lind", "FML", "F=Anna|M=M|L=Lind|Q=H"},
      {"A. Lind", "FML", "F=A|M=|L=Lind|Q=M"},
      {"Lind", "FML", "F=Lind|M=|L=|Q=L"},
      {"Mr. Lind", "FML", "P=Mr|F=|L=Lind|Q=L|O=Mr Lind"},
      {"Anna Lind B", "FML", "F=Anna|M=Lind B|L=|Q=L"},
      {"Anna Lind-Berg", "FML", "F=Anna|L=Lind-Berg|Q=H"},
      {"Van Holt", "FML", "F=Van|L=Holt|Q=H"},
      {"Mr. Van Holt", "FML", "P=Mr|F=Van|L=Holt|Q=H"},
      {"De Sousa", "FML", "F=|L=De Sousa|Q=L"},
      {"Anna Lind 42", "FML", "F=Anna|M=Lind|L=42|Q=L"},
      {"Anna Lind & Paul Berg", "FML", "F=Anna|L=Lind|Q=H|F2=|L2=|C2=|G2=U|Q2=L"},
      // The scan files no filtered word for a second person under a one-person style.
      {"Anna Lind & Estate of Paul Berg", "FML", "F=Anna|L=Lind|X=|X2="},
      {"Estate of Anna Lind & Paul Berg", "FML", "F=Anna|L=Lind|X=Estate of|X2="},
      {"Mr.", "FML", "P=Mr|F=|L=|G=U|Q=L"},
      {"", "FML", "F=|G=U|Q=L|G2=U|Q2=L|R="},
      // A company is not split and keeps its quality; a name with a company word of the second
      // kind is one only when none of its names is known; the second person is dropped either way.
      {"Ocean Bank & Paul Berg", "FML", "C=Ocean Bank|G=C|Q=H|F=|L=|F2=|L2=|C2=|G2=U|Q2=L", {.company = true}},
      {"Xyz Trust", "FML", "C=Xyz Trust|G=C|Q=H|F=|M=|L=", {.company = true}},
      {"Thomas Trust", "FML", "F=Thomas|L=Trust|G=M|Q=H|C=", {.company = true}},
      // A last name of three characters or fewer gives no particle to the first name; two
      // initials make no last name; runs of blanks and a connector with nothing behind it change
      // nothing; a particle is taken in any case.
      {"Mr. Lo", "FML", "P=Mr|F=|L=Lo|Q=L"},
      {"A B", "FML", "F=A|M=B|L=|Q=L"},
      {"  Anna   B. C.  Lind  ", "FML", "F=Anna|M=B C|L=Lind|Q=H"},
      {"Anna Lind &", "FML", "F=Anna|L=Lind|Q=H|F2=|G2=U|Q2=L"},
      {"mr. van holt", "FML", "P=Mr|F=van|L=holt"},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, FMLAndFM) {
  const Case cases[] = {
      {"Paul Berg & Anna", "FML&FM", "F=Paul|L=Berg|F2=Anna|M2=|L2=Berg"},
      {"Paul Berg & Anna Maria", "FML&FM", "F=Paul|L=Berg|F2=Anna|M2=Maria|L2=Berg"},
      {"Paul Berg & Anna BERG", "FML&FM", "F2=Anna|M2=|L2=BERG"},
      {"Paul Berg & Anna Lind", "FML&FM", "F2=Anna|M2=Lind|L2=Berg"},
      {"Paul J. Berg & Anna K.", "FML&FM", "F=Paul|M=J|L=Berg|F2=Anna|M2=K|L2=Berg"},
      {"Berg & Anna", "FML&FM", "F=|L=Berg|Q=L|F2=Anna|L2=Berg|Q2=H"},
      {"P & Anna Berg", "FML&FM", "F=P|L=|Q=L|F2=Anna|M2=Berg|L2=|Q2=L"},
      {"Paul Berg Q & Anna", "FML&FM", "F=Paul|M=Berg Q|L=|Q=L|F2=Anna|L2=|Q2=L"},
      {"Van Holt & Anna", "FML&FM", "F=Van|L=Holt|F2=Anna|L2=Holt"},
      {"Paul Berg", "FML&FM", "F=Paul|L=Berg|F2=|G2=U|Q2=L"},
      // A company on either side: its words are passed over, and nothing is compared with or
      // shared from a company's blank last name.
      {"Ocean Bank & Anna Maria Berg", "FML&FM", "C=Ocean Bank|G=C|F=|L=|F2=Anna|M2=Maria Berg|L2=", {.company = true}},
      {"Paul Berg & Acme Inc", "FML&FM", "F=Paul|L=Berg|C2=Acme Inc|G2=C|Q2=H|F2=|M2=|L2=", {.company = true}},
      // A possible company stays a person when one of its names is known, and shares its last name.
      {"Thomas Trust & Anna", "FML&FM", "F=Thomas|L=Trust|G=M|F2=Anna|L2=Trust", {.company = true}},
      {"Xyz Trust & Anna Berg", "FML&FM", "G=C|F=|L=|F2=Anna|M2=Berg|L2=", {.company = true}},
      {"Paul Berg & Xyz Trust", "FML&FM", "F=Paul|L=Berg|C2=Xyz Trust|G2=C|Q2=H|F2=|M2=|L2=", {.company = true}},
      {"Paul Berg & Thomas Trust", "FML&FM", "F=Paul|L=Berg|G2=M|F2=Thomas|M2=Trust|L2=Berg", {.company = true}},
      // The repeated last name is compared in full, upper-cased through the Latin-1 alphabet pair
      // (the engine's texts are Latin-1 bytes); a second person of three words whose last word
      // repeats it keeps the words before it as first and middle names.
      {"Jos\xE9 N\xDA\xD1" "EZ & Mar\xED" "a Elena n\xFA\xF1" "ez", "FML&FM",
       "F=Jos\xE9|L=N\xDA\xD1" "EZ|F2=Mar\xED" "a|M2=Elena|L2=n\xFA\xF1" "ez"},
      {"Paul Berg & Anna Maria Bergman", "FML&FM", "F2=Anna|M2=Maria Bergman|L2=Berg"},
      {"Paul Berg & Anna Berg Lind", "FML&FM", "F2=Anna|M2=Berg Lind|L2=Berg"},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, FMLAndFMSharedLast) {
  const Case cases[] = {
      {"Paul Berg & Anna", "FML&FM(L)", "F2=Anna|L2=Berg"},
      {"Paul Berg & Anna Lind", "FML&FM(L)", "F2=Anna|M2=|L2=Lind"},
      {"Paul Berg & Anna Maria Lind", "FML&FM(L)", "F2=Anna|M2=Maria|L2=Lind"},
      {"Paul Berg & Anna K.", "FML&FM(L)", "F2=Anna|M2=K|L2=Berg"},
      {"Paul Berg & Anna Maria K", "FML&FM(L)", "F2=Anna|M2=Maria K|L2=Berg"},
      {"Paul Berg & Anna Van Holt", "FML&FM(L)", "F2=Anna|L2=Van Holt"},
      {"Paul Berg & A", "FML&FM(L)", "F2=A|L2=Berg|Q2=M"},
      {"Paul J. Berg & Anna", "FML&FM(L)", "F=Paul|M=J|L=Berg|F2=Anna|L2=Berg"},
      {"Paul & Anna Lind", "FML&FM(L)", "F=|L=Paul|Q=L|F2=Anna|L2=Lind"},
      {"P & Anna Lind", "FML&FM(L)", "F=P|L=|Q=L|F2=Anna|L2=Lind"},
      {"P & Anna", "FML&FM(L)", "F=P|Q=L|F2=Anna|L2=|Q2=L"},
      {"Paul Berg Q & Anna", "FML&FM(L)", "M=Berg Q|L=|F2=Anna|L2=|Q2=L"},
      {"Van Holt & Anna", "FML&FM(L)", "F=Van|L=Holt|F2=Anna|L2=Holt"},
      {"Paul Berg", "FML&FM(L)", "F=Paul|L=Berg|F2=|G2=U|Q2=L"},
      // A company on either side: its words are passed over and it has no last name to share;
      // a possible company stays a person when one of its names is known.
      {"Ocean Bank & Anna K", "FML&FM(L)", "C=Ocean Bank|G=C|Q=H|F=|L=|F2=Anna|M2=K|L2=|Q2=L", {.company = true}},
      {"Paul Berg & Acme Inc", "FML&FM(L)", "F=Paul|L=Berg|C2=Acme Inc|G2=C|Q2=H|F2=|M2=|L2=", {.company = true}},
      {"Thomas Trust & Anna", "FML&FM(L)", "F=Thomas|L=Trust|G=M|F2=Anna|L2=Trust", {.company = true}},
      {"Xyz Trust & Anna", "FML&FM(L)", "C=Xyz Trust|G=C|Q=H|F=|L=|F2=Anna|L2=|Q2=L", {.company = true}},
      {"Paul Berg & Xyz Trust", "FML&FM(L)", "F=Paul|L=Berg|C2=Xyz Trust|G2=C|F2=|L2=", {.company = true}},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, FMLAndFML) {
  const Case cases[] = {
      {"John Smith & Mary Jones", "FML&FML", "F=John|L=Smith|F2=Mary|L2=Jones|Q=H|Q2=H"},
      {"John A Smith & Mary B Jones", "FML&FML", "M=A|M2=B|Q=H|Q2=H"},
      {"John Adam Lee Smith & Mary Jones", "FML&FML", "M=Adam Lee|L=Smith"},
      {"J Smith & Mary Jones", "FML&FML", "F=J|Q=M|Q2=H"},
      {"John & Mary Jones", "FML&FML", "F=|L=John|Q=L|F2=Mary|L2=Jones|Q2=H"},
      {"J & Mary Jones", "FML&FML", "F=J|L=|Q=L"},
      {"John Smith A & Mary Jones", "FML&FML", "M=Smith A|L=|Q=L|Q2=H"},
      {"John Smith & Mary", "FML&FML", "F2=|L2=Mary|Q2=L"},
      {"John Smith & M", "FML&FML", "F2=M|L2=|Q2=L"},
      {"John Smith", "FML&FML", "F=John|L=Smith|Q=H|G2=U|Q2=L"},
      {"Mary-Anne Smith-Jones & Peter O'Neil", "FML&FML", "F=Mary-Anne|L=Smith-Jones|F2=Peter|L2=O'Neil|Q=H|Q2=H"},
      {"John Sm1th & Mary Jones", "FML&FML", "L=Sm1th|Q=L|Q2=H"},
      {"Maria De La Cruz & Juan Perez", "FML&FML", "F=Maria|L=De La Cruz|Q=H|F2=Juan|L2=Perez"},
      {"Van Morrison & Mary Jones", "FML&FML", "F=Van|L=Morrison|Q=H"},
      {"John Smith & Van Morrison", "FML&FML", "F2=Van|L2=Morrison|Q2=H"},
      {"John Smith & van morrison", "FML&FML", "F2=van|L2=morrison"},
      {"John Robert \"Bob\" Smith & Mary Jones", "FML&FML", "M=Robert \"Bob\"|L=Smith|Q=H"},
      {"Ann + Bob and Carl", "FML&FML", "L=Ann|L2=Bob|C2="},
      {"Ocean Bank & Mary Jones", "FML&FML", "C=Ocean Bank|G=C|Q=H|F=|L=|F2=Mary|L2=Jones|Q2=H", {.company = true}},
      {"John Smith & Acme Inc", "FML&FML", "F=John|L=Smith|C2=Acme Inc|G2=C|Q2=H|F2=|L2=", {.company = true}},
      // A first person without words keeps its code and rates low; a third person is not read;
      // a possible company is split like a person and becomes a company when no name is known.
      {"& Mary Jones", "FML&FML", "F=|L=|G=U|Q=L|F2=Mary|L2=Jones|Q2=H"},
      {"John Smith & Mary Jones & Sue Roe", "FML&FML", "F=John|L=Smith|Q=H|F2=Mary|L2=Jones|Q2=H"},
      {"Xyz Trust & Mary Jones", "FML&FML", "C=Xyz Trust|G=C|Q=H|F=|L=|F2=Mary|L2=Jones|Q2=H", {.company = true}},
      {"John Smith & Xyz Trust", "FML&FML", "F=John|L=Smith|C2=Xyz Trust|G2=C|Q2=H|F2=|L2=", {.company = true}},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, FMSharedLastAndFML) {
  const Case cases[] = {
      {"John & Mary Smith", "FM(L)&FML", "F=John|L=Smith|Q=H|F2=Mary|L2=Smith|Q2=H"},
      {"John Adam & Mary Smith", "FM(L)&FML", "F=John|M=|L=Adam|Q=H"},
      {"John A & Mary Smith", "FM(L)&FML", "F=John|M=A|L=Smith"},
      {"J & Mary Smith", "FM(L)&FML", "F=J|L=Smith|Q=M"},
      {"John & Smith", "FM(L)&FML", "F=John|L=Smith|Q=H|F2=|L2=Smith|Q2=L"},
      {"John & M", "FM(L)&FML", "F=John|L=|Q=L|F2=M|L2=|Q2=L"},
      {"John & Mary S", "FM(L)&FML", "L=|Q=L|F2=Mary|M2=S|L2=|Q2=L"},
      {"John Van Buren & Mary Smith", "FM(L)&FML", "L=Van Buren|Q=H"},
      {"John & Van Morrison", "FM(L)&FML", "F=John|L=Morrison|F2=Van|L2=Morrison|Q=H|Q2=H"},
      // The second person's particle counts in any case it is written in.
      {"John & van morrison", "FM(L)&FML", "F=John|L=morrison|F2=van|L2=morrison|Q=H|Q2=H"},
      {"John & VAN MORRISON", "FM(L)&FML", "F=John|L=MORRISON|F2=VAN|L2=MORRISON|Q=H|Q2=H"},
      {"Van Morrison & Mary Smith", "FM(L)&FML", "F=Van Morrison|L=Smith|Q=H"},
      {"John Adam Smith", "FM(L)&FML", "F=John|M=Adam|L=Smith|Q=H|Q2=L"},
      {"& Mary Smith", "FM(L)&FML", "F=|L=Smith|Q=L|F2=Mary"},
      // A quoted word stays one word: in the middle, or as the first person's last name, which
      // then keeps the second person's from him.
      {"John \"Jack\" Adam & Mary Smith", "FM(L)&FML", "F=John|M=\"Jack\"|L=Adam|Q=H|L2=Smith"},
      {"John \"Jack\" & Mary Smith", "FM(L)&FML", "F=John|M=|L=\"Jack\"|Q=H|F2=Mary|L2=Smith"},
      // Nothing behind a second connector is read.
      {"John & Mary Smith & Paul Berg", "FM(L)&FML", "F=John|L=Smith|F2=Mary|M2=|L2=Smith|Q2=H"},
      // A company on either side: its text is passed over and it keeps "H"; a second person
      // that is one gives the first none of his name.
      {"Ocean Bank & Mary Smith", "FM(L)&FML", "C=Ocean Bank|G=C|Q=H|F=|L=|F2=Mary|L2=Smith|Q2=H", {.company = true}},
      {"John & Acme Inc", "FM(L)&FML", "F=John|L=|Q=L|C2=Acme Inc|G2=C|Q2=H|F2=|L2=", {.company = true}},
      // A possible company is split like any person; it becomes one when no name of it is known.
      {"Thomas Trust & Mary Smith", "FM(L)&FML", "F=Thomas|L=Trust|G=M|Q=H|F2=Mary|L2=Smith", {.company = true}},
      {"Xyz Trust & Mary Smith", "FM(L)&FML", "C=Xyz Trust|G=C|Q=H|F=|L=|F2=Mary|L2=Smith|Q2=H", {.company = true}},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, FMAndFML) {
  const Case cases[] = {
      {"John & Mary Smith", "FM&FML", "F=John|L=Smith|F2=Mary|L2=Smith"},
      {"John Paul & Mary Ann Smith", "FM&FML", "F=John|M=Paul|L=Smith|F2=Mary|M2=Ann|L2=Smith"},
      {"John Paul George & Mary Smith", "FM&FML", "M=Paul George|L=Smith"},
      {"John & Smith", "FM&FML", "F=John|L=Smith|F2=|L2=Smith"},
      // The second person's particle counts only when written in capitals.
      {"John & VAN DYKE", "FM&FML", "L=DYKE|F2=VAN|L2=DYKE"},
      {"John & Van Dyke", "FM&FML", "L=Van Dyke|F2=|L2=Van Dyke"},
      {"John & Lo Cascio", "FM&FML", "L=Lo Cascio|F2=|L2=Lo Cascio"},
      {"John & LO CASCIO", "FM&FML", "L=CASCIO|F2=LO|L2=CASCIO"},
      {"John & M", "FM&FML", "L=|F2=M|L2="},
      {"John & Mary S", "FM&FML", "L=|M2=S|L2="},
      {"John Smith", "FM&FML", "F=John|M=Smith|L=|F2=|G2=U"},
      {"& Mary Smith", "FM&FML", "F=|L=Smith|F2=Mary"},
      {"John & Mary Smith & Sue", "FM&FML", "L=Smith|F2=Mary|L2=Smith"},
      // A company's last name is not taken over; a company's words are passed over, and the
      // record gives it only its text.
      {"Ocean Bank & Mary Smith", "FM&FML", "C=Ocean Bank|G=C|F=|L=|F2=Mary|L2=Smith", {.company = true}},
      {"John & Acme Inc", "FM&FML", "F=John|L=|C2=Acme Inc|G2=C|F2=|L2=", {.company = true}},
      {"John & Xyz Trust", "FM&FML", "F=John|L=|C2=Xyz Trust|G2=C|F2=|L2=", {.company = true}},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, LFM) {
  const Case cases[] = {
      {"Smith John Paul", "LFM", "L=Smith|F=John|M=Paul|Q=H"},
      {"Smith, John Paul Peter", "LFM", "L=Smith|F=John|M=Paul Peter"},
      {"Smith", "LFM", "L=Smith|F=|Q=L"},
      {"Van Dyke", "LFM", "F=Van|L=Dyke"},
      {"Smith John & Mary", "LFM", "L=Smith|F=John|F2=|L2=|C2=|G2=U|Q2=L"},
      {"Smith John & Estate of Mary", "LFM", "L=Smith|F=John|X2="},
      {"Ocean Bank & Mary", "LFM", "C=Ocean Bank|G=C|Q=H|F=|L=|C2=|G2=U|Q2=L|F2=", {.company = true}},
      {"Smith John & Acme Inc", "LFM", "L=Smith|F=John|C2=|G2=U|Q2=L", {.company = true}},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, LFMAndFM) {
  const Case cases[] = {
      {"Smith, John & Mary", "LFM&FM", "L=Smith|F=John|F2=Mary|L2=Smith"},
      {"Smith, John Paul & Mary Ann", "LFM&FM", "M=Paul|F2=Mary|M2=Ann|L2=Smith"},
      {"Smith, John & Mary Jones", "LFM&FM", "F2=Mary|M2=Jones|L2=Smith"},
      {"Smith, John & Mary Smith", "LFM&FM", "F2=Mary|M2=|L2=Smith"},
      {"Smith, John & Mary Ann Smith", "LFM&FM", "F2=Mary|M2=Ann|L2=Smith"},
      {"SMITH, John & Mary smith", "LFM&FM", "F2=Mary|M2=|L2=smith"},
      {"Smith, John & Mary SMITH", "LFM&FM", "L=Smith|F2=Mary|M2=|L2=SMITH"},
      {"S, John & Mary", "LFM&FM", "L=S|F2=Mary|L2="},
      {"Smith & Mary", "LFM&FM", "F=|L=Smith|F2=Mary|L2=Smith"},
      {"Smith, John", "LFM&FM", "F2=|L2=|G2=U"},
      {"Smith, John & Mary & Sue", "LFM&FM", "F2=Mary|L2=Smith"},
      {"& Mary", "LFM&FM", "F=|L=|G=U|F2=Mary|L2="},
      {"Ocean Bank & Mary Ann Smith", "LFM&FM", "C=Ocean Bank|G=C|F2=Mary|M2=Ann Smith|L2=", {.company = true}},
      {"Smith, John & Acme Inc", "LFM&FM", "L=Smith|F=John|C2=Acme Inc|G2=C|Q2=H|F2=|L2=", {.company = true}},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, LFMAndSharedLastFM) {
  const Case cases[] = {
      {"Smith, John & Jones, Mary", "LFM&(L)FM", "L2=Jones|F2=Mary"},
      {"Smith, John & Mary", "LFM&(L)FM", "F2=Mary|L2=Smith"},
      {"Smith, John & Mary Ann", "LFM&(L)FM", "L2=Mary|F2=Ann"},
      {"Smith, John & Mary J", "LFM&(L)FM", "F2=Mary|M2=J|L2=Smith"},
      {"Smith, John & J Mary", "LFM&(L)FM", "F2=J|M2=Mary|L2=Smith"},
      {"Smith, John & J. Mary", "LFM&(L)FM", "F2=J|M2=Mary|L2=Smith"},
      {"Smith, John & J Mary Ann", "LFM&(L)FM", "F2=J|M2=Mary Ann|L2=Smith"},
      {"Smith, John & Jones Mary A", "LFM&(L)FM", "L2=Jones|F2=Mary|M2=A"},
      {"Smith, John & Mary Smith", "LFM&(L)FM", "L2=Mary|F2=Smith"},
      {"S, John & Mary J", "LFM&(L)FM", "F2=Mary|M2=J|L2="},
      // A missing, empty or company segment and a third one, as under LFM&FM.
      {"Smith, John", "LFM&(L)FM", "F2=|L2=|G2=U"},
      {"Smith, John & Mary & Sue", "LFM&(L)FM", "F2=Mary|L2=Smith"},
      {"& Mary", "LFM&(L)FM", "F=|L=|G=U|F2=Mary|L2="},
      {"Ocean Bank & Mary Ann", "LFM&(L)FM", "C=Ocean Bank|G=C|L2=Mary|F2=Ann", {.company = true}},
      {"Smith, John & Acme Inc", "LFM&(L)FM", "L=Smith|F=John|C2=Acme Inc|G2=C|Q2=H|F2=|L2=", {.company = true}},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, LFMAndLFM) {
  const Case cases[] = {
      {"Smith John & Jones Mary", "LFM&LFM", "L=Smith|F=John|L2=Jones|F2=Mary"},
      {"Smith John Paul & Jones Mary Ann Lee", "LFM&LFM", "M=Paul|M2=Ann Lee"},
      {"Smith, John & Jones, Mary", "LFM&LFM", "L=Smith|F=John|L2=Jones|F2=Mary"},
      {"Smith J & Jones M", "LFM&LFM", "L=Smith|F=J|L2=Jones|F2=M"},
      {"J Smith & M Jones", "LFM&LFM", "L=J|F=Smith|L2=M|F2=Jones"},
      {"Smith John & Mary", "LFM&LFM", "F2=|L2=Mary|Q2=L"},
      {"Smith John & M", "LFM&LFM", "F2=M|L2="},
      {"Smith & Jones", "LFM&LFM", "L=Smith|L2=Jones|Q=L|Q2=L"},
      {"Van Dyke John & Jones Mary", "LFM&LFM", "L=Van Dyke|F=John"},
      {"Van Dyke & Jones Mary", "LFM&LFM", "F=Van|L=Dyke"},
      {"van dyke & Jones Mary", "LFM&LFM", "F=van|L=dyke"},
      // The second person's particle counts only when written in capitals.
      {"Smith John & Van Dyke", "LFM&LFM", "F2=|L2=Van Dyke|Q2=L"},
      {"Smith John & VAN DYKE", "LFM&LFM", "F2=VAN|L2=DYKE|Q2=H"},
      {"Smith John & Jones Mary & Brown Sue", "LFM&LFM", "L2=Jones|F2=Mary|M2="},
      // A missing, empty or company segment gives that person no name part and no gender step.
      {"Smith John", "LFM&LFM", "L=Smith|F=John|F2=|M2=|L2=|G2=U|Q2=L"},
      {"& Jones Mary", "LFM&LFM", "F=|L=|G=U|L2=Jones|F2=Mary"},
      {"First National Bank & Jones Mary", "LFM&LFM", "C=First National Bank|G=C|F=|L=|L2=Jones|F2=Mary", {.company = true}},
      {"Smith John & First National Bank", "LFM&LFM", "L=Smith|F=John|C2=First National Bank|G2=C|F2=|L2=", {.company = true}},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, SplitAndRecursive) {
  const Case cases[] = {
      {"John Smith & Mary Jones", "SPLIT", "O=John Smith|O2=Mary Jones|Q=H|Q2=H|G=U|G2=U|F=|C="},
      {"Mr. John Smith Jr. and Mrs. Mary Smith", "SPLIT", "O=Mr. John Smith Jr.|O2=Mrs. Mary Smith|P=|S=|P2="},
      {"John    Smith", "SPLIT", "O=John Smith|O2=|Q2=L"},
      {"John Smith &", "SPLIT", "O=John Smith|O2=|Q2=L"},
      {"& Mary Jones", "SPLIT", "O=|Q=L|O2=Mary Jones"},
      {"Ann & Bob & Carl", "SPLIT", "O=Ann|O2=Bob"},
      {"Ann & & Bob", "SPLIT", "O=Ann|O2=|Q2=L"},
      {"First National Bank", "SPLIT", "O=First National Bank|G=U|C=", {.company = true}},
      {"", "SPLIT", "O=|O2=|Q=L|Q2=L"},
      {"John Smith & Estate of Mary Jones", "SPLIT", "O2=Mary Jones|X2=Estate of"},
      {"John Smith & Mary Estate of Jones", "SPLIT", "O2=Mary Jones|X2=Estate of"},
      {"Mr. John Smith", "RECURSIVE", "P=Mr|F=|M=|L=|O=Mr|Q=H|G=U|R="},
      {"First Xyz", "RECURSIVE", "G=T|C=|F=|O=|Q=H", {.company = true}},
      // Titles and suffixes go to each person, connectors divide them, a company word marks its
      // person; no word becomes a name part.
      {"Dr. John Smith Jr. & Mrs. Mary Smith", "RECURSIVE",
       "P=Dr.|S=Jr.|F=|M=|L=|O=Dr. Jr.|G=U|Q=H|P2=Mrs|S2=|F2=|L2=|O2=Mrs|G2=U|Q2=H"},
      {"First National Bank", "RECURSIVE", "G=C|C=First National Bank|F=|L=|Q=H", {.company = true}},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, Company) {
  const Case cases[] = {
      {"First National Bank", "COMPANY", "C=First National Bank|G=C|Q=H|F=|O=|G2=U|Q2=L"},
      {"First Church", "COMPANY", "C=First Church|G=C|Q=M"},
      {"John Smith", "COMPANY", "C=John Smith|G=U|Q=L|F="},
      {"", "COMPANY", "C=|G=U|Q=L"},
      {"Dr. Smith & Jones Inc", "COMPANY", "C=Dr. Smith & Jones Inc|G=C|P=|C2=|G2=U|Q2=L"},
      {"Estate of Smith Trust", "COMPANY", "C=Smith Trust|X=Estate of|G=C|Q=M"},
      // No name part is filled in this style, whatever words the name holds.
      {"Dr. John Q. Smith Jr", "COMPANY", "C=Dr. John Q. Smith Jr|P=|F=|M=|L=|S=|O=|G=U|Q=L|P2=|F2=|L2=|C2="},
  };
  Check(cases, std::size(cases));
}

TEST(Styles, Variable) {
  const test::Options lfm{.variableDefault = "LFM", .variableDefault2 = "LFM"};
  const test::Options mixed{.variableDefault = "FML", .variableDefault2 = "LFM"};
  const Case cases[] = {
      {"Smith", "VARIABLE", "F=Smith|L="},
      {"Smith", "VARIABLE", "F=|L=Smith", lfm},
      {"Mr Smith", "VARIABLE", "P=Mr|F=|L=Smith"},
      {"Smith, John", "VARIABLE", "L=Smith|F=John"},
      {"J, Smith", "VARIABLE", "F=J|L=Smith"},
      {"J Q", "VARIABLE", "F=J|M=Q|L="},
      {"Public J", "VARIABLE", "F=Public|M=J|L="},
      {"Public J", "VARIABLE", "L=Public|F=J|M=", lfm},
      {"Public John Q", "VARIABLE", "L=Public|F=John|M=Q"},
      {"J Public", "VARIABLE", "F=J|L=Public"},
      {"O'Brien Kate", "VARIABLE", "L=O'Brien|F=Kate"},
      {"Kate Smith-Jones", "VARIABLE", "F=Kate|L=Smith-Jones"},
      {"John Q Public", "VARIABLE", "F=John|M=Q|L=Public"},
      {"Mary Jones", "VARIABLE", "F=Mary|L=Jones|G=F"},
      {"Jones Mary", "VARIABLE", "L=Jones|F=Mary|G=F"},
      {"Jones Mary", "VARIABLE", "L=Jones|F=Mary", lfm},
      {"John Thomas", "VARIABLE", "F=John|L=Thomas|Q=H"},
      {"John Thomas", "VARIABLE", "L=John|F=Thomas|Q=H", lfm},
      {"Xyz Abc", "VARIABLE", "F=Xyz|L=Abc|Q=H"},
      {"Van Morrison", "VARIABLE", "F=Van|L=Morrison|Q=H"},
      {"De La Cruz", "VARIABLE", "F=|L=De La Cruz|Q=L"},
      {"Anna Lind & Xyz Abc", "VARIABLE", "F=Anna|L=Lind|Q=H|F2=Xyz|L2=Abc|Q2=M"},
      {"Anna Lind & John Thomas", "VARIABLE", "F2=John|L2=Thomas|Q2=M"},
      {"Public J & Public J", "VARIABLE", "F=Public|M=J|L2=Public|F2=J", mixed},
      {"Anna Lind & Smith, John", "VARIABLE", "L2=Smith|F2=John"},
      {"Anna Lind & Van Morrison", "VARIABLE", "F2=Van|L2=Morrison|Q2=M"},
      // The second person alone: missing, one word by its default or prefix, a company.
      {"Anna Lind", "VARIABLE", "F2=|M2=|L2=|G2=U|Q2=L"},
      {"Anna Lind & Smith", "VARIABLE", "F2=Smith|L2="},
      {"Anna Lind & Smith", "VARIABLE", "F2=|L2=Smith", mixed},
      {"Anna Lind & Mr Smith", "VARIABLE", "P2=Mr|F2=|L2=Smith"},
      {"Anna Lind & Public J", "VARIABLE", "F=Anna|L=Lind|L2=Public|F2=J", mixed},
      {"Anna Lind & First National Bank", "VARIABLE", "C2=First National Bank|G2=C|F2=|L2=", {.company = true}},
      // The first person a company or without words: the second segment is still the second person.
      {"First National Bank & Smith, John", "VARIABLE", "C=First National Bank|G=C|F=|L=|L2=Smith|F2=John", {.company = true}},
      {"& Smith, John", "VARIABLE", "F=|L=|G=U|Q=L|L2=Smith|F2=John"},
      // Words 2 to 4 are looked up, the fifth never: a known name in fifth place leaves the
      // order to the default.
      {"Xyz Abc Def Ghi Mary", "VARIABLE", "F=Xyz|M=Abc Def Ghi|L=Mary|Q=H"},
      {"Xyz Abc Def Ghi Mary", "VARIABLE", "L=Xyz|F=Abc|M=Def Ghi Mary|Q=H", lfm},
      {"Xyz Abc Def Mary Ghi", "VARIABLE", "L=Xyz|F=Abc|M=Def Mary Ghi"},
  };
  Check(cases, std::size(cases));
}

// A word longer than 15 characters is looked up by its first 15: the second word below is a
// known given name only so, and R10 then puts the name last name first.
TEST(Styles, VariableLooksUpALongWordByItsFirst15Characters) {
  std::string ref = test::TempPath("long-name.ref");
  test::WriteFile(ref, "[GENDEROVERRIDE]\nF\tABCDEFGHIJKLMNO\n");
  ParseRecord r = test::NewRecord("Jones Abcdefghijklmnopqrst", "VARIABLE");
  test::Put(r.Reference_File_Path, 255, ref);
  test::Put(r.Variable_Default, 3, "FML");
  NOMIVEXCORE(&r);
  EXPECT_EQ(Describe(r, "L|F|G"), "L=Jones|F=Abcdefghijklmnopqrst|G=F");
}

// The longest key wins even over a connector inside it: a title "DR AND DR" is taken whole and
// the name keeps one person; without that title the same words are two persons.
TEST(Styles, ATitleHoldingAConnectorWordIsTakenWhole) {
  std::string ref = test::TempPath("title-connector.ref");
  test::WriteFile(ref, "[NAMEPREFIX]\nDR AND DR\tDrs.\nDR\tDr.\n[NAMECONNECTOR]\nAND\n");
  struct Row {
    const char* name;
    const char* expected;
  } rows[] = {{"Dr and Dr Smith", "P=Drs.|L=Smith|P2=|L2="}, {"Dr and Mr Smith", "P=Dr.|P2=|F2=Mr|L2=Smith"}};
  for (const auto& row : rows) {
    ParseRecord r = test::NewRecord(row.name, "FML&FML");
    test::Put(r.Reference_File_Path, 255, ref);
    NOMIVEXCORE(&r);
    EXPECT_EQ(Describe(r, Keys(row.expected)), row.expected) << row.name;
  }
}

// R9 looks the last word up whatever its length: with a one-letter given name in the reference
// file, "John Q X" has two known given names and falls back to the default order.
TEST(Styles, VariableLooksUpALastInitialAfterAKnownFirstWord) {
  std::string ref = test::TempPath("initial-name.ref");
  test::WriteFile(ref, "[GENDEROVERRIDE]\nM\tJOHN\nF\tX\n");
  for (const auto& [default1, expected] : {std::pair{"LFM", "L=John|F=Q|M=X"}, std::pair{"FML", "F=John|M=Q X|L="}}) {
    ParseRecord r = test::NewRecord("John Q X", "VARIABLE");
    test::Put(r.Reference_File_Path, 255, ref);
    test::Put(r.Variable_Default, 3, default1);
    test::Put(r.Variable_Default2, 3, "FML");
    NOMIVEXCORE(&r);
    EXPECT_EQ(Describe(r, Keys(expected)), expected) << default1;
  }
}

// Couples joined by "and" or "&", with titles, suffixes, accented letters, a company and
// nicknames, each worked out by hand from the rules of the steps.
TEST(Styles, CouplesWithTitlesSuffixesAccentsAndCompanies) {
  struct Row {
    const char* name;
    const char* style;
    const char* expected;
    test::Options options = {};
  };
  const Row rows[] = {
      {"Dr. José García Jr. and Mrs. María García", "FML&FML",
       "P=Dr.|F=José|L=García|S=Jr.|O=Dr. José García Jr.|G=M|Q=H|P2=Mrs|F2=María|L2=García|G2=F|Q2=H"},
      {"Señora Inés Ruiz", "FML", "P=Señora|F=Inés|L=Ruiz|G=F|Q=H"},
      {"JOSÉ GARCÍA & ANNE ÉLISE", "FML&FML", "F=José|L=García|F2=Anne|L2=Élise|G2=F", {.outputCase = 'M'}},
      {"Smith, John and Mary", "LFM&FM", "L=Smith|F=John|F2=Mary|L2=Smith|G2=F"},
      // The last word's comparison with the first person's last name ignores the accented
      // letters' case too; the second person keeps the last name as typed.
      {"Müller, Hans & Anna MÜLLER", "LFM&FM", "L=Müller|F=Hans|F2=Anna|M2=|L2=MÜLLER"},
      {"Ñúñez, Ana & Eva Ñúñez Ruiz", "LFM&FM", "F2=Eva|M2=Ñúñez Ruiz|L2=Ñúñez"},
      // An accented initial is one character: a first name, then the middle names.
      {"García, José & É Ruiz", "LFM&(L)FM", "F2=É|M2=Ruiz|L2=García"},
      {"García, José & Inés É", "LFM&(L)FM", "F2=Inés|M2=É|L2=García"},
      {"García, José & Ñúñez Inés", "LFM&(L)FM", "F2=Inés|M2=|L2=Ñúñez"},
      {"Smith & Jones Inc", "FML&FML", "F=|L=Smith|Q=L|F2=|L2=|C2=Jones Inc|G2=C|Q2=H", {.company = true}},
      {"Bobby Smith", "FML", "F=Bobby|G=M|N=Bob M,Bobby M,Rob M,Robert M", {.nicknames = true}},
  };
  for (const Row& row : rows) {
    ParseRecord r = test::Parse(test::Latin1(row.name), row.style, row.options);
    std::string expected = test::Latin1(row.expected);
    // "N", when asked for, comes last: the nickname entries as "name gender", comma-separated.
    std::string keys = Keys(expected), nicknames;
    const bool withNicknames = keys.ends_with("|N");
    if (withNicknames) keys.resize(keys.size() - 2);
    for (int i = 0; withNicknames && i < 64 && r.Nicknames[16 * i] != ' '; ++i)
      nicknames += (i ? "," : "") + Text(r.Nicknames + 16 * i, 15) + " " + static_cast<char>(r.Nicknames[16 * i + 15]);
    std::string got = Describe(r, keys) + (withNicknames ? "|N=" + nicknames : "");
    EXPECT_EQ(got, expected) << row.style << ": " << row.name;
  }
}

TEST(Styles, AStyleOutsideTheTableIsRefused) {
  const Case cases[] = {
      {"John Smith", "FML.", "R=S00|F=|G=|Q=|G2=|Q2="},
      {"John Smith", "fml", "R=S00|F=|G=|Q="},
      {"John Smith", "FML X", "R=S00|F=|G=|Q="},
      {"John Smith", "LFM&", "R=S00|F=|G=|Q="},
      {"John Smith", "", "R=S00|F=|G=|Q="},
  };
  Check(cases, std::size(cases));
}

}  // namespace
}  // namespace nomivex
