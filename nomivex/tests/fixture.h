// Helpers of the name parser's tests: records filled like the front end fills them, the test
// pair of data files, and a fresh engine for the steps.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Engine.h"
#include "nomivex/ParseRecord.h"

namespace nomivex::test {

std::string TestReferencePath();
// The test list packed once into a gender file of its own.
std::string TestGenderPath();
// A path in a fresh folder of the test run.
std::string TempPath(std::string_view name);
void WriteFile(const std::string& path, std::string_view bytes);

// A record with every field blank, the test data paths and the given name and style.
ParseRecord NewRecord(std::string_view name, std::string_view style);
void Put(Byte* field, std::size_t width, std::string_view text);
// A field's text without trailing blanks.
std::string Text(const Byte* field, std::size_t width);

struct Options {
  bool company = false;
  bool nicknames = false;
  char outputCase = ' ';
  std::string_view variableDefault = "FML";
  std::string_view variableDefault2 = "FML";
};
// Parses through the exported entry (this thread's engine) and answers the record.
ParseRecord Parse(std::string_view name, std::string_view style, const Options& options = {});

// A new engine with the test data loaded (for the steps that work on its fields).
std::unique_ptr<engine::Engine> LoadedEngine();
// Latin-1 bytes of a UTF-8 text (tests write accented names readably).
std::string Latin1(std::string_view utf8);

}  // namespace nomivex::test
