// Task records: URL splitting, relative resolution, the task object's members and the
// action collection shared by copies.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tasks/Task.h"
#include "com/enum.h"
#include "com/late.h"

namespace quorvane {
namespace {

// The stored URL has its backslashes turned into slashes, while path and help key keep them. The
// help key is the path without its first character, so the path / leaves it empty. The host keeps
// its case and is compared without regard to it, which makes HELP a help task.
TEST(TaskRecordParse, AbsoluteUrls) {
  struct Case {
    const char* url;
    const char *scheme, *host, *path, *helpKey, *storedUrl;
    TaskTypeEnum type;
  } cases[] = {
      {"quorvane://donor/details-donor?id=5", "quorvane", "donor", "/details-donor", "details-donor",
       "quorvane://donor/details-donor?id=5", taskGeneral},
      {"quorvane://HELP/contents", "quorvane", "HELP", "/contents", "contents", "quorvane://HELP/contents", taskHelp},
      {"quorvane://donor/", "quorvane", "donor", "/", "", "quorvane://donor/", taskGeneral},
      {"http://example.org/a\\b.htm", "http", "example.org", "/a\\b.htm", "a\\b.htm", "http://example.org/a/b.htm",
       taskGeneral},
  };
  for (const auto& c : cases) {
    auto t = TaskRecord::Create();
    ASSERT_EQ(t->Parse(c.url, nullptr), com::S_OK) << c.url;
    EXPECT_EQ(t->scheme(), c.scheme) << c.url;
    EXPECT_EQ(t->host(), c.host) << c.url;
    EXPECT_EQ(t->path(), c.path) << c.url;
    EXPECT_EQ(t->helpKey(), c.helpKey) << c.url;
    EXPECT_EQ(t->url(), c.storedUrl) << c.url;
    EXPECT_EQ(t->type(), c.type) << c.url;
    // An absolute URL without a query still gets a query string object, just an empty one.
    ASSERT_NE(t->queryString(), nullptr);
  }
  auto t = TaskRecord::Create();
  t->Parse("quorvane://donor/details-donor?id=5", nullptr);
  EXPECT_EQ(t->queryString()->Find("id")->strings(), std::vector<std::string>{"5"});
}

// Covers the two ways on when a text cannot be split: with a caller it is resolved against the
// caller, without one it is stored as it stands.
TEST(TaskRecordParse, RelativeAndUnsplittableTexts) {
  auto caller = TaskRecord::Create();
  caller->Parse("quorvane://HELP/folder/page.htm", nullptr);

  auto relative = TaskRecord::Create();
  // The caller's path /folder/page.htm is cut after its last separator, which leaves /folder/ to
  // put before other.htm. Scheme, host and type are taken from the caller.
  ASSERT_EQ(relative->Parse("other.htm", caller), com::S_OK);
  EXPECT_EQ(relative->path(), "/folder/other.htm");
  EXPECT_EQ(relative->url(), "quorvane://HELP/folder/other.htm");
  EXPECT_EQ(relative->host(), "HELP");
  EXPECT_EQ(relative->scheme(), "quorvane");
  EXPECT_EQ(relative->type(), taskHelp);
  EXPECT_EQ(relative->caller(), caller);

  auto bare = TaskRecord::Create();
  ASSERT_EQ(bare->Parse("page.htm", nullptr), com::S_OK);
  EXPECT_EQ(bare->url(), "page.htm");
  EXPECT_EQ(bare->path(), "page.htm");
  EXPECT_TRUE(bare->host().empty() && bare->scheme().empty());
  // Parse returns before it creates a query string in this case, so code that reads the record
  // directly has to expect null.
  EXPECT_EQ(bare->queryString(), nullptr);
  auto task = com::MakeObject<Task>(bare);
  EXPECT_EQ(com::Get(com::Get(com::Variant(task), "QueryString"), "Count").ToInt32(), 0)
      << "a task without a query string answers the shared empty one";

  EXPECT_EQ(TaskRecord::Create()->Parse("", nullptr), com::S_FALSE);
}

// The split fails only when one of the cracker's parts does not fit, never for the length of
// the whole text; the type asks for the host alone.
TEST(TaskRecordParse, ALongUrlIsSplitByItsParts) {
  // The caller is what makes a failed split visible: the whole URL would be resolved against /list
  // and the host would no longer be followed by the expected path.
  auto caller = TaskRecord::Create();
  caller->Parse("quorvane://donor/list", nullptr);
  const std::string path = "/details-donor/" + std::string(2000, 'p');
  const std::string ids(3800, '7');
  // Each part stays within its 4,096 limit: the path has 15 + 2,000 = 2,015 characters and the
  // query 4 + 3,800 + 5 + 200 = 4,009. Together with the 16 of scheme and host, the text has
  // 6,040.
  const std::string url = "quorvane://donor" + path + "?id=" + ids + "&tab=" + std::string(200, 'x');
  ASSERT_GT(url.size(), 6000u);
  auto t = TaskRecord::Create();
  ASSERT_EQ(t->Parse(url, caller), com::S_OK);
  EXPECT_EQ(t->host(), "donor");
  EXPECT_TRUE(t->path() == path);
  EXPECT_TRUE(t->url() == url);
  EXPECT_TRUE(t->queryString()->Find("id")->strings() == std::vector<std::string>{ids});

  auto tooLong = TaskRecord::Create();
  // The query of over 4,100 characters makes the split fail. Parse still answers S_OK, because it
  // takes the text as a name in the caller's folder /, which explains the slash before the scheme.
  ASSERT_EQ(tooLong->Parse("quorvane://donor/x?q=" + std::string(4100, 'q'), caller), com::S_OK);
  EXPECT_EQ(tooLong->path().rfind("/quorvane://donor/x?q=", 0), 0u) << "an extra part past 4,096 is relative";

  // A help caller tells the two outcomes apart: taskGeneral can come only from the URL's own host,
  // taskHelp here only from the caller.
  auto help = TaskRecord::Create();
  help->Parse("quorvane://help/x", nullptr);
  const std::string longPath = "quorvane://donor/" + std::string(5000, 'p');
  // One character above the host limit of 255, so the URL's host is not used and the caller
  // decides.
  const std::string longHost = "quorvane://" + std::string(256, 'h') + "/x";
  EXPECT_EQ(TaskTypeOfUrl(&longPath, help.get()), taskGeneral) << "only the host has to fit";
  EXPECT_EQ(TaskTypeOfUrl(&longHost, help.get()), taskHelp);
}

TEST(TaskTypeOfUrl, ByHostOrCaller) {
  auto help = TaskRecord::Create();
  help->Parse("quorvane://help/x", nullptr);
  std::string app = "quorvane://Help/contents", general = "http://x/y", relative = "y.htm";
  EXPECT_EQ(TaskTypeOfUrl(nullptr, nullptr), taskNone);
  EXPECT_EQ(TaskTypeOfUrl(&app, nullptr), taskHelp);
  EXPECT_EQ(TaskTypeOfUrl(&general, help.get()), taskGeneral);
  EXPECT_EQ(TaskTypeOfUrl(&relative, help.get()), taskHelp);
  EXPECT_EQ(TaskTypeOfUrl(&relative, nullptr), taskNone);
}

// Task objects are thin views of a record: what is set through one is seen through another on the
// same record. Only the timestamp belongs to the object itself.
TEST(TaskObject, CallerAndSharedRecordState) {
  auto first = TaskRecord::Create();
  first->Parse("quorvane://donor/list", nullptr);
  auto second = TaskRecord::Create();
  // The caller is kept although the URL is absolute and needs none to be resolved.
  second->Parse("quorvane://donor/details", first);

  auto lone = com::MakeObject<Task>(first);
  EXPECT_EQ(lone->Caller().hr, com::E_FAIL);
  EXPECT_FALSE(lone->HasCaller().value.ToBool());
  auto opened = com::MakeObject<Task>(second);
  EXPECT_TRUE(opened->HasCaller().value.ToBool());
  EXPECT_EQ(com::Get(com::Variant(opened->Caller().value), "Url").ToString(), "quorvane://donor/list");

  auto a = com::MakeObject<Task>(second);
  // The clock counts whole seconds: the second object is made in a later one.
  const double made = a->Timestamp().value.days;
  while (LocalNow().days == made) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto b = com::MakeObject<Task>(second);
  EXPECT_GT(b->Timestamp().value.days, made) << "each object has the time it was made";
  EXPECT_EQ(a->Timestamp().value.days, made);
  // Written through `a` and read through `b`: both values live in the shared record.
  com::Put(com::Variant(a), "Userdata", "kept");
  com::Put(com::Variant(a), "HelpKey", "key");
  EXPECT_EQ(com::Get(com::Variant(b), "Userdata").ToString(), "kept");
  EXPECT_EQ(com::Get(com::Variant(b), "HelpKey").ToString(), "key");

  // An object without a record can be made, but reading its members answers E_UNEXPECTED.
  auto empty = com::MakeObject<Task>();
  EXPECT_EQ(empty->Url().hr, com::E_UNEXPECTED);
  EXPECT_EQ(empty->ActionsMember().hr, com::E_UNEXPECTED);
}

// The action list's Item is its default member; the task list has none.
TEST(HostCollections, OnlyTheActionListHasADefaultMember) {
  auto record = TaskRecord::Create();
  record->Parse("quorvane://donor/list", nullptr);
  auto tasks = com::MakeObject<Tasks>();
  ASSERT_EQ(tasks->Add(com::MakeObject<Task>(record).get()), com::S_OK);
  // The action list exists from the record's construction, so no check for null is needed before
  // adding.
  record->actions()->Add("d", "first");
  struct Case {
    com::IDispatch* list;
    com::HRESULT byDefault;
  } cases[] = {{record->actions(), com::S_OK}, {tasks.get(), com::DISP_E_MEMBERNOTFOUND}};
  for (const auto& c : cases) {
    com::Variant index(std::int32_t{1}), out;
    // Calls the default member by its number, which a lookup by the name Item would bypass. The
    // check after it shows that Item is reachable by name on both lists.
    EXPECT_EQ(c.list->Invoke(com::DISPID_VALUE, com::DISPATCH_PROPERTYGET, std::span(&index, 1), &out, nullptr),
              c.byDefault);
    EXPECT_TRUE(com::Get(com::Variant(com::ComPtr<com::IDispatch>(c.list)), "Item", 1).IsObject());
  }
}

TEST(Actions, PositionsSnapshotsAndSharingByCopies) {
  auto task = TaskRecord::Create();
  task->Parse("quorvane://donor/list", nullptr);
  auto copy = TaskRecord::Create();
  // Copied before any action is added. CopyFrom shares the Actions object instead of copying its
  // items, so both later additions show up in the copy.
  copy->CopyFrom(*task);
  com::Variant actions(com::ComPtr<com::IDispatch>(task->actions()));
  com::Call(actions, "Add", "d1", "first");
  // Taken between the two additions, so it covers d1 only.
  auto before = com::EnumeratorOf(actions);
  com::Call(actions, "Add", "d2", "second");

  EXPECT_EQ(copy->actions()->Count(), 2) << "copies of a task show the same actions";
  EXPECT_EQ(com::Get(com::Get(actions, "Item", 1), "Description").ToString(), "first");
  // With two actions the valid positions are 1 and 2; 0 and 3 are the nearest ones outside.
  EXPECT_EQ(task->actions()->Item(0).hr, com::E_INVALIDARG);
  EXPECT_EQ(task->actions()->Item(3).hr, com::E_INVALIDARG);
  int seen = 0;
  com::Variant item;
  std::uint32_t fetched = 0;
  while (before->Next(1, &item, &fetched) == com::S_OK && fetched == 1) ++seen;
  EXPECT_EQ(seen, 1) << "an enumerator taken before Add does not see the new action";
}

}  // namespace
}  // namespace quorvane
