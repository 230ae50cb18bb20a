// VBScript.RegExp over JavaScriptCore's RegExp: flags, Test, Execute with submatches,
// Replace with group references, positions in UTF-16 units, and invalid patterns.
#include <gtest/gtest.h>

#include "com/enum.h"
#include "com/error.h"
#include "com/late.h"
#include "script/RegExp.h"

namespace script {
namespace {

using com::Variant;

enum class Op { Test, Execute, Replace };

// One row of the table. Test and Execute have no use for a replacement, so their rows leave it as
// "".
struct RegExpCase {
  const char* what;
  const char* pattern;
  const char* flags;  // any of "i", "g", "m"
  Op op;
  const char* input;
  const char* replacement;
  // Test: "True"/"False"; Replace: the result; Execute: "index:value[sub,sub];…"
  const char* expected;
};

// Each flag is found by searching for its letter, so "gi" and "ig" mean the same and "" turns all
// three off. A malformed pattern passes through here without an error, because it is refused only
// on first use.
com::ComPtr<RegExp> Make(const RegExpCase& c) {
  auto re = com::MakeObject<RegExp>();
  re->SetPattern(c.pattern);
  std::string flags = c.flags;
  re->SetIgnoreCase(flags.find('i') != std::string::npos);
  re->SetGlobal(flags.find('g') != std::string::npos);
  re->SetMultiline(flags.find('m') != std::string::npos);
  return re;
}

// Flattens a result into one text so that a whole match list is compared at once. "(\d+)-(\d+)?"
// over "1-2 3-" gives "0:1-2[1,2];4:3-[3,<empty>]", with the second group of the second match left
// out.
std::string Describe(MatchCollection& matches) {
  std::string out;
  for (std::int32_t i = 0; i < matches.Count(); ++i) {
    com::ComPtr<Match> m = matches.Item(i);
    if (i) out += ";";
    out += std::to_string(m->FirstIndex()) + ":" + m->Value();
    com::ComPtr<SubMatches> subs = m->GetSubMatches();
    // A pattern without groups prints no brackets, which keeps it apart from one whose groups
    // captured nothing.
    if (subs->Count() == 0) continue;
    out += "[";
    for (std::int32_t s = 0; s < subs->Count(); ++s) {
      Variant v = subs->Item(s);
      // An Empty value is a group that took no part in the match. It needs a mark of its own,
      // since a group that matched empty text would print as nothing.
      out += (s ? "," : "") + (v.IsEmpty() ? std::string("<empty>") : v.ToString());
    }
    out += "]";
  }
  return out;
}

// The e-mail address pattern the address checks use, exactly.
constexpr const char kEmail[] =
    R"(^(([^<>()[\]\\.,;:\s@"]+(\.[^<>()[\]\\.,;:\s@"]+)*)|(".+"))@((\[[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\])|(([a-zA-Z\-0-9]+\.)+[a-zA-Z]{2,}))$)";

TEST(RegExp, Cases) {
  // In the UTF-16 row the accented letter is two bytes but one unit, and the emoji four bytes but
  // two units, so the second b stands at 1 + 1 + 2 = 4. The literals are split before each b
  // because b is also a hex digit and would be read into the escape.
  const RegExpCase cases[] = {
      {"found", "abc", "", Op::Test, "xxabcxx", "", "True"},
      {"case counts", "ABC", "", Op::Test, "xxabcxx", "", "False"},
      {"ignore case", "ABC", "i", Op::Test, "xxabcxx", "", "True"},
      {"ignore case beyond ASCII", "\xC3\x89T\xC3\x89", "i", Op::Test, "l'\xC3\xA9t\xC3\xA9", "", "True"},
      {"line start without multiline", "^b", "", Op::Test, "a\nb", "", "False"},
      {"line start with multiline", "^b", "m", Op::Test, "a\nb", "", "True"},
      {"e-mail accepted", kEmail, "i", Op::Test, "Ada.Lovelace@Example.ORG", "", "True"},
      {"e-mail with a dotted quad", kEmail, "i", Op::Test, "ada@[10.0.0.1]", "", "True"},
      {"e-mail without a dot in the domain", kEmail, "i", Op::Test, "ada@example", "", "False"},
      {"e-mail with a blank in front", kEmail, "i", Op::Test, " ada@example.org", "", "False"},
      {"first only", "a", "", Op::Replace, "banana", "o", "bonana"},
      {"global replace", "a", "g", Op::Replace, "banana", "o", "bonono"},
      {"groups in the replacement", "(\\w+)@(\\w+)", "", Op::Replace, "me@host", "$2 at $1", "host at me"},
      {"whole match and dollar", "\\d+", "g", Op::Replace, "a1b22", "[$&$$]", "a[1$]b[22$]"},
      {"tags stripped", "<[^>]+>", "gi", Op::Replace, "<b>bold</B> text", "", "bold text"},
      {"first match only", "\\d", "", Op::Execute, "a1b2", "", "1:1"},
      {"submatches", "(\\d+)-(\\d+)?", "g", Op::Execute, "1-2 3-", "", "0:1-2[1,2];4:3-[3,<empty>]"},
      {"empty matches advance", "x*", "g", Op::Execute, "ab", "", "0:;1:;2:"},
      {"positions in UTF-16 units", "b", "g", Op::Execute, "\xC3\xA9" "b\xF0\x9F\x98\x80" "b", "", "1:b;4:b"},
      {"no match", "z", "g", Op::Execute, "abc", "", ""},
  };
  for (const RegExpCase& c : cases) {
    SCOPED_TRACE(c.what);
    com::ComPtr<RegExp> re = Make(c);
    switch (c.op) {
      case Op::Test: EXPECT_EQ(re->Test(c.input) ? "True" : "False", std::string(c.expected)); break;
      case Op::Replace: EXPECT_EQ(re->Replace(c.input, Variant(c.replacement)), c.expected); break;
      case Op::Execute: EXPECT_EQ(Describe(*re->Execute(c.input)), c.expected); break;
    }
  }
}

TEST(RegExp, AnInvalidPatternFailsWhenUsed) {
  for (const char* pattern : {"(", "[z-a]", "a**", "(?<"}) {
    SCOPED_TRACE(pattern);
    auto re = com::MakeObject<RegExp>();
    re->SetPattern(pattern);  // accepted: the error comes with the first use
    try {
      re->Test("a");
      // Unlike FAIL, this lets the checks below and the remaining patterns still run.
      ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.number(), 5017);
      EXPECT_EQ(e.description(), "Syntax error in regular expression");
    }
    // The pattern has already failed once in Test, so these also show that the error comes back on
    // later uses and from every way of matching.
    EXPECT_THROW(re->Execute("a"), com::ComError);
    EXPECT_THROW(re->Replace("a", Variant("b")), com::ComError);
  }
}

TEST(RegExp, LateBoundWithCollectionsThatEnumerate) {
  auto re = com::MakeObject<RegExp>();
  com::Put(re, "Pattern", "(\\w)(\\d)");
  com::Put(re, "Global", true);
  Variant matches = com::Call(re, "Execute", "a1 b2 c3");
  EXPECT_EQ(com::Get(matches, "Count").ToInt32(), 3);
  std::string seen;
  // The extra 0 goes through SubMatches to its items, as SubMatches(0) does in a script, and
  // yields the first group, the letter.
  com::ForEach(matches, [&](const Variant& m) {
    seen += com::Get(m, "Value").ToString() + "=" + com::Get(m, "SubMatches", 0).ToString() + ";";
  });
  EXPECT_EQ(seen, "a1=a;b2=b;c3=c;");
  EXPECT_EQ(com::Get(matches, "Item", 1).ToString(), "b2");  // a match's default member is its Value
  // In "a1 b2 c3" the pairs begin at 0, 3 and 6.
  EXPECT_EQ(com::Get(com::Get(matches, "Item", 2), "FirstIndex").ToInt32(), 6);
  try {
    // Three matches have indexes 0 to 2, so 3 is the first one out of range.
    com::Get(matches, "Item", 3);
    FAIL() << "no error";
  } catch (const com::ComError& e) {
    EXPECT_EQ(e.number(), 5);
  }
  Variant subs = com::Get(com::Get(matches, "Item", 0), "SubMatches");
  EXPECT_EQ(com::Items(subs).size(), 2u);
  EXPECT_THROW(com::Get(subs, "Item", 2), com::ComError);
  // Global is still set from above, so both pairs are swapped and not just the first.
  EXPECT_EQ(com::Call(re, "Replace", "a1 b2", "$2$1").ToString(), "1a 2b");
}

}  // namespace
}  // namespace script
