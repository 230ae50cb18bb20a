/*
 * Gives the tests complete parse records and loaded engines. NewRecord blanks a record and fills
 * it through Put; Parse adds the options and sends it to the exported entry, while LoadedEngine
 * loads the tables directly into a new engine. Both need the gender file that TestGenderPath packs
 * on first use into the folder kept by TempPath, which is removed when the process exits normally.
 */
#include "fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

#include "GenderPacker.h"
#include "com/strings.h"

namespace nomivex::test {

std::string TestReferencePath() { return std::string(NOMIVEX_TEST_DATA) + "/test.ref"; }

std::string TempPath(std::string_view name) {
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("nomivex-tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  // The run's files go with it.
  static const struct Cleanup {
    // cleanup is built after folder and so destroyed before it, which keeps folder usable here.
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
  } cleanup;
  return (folder / std::string(name)).string();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TestGenderPath() {
  static const std::string path = [] {
    std::ifstream in(std::string(NOMIVEX_TEST_DATA) + "/test-names.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string p = TempPath("test.gnd");
    WriteFile(p, tools::PackGenderFile(tools::ParseGenderSource(text, "test-names.txt")));
    return p;
  }();
  return path;
}

// Blanks, not a zero byte, end a short text: "FML" in a 15-byte field leaves 12 blanks, and a
// longer text is cut at width.
void Put(Byte* field, std::size_t width, std::string_view text) {
  std::size_t n = text.size() < width ? text.size() : width;
  std::memcpy(field, text.data(), n);
  std::memset(field + n, ' ', width - n);
}

std::string Text(const Byte* field, std::size_t width) {
  while (width > 0 && field[width - 1] == ' ') --width;
  return std::string(reinterpret_cast<const char*>(field), width);
}

ParseRecord NewRecord(std::string_view name, std::string_view style) {
  ParseRecord r;
  std::memset(&r, ' ', sizeof r);
  Put(r.Name_In, 128, name);
  Put(r.Name_Style, 15, style);
  Put(r.Reference_File_Path, 255, TestReferencePath());
  Put(r.Gender_File_Path, 255, TestGenderPath());
  return r;
}

ParseRecord Parse(std::string_view name, std::string_view style, const Options& options) {
  ParseRecord r = NewRecord(name, style);
  r.Company_Check[0] = options.company ? 'Y' : 'N';
  r.Nickname_Check[0] = options.nicknames ? 'Y' : 'N';
  r.Output_Case[0] = static_cast<Byte>(options.outputCase);
  Put(r.Variable_Default, 3, options.variableDefault);
  Put(r.Variable_Default2, 3, options.variableDefault2);
  NOMIVEXCORE(&r);
  return r;
}

std::unique_ptr<engine::Engine> LoadedEngine() {
  auto e = std::make_unique<engine::Engine>();
  ParseRecord r = NewRecord("", "FML");
  e->Record = &r;
  if (!e->Load_Tables()) throw std::runtime_error("the test data do not load: " + Text(r.Return_Code, 3));
  // r ends with this function, so the engine must not keep its address; a test sets Record again
  // before a step that uses it.
  e->Record = nullptr;
  return e;
}

std::string Latin1(std::string_view utf8) { return com::Utf8ToCp1252(utf8); }

}  // namespace nomivex::test
