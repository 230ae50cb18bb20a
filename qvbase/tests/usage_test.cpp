// The usage log: its text line by line, values of any origin read back unchanged by libxml2,
// the run's minutes and subject, and the module's shut-down as the host drives it (BUILD mode,
// the message queued and the exchange asked for).
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>
#include <map>

#include "com/convert.h"
#include "com/late.h"
#include "qvbase/UsageModule.h"
#include "testing/fake.h"

namespace qvbase {
namespace {

using testing_support::Fake;
using testing_support::V;

// Checks the usage log at two levels. The UsageLog tests fill a UsageRun by hand and compare
// BuildUsageLog, UsageSubject, RunMinutes and TaskTypeName with exact text or with what libxml2
// reads back through Parse and One. The UsageShutdown tests build a host out of Fake objects, let
// a UsageModule go through Initialize and Terminate, and then look at the message it filled and
// the calls the fakes recorded. Dates come from At, so the runs have fixed times.
com::Date At(int year, int month, int day, int hour, int minute, int second) {
  double days = 0;
  com::DateFromParts({year, month, day, hour, minute, second, 0}, days);
  return com::Date{days};
}

// The text content of every element of `xml` by name (in document order), and the attributes
// by "element@name"; empty when libxml2 refuses the document.
struct Parsed {
  bool ok = false;
  // A multimap, because names repeat: a log with two tasks has two url values and two task@type
  // values, and tests count them.
  std::multimap<std::string, std::string> values;
};
// Walks the tree depth first: the loop goes along the siblings and the recursion goes down to the
// children. Values are copied into strings, so nothing in the result points into the document once
// it is freed.
Parsed Parse(const std::string& xml) {
  Parsed out;
  // XML_PARSE_NONET keeps the parser off the network. The parser is not asked to recover, so a log
  // that is not well formed gives null and ok stays false.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "usage.xml", nullptr, XML_PARSE_NONET);
  if (!doc) return out;
  out.ok = true;
  // A lambda cannot name itself, so it is passed to itself as the first argument in order to
  // recurse.
  auto walk = [&](auto& self, xmlNodePtr node) -> void {
    for (; node; node = node->next) {
      if (node->type != XML_ELEMENT_NODE) continue;
      const std::string name = reinterpret_cast<const char*>(node->name);
      for (xmlAttrPtr a = node->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(doc, a->children, 1);
        // An attribute with an empty value has no child nodes and libxml2 returns null for it; it
        // is stored as an empty string, so it still differs from a missing attribute.
        out.values.emplace(name + "@" + reinterpret_cast<const char*>(a->name), v ? reinterpret_cast<char*>(v) : "");
        // The string was allocated by libxml2 and has to go back through its own free function;
        // null is accepted.
        xmlFree(v);
      }
      bool leaf = true;  // only text and sections inside: the element holds a value
      // CDATA sections and text are separate node types, so a value split over several sections
      // still counts as a leaf. An element without children is a leaf too and is stored as empty.
      for (xmlNodePtr c = node->children; c; c = c->next) leaf = leaf && c->type != XML_ELEMENT_NODE;
      if (leaf) {
        // Joins all the text and CDATA pieces below the element, which is what puts a value
        // containing ]]> together again, since a single section cannot hold that sequence.
        xmlChar* v = xmlNodeGetContent(node);
        out.values.emplace(name, v ? reinterpret_cast<char*>(v) : "");
        xmlFree(v);
      }
      self(self, node->children);
    }
  };
  walk(walk, xmlDocGetRootElement(doc));
  xmlFreeDoc(doc);
  return out;
}
// The marker for a missing name differs from the empty string of a value that is present but
// empty, so a failed comparison tells the two apart.
std::string One(const Parsed& p, const std::string& key) {
  auto it = p.values.find(key);
  return it == p.values.end() ? "<none>" : it->second;
}

TEST(UsageLog, TheTextIsWrittenLineByLine) {
  // The three tasks cover the three type names and both forms of a task: the first has an action,
  // while the others must leave out the actions element altogether.
  UsageRun run{At(2026, 3, 4, 10, 0, 0), At(2026, 3, 4, 10, 5, 30), "id-7", {}};
  run.tasks.push_back({0, At(2026, 3, 4, 10, 1, 0), "quorvane://donors/list", {{"d1", "Opened"}}});
  run.tasks.push_back({1, At(2026, 3, 4, 10, 2, 0), "quorvane://help/contents", {}});
  run.tasks.push_back({-1, At(2026, 3, 4, 10, 3, 0), "quorvane://x", {}});
  // The expected dates go through the same FormatDate as the log, so the test fixes where they
  // stand and not how a date is spelled.
  const std::string start = com::FormatDate(run.start), end = com::FormatDate(run.end);
  const std::string t1 = com::FormatDate(run.tasks[0].timestamp), t2 = com::FormatDate(run.tasks[1].timestamp),
                    t3 = com::FormatDate(run.tasks[2].timestamp);
  // Sequence numbers start at 1 and follow the order of the tasks. Every line ends in CR LF except
  // the last, where both closing tags share a line and nothing follows.
  EXPECT_EQ(BuildUsageLog(run),
            "<usage version=\"2\">\r\n"
            "<session start=\"" + start + "\" end=\"" + end + "\">\r\n"
            "<identity id=\"id-7\" />\r\n"
            "</session>\r\n"
            "<tasks>\r\n"
            "<task type=\"general\" sequence=\"1\" start=\"" + t1 + "\">\r\n"
            "<url><![CDATA[quorvane://donors/list]]></url>\r\n"
            "<actions>\r\n<action>\r\n<data><![CDATA[d1]]></data>\r\n<description><![CDATA[Opened]]></description>\r\n"
            "</action>\r\n</actions>\r\n"
            "</task>\r\n"
            "<task type=\"help\" sequence=\"2\" start=\"" + t2 + "\">\r\n"
            "<url><![CDATA[quorvane://help/contents]]></url>\r\n"
            "</task>\r\n"
            "<task type=\"none\" sequence=\"3\" start=\"" + t3 + "\">\r\n"
            "<url><![CDATA[quorvane://x]]></url>\r\n"
            "</task>\r\n"
            "</tasks></usage>");
  EXPECT_EQ(UsageSubject(run), "3 task(s) in 5 minute(s)");

  // A run in which no page was opened.
  run.tasks.clear();
  const std::string empty = BuildUsageLog(run);
  // 25 is the length of the expected tail: 7 for the opening tag, 2 for CR LF and 8 for each
  // closing tag. The tasks element is written even when there are no tasks.
  EXPECT_EQ(empty.substr(empty.size() - 25), "<tasks>\r\n</tasks></usage>");
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // subject begins with this text.
  EXPECT_EQ(UsageSubject(run).rfind("0 task(s) in ", 0), 0u);
  EXPECT_TRUE(Parse(empty).ok);
}

TEST(UsageLog, HostileValuesAreReadBackUnchanged) {
  const std::string kFffd = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::string value, readBack;  // readBack empty: the value itself
  };
  // XML turns a bare CR into LF on reading, and a line end or tab in an attribute into a space, so
  // those must be written as character references to survive. Characters that XML forbids cannot
  // be written at all and become U+FFFD, one for each byte: the three-byte surrogate gives three.
  // 0x7F is allowed and stays. The NUL is appended as a string of length 1, because a plain
  // literal would end there.
  const Case cases[] = {
      {"section end", "a]]>b", ""},
      {"two section ends", "]]>]]>", ""},
      {"brackets before the end", "x]]]]>y]", ""},
      {"quotes and markup", "\"'<tag a=\"1\">&amp;</tag>", ""},
      {"line ends and tabs", "one\r\ntwo\rthree\n\tfour", ""},
      {"text of other scripts", "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80", ""},
      {"control characters", std::string("a\x01" "b\x1f" "c\x7f", 6) + std::string(1, '\0') + "d",
       "a" + kFffd + "b" + kFffd + "c\x7f" + kFffd + "d"},
      {"broken UTF-8", "x\xFFy\xC3", "x" + kFffd + "y" + kFffd},
      {"a surrogate and U+FFFE", "\xED\xA0\x80|\xEF\xBF\xBE", kFffd + kFffd + kFffd + "|" + kFffd + kFffd + kFffd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = c.readBack.empty() ? c.value : c.readBack;
    UsageRun run{At(2026, 1, 1, 9, 0, 0), At(2026, 1, 1, 9, 1, 0), c.value, {}};
    // The same value goes into the attribute and the three CDATA elements, because the two places
    // need different escaping and one could fail while the other works.
    run.tasks.push_back({0, At(2026, 1, 1, 9, 0, 30), c.value, {{c.value, c.value}}});
    const Parsed parsed = Parse(BuildUsageLog(run));
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(One(parsed, "identity@id"), expected);
    EXPECT_EQ(One(parsed, "url"), expected);
    EXPECT_EQ(One(parsed, "data"), expected);
    EXPECT_EQ(One(parsed, "description"), expected);
  }
}

TEST(UsageLog, TheTaskCounterGoesPast16Bits) {
  UsageRun run{At(2026, 1, 1, 9, 0, 0), At(2026, 1, 1, 11, 0, 0), "me", {}};
  // 40000 is above 32767, the largest signed 16-bit number, so a counter of that width could not
  // give the last sequence number.
  run.tasks.resize(40000, UsageTask{0, At(2026, 1, 1, 9, 30, 0), "quorvane://a", {}});
  const std::string log = BuildUsageLog(run);
  EXPECT_NE(log.find("sequence=\"40000\""), std::string::npos);
  EXPECT_EQ(UsageSubject(run), "40000 task(s) in 120 minute(s)");
}

TEST(UsageLog, MinutesAreTheMinuteBoundariesCrossed) {
  struct Case {
    com::Date start, end;
    std::int64_t minutes;
  };
  // Seconds do not add up to minutes here. 10:00:59 to 10:01:00 is one second but crosses a
  // boundary and gives 1; 59 seconds inside one minute give 0; 23:59:30 to 00:01:10 crosses 00:00
  // and 00:01 and gives 2, across midnight.
  const Case cases[] = {
      {At(2026, 5, 1, 10, 0, 59), At(2026, 5, 1, 10, 1, 0), 1},
      {At(2026, 5, 1, 10, 0, 0), At(2026, 5, 1, 10, 0, 59), 0},
      {At(2026, 5, 1, 23, 59, 30), At(2026, 5, 2, 0, 1, 10), 2},
      {At(2026, 5, 1, 8, 0, 0), At(2026, 5, 1, 9, 30, 0), 90},
  };
  for (const Case& c : cases) EXPECT_EQ(RunMinutes(c.start, c.end), c.minutes) << com::FormatDate(c.start);
  // A type without a name of its own, such as 7, is written like -1.
  const std::pair<std::int32_t, const char*> types[] = {{0, "general"}, {1, "help"}, {-1, "none"}, {7, "none"}};
  for (const auto& [type, name] : types) EXPECT_EQ(TaskTypeName(type), name) << type;
}

// The host's side of the shut-down: History with two tasks (one with an action), the current
// identity, and the message queue.
class UsageShutdown : public ::testing::Test {
 protected:
  void SetUp() override {
    // Flags are words between bars; a single bar means that none is set, so the module logs.
    app->Set("Flags", com::Variant(std::string("|")));
    auto history = app->Child("Shell")->Child("History");
    history->Set("StartTime", com::Variant(At(2026, 2, 2, 8, 0, 0)));
    auto usage = history->Child("Usage");
    usage->Set("Count", com::Variant(std::int32_t{2}));
    // Counts from 1 as the host's collections do, so i also serves as the minute of the timestamp.
    // Only the first task has an action.
    for (int i = 1; i <= 2; ++i) {
      auto task = com::MakeObject<Fake>("task");
      task->Set("Type", com::Variant(std::int32_t{i == 1 ? 0 : 1}));
      task->Set("Timestamp", com::Variant(At(2026, 2, 2, 8, i, 0)));
      task->Set("Url", com::Variant(std::string(i == 1 ? "quorvane://donors/a]]>b" : "quorvane://help/contents")));
      auto actions = task->Child("Actions");
      actions->Set("Count", com::Variant(std::int32_t{i == 1 ? 1 : 0}));
      auto action = actions->Child("first");
      action->Set("Data", com::Variant(std::string("42")));
      action->Set("Description", com::Variant(std::string("Saved \"Ann\"")));
      // The same action is returned for any index; the Count set above is what tells the module
      // how many to read.
      actions->On("Item", [action](std::span<com::Variant>) { return V(action); });
      tasks.push_back(task);
    }
    // Turns the 1-based index into the vector's 0-based one, so Item(1) is tasks[0]. The vector is
    // looked up at the time of the call, so it must hold this host's tasks and no older ones.
    usage->On("Item", [this](std::span<com::Variant> a) { return V(tasks[a[0].Deref().ToInt32() - 1]); });
    app->Child("Preferences")->Child("Identities")->Child("Current")->Set("Id", com::Variant(std::string("{ID-1}")));
    message = com::MakeObject<Fake>("message");
    app->Child("Messages")->On("NewMessage", [this](std::span<com::Variant>) { return V(message); });
  }
  // Makes a new module for each call but keeps the same host, so calls recorded by the fakes add
  // up when a test terminates twice.
  com::HRESULT Terminate() {
    auto module = com::MakeObject<UsageModule>();
    module->Initialize(app.get(), context.get());
    return module->Terminate();
  }
  com::ComPtr<Fake> app = com::MakeObject<Fake>("App");
  com::ComPtr<Fake> context = testing_support::MakeFake();
  com::ComPtr<Fake> message;
  std::vector<com::ComPtr<Fake>> tasks;
};

TEST_F(UsageShutdown, TheRunIsQueuedAndTheExchangeAskedFor) {
  // A task that comes after the text was built is counted in the subject, read once the message
  // is made.
  auto usage = app->Child("Shell")->Child("History")->Child("Usage");
  // Takes the place of the handler from SetUp and raises Count from 2 to 3 in the middle of the
  // shut-down.
  app->Child("Messages")->On("NewMessage", [this, usage](std::span<com::Variant>) {
    usage->Set("Count", com::Variant(std::int32_t{3}));
    return V(message);
  });
  ASSERT_EQ(Terminate(), com::S_OK);
  EXPECT_EQ(message->Stored("Category").ToDisplayString(), "Usage");
  EXPECT_EQ(message->Stored("Subject").ToDisplayString().rfind("3 task(s) in ", 0), 0u);
  const Parsed body = Parse(message->Stored("Body").ToDisplayString());
  ASSERT_TRUE(body.ok);
  EXPECT_EQ(One(body, "identity@id"), "{ID-1}");
  EXPECT_EQ(One(body, "url"), "quorvane://donors/a]]>b");
  EXPECT_EQ(One(body, "description"), "Saved \"Ann\"");
  // The body still has two tasks while the subject says three: the text was built before the count
  // changed.
  EXPECT_EQ(body.values.count("task@type"), 2u);
  // Queued, then handed to the exchange, which sends when the computer is connected.
  auto messages = app->Child("Messages");
  EXPECT_EQ(messages->Child("OutBound")->CallsOf("Add").size(), 1u);
  EXPECT_EQ(messages->CallsOf("SendReceive").size(), 1u);
}

// BUILD mode logs nothing and succeeds; a module the host never initialized has no host to
// read, so its Terminate fails as any failing host call does, and nothing is queued.
TEST_F(UsageShutdown, BuildModeAndAnUninitializedModuleLogNothing) {
  app->Set("Flags", com::Variant(std::string("|debug|build|")));
  ASSERT_EQ(Terminate(), com::S_OK);
  // No call at all on Messages, so the run stopped before a message was even made.
  EXPECT_TRUE(app->Child("Messages")->calls.empty());
  app->Set("Flags", com::Variant(std::string("|debug|BUILD|")));  // the flag is matched as written
  ASSERT_EQ(Terminate(), com::S_OK);
  // Both runs used the same host, so a count of 1 shows that the first run queued nothing and the
  // second, with BUILD in capitals, was logged as usual.
  EXPECT_EQ(app->Child("Messages")->Child("OutBound")->CallsOf("Add").size(), 1u);
  auto never = com::MakeObject<UsageModule>();
  EXPECT_TRUE(com::Failed(never->Terminate()));
}

TEST_F(UsageShutdown, AFailingHostCallQueuesNothing) {
  // Each entry breaks one thing the module must read for the log: a task, or the identity. Both
  // have to stop the shut-down before anything is queued.
  const std::pair<const char*, std::function<void(Fake&)>> failures[] = {
      {"a task that cannot be read",
       [](Fake& host) {
         host.Child("Shell")->Child("History")->Child("Usage")->On(
             "Item", [](std::span<com::Variant>) -> com::Variant { throw com::ComError(com::E_FAIL, "History", "gone"); });
       }},
      {"no current identity",
       [](Fake& host) {
         host.Child("Preferences")->Child("Identities")->Value("Current", com::Variant::Nothing());
       }},
  };
  for (const auto& [what, fail] : failures) {
    SCOPED_TRACE(what);
    app = com::MakeObject<Fake>("App");  // a host of its own for each failure
    // SetUp appends to the vector, so without this Item(1) in the second round would return the
    // first round's task.
    tasks.clear();
    SetUp();
    // The failure has to be put in after SetUp, which would otherwise replace it with the working
    // answer.
    fail(*app);
    EXPECT_NE(Terminate(), com::S_OK);
    EXPECT_TRUE(app->Child("Messages")->Child("OutBound")->calls.empty());
  }
}

}  // namespace
}  // namespace qvbase
