// The handler text grammar and the inline functions, as tables.
#include <gtest/gtest.h>

#include <map>

#include "com/error.h"
#include "tarvex/HandlerText.h"
#include "tarvex/InlineFunctions.h"

namespace tarvex {
namespace {

// Runs the two parsing steps in the order they depend on: the braces are cut off first, and only
// the part before them goes to ParseHandler. The inline function itself is dropped. The default
// field name "First" is what shows up in the expected error texts as name='First'.
HandlerParse Parsed(std::string text, const char* fieldName = "First") {
  HandlerParse parse;
  std::string func;
  auto part = ParseInLineFunc(text, func);
  ParseHandler(part, parse, fieldName, part);
  return parse;
}

// Turns a raised error into its description so that a table can compare it. "(no error)" differs
// from every expected text, so a parse that wrongly succeeds fails the comparison.
std::string ParseFailure(std::string text) {
  try {
    Parsed(std::move(text));
  } catch (const com::ComError& e) {
    return e.description();
  }
  return "(no error)";
}

// The rows pin which parts change letter case: table and field names come back in capitals, while
// the first parameter of `custom` and the text of `command::static` stay as written. The Outlook
// sub-type depends on case, since CONTACTS is recognised and contacts gives 0. `command::auto`
// without a number gets "1", and a text that is only an inline function leaves the type at
// handlerNone.
TEST(HandlerText, HandlerPartsParseIntoTypeSubTypeAndParameters) {
  struct Case {
    const char* text;
    std::int16_t type, subType;
    const char *p1, *p2, *p3;
  } cases[] = {
      {"field::donors::Zip", handlerField, 0, "DONORS", "ZIP", ""},
      {"FIELD::donors::Zip{=Y?Yes}", handlerField, 0, "DONORS", "ZIP", ""},
      {"command::static::Imported", handlerCommand, commandStatic, "Imported", "", ""},
      {"command::auto", handlerCommand, commandAuto, "1", "", ""},
      {"command::Auto::5", handlerCommand, commandAuto, "5", "", ""},
      {"command::now", handlerCommand, commandNow, "", "", ""},
      {"outlook::CONTACTS::FirstName", handlerOutlook, outlookContacts, "FIRSTNAME", "", ""},
      {"outlook::contacts::FirstName", handlerOutlook, 0, "FIRSTNAME", "", ""},
      {"parse::donors::addr::City", handlerParse, 0, "DONORS", "ADDR", "CITY"},
      {"relate::tblDonor::ID", handlerRelate, 0, "TBLDONOR", "ID", ""},
      {"query::gifts::Total", handlerQuery, 0, "GIFTS", "TOTAL", ""},
      {"custom::Groups::Group", handlerCustom, 0, "Groups", "GROUP", ""},
      {"custom::Groups", handlerCustom, 0, "Groups", "", ""},
      {"lookup::tblDonor::hasrecord", handlerLookup, 0, "TBLDONOR", "HASRECORD", ""},
      {"{=Y?Yes}", handlerNone, 0, "", "", ""},
  };
  for (const auto& c : cases) {
    auto p = Parsed(c.text);
    EXPECT_EQ(p.type, c.type) << c.text;
    EXPECT_EQ(p.subType, c.subType) << c.text;
    EXPECT_EQ(p.param1, c.p1) << c.text;
    EXPECT_EQ(p.param2, c.p2) << c.text;
    EXPECT_EQ(p.param3, c.p3) << c.text;
  }
}

// Each description starts with the line that quotes the whole handler text, followed by the
// message between arrows. A missing part is reported as a syntax error of the handler type, an
// unknown type or command by its own name.
TEST(HandlerText, SyntaxErrorsCarryTheParsingLine) {
  struct Case {
    const char *text, *description;
  } cases[] = {
      {"parse::donors::addr",
       "Parsing handler: value='parse::donors::addr'... \r\n--> Syntax for field handler is 'field::table::<fieldname>'. <--"},
      {"field::donors",
       "Parsing handler: value='field::donors'... \r\n--> Syntax for field handler is 'field::table::<fieldname>'. <--"},
      {"relate::t", "Parsing handler: value='relate::t'... \r\n--> Syntax for field handler is 'relate::table::<fieldname>'. <--"},
      {"query::q", "Parsing handler: value='query::q'... \r\n--> Syntax for field handler is 'QUERY::<query>::<fieldname>'. <--"},
      {"lookup::t",
       "Parsing handler: value='lookup::t'... \r\n--> Syntax for field handler is 'lookup::<tablename>::<fieldname>'. <--"},
      {"Colums::x", "Parsing handler: value='Colums::x'... \r\n--> Handler type is not recognized: value='Colums' name='First' <--"},
      {"command::later",
       "Parsing handler: value='command::later'... \r\n--> Command Handler: type is not recognized: later name: First <--"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseFailure(c.text), c.description) << c.text;
  // A failed parse keeps what was taken before the failure: here the type and the sub-type.
  HandlerParse kept;
  // The type and CONTACTS are read before the missing field name is noticed, so the caller's
  // struct is left half filled and param1 stays empty.
  std::string outlook = "outlook::CONTACTS";
  EXPECT_THROW(ParseHandler(outlook, kept, "First", outlook), com::ComError);
  EXPECT_EQ(kept.type, handlerOutlook);
  EXPECT_EQ(kept.subType, outlookContacts);
  EXPECT_EQ(kept.param1, "");
}

TEST(HandlerText, TheInlineFunctionIsTheTextInTheFirstBraces) {
  // A text without braces must leave the caller's string alone, which is why it starts with a
  // value that can be recognised afterwards.
  std::string func = "kept";
  EXPECT_EQ(ParseInLineFunc("field::a::b", func), "field::a::b");
  EXPECT_EQ(func, "kept");
  // The first closing brace ends the function, so "tail}" is lost. The next text has no closing
  // brace and everything after the opening one is taken. A closing brace ahead of the opening one
  // raises an error.
  EXPECT_EQ(ParseInLineFunc("field::a::b{=1?Y}tail}", func), "field::a::b");
  EXPECT_EQ(func, "=1?Y");
  EXPECT_EQ(ParseInLineFunc("field::a::b{++3", func), "field::a::b");
  EXPECT_EQ(func, "++3");
  EXPECT_THROW(ParseInLineFunc("x}{y", func), com::ComError);
}

// The field's own handler and the EVAL inner handlers answer from this table of source values.
class Host : public InlineHost {
 public:
  // The keys are in capitals because ParseHandler capitalises the field name:
  // "field::donors::State" looks up STATE.
  std::map<std::string, std::string> values = {{"STATE", "CA"}, {"LASTNAME", "Lee"}, {"SUFFIX", " Jr."}};
  std::vector<std::string> warnings;
  bool mailing = true;
  com::Variant CallHandler(const HandlerParse& h, const std::string&, bool*) override {
    auto it = values.find(h.param2);
    // A missing name raises an error instead of giving an empty value. The callers differ in what
    // they make of it: "+NOPE" keeps the value and adds a warning, while EVAL compares as if the
    // field were empty.
    if (it == values.end()) com::Raise(3265, {}, "Item cannot be found: " + h.param2);
    return com::Variant(it->second);
  }
  void TraceWarning(const std::string& message) override { warnings.push_back(message); }
  bool IsMailingAddress(const std::string&) override { return mailing; }
};

// Both sides of the host choice are objects of the same type, so the conditional yields a
// reference and warnings land in the caller's Host. Without one, a local Host serves for the
// length of the call and its warnings are lost.
com::Variant Apply(const std::string& func, com::Variant value, std::int16_t fldType = 200, Host* host = nullptr) {
  Host own;
  InlineCall call{func, fldType, Parsed("field::donors::LastName"), "", "First"};
  return ApplyInlineFunction(call, std::move(value), host ? *host : own);
}

// With two comparands and two results an unmatched X passes through unchanged, but with one
// comparand it becomes the second result, or "" if there is none. An empty last comparand, as in
// "=Y:N:", catches the rest. "++" adds for fldType 3 (5 and 10 give 15) and joins text for 200. In
// the row with != and "Yes", the comparand is "CA)", so CA differs from it and the result is Yes.
TEST(InlineFunctions, TransformTheValueTheHandlerGave) {
  struct Case {
    const char* func;
    const char* value;
    std::int16_t fldType;
    const char* expected;
  } cases[] = {
      {"=Y:N?Yes:No", "Y", 200, "Yes"},
      {"=Y:N?Yes:No", "N", 200, "No"},
      {"=Y:N?Yes:No", "X", 200, "X"},
      {"=Y?Yes:No", "X", 200, "No"},
      {"=Y?Yes:No", "Y", 200, "Yes"},
      {"=Y?Yes", "X", 200, ""},
      {"=Y:N:?Yes:No:Other", "Q", 200, "Other"},
      {"++10", "5", 3, "15"},
      {"++ Smith", "Ann", 200, "Ann Smith"},
      {"+SUFFIX", "Lee", 200, "Lee Jr."},
      {"+SUFFIX+NOPE+SUFFIX", "Lee", 200, "Lee Jr. Jr."},
      {"EVAL(STRING(field::donors::State)==CA)?Y", "N", 200, "Y"},
      // A result longer than one character leaves EVAL's ")" on the comparand: "CA)", "NY)".
      {"EVAL(STRING(field::donors::State)==CA)?Yes", "N", 200, "N"},
      {"EVAL(STRING(field::donors::State)==NY)?N", "X", 200, "X"},
      {"EVAL(STRING(field::donors::State)!=NY)?Y", "N", 200, "Y"},
      {"EVAL(STRING(field::donors::State)!=CA)?Yes", "N", 200, "Yes"},
      {"EVAL(STRING(field::donors::Nope)==)?E", "N", 200, "E"},
      {"[Outlook].[Mailing Address]=[Outlook].[Home Address]?Home:Other", "", 200, "Home"},
  };
  // The value goes in as text even for the numeric type, so the sum also covers the conversion
  // from "5".
  for (const auto& c : cases)
    EXPECT_EQ(Apply(c.func, com::Variant(std::string(c.value)), c.fldType).ToString(), c.expected) << c.func << " on " << c.value;
}

TEST(InlineFunctions, FailuresAndWarnings) {
  // A question mark with no result after it and no question mark at all are refused with the same
  // message, which quotes the function as written.
  for (const char* func : {"=A?", "=A"}) {
    try {
      Apply(func, com::Variant(std::string("A")));
      ADD_FAILURE() << func;
    } catch (const com::ComError& e) {
      EXPECT_EQ(e.description(), "InlineFunc... \r\n--> Incorrect format for inline function: " + std::string(func) + " <--");
    }
  }
  Host host;
  EXPECT_EQ(Apply("+NOPE", com::Variant(std::string("Lee")), 200, &host).ToString(), "Lee");
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_EQ(host.warnings[0], "Item cannot be found: NOPE");
  // With the host saying that this is not the mailing address and no second result after a colon,
  // the answer is empty. The lower-case spelling shows that the bracketed names match in any
  // letter case.
  host.mailing = false;
  EXPECT_EQ(Apply("[outlook].[mailing address]=[Outlook].[Home Address]?Home", com::Variant(), 200, &host).ToString(), "");
  // For fldType 3 the operand has to be a number; "x" raises an error instead of being joined to
  // the text.
  EXPECT_THROW(Apply("++x", com::Variant(std::string("5")), 3), com::ComError);
  // EVAL without its "?" result is malformed; one too short for its inner text only converts.
  EXPECT_THROW(Apply("EVAL(STRING(field::donors::State)==CA)", com::Variant(std::string("N"))), com::ComError);
  // This overload is told the kind outright, so a text without the word EVAL still reaches the
  // evaluating branch.
  EXPECT_EQ(ApplyInlineFunction(InlineKind::evaluate, {"?Y", 200, Parsed("field::donors::State"), "", "First"},
                                com::Variant(std::string("N")), host)
                .ToString(),
            "N");
}

}  // namespace
}  // namespace tarvex
