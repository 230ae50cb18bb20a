// Custom handlers of the tests' own, registered under TarvexTest.* ProgIDs: they fulfil the
// handler contract the way a map file's handler library would.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "com/variant.h"

namespace tarvex_test {

// What the last TarvexTest.Handler saw in Init.
struct InitSeen {
  int calls = 0;
  std::int16_t importMode = -1;
  std::string nodeName;
};
InitSeen& LastInit();

// TarvexTest.Handler: records Init; when its element has replace="yes" it hands back the
// element's first child as the node. TarvexTest.OneParameter: an Init that takes the node only.
// TarvexTest.Failing: an Init that raises "no licence". Benivo.ImportDisplayName: the program's
// handler the shipped templates name, standing in with the name of each text asked for.
void RegisterTestHandlers();

// TarvexTest.Throwing: a handler of a library that answers its late-bound calls itself, so that
// what it throws reaches its caller as it was thrown. Its GetValue answers "kept", except at the
// call numbered `ThrowingAt()` (counted from 1 over all its objects; 0: never), where it calls
// `ThrowingFailure()`. Both are reset by RegisterTestHandlers.
int& ThrowingCalls();
int& ThrowingAt();
std::function<void()>& ThrowingFailure();

}  // namespace tarvex_test
