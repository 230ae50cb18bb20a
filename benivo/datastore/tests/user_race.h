// Several programs adding one user name at the same moment, each through a store of its own:
// what each was told, sorted ("added" for a program whose user was made).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "com/error.h"
#include "testing/contenders.h"

namespace benivo::testds {

inline constexpr const char* kNameTaken = "Could not add user. A user with the same name already exists.";

template <class OpenStore>
std::vector<std::string> AddOneNameAtOnce(int programs, const std::string& name, OpenStore open) {
  auto answers = testing_support::RunContenders(programs, [&](int) -> std::string {
    auto store = open();
    try {
      store->AddUser(name);
      return "added";
    } catch (const com::ComError& e) {
      return e.description();
    }
  });
  std::sort(answers.begin(), answers.end());
  return answers;
}

// One program added the user, every other was told the name is taken.
inline std::vector<std::string> OneAddedOthersRefused(int programs) {
  std::vector<std::string> expected(static_cast<std::size_t>(programs - 1), kNameTaken);
  expected.push_back("added");
  return expected;
}

}  // namespace benivo::testds
