// Connection points: delivery order, Unadvise (also during delivery), sinks without the
// member, failing sinks, shared by-reference arguments, and who keeps sinks alive.
#include "com/connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/late.h"

namespace com {
namespace {

using Log = std::vector<std::string>;

// Handlers add to a log shared by the test's sinks, so the order of its entries is the order of
// delivery. The public fields are set by a test to make a handler call back into the point, fail,
// or veto through its argument.
class Sink final : public Object {
 public:
  // The sink keeps bare pointers, so the log and the counter must outlive it; a null counter means
  // destruction goes uncounted.
  Sink(std::string name, Log* log, int* destroyed = nullptr)
      : name_(std::move(name)), log_(log), destroyed_(destroyed) {}
  ~Sink() override {
    if (destroyed_) ++*destroyed_;
  }

  void Changed(const Variant& v) {
    log_->push_back(name_ + ":" + v.ToString());
    // The entry is written before raising, so a sink that fails still shows in the log.
    if (raise) Raise(raise, name_, name_ + " broke");
    if (onChanged) onChanged();
  }
  void Closing(bool& cancel) {
    // Logs the value as it arrives, before this sink's own vote, which shows what earlier sinks
    // left in it.
    log_->push_back(name_ + (cancel ? ":cancelled" : ":open"));
    // Or-ing the vote in keeps an earlier sink's veto when this one has none.
    cancel = cancel || vetoes;
  }
  void Touch(Variant& v) {
    log_->push_back(name_ + ":" + v.ToString());
    // Overwrites the argument after logging it: if sinks shared one copy, the next would log
    // "tampered".
    v = "tampered";
  }

  const DispatchTable& Table() const override {
    static const auto table = DispatchTable::Build<Sink>("Sink")
        .Method("Changed", &Sink::Changed)
        .Method("Closing", &Sink::Closing)
        .Method("Touch", &Sink::Touch)
        .Done();
    return table;
  }

  std::function<void()> onChanged;
  std::int32_t raise = 0;
  bool vetoes = false;

 private:
  std::string name_;
  Log* log_;
  int* destroyed_;
};

// A sink with none of the events.
class Deaf final : public Object {};

// An index names the same sink in sinks and cookies. The log is declared first and so destroyed
// last, after the point and the sinks that write to it.
struct Fixture {
  Log log;
  ConnectionPoint point;
  std::vector<ComPtr<Sink>> sinks;
  std::vector<std::uint32_t> cookies;

  explicit Fixture(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      sinks.push_back(MakeObject<Sink>(n, &log));
      // Makes the slot that Advise then fills by reference.
      cookies.push_back(0);
      EXPECT_EQ(point.Advise(sinks.back().get(), cookies.back()), S_OK);
    }
  }
};

TEST(ConnectionTest, FiresInAdviseOrderUntilUnadvised) {
  Fixture f{"A", "B", "C"};
  EXPECT_EQ(f.point.Fire("Changed", 5), S_OK);
  EXPECT_EQ(f.log, (Log{"A:5", "B:5", "C:5"}));

  EXPECT_EQ(f.point.Unadvise(f.cookies[1]), S_OK);
  f.log.clear();
  // The sinks share one class and table, so the number looked up on A fits C as well.
  EXPECT_EQ(f.point.Fire(DispIdOf(f.sinks[0].get(), "Changed"), 6), S_OK);  // by DISPID
  EXPECT_EQ(f.log, (Log{"A:6", "C:6"}));

  EXPECT_EQ(f.point.Unadvise(f.cookies[1]), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(f.point.Unadvise(0), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(f.point.Unadvise(12345), CONNECT_E_NOCONNECTION);
  std::uint32_t cookie = 7;
  // A null sink is refused and adds nothing: A and C make the count of 2.
  EXPECT_EQ(f.point.Advise(nullptr, cookie), E_POINTER);
  EXPECT_EQ(f.point.SinkCount(), 2u);
}

TEST(ConnectionTest, SinkWithoutTheMemberIsSkipped) {
  Fixture f{"A"};
  auto deaf = MakeObject<Deaf>();
  std::uint32_t cookie = 0;
  ASSERT_EQ(f.point.Advise(deaf.get(), cookie), S_OK);
  // C is advised after the deaf sink, so its entry proves that skipping a sink does not end the
  // delivery.
  f.sinks.push_back(MakeObject<Sink>("C", &f.log));
  ASSERT_EQ(f.point.Advise(f.sinks.back().get(), cookie), S_OK);

  EXPECT_EQ(f.point.Fire("Changed", 1), S_OK);
  EXPECT_EQ(f.point.Fire("NoSuchEvent"), S_OK);
  EXPECT_EQ(f.log, (Log{"A:1", "C:1"}));
}

TEST(ConnectionTest, SinksUnadvisedDuringDeliveryGetNoMoreCallsAndNewOnesWaitForTheNext) {
  Fixture f{"A", "B", "C"};
  auto late = MakeObject<Sink>("D", &f.log);
  // Runs inside Fire, on A's turn. The fixture's own references keep A and B alive after they are
  // unadvised here, so A's handler can finish.
  f.sinks[0]->onChanged = [&] {
    f.point.Unadvise(f.cookies[1]);  // B, still to come
    f.point.Unadvise(f.cookies[0]);  // A itself, while it runs
    std::uint32_t cookie = 0;
    f.point.Advise(late.get(), cookie);
  };
  EXPECT_EQ(f.point.Fire("Changed", 1), S_OK);
  EXPECT_EQ(f.log, (Log{"A:1", "C:1"}));
  f.log.clear();
  EXPECT_EQ(f.point.Fire("Changed", 2), S_OK);
  EXPECT_EQ(f.log, (Log{"C:2", "D:2"}));
}

TEST(ConnectionTest, FailingSinkDoesNotStopTheRestAndTheFirstFailureIsAnswered) {
  Fixture f{"A", "B", "C"};
  f.sinks[0]->raise = 1000;
  f.sinks[1]->raise = 1001;
  std::vector<Variant> args{Variant("x")};
  ExcepInfo excep;
  // Drops any error left on record, so the one taken below must come from this Fire.
  ClearErrorInfo();
  EXPECT_EQ(f.point.FireWith("Changed", args, &excep), HResultFromErrorNumber(1000));
  EXPECT_EQ(f.log, (Log{"A:x", "B:x", "C:x"}));
  EXPECT_EQ(excep.scode, HResultFromErrorNumber(1000));
  EXPECT_EQ(excep.source, "A");
  EXPECT_EQ(excep.description, "A broke");
  // The first failure is answered three ways: the result code, the ExcepInfo and the recorded
  // error info. B's later 1001 must replace none of them.
  auto info = TakeErrorInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->description, "A broke");
}

TEST(ConnectionTest, ByReferenceArgumentsAreSharedAndByValueOnesCopiedPerSink) {
  Fixture f{"A", "B", "C"};
  // A and B both see false and log open; B then sets the shared flag, so C logs cancelled and the
  // caller's variable ends true.
  f.sinks[1]->vetoes = true;
  Variant cancel(false);
  EXPECT_EQ(f.point.Fire("Closing", Ref(cancel)), S_OK);
  EXPECT_EQ(f.log, (Log{"A:open", "B:open", "C:cancelled"}));
  EXPECT_TRUE(cancel.ToBool());

  f.log.clear();
  EXPECT_EQ(f.point.Fire("Touch", "original"), S_OK);
  EXPECT_EQ(f.log, (Log{"A:original", "B:original", "C:original"}));
}

TEST(ConnectionTest, PointHoldsSinksUntilUnadviseAndConnectionOutlivesThePoint) {
  Log log;
  int destroyed = 0;
  auto point = std::make_unique<ConnectionPoint>();

  std::uint32_t cookie = 0;
  {
    auto sink = MakeObject<Sink>("A", &log, &destroyed);
    // Once the block ends, the point's reference is the one keeping the sink alive.
    ASSERT_EQ(point->Advise(sink.get(), cookie), S_OK);
  }
  EXPECT_EQ(destroyed, 0);
  point->Unadvise(cookie);
  EXPECT_EQ(destroyed, 1);

  {
    // The temporary reference from MakeObject is gone after this statement, so the sink lives on
    // through the connection.
    Connection scoped = point->Connect(MakeObject<Sink>("B", &log, &destroyed).get());
    EXPECT_TRUE(scoped.Connected());
  }
  EXPECT_EQ(destroyed, 2);  // the Connection's end unadvised it
  EXPECT_EQ(point->SinkCount(), 0u);

  Connection outliving = point->Connect(MakeObject<Sink>("C", &log, &destroyed).get());
  // Destroying the point releases C, and the Connection has to notice that its point is gone.
  point.reset();
  EXPECT_EQ(destroyed, 3);
  EXPECT_FALSE(outliving.Connected());
  outliving.Disconnect();  // the point is gone: nothing to do
}

}  // namespace
}  // namespace com
