// The marshalling proxy: calls from other threads run on the UI thread, by-reference
// arguments come back, errors keep their information, objects cross only as proxies, the
// object is released on the UI thread, and a worker can walk a UI collection.
#include "com/marshal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "com/collection.h"
#include "com/dispatch.h"
#include "com/enum.h"
#include "com/late.h"

namespace com {
namespace {

class Window final : public Object {
 public:
  explicit Window(std::thread::id* destroyedOn = nullptr) : destroyedOn_(destroyedOn) {}
  ~Window() override {
    if (destroyedOn_) *destroyedOn_ = std::this_thread::get_id();
  }

  std::string Where() {
    ranOn = std::this_thread::get_id();
    return "ran";
  }
  void Fill(Variant& out) { out = "filled"; }
  void Twice(std::int32_t& n) { n *= 2; }
  void Fail() { Raise(1001, "Window.Fail", "Donor not found"); }
  ComPtr<Window> Child() {
    if (!child_) child_ = MakeObject<Window>();
    return child_;
  }
  bool IsChild(IDispatch* obj) { return obj && obj == static_cast<IDispatch*>(child_.get()); }

  const DispatchTable& Table() const override {
    static const auto table = DispatchTable::Build<Window>("Window")
        .Method("Where", &Window::Where)
        .Method("Fill", &Window::Fill)
        .Method("Twice", &Window::Twice)
        .Method("Fail", &Window::Fail)
        .Get("Child", &Window::Child)
        .Method("IsChild", &Window::IsChild)
        .Done();
    return table;
  }

  std::thread::id ranOn;

 private:
  std::thread::id* destroyedOn_;
  ComPtr<Window> child_;
};

class MarshalTest : public ::testing::Test {
 protected:
  // The window is made on the UI thread; the test thread holds only the proxy.
  void SetUp() override {
    RunOnUi(ui_, [&] {
      auto w = MakeObject<Window>(&destroyedOn_);
      window_ = w.get();
      proxy_ = MarshalToUi(w.get(), ui_);
    });
  }
  void TearDown() override {
    proxy_.reset();
    RunOnUi(ui_, [] {});  // lets the posted release run
  }

  std::thread::id destroyedOn_;  // before ui_: written by tasks the dispatcher may still run
  ThreadQueueDispatcher ui_;
  Window* window_ = nullptr;  // alive while proxy_ is
  ComPtr<IDispatch> proxy_;
};

TEST_F(MarshalTest, CallsFromOtherThreadsRunOnTheUiThread) {
  ASSERT_NE(std::this_thread::get_id(), ui_.ThreadId());
  EXPECT_EQ(Call(proxy_, "Where").ToString(), "ran");
  EXPECT_EQ(window_->ranOn, ui_.ThreadId());

  window_->ranOn = {};
  std::thread worker([&] {
    EXPECT_TRUE(HasMember(proxy_.get(), "where"));
    EXPECT_FALSE(HasMember(proxy_.get(), "Nope"));
    Call(proxy_, "Where");
  });
  worker.join();
  EXPECT_EQ(window_->ranOn, ui_.ThreadId());

  // Already on the UI thread: the call runs directly (no deadlock).
  window_->ranOn = {};
  RunOnUi(ui_, [&] { Call(proxy_, "Where"); });
  EXPECT_EQ(window_->ranOn, ui_.ThreadId());
}

TEST_F(MarshalTest, ByReferenceArgumentsAreWrittenBack) {
  Variant text;
  Call(proxy_, "Fill", Ref(text));
  EXPECT_EQ(text.ToString(), "filled");
  Variant n(21);
  Call(proxy_, "Twice", Ref(n));
  EXPECT_EQ(n.ToInt32(), 42);
}

TEST_F(MarshalTest, ErrorInformationComesBack) {
  try {
    Call(proxy_, "Fail");
    ADD_FAILURE() << "no error";
  } catch (const ComError& e) {
    EXPECT_EQ(e.number(), 1001);
    EXPECT_EQ(e.source(), "Window.Fail");
    EXPECT_EQ(e.description(), "Donor not found");
  }

  ClearErrorInfo();
  ExcepInfo excep;
  EXPECT_EQ(proxy_->Invoke(DispIdOf(proxy_.get(), "Fail"), DISPATCH_METHOD, {}, nullptr, &excep), DISP_E_EXCEPTION);
  EXPECT_EQ(excep.scode, HResultFromErrorNumber(1001));
  EXPECT_EQ(excep.description, "Donor not found");
  auto info = TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, "Donor not found");
  RunOnUi(ui_, [] { EXPECT_FALSE(TakeErrorInfo()); });  // moved, not left on the UI thread

  EXPECT_THROW(RunOnUi(ui_, [] { throw ComError(E_ABORT); }), ComError);
}

TEST_F(MarshalTest, ObjectsCrossAsProxiesAndComeBackAsThemselves) {
  Variant child = Get(proxy_, "Child");
  ASSERT_TRUE(child.IsObject());
  Window* raw = nullptr;
  RunOnUi(ui_, [&] { raw = window_->Child().get(); });
  EXPECT_NE(child.RawDispatch(), static_cast<IDispatch*>(raw));

  Call(child, "Where");
  EXPECT_EQ(raw->ranOn, ui_.ThreadId());
  EXPECT_TRUE(Call(proxy_, "IsChild", child).ToBool());  // unwrapped on the UI thread
}

TEST_F(MarshalTest, ObjectIsReleasedOnTheUiThread) {
  proxy_.reset();
  RunOnUi(ui_, [] {});
  EXPECT_EQ(destroyedOn_, ui_.ThreadId());
}

TEST_F(MarshalTest, WorkerWalksAUiCollection) {
  ComPtr<IDispatch> list;
  Window* first = nullptr;
  RunOnUi(ui_, [&] {
    auto c = MakeObject<Collection>();
    auto w = MakeObject<Window>();
    first = w.get();
    c->Add(Variant(w));
    c->Add(Variant(MakeObject<Window>()));
    list = MarshalToUi(c.get(), ui_);
  });
  std::vector<Variant> items = Items(Variant(list));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_NE(items[0].RawDispatch(), static_cast<IDispatch*>(first));
  Call(items[0], "Where");
  EXPECT_EQ(first->ranOn, ui_.ThreadId());
  items.clear();
  list.reset();
  RunOnUi(ui_, [] {});
}

}  // namespace
}  // namespace com
