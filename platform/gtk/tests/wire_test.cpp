// The bridge's wire format without WebKit: messages survive encoding, malformed frames from a
// web process are refused rather than trusted, and reads give up at their deadline.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "wire.h"

namespace gtk::wire {
namespace {

// The values are picked to break a careless encoder: most fields hold something other than their
// default, so a field left out of the frame shows up as a difference in MessagesSurviveASocket.
Message Sample() {
  Message m;
  m.op = Op::Call;
  // The top bit is set, so a trip through a narrower type would change the number.
  m.nest = 0x80000007u;
  // 2^40 needs more than 32 bits; cut to 32 it would arrive as 0.
  m.page = 1ull << 40;
  m.frame = 12;
  m.handle = 3;
  m.flags = kDescribe | 2;
  m.status = kFailed;
  m.hr = static_cast<std::int32_t>(0x800A03E8u);
  m.text = "Grüße";
  m.source = "Shell";
  m.value = Value::Real(kDate, 45351.5625);
  Value array;
  array.tag = kArray;
  array.items = {Value::Int(kI4, -5), Value::Text(""), Value::Int(kObject, 9)};
  // An array inside a reference puts values two levels deep, so encoding and ExpectSame both have
  // to recurse.
  Value box;
  box.tag = kRef;
  box.items = {array};
  m.items = {box, Value::Int(kCurrency, 123456), Value{}};
  return m;
}

// ASSERT_EQ on the sizes leaves this call when they differ, which keeps the index below inside
// both lists.
void ExpectSame(const Value& a, const Value& b) {
  EXPECT_EQ(a.tag, b.tag);
  EXPECT_EQ(a.i, b.i);
  EXPECT_EQ(a.d, b.d);
  EXPECT_EQ(a.s, b.s);
  ASSERT_EQ(a.items.size(), b.items.size());
  for (std::size_t i = 0; i < a.items.size(); ++i) ExpectSame(a.items[i], b.items[i]);
}

TEST(WireTest, MessagesSurviveASocket) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  Message sent = Sample();
  // Writing and then reading on one thread works because this small frame fits in the socket's
  // buffer; a frame larger than that would block here with nobody reading.
  ASSERT_TRUE(WriteMessage(fds[0], sent));
  Message got;
  ASSERT_TRUE(ReadMessage(fds[1], got, 1000));
  EXPECT_EQ(got.op, sent.op);
  EXPECT_EQ(got.nest, sent.nest);
  EXPECT_EQ(got.page, sent.page);
  EXPECT_EQ(got.frame, sent.frame);
  EXPECT_EQ(got.handle, sent.handle);
  EXPECT_EQ(got.flags, sent.flags);
  EXPECT_EQ(got.status, sent.status);
  EXPECT_EQ(got.hr, sent.hr);
  EXPECT_EQ(got.text, sent.text);
  EXPECT_EQ(got.source, sent.source);
  ExpectSame(got.value, sent.value);
  ASSERT_EQ(got.items.size(), sent.items.size());
  for (std::size_t i = 0; i < got.items.size(); ++i) ExpectSame(got.items[i], sent.items[i]);
  close(fds[0]);
  close(fds[1]);
}

TEST(WireTest, MalformedFramesAreRefused) {
  const std::string good = Encode(Sample()).substr(4);  // without the length prefix
  // An empty message ends with the count of its list: claim far too many items.
  Message empty;
  std::string bare = Encode(empty).substr(4);
  std::string lying = bare;
  lying.replace(lying.size() - 4, 4, std::string("\xff\xff\xff\x7f", 4));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() - 3)},
      {"trailing bytes", good + "x"},
      {"empty", ""},
      {"count larger than the frame", lying},
  };
  Message out;
  // The intact frame must decode first, or the refusals below would prove nothing.
  EXPECT_TRUE(Decode(good, out));
  for (const Case& c : cases) EXPECT_FALSE(Decode(c.bytes, out)) << c.what;
}

TEST(WireTest, ReadsStopAtTheirDeadlineOrTheEndOfTheStream) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  Message out;
  bool timedOut = false;
  // Nothing has been written and the other end is still open, so only the 50 ms deadline can end
  // this read.
  EXPECT_FALSE(ReadMessage(fds[1], out, 50, &timedOut));
  EXPECT_TRUE(timedOut);
  close(fds[0]);
  // The flag is still true from the read before, so this call has to clear it as well as fail.
  EXPECT_FALSE(ReadMessage(fds[1], out, 1000, &timedOut));
  EXPECT_FALSE(timedOut);
  close(fds[1]);
}

}  // namespace
}  // namespace gtk::wire
