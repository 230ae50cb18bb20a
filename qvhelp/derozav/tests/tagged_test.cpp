// Tagged SGML (SGMLTAG, TAGLIST), head-scanned pages (HTMLTAG, EOS_GUIDE) and the element stack.
#include <gtest/gtest.h>

#include "doctype_fixture.h"
#include "doctypes/ElemStack.h"
#include "doctypes/EosGuide.h"
#include "doctypes/HtmlTag.h"
#include "doctypes/TagList.h"

namespace {

// One parser object handles all the cases in turn, so nothing from one text may carry over into
// the next. The expected strings hold the field name in upper case, a blank and the field's text.
// The end tag must repeat the attributes too, though its case may differ.
TEST(SgmlTagTest, FieldsAreElementsClosedByTheSameText) {
  FieldDb db;
  SGMLTAG sgml(&db);
  const struct { const char* text; Fields fields; } cases[] = {
      {"<A>x</A><B href=1>y</B>", {"A x"}},  // /B does not repeat href=1
      {"<B href=1>y</b href=1>", {"B HREF=1 y"}},
      {"<A></A>", {"A "}},  // no content: the end is one before the start
      {"<T> spaced </T>", {"T  spaced "}},  // nothing is trimmed
      {"a<b", {}},  // the open tag at the end is dropped
      {"<a<b>x</b>", {"B x"}},  // a "<" inside an open tag restarts it
      {"<X><Y>1</Y></X>", {"X <Y>1</Y>", "Y 1"}},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(sgml, c.text);
    EXPECT_EQ(p.fields, c.fields) << c.text;
    EXPECT_TRUE(p.messages.empty()) << c.text;
  }
}

TEST(SgmlTagTest, RecordsThatCannotBeReadAreReported) {
  FieldDb db;
  SGMLTAG sgml(&db);
  EXPECT_EQ(Parse(sgml, "", true).messages,
            (Fields{"SGMLTAG::ParseRecords(): Skipping  zero-length record -page.htm..."}));
  RECORD missing;
  missing.SetPath(STRING("/nonexistent-folder/"));
  missing.SetFileName(STRING("gone.sgm"));
  // Has to exist before the parse, since it collects the lines traced while it is alive.
  Messages messages("/nonexistent-folder/");
  sgml.ParseFields(&missing);
  // Stops the test here if nothing was reported, because front() on an empty vector is undefined.
  ASSERT_FALSE(messages.Lines.empty());
  EXPECT_EQ(messages.Lines.front(), "SGMLTAG::ParseRecords(): Failed to open file\n\t");
  EXPECT_EQ(missing.Table().GetTotalEntries(), 0);
}

// The words TAGLIST indexes: the normalised text of the record, and the words at the positions stored.
struct Indexed {
  std::string text;
  Fields words;
};

// Runs the two steps in the order they depend on: the buffer is normalised in place, then the
// words are looked up in that same buffer. The length does not change, so a position in the
// normalised text is also one in the record.
Indexed IndexWords(TAGLIST& tags, const std::string& record) {
  // The added zero byte ends the buffer but is not part of the record: the calls below get the
  // record's own size.
  std::string buffer = record + '\0';
  tags.NormalizeBuffer(buffer.data(), static_cast<unsigned>(record.size()));
  // One slot for every three bytes and one more, so 30 bytes give 11 slots. If they run out
  // ParseWords returns -1, the loop below does not run and no words come back.
  std::vector<int> positions(record.size() / 3 + 1);
  // The 100 is the offset given for the start of the record. The stored positions include it, and
  // it is subtracted again before indexing into the buffer.
  const int n = tags.ParseWords(buffer.data(), static_cast<int>(record.size()), 100, positions.data(),
                                static_cast<int>(positions.size()));
  Indexed out{buffer.substr(0, record.size()), {}};
  for (int i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>(positions[static_cast<size_t>(i)] - 100);
    // A word runs to the next blank. If there is none, find gives npos, the length becomes huge
    // and substr cuts it to the rest of the text.
    out.words.push_back(out.text.substr(at, out.text.find(' ', at) - at));
  }
  return out;
}

TEST(TagListTest, OnlyWordsInsideTitlesAndHeadingsAreIndexed) {
  FieldDb db;
  TAGLIST tags(&db);
  // Tag characters turn into blanks one for one. Text that stays behind is not necessarily
  // indexed: "img src graph1 gif" is still there after normalising, but lies outside a heading.
  // The bold tags within a heading do not end it.
  const struct { const char* text; const char* normalised; Fields words; } cases[] = {
      {"<TITLE>Guide</TITLE><P>body text</P>", " title guide  title    body text    ", {"guide"}},
      {"<IMG SRC=GRAPH1.GIF><h2>Two words</h2>", " img src graph1 gif  h2 two words  h2 ", {"two", "words"}},
      {"<h1>a <b>bold</b> head</h1>", " h1 a    bold     head  h1 ", {"a", "bold", "head"}},
  };
  for (const auto& c : cases) {
    const Indexed got = IndexWords(tags, c.text);
    EXPECT_EQ(got.text, c.normalised) << c.text;
    EXPECT_EQ(got.words, c.words) << c.text;
  }
  EXPECT_EQ(Parse(tags, "<TITLE>Guide</TITLE><P>body text</P>").fields, (Fields{"TITLE Guide"}));
  // A leading slash is accepted, so end tags pass the test as their start tags do.
  EXPECT_EQ(tags.IsFieldAccepted(STRING("/title")), 1);
  EXPECT_EQ(tags.IsFieldAccepted(STRING("p class=x")), 0);
}

TEST(TagListTest, TooManyPositionsCarryTheRecordOver) {
  FieldDb db;
  TAGLIST tags(&db);
  std::string buffer = "<title>a b c d</title>";
  tags.NormalizeBuffer(buffer.data(), static_cast<unsigned>(buffer.size()));
  // Room for two positions against four words in the title. The overflow is signalled by -1 as
  // well as by the message, so a caller must test the result before using it as a count.
  int positions[2];
  Messages messages("");
  EXPECT_EQ(tags.ParseWords(buffer.data(), static_cast<int>(buffer.size()), 0, positions, 2), -1);
  EXPECT_EQ(messages.Lines, (Fields{"GpListSize >= GpLength"}));
}

TEST(HtmlTagTest, TheHeadGivesTheTitleAndMetaFields) {
  FieldDb db;
  HTMLTAG html(&db);
  EOS_GUIDE guide(&db);
  // The title comes after the oversized tag, so it is found only if the scan recovers from the
  // cut.
  const std::string longTag = "<HEAD><X " + std::string(5000, 'a') + "><TITLE>After</TITLE></HEAD>";
  // Each text goes through both types. They differ in the META names: the guide keeps "keywords",
  // which the page type ignores, and stores "DC_SUBJECT" whole where the other stores "DC". An
  // empty CONTENT still gives a field, with no text.
  const struct { std::string text; Fields html, guide; } cases[] = {
      {"<HEAD><TITLE>Help</TITLE><META NAME=\"Author\" CONTENT=\"Ann\"></HEAD>", {"TITLE Help", "AUTHOR Ann"},
       {"TITLE Help", "AUTHOR Ann"}},
      {"<TITLE>Outside</TITLE><head><title>In</title></head><title>After</title>", {"TITLE In"}, {"TITLE In"}},
      {"<HEAD><TITLE>X</TITLE></HEAD>", {}, {}},  // a one-byte title gives no field
      {"<head><meta name=\"keywords\" content=\"ice\"></head>", {}, {"KEYWORDS ice"}},
      {"<HEAD><META NAME=\"dc_subject\" CONTENT=\"\"></HEAD>", {"DC "}, {"DC_SUBJECT "}},
      {longTag, {"TITLE After"}, {"TITLE After"}},  // a tag over 4096 bytes is cut and the scan goes on
      {"<HEAD>\xFF<TITLE>Byte</TITLE>", {"TITLE Byte"}, {"TITLE Byte"}},
  };
  for (const auto& c : cases) {
    // The label is cut to 60 characters to keep the 5,000-byte case from flooding a failure
    // message.
    EXPECT_EQ(Parse(html, c.text, true).fields, c.html) << c.text.substr(0, 60);
    EXPECT_EQ(Parse(guide, c.text, true).fields, c.guide) << c.text.substr(0, 60);
  }
}

// A result for a page in dir, with the title values stored for it answered by the database.
class TitleDb : public FieldDb {
 public:
  // Clears the list before anything else, so a refusal also leaves it empty. Only the title is
  // answered, in any case of its name, and only when titles are set.
  int GetFieldTexts(const RESULT&, const STRING& field, STRINGLIST* out) override {
    out->Clear();
    if (!STRING(field).CaseEquals("TITLE") || Titles.empty()) return 0;
    for (const auto& t : Titles) out->AddEntry(t.c_str());
    return 1;
  }
  Fields Titles;
};

// Sets no record range; a test that presents the whole text has to set the record's end itself.
RESULT Result(const std::string& path, const char* file, int index, const char* key) {
  RESULT r;
  r.SetPath(STRING(path.c_str()));
  r.SetFileName(STRING(file));
  r.SetDbIndex(index);
  r.SetKey(STRING(key));
  return r;
}

TEST(HtmlTagTest, PresentsTheTitleOrTheWholeText) {
  TempDir dir;
  dir.Write("a.htm", "<head><title>T</title></head>");
  TitleDb db;
  HTMLTAG html(&db);
  STRING out;
  // The page does have a title, but the presentation asks the database for the stored value and
  // not the file, and none is set yet.
  html.Present(Result(dir.Path(), "a.htm", 1, "k"), STRING("B"), &out);
  EXPECT_EQ(out.Str(), "(title not found)");
  RESULT whole = Result(dir.Path(), "a.htm", 1, "k");
  // The text is 29 bytes long and the end is inclusive.
  whole.SetRecordEnd(28);
  html.Present(whole, STRING("F"), &out);
  EXPECT_EQ(out.Str(), "<head><title>T</title></head>");
  // The carriage return comes out as a blank, and several values are joined with a blank.
  db.Titles = {"Two\rlines", "More"};
  html.Present(Result(dir.Path(), "a.htm", 1, "k"), STRING("anything"), &out);
  EXPECT_EQ(out.Str(), "Two lines More");
}

TEST(EosGuideTest, ResultEntriesAndBriefEntries) {
  TitleDb db;
  // This option supplies the source attribute in the XML and the "S1" of the plain forms.
  db.Options.AddEntry("SOURCE=S1");
  // The blank before "Help" is deliberate: the brief forms drop it, while the "R" set shows it
  // after "TITLE=".
  db.Titles = {" Help", "Guide"};
  EOS_GUIDE guide(&db);
  const std::string element =
      "\t\t\t<derozav:result docid=\"12:g1\" status=\"OK\" source=\"S1\">\n"
      "\t\t\t\t<derozav:field type=\"title\">Help Guide</derozav:field>\n"
      "\t\t\t\t<derozav:field type=\"documenturl\">\n"
      "\t\t\t\t\t<xlink type=\"link\" ref=\"http://alpha.beta:8080/docs/a.htm\" />\n"
      "\t\t\t\t</derozav:field>\n\t\t\t</derozav:result>\n";
  // A mirrored path becomes an address: what follows "http" is the host, with "_8080" turned into
  // ":8080". A database index of 0 leaves the number and colon out of the docid. The plain syntax
  // shows the path itself, and one without a leading slash loses its first folder, so
  // "mirror/http/h/" becomes "/http/h/".
  const struct { const char* path; int index; const char* set; const char* syntax; std::string out; } cases[] = {
      {"/mirror/http/alpha.beta_8080/docs/", 12, "B", "XML", element},
      {"/plain/docs/", 0, "B", "xml", "\t\t\t<derozav:result docid=\"g1\" status=\"OK\" source=\"S1\">\n"
                                      "\t\t\t\t<derozav:field type=\"title\">Help Guide</derozav:field>\n"
                                      "\t\t\t\t<derozav:field type=\"documenturl\">\n"
                                      "\t\t\t\t\t<xlink type=\"link\" ref=\"/plain/docs/a.htm\" />\n"
                                      "\t\t\t\t</derozav:field>\n\t\t\t</derozav:result>\n"},
      {"/a/http/h/x/", 3, "B", "SUTRS", "S1: Help Guide"},
      {"/a/http/h/x/", 3, "R", "SUTRS", "TITLE= Help Guide\nLINK=/a/http/h/x/a.htm\nSOURCE=S1"},
      {"mirror/http/h/", 3, "R", "SUTRS", "TITLE= Help Guide\nLINK=/http/h/a.htm\nSOURCE=S1"},
  };
  for (const auto& c : cases) {
    STRING out;
    guide.Present(Result(c.path, "a.htm", c.index, "g1"), STRING(c.set), STRING(c.syntax), &out);
    EXPECT_EQ(out.Str(), c.out) << c.path << " " << c.set;
  }
  // Special characters in a title must come out as entities in the XML, as they would otherwise
  // break the element.
  db.Titles = {"Fish & <Chips>"};
  STRING out;
  guide.Present(Result("/p/", "a.htm", 1, "k"), STRING("R"), STRING("XML"), &out);
  EXPECT_NE(out.Str().find(">Fish &amp; &lt;Chips&gt;</derozav:field>"), std::string::npos) << out.Str();
  db.Titles.clear();
  guide.Present(Result("/p/", "a.htm", 1, "k"), STRING("B"), STRING("SUTRS"), &out);
  EXPECT_EQ(out.Str(), "S1: (title not found)");
}

TEST(ElemStackTest, LastInFirstOut) {
  int a = 1, b = 2, c = 3;
  ELEMSTACK stack;
  EXPECT_EQ(stack.Top(), nullptr);
  EXPECT_EQ(stack.Count(), 0);
  EXPECT_EQ(stack.Pop(), nullptr);
  stack.Push(&a);
  // Ignoring null keeps the answer of Pop and Top clear: null can only mean an empty stack.
  stack.Push(nullptr);  // not pushed
  stack.Push(&b);
  stack.Push(&c);
  EXPECT_EQ(stack.Count(), 3);
  EXPECT_EQ(stack.Top(), &c);
  int left = 3;
  for (int* expected : {&c, &b, &a}) {
    EXPECT_EQ(stack.Pop(), expected);
    EXPECT_EQ(stack.Count(), --left);
  }
  EXPECT_EQ(stack.Pop(), nullptr);
  EXPECT_EQ(stack.Count(), 0);
  // Filled again after being emptied by Pop, which shows that the stack can be used again, before
  // Clear is tried on several elements.
  stack.Push(&a);
  stack.Push(&b);
  stack.Push(&c);
  stack.Clear();
  EXPECT_EQ(stack.Count(), 0);
  EXPECT_EQ(stack.Top(), nullptr);
  EXPECT_EQ(a + b + c, 6);  // the elements are the caller's and untouched
}

}  // namespace
