// A table of queries and the request each sends: every query runs against `reply` and the
// message it sent, without its envelope, is compared with the case's text.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_processor.h"
#include "test_list.h"

namespace tandrel::testing {

struct QueryText {
  const char* what;
  std::function<void()> query;
  std::string sent;
};

inline void ExpectQueryTexts(FakeProcessor& processor, const std::string& reply, const std::vector<QueryText>& cases) {
  for (const QueryText& c : cases) {
    processor.replies = {Reply(reply)};
    const auto before = processor.sent.size();
    c.query();
    ASSERT_EQ(processor.sent.size(), before + 1) << c.what;
    EXPECT_EQ(MessageBody(processor.sent.back()), c.sent) << c.what;
  }
}

}  // namespace tandrel::testing
