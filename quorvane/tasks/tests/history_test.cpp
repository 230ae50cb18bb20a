// The task queues and the history object over them, with a shell that runs tasks by pushing
// them, as the real shell does, and can refuse a move.
#include <gtest/gtest.h>

#include "tasks/History.h"
#include "com/late.h"

namespace quorvane {
namespace {

// Navigate creates the task, drops its level's forward queue and hands it to RunTask, which logs
// the URL and then pushes the task or marks it as not kept. The level comes from the task's type,
// so a URL with the host help lands on level 1 and the others on level 0. Going back or forward
// reaches RunTask too, so `ran` lists these moves as well.
class RecordingShell : public HostShell {
 public:
  com::HRESULT NotifyNavigate(const std::string&, const com::Variant&) override {
    // S_FALSE is the refusal. It is a success code, so the history has to compare with S_OK to
    // notice it.
    return refuse ? com::S_FALSE : com::S_OK;
  }
  com::HRESULT RunTask(const TaskPtr& task, bool save) override {
    ran.push_back(task->url());
    // PushBack's own result is dropped: its S_FALSE for a URL already on top does not make the run
    // fail.
    if (save) queues.PushBack(task, TaskQueueContainer::LevelOf(*task));
    else task->setNotKept(true);
    return com::S_OK;
  }
  com::HRESULT UpdateNavigationButtons(const TaskPtr&) override { return com::S_OK; }
  com::HRESULT Navigate(const std::string& url, const com::Variant&) override {
    TaskPtr task;
    com::HRESULT hr = queues.CreateTask(url, nullptr, task);
    // Leaves on S_FALSE as well as on failures, before the task is dereferenced below.
    if (hr != com::S_OK) return hr;
    // Done here and not in RunTask, because GoBack also ends in RunTask and must leave the forward
    // queue filled for GoForward.
    queues.ClearForward(TaskQueueContainer::LevelOf(*task));
    return RunTask(task, keep);
  }
  TaskQueueContainer& Queues() override { return queues; }
  com::HRESULT RequestClose(bool, bool) override { return com::S_OK; }
  void DestroyShell() override {}
  com::HRESULT OpenBrowserWindow(const std::string&) override { return com::E_NOTIMPL; }

  TaskQueueContainer queues;
  std::vector<std::string> ran;
  bool refuse = false;
  // When false, Navigate still makes the task pending through CreateTask, but the back queue never
  // gets it.
  bool keep = true;
};

class HistoryTest : public ::testing::Test {
 protected:
  // Reads level 0 only, so a help task never shows up here. Any result other than S_OK gives
  // "(none)".
  std::string Current() {
    auto t = history->CurrentTask();
    return t.hr == com::S_OK ? com::Get(com::Variant(t.value), "Url").ToString() : "(none)";
  }
  bool CanGoBack() { return history->CanGoBack().value.ToBool(); }
  // Must stay above `history`, which is built from this object's address; members are destroyed in
  // reverse order, so the history's reference goes first.
  RecordingShell shell;
  com::ComPtr<History> history = com::MakeObject<History>(&shell, com::MakeObject<Tasks>(), "quorvane://startpage");
  const com::Variant none = com::Variant::Missing();
};

// The comparison is on the exact text: the second m/a is refused with S_FALSE, while m/A counts as
// another task, which leaves two entries.
TEST_F(HistoryTest, PushSkipsTheSameUrlButNotAnotherCase) {
  auto a = TaskRecord::Create(), again = TaskRecord::Create(), upper = TaskRecord::Create();
  a->Parse("quorvane://m/a", nullptr);
  again->Parse("quorvane://m/a", nullptr);
  upper->Parse("quorvane://m/A", nullptr);
  EXPECT_EQ(shell.queues.PushBack(a, 0), com::S_OK);
  EXPECT_EQ(shell.queues.PushBack(again, 0), com::S_FALSE);
  EXPECT_EQ(shell.queues.PushBack(upper, 0), com::S_OK);
  EXPECT_EQ(shell.queues.BackSize(0), 2u);
}

// Guards against a size cap on the back queue or the usage collection: with one, the oldest
// entries would be gone after 1,200 additions.
TEST_F(HistoryTest, ALongSessionKeepsEveryTaskItRan) {
  constexpr std::size_t pushes = 1200;
  for (std::size_t i = 0; i < pushes; ++i) {
    auto t = TaskRecord::Create();
    t->Parse("quorvane://m/t" + std::to_string(i), nullptr);
    ASSERT_EQ(shell.queues.PushBack(t, 0), com::S_OK);
  }
  EXPECT_EQ(shell.queues.BackSize(0), pushes);
  EXPECT_EQ(shell.queues.BackSize(1), 0u);
  auto now = TaskRecord::Create();
  now->Parse("quorvane://m/now", nullptr);
  // The pending URL is one that was never pushed, so no entry matches it on the way down to t0.
  // ClearTo keeps its target, so 1,200 entries shrink to one.
  shell.queues.SetPending(0, now);
  EXPECT_EQ(shell.queues.ClearTo("quorvane://m/t0", 0), com::S_OK) << "the first task is still below the others";
  EXPECT_EQ(shell.queues.BackSize(0), 1u);
  // The usage collection likewise: the first task of the session is still its first item.
  auto usage = com::MakeObject<Tasks>();
  auto first = TaskRecord::Create();
  first->Parse("quorvane://m/first", nullptr);
  ASSERT_EQ(usage->Add(com::MakeObject<Task>(first).get()), com::S_OK);
  // The other items are task objects without a record. Positions count from 1, so Item(1) is the
  // one added first.
  for (std::size_t i = 1; i < pushes; ++i) ASSERT_EQ(usage->Add(com::MakeObject<Task>().get()), com::S_OK);
  EXPECT_EQ(usage->Count(), static_cast<std::int32_t>(pushes));
  EXPECT_EQ(com::Get(com::Variant(com::ComPtr<com::IDispatch>(usage->Item(1).value.get())), "Url").ToString(),
            "quorvane://m/first");
}

// Back queue by step: {A} after the first Navigate, {A, B} after the second, {A} after GoBack with
// B in the forward queue. GoForward then runs B again and leaves nothing ahead, so a second one
// answers S_FALSE.
TEST_F(HistoryTest, BackThenForward) {
  shell.Navigate("quorvane://m/A", none);
  EXPECT_FALSE(CanGoBack()) << "only the pending task is in the back queue";
  EXPECT_EQ(history->GoBack(none).hr, com::S_FALSE);
  shell.Navigate("quorvane://m/B", none);
  EXPECT_TRUE(CanGoBack());

  EXPECT_EQ(history->GoBack(none).hr, com::S_OK);
  EXPECT_EQ(Current(), "quorvane://m/A");
  EXPECT_EQ(shell.queues.ForwardSize(0), 1u);
  EXPECT_EQ(shell.queues.BackSize(0), 1u) << "A is pushed again when the shell runs it";

  EXPECT_EQ(history->GoForward(none).hr, com::S_OK);
  EXPECT_EQ(Current(), "quorvane://m/B");
  EXPECT_EQ(history->GoForward(none).hr, com::S_FALSE);
  EXPECT_EQ(shell.ran, (std::vector<std::string>{"quorvane://m/A", "quorvane://m/B", "quorvane://m/A", "quorvane://m/B"}));
}

// GoBack answers S_OK even when the shell refuses, so a caller can tell only from the current task
// that nothing moved.
TEST_F(HistoryTest, ARefusedMoveChangesNothing) {
  shell.Navigate("quorvane://m/A", none);
  shell.Navigate("quorvane://m/B", none);
  shell.refuse = true;
  EXPECT_EQ(history->GoBack(none).hr, com::S_OK);
  EXPECT_EQ(Current(), "quorvane://m/B");
  EXPECT_EQ(shell.queues.ForwardSize(0), 0u);
}

TEST_F(HistoryTest, ClearToAndClear) {
  shell.Navigate("quorvane://m/A", none);
  EXPECT_EQ(history->ClearTo("quorvane://m/Z").hr, com::E_UNEXPECTED);
  EXPECT_EQ(shell.queues.BackSize(0), 1u) << "stops at the pending task";
  // The back queue is now {A, B, C}. ClearTo B drops C and keeps B itself, which leaves two.
  for (const char* u : {"quorvane://m/B", "quorvane://m/C"}) shell.Navigate(u, none);
  EXPECT_EQ(history->ClearTo("quorvane://m/B").hr, com::S_OK);
  EXPECT_EQ(shell.queues.BackSize(0), 2u);

  EXPECT_EQ(history->Clear().hr, com::S_OK);
  EXPECT_EQ(shell.queues.BackSize(0), 0u);
  EXPECT_EQ(Current(), "quorvane://m/C") << "Clear keeps the pending task";
}

// The caller of details is a task marked as not kept, so Return passes over it and takes list, the
// entry under details in the back queue.
TEST_F(HistoryTest, ReturnFromATaskOpenedFromOneNotKept) {
  shell.Navigate("quorvane://m/list", none);
  shell.keep = false;
  shell.Navigate("quorvane://m/transient", none);  // runs, but is not kept
  shell.keep = true;
  TaskPtr transient;
  // The transient task is not in the back queue, but it is still the pending one, which is how the
  // test gets hold of it.
  shell.queues.GetPending(0, transient);
  TaskPtr details;
  // Called directly because the shell's Navigate hands over a null caller, and this test needs the
  // transient task as caller.
  shell.queues.CreateTask("quorvane://m/details", transient, details);
  shell.RunTask(details, true);

  EXPECT_EQ(history->Return(none).hr, com::S_OK);
  EXPECT_EQ(Current(), "quorvane://m/list") << "goes to the task below the current one";
}

// Return is tried from details and Cancel from edit, which is opened only after the Return. Both
// must make list the current task again.
TEST_F(HistoryTest, ReturnAndCancelGoToTheCaller) {
  shell.Navigate("quorvane://m/list", none);
  shell.Navigate("quorvane://m/details", none);
  EXPECT_EQ(history->Return(none).hr, com::S_OK);
  EXPECT_EQ(Current(), "quorvane://m/list");

  shell.Navigate("quorvane://m/edit", none);
  EXPECT_EQ(history->Cancel(none).hr, com::S_OK);
  EXPECT_EQ(Current(), "quorvane://m/list");
}

// Level 0 holds only A, so there is nothing to go back to, however many help tasks were run after
// it.
TEST_F(HistoryTest, HelpTasksStayOnTheirOwnLevel) {
  shell.Navigate("quorvane://m/A", none);
  shell.Navigate("quorvane://help/contents", none);
  shell.Navigate("quorvane://help/search", none);
  EXPECT_FALSE(CanGoBack());
  EXPECT_EQ(Current(), "quorvane://m/A");
  EXPECT_EQ(shell.queues.BackSize(1), 2u);
}

TEST_F(HistoryTest, RestorePreviousUndoesTheLastCreate) {
  shell.Navigate("quorvane://m/A", none);
  TaskPtr b;
  // B becomes pending without being run or pushed. RestorePrevious puts back A, the pending task
  // that this call replaced.
  shell.queues.CreateTask("quorvane://m/B", nullptr, b);
  EXPECT_EQ(shell.queues.RestorePrevious(), com::S_OK);
  EXPECT_EQ(Current(), "quorvane://m/A");
}

// After Detach the members answer E_UNEXPECTED, although the shell itself still exists here.
TEST_F(HistoryTest, DetachedHistoryAnswersUnexpected) {
  history->Detach();
  EXPECT_EQ(history->GoBack(none).hr, com::E_UNEXPECTED);
  EXPECT_EQ(history->CurrentTask().hr, com::E_UNEXPECTED);
}

}  // namespace
}  // namespace quorvane
