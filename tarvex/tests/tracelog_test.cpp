// The trace log's lines and levels, the record tracer, and the record log read back as XML.
#include <gtest/gtest.h>

#include "com/dispatch.h"
#include "com/late.h"
#include "tarvex/MapObjects.h"
#include "tarvex/TraceLog.h"
#include "xml/document.h"
#include "xml/node_list.h"

namespace tarvex {
namespace {

// Starts a traced record with one source, as a table trace does.
void Start(TraceLog& log, const std::string& record, const std::string& source, const std::string& description = "Donor") {
  // Every source gets the description "row", so tests tell sources apart by identifier alone.
  log.RecordTracer().StartTrace({record, description}, {source, "row"}, com::Variant(), com::Variant());
}

// The rows pin the level each kind needs to reach the log: titles 0, errors 1, warnings 2, traces
// 3. The current record receives the message below that level too, but then without its prefix:
// warning 7 at level 1 leaves the log empty and gives the record plain "m". A warning drops code 0
// from its prefix while an error keeps it. A title gains a line end unless it already closes with
// the full CR LF pair, so "lone\r" becomes "lone\r\r\n".
TEST(TraceLog, LinesByKindAndLevel) {
  struct Case {
    std::int16_t level;
    const char* kind;
    std::int32_t code;
    const char* msg;
    const char* log;     // what the trace log gains
    const char* record;  // what the current record receives
  } cases[] = {
      {2, "warning", 0, "m", "WARNING: m\r\n", "WARNING: m"},
      {2, "warning", 7, "m", "WARNING 7: m\r\n", "WARNING 7: m"},
      {1, "warning", 7, "m", "", "m"},
      {1, "error", 0, "m", "ERROR 0: m\r\n", "ERROR 0: m"},
      {0, "error", 3, "m", "", "m"},
      {2, "trace", 0, "m", "", "m"},
      {3, "trace", 0, "m", "m\r\n", "m"},
      {0, "title", 0, "ends\r\n", "ends\r\n", ""},
      {0, "title", 0, "lone\r", "lone\r\r\n", ""},
      {0, "title", 0, "lone\n", "lone\n\r\n", ""},
  };
  for (const auto& c : cases) {
    auto log = com::MakeObject<TraceLog>();
    log->SetTraceLevel(c.level);
    Start(*log, "1", "A");
    std::string kind = c.kind;
    if (kind == "warning") log->TraceWarning(c.code, c.msg);
    if (kind == "error") log->TraceError(c.code, c.msg);
    if (kind == "trace") log->Trace(c.msg);
    if (kind == "title") log->TraceTitle(c.msg);
    EXPECT_EQ(log->Log(), c.log) << kind << " at " << c.level;
    // The flags are read before StopTrace, while the record is still current. They follow the kind
    // of message and not the level: an error at level 0 stays out of the log yet sets HasErrors.
    auto* record = log->RecordTracer().Current();
    EXPECT_EQ(record->HasWarnings, kind == "warning") << kind;
    EXPECT_EQ(record->HasErrors, kind == "error") << kind;
    // RecordLog shows a record only once a stop has passed true, so this must come before the text
    // is read.
    log->RecordTracer().StopTrace(true, nullptr);
    auto xml = log->RecordLog();
    // The pattern starts at the CDATA opening and ends at its close, so the message and one line
    // end must be the whole section. Title rows have an empty record text and skip this check.
    if (*c.record) EXPECT_NE(xml.find(std::string("<![CDATA[") + c.record + "\r\n]]>"), std::string::npos) << xml;
  }
}

// Covers both times without a current record: before the first start and after a stop. Level 2
// lets the warning and the error through to the log, and neither they nor the new element may turn
// up in a record later.
TEST(TraceLog, WithoutACurrentRecordLinesReachTheLogOnly) {
  auto log = com::MakeObject<TraceLog>();
  log->SetTraceLevel(2);
  log->TraceWarning(0, "before any table");
  Start(*log, "1", "A");
  log->RecordTracer().StopTrace(true, nullptr);
  log->TraceError(0, "after the stop");
  log->CreateRecordElement("action", "add", "ignored");
  EXPECT_EQ(log->Log(), "WARNING: before any table\r\nERROR 0: after the stop\r\n");
  EXPECT_EQ(log->RecordTracer().GetXml().find("before any table"), std::string::npos);
  EXPECT_EQ(log->RecordTracer().GetXml().find("ignored"), std::string::npos);
}

// Starting with a known identifier rejoins its record, so three starts of D1 make one record with
// two sources. Each start needs its stop before the next, and the flag given to the stop decides
// whether the record is written out.
TEST(RecordTracer, RecordsGatherTheirSourcesAndCountValidStopsOnce) {
  auto log = com::MakeObject<TraceLog>();
  auto& tracer = log->RecordTracer();
  int fieldWrites = 0;
  auto writeFields = [&](xTraceRecord& r) {
    ++fieldWrites;
    r.CreateElement("field", "LastName", "Lee");
  };
  Start(*log, "D1", "row 1");
  tracer.StopTrace(true, writeFields);
  Start(*log, "D1", "row 2");
  tracer.StopTrace(true, writeFields);
  Start(*log, "D1", "row 1");  // A again: the current source stays the one added last
  log->SetTraceLevel(2);
  log->TraceWarning(0, "goes to row 2");
  tracer.StopTrace(true, writeFields);
  Start(*log, "D2", "row 3");
  tracer.StopTrace(false, writeFields);  // never counted: absent from the log

  ASSERT_EQ(tracer.Count(), 2u);
  // The first two stops write fields, one for each new source. The third adds no source and the
  // fourth passes false, so neither calls back.
  EXPECT_EQ(fieldWrites, 2);
  auto document = com::MakeObject<xml::Document>(3);
  ASSERT_TRUE(document->LoadXml(tracer.GetXml())) << tracer.GetXml();
  auto records = document->documentElement()->SelectNodes("record")->Nodes();
  // Count gives both records, but D2 had no valid stop and so the XML holds D1 alone.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->Attribute("id"), "0");
  // The warning was traced to a source, and it marks the record that holds the source as well.
  EXPECT_EQ(records[0]->Attribute("haswarnings"), "True");
  auto sources = records[0]->SelectNodes("sources/source")->Nodes();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0]->SelectSingleNode("identifier")->text(), "row 1");
  // (an XML reader gives line ends as LF)
  EXPECT_EQ(sources[1]->SelectSingleNode("warnings")->text(), "WARNING: goes to row 2\n");
  EXPECT_EQ(sources[1]->SelectSingleNode("elements/field")->text(), "Lee");

  // A record and its sources end their members with the log's text, then the validity check.
  auto& first = *static_cast<xTraceRecord*>(tracer.ItemMember(com::Variant(1)).ToDispatch().get());
  for (const com::DispatchTable* table : {&first.Table(), &first.Sources().Table()}) {
    // Stepping back two places from the end is valid only with two members or more, so this must
    // stop the test first.
    ASSERT_GE(table->members().size(), 2u);
    const auto end = table->members().end();
    EXPECT_EQ(std::vector<std::string_view>({(end - 2)->name, (end - 1)->name}),
              (std::vector<std::string_view>{"GetXml", "IsValid"}))
        << table->ClassName();
  }

  tracer.RemoveAll();
  EXPECT_EQ(tracer.GetXml(), "<records>\r\n</records>\r\n");
  Start(*log, "D3", "row 4");
  // D1 had id 0 and D2 took 1 even though it was never written out, which leaves 2 for D3.
  EXPECT_EQ(tracer.Current()->Id, 2);  // ids go on after RemoveAll
  // Emptying the tracer while a record is traced leaves that record current, out of the list.
  tracer.RemoveAll();
  EXPECT_EQ(tracer.Count(), 0u);
  EXPECT_FALSE(tracer.CurrentRecordMember().IsNothing());
  ASSERT_NE(tracer.Current(), nullptr);
  EXPECT_EQ(tracer.Current()->Identifier, "D3");
}

// A trace field's value stands as its text (a date at midnight has no time); text traced while
// no element is open stands in the elements section as it comes.
TEST(RecordTracer, FieldValuesAreTheirTextAndLooseTextStandsAmongTheElements) {
  auto log = com::MakeObject<TraceLog>();
  auto& tracer = log->RecordTracer();
  const com::Variant day = com::Variant::FromDate(40962.0);  // 2012-02-23, midnight
  const com::Variant amount(12.5);
  Start(*log, "D1", "row 1");
  // Traced before the stop, so it lands ahead of the fields the callback adds. It gets neither a
  // CDATA section nor a line end.
  log->TraceRecordElement("loose");
  tracer.StopTrace(true, [&](xTraceRecord& r) {
    r.TraceField("GiftDate", &day);
    r.TraceField("Amount", &amount);
    // A null value still writes its element, with an empty CDATA section.
    r.TraceField("Empty", nullptr);
  });
  const std::string xml = tracer.GetXml();
  EXPECT_NE(xml.find("<elements>\r\nloose<field key='GiftDate'><![CDATA[" + day.ToString() + "]]></field>\r\n"
                     "<field key='Amount'><![CDATA[" + amount.ToString() + "]]></field>\r\n"
                     "<field key='Empty'><![CDATA[]]></field>\r\n</elements>"),
            std::string::npos)
      << xml;
  // The expected XML is built from ToString itself and would match any date format, so the missing
  // time is checked here separately.
  EXPECT_EQ(day.ToString().find(':'), std::string::npos) << day.ToString();
}

// Drives a record through its dispatch names, with no tracer or log around it. Lines gain a CR LF
// only where they lack one: "w" becomes "w\r\n", while "t\r\n" stays as it is. Text traced into
// the open element gains one too.
TEST(RecordTracer, ARecordOfItsOwnWritesItsLinesAndKeepsItsElementsWhenBegunAgain) {
  auto record = com::MakeObject<TraceRecord>();
  com::Variant r(static_cast<com::IDispatch*>(record.get()));
  com::Call(r, "BeginTracing", std::string("D1"), std::int32_t{4});
  com::Call(r, "AddWarning", std::string("w"));
  com::Call(r, "AddTrace", std::string("t\r\n"));
  com::Call(r, "OpenElement", std::string("field"), std::string("Last"));
  com::Call(r, "TraceElement", std::string("Lee"));
  com::Call(r, "CloseElement");
  EXPECT_EQ(com::Call(r, "GetXmlNode").ToString(),
            "<record id='4' haswarnings='True' haserrors='False'>\r\n"
            "<identifier><![CDATA[D1]]></identifier>\r\n"
            "<warnings><![CDATA[w\r\n]]></warnings>\r\n"
            "<errors><![CDATA[]]></errors>\r\n"
            "<trace><![CDATA[t\r\n]]></trace>\r\n"
            "<elements>\r\n<field key='Last'><![CDATA[Lee\r\n]]></field>\r\n</elements>\r\n"
            "</record>\r\n");
  // Sets the error flag and text after the first reading, so that the next BeginTracing has
  // something to clear.
  com::Call(r, "AddError", std::string("e"));
  EXPECT_TRUE(com::Get(r, "HasErrors").ToBool());
  // Beginning again replaces the identifier and id and empties the flags, warnings, errors and
  // trace, but the field element from the first round remains.
  com::Call(r, "BeginTracing", std::string("D2"), std::int32_t{5});
  EXPECT_EQ(com::Call(r, "GetXmlNode").ToString(),
            "<record id='5' haswarnings='False' haserrors='False'>\r\n"
            "<identifier><![CDATA[D2]]></identifier>\r\n"
            "<warnings><![CDATA[]]></warnings>\r\n"
            "<errors><![CDATA[]]></errors>\r\n"
            "<trace><![CDATA[]]></trace>\r\n"
            "<elements>\r\n<field key='Last'><![CDATA[Lee\r\n]]></field>\r\n</elements>\r\n"
            "</record>\r\n");
}

TEST(RecordTracer, ATraceTakesAFieldListACallerGives) {
  auto trace = com::MakeObject<xTrace>();
  auto fields = com::MakeObject<xFields>();
  com::Variant list(static_cast<com::IDispatch*>(fields.get()));
  com::Variant traceObject(static_cast<com::IDispatch*>(trace.get()));
  com::PutRef(traceObject, "Fields", list);
  // Compares object identity: the trace must hand back the very list it was given, not a copy. An
  // object of another type is refused with a ComError.
  EXPECT_EQ(com::DispatchOf(com::Get(traceObject, "Fields")), com::DispatchOf(list));
  EXPECT_THROW(com::PutRef(traceObject, "Fields", com::Variant(static_cast<com::IDispatch*>(trace.get()))), com::ComError);
}

// A trace takes its identifier and description from the table its link names, through a chain
// of links; a chain that comes back on itself (a table linked to itself, two tables linked to
// each other) names no record rather than being followed for ever.
TEST(RecordTracer, LinkedTracesFollowTheirChainAndACircleNamesNoRecord) {
  auto source = com::MakeObject<xSource>();
  auto& tables = source->DestTables.List();
  // Adds a table and sets its trace's link. Links and Find both use the bare key, such as "task",
  // and not the "t_task" passed first.
  const auto link = [&](const char* key, const std::string& to) -> xTrace& {
    xTrace& trace = tables.NewTable(std::string("t_") + key, key, true, key, false).Trace.Get();
    trace.Link = to;
    return trace;
  };
  link("note", "").Description = "Note row";
  link("task", "note");
  // Two steps from the description: call leads to task, and task to note, whose empty link ends
  // the chain.
  link("call", "task");
  link("self", "self");
  link("ping", "pong");
  link("pong", "ping");
  link("lost", "nowhere");
  auto log = com::MakeObject<TraceLog>();
  const struct {
    const char* table;
    const char* description;
  } cases[] = {{"task", "Note row"}, {"call", "Note row"}, {"self", ""}, {"ping", ""}, {"pong", ""}, {"lost", ""}};
  for (const auto& c : cases) {
    xTrace& trace = source->DestTables.Find(c.table)->Trace.Get();
    EXPECT_EQ(trace.DescriptionOf(*source), c.description) << c.table;
    // No table here sets an identifier, so even the chains that end at note give an empty one. For
    // the circles the call must also return at all.
    EXPECT_EQ(trace.Identifier(*source, *log), "") << c.table;
  }
}

// Values from the source are data: whatever they hold, the record log parses and gives them back.
TEST(RecordTracer, HostileValuesReadBackAsThemselves) {
  // Both "]]>" inside the second value and the one within "]]]]>>" would end a CDATA section early
  // if written as they stand. Each value needs at least three characters, because substr(3) below
  // throws on a shorter one.
  const std::string hostile[] = {"O'Brien & <Sons>", "end ]]> of <![CDATA[ data", "a\"b'c", "]]]]>>", "tab\there"};
  for (const auto& value : hostile) {
    auto log = com::MakeObject<TraceLog>();
    log->SetTraceLevel(3);
    log->RecordTracer().StartTrace({value, value}, {value, value}, com::Variant(), com::Variant());
    log->Trace(value);
    log->CreateRecordElement("field", value, value);
    log->OpenRecordElement("action", "add");
    log->TraceRecordElement(value.substr(0, 3));
    // The cut can fall inside a terminator: "]]]]>>" is traced as "]]]" and then "]>>", so "]]>"
    // exists only once the two pieces are joined. Handling each piece by itself would miss it.
    log->TraceRecordElement(value.substr(3));
    log->CloseTraceRecordElement();
    log->RecordTracer().StopTrace(true, nullptr);
    auto document = com::MakeObject<xml::Document>(3);
    ASSERT_TRUE(document->LoadXml(log->RecordLog())) << log->RecordLog();
    auto record = document->documentElement()->SelectSingleNode("record");
    // XML readers turn a literal tab in an attribute into a space, so "tab\there" comes back whole
    // only when the tab is written as a character reference.
    EXPECT_EQ(record->Attribute("description"), value);
    EXPECT_EQ(record->SelectSingleNode("identifier")->text(), value);
    auto source = record->SelectSingleNode("sources/source");
    EXPECT_EQ(source->Attribute("description"), value);
    EXPECT_EQ(source->SelectSingleNode("trace")->text(), value + "\n");
    EXPECT_EQ(source->SelectSingleNode("elements/field")->Attribute("key"), value);
    EXPECT_EQ(source->SelectSingleNode("elements/field")->text(), value);
    EXPECT_EQ(source->SelectSingleNode("elements/action")->text(), value);
  }
}

// Takes the place of the status display. The log reaches it through the Text property, and each
// write is counted while only the latest text is kept.
class Display : public com::Object {
 public:
  int pushes = 0;
  std::string text;
  void SetText(const std::string& t) {
    ++pushes;
    text = t;
  }
  std::string Text() const { return text; }
  const com::DispatchTable& Table() const override {
    static const auto table = com::DispatchTable::Build<Display>("Display").Property("Text", &Display::Text, &Display::SetText).Done();
    return table;
  }
};

TEST(TraceLog, TheDisplayIsPushedAtMostEveryQuarterSecondAndAtTheEnd) {
  auto log = com::MakeObject<TraceLog>();
  auto display = com::MakeObject<Display>();
  com::PutRef(log, "Status", com::Variant(static_cast<com::IDispatch*>(display.get())));
  for (int i = 0; i < 1000; ++i) log->TraceTitle("line " + std::to_string(i));
  // With one push at the start and one per quarter second after it, three pushes cover a loop of
  // just under 750 ms.
  EXPECT_LE(display->pushes, 3);
  // Pushes what the time limit held back. The display must then hold the entire log, not just the
  // last line.
  log->Flush();
  EXPECT_EQ(display->text, log->Log());
}

// The column name decides whether a value is masked: the same sixteen digits are starred under
// CreditAccountNumber and left alone under LastName. Separators are starred like digits. Stars
// count characters and not bytes, so five euro signs, three bytes each in UTF-8, give five stars.
TEST(TraceLog, CardAccountAndSecurityCodeValuesShowTheirLastFourCharacters) {
  struct Case {
    const char *column, *value, *shown;
  } cases[] = {
      {"CreditAccountNumber", "4111111111111111", "************1111"},
      {"cardNumber", "5500-0000-0000-0004", "***************0004"},
      {"SecurityCode", "1234", "1234"},
      {"CVV2", "12345", "*2345"},
      {"BankAccountNumber", "€€€€€1234", "*****1234"},
      {"LastName", "4111111111111111", "4111111111111111"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskForLog(c.column, c.value), c.shown) << c.column;
}

}  // namespace
}  // namespace tarvex
