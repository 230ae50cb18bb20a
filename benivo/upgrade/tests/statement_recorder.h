// A document that hands every member call to the real one and keeps the text of each statement
// executed, with the gate the page was asked last before it: the statements a step issues, gate
// by gate, compared with the golden files of each dialect (tests/golden/).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "com/object.h"
#include "com/variant.h"
#include "com/strings.h"

namespace benivo::testupgrade {

class RecordingDocument : public com::Object {
 public:
  RecordingDocument(com::ComPtr<com::IDispatch> inner, std::function<std::int32_t()> gate)
      : inner_(std::move(inner)), gate_(std::move(gate)) {}
  // "<gate>: <statement>", one per statement executed.
  std::vector<std::string> lines;

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    const com::HRESULT hr = inner_->GetIDsOfNames(name, id);
    if (hr >= 0 && com::ToLower(std::string(name)) == "execute") execute_ = id;
    return hr;
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                        com::ExcepInfo* excep) override {
    if (id == execute_ && !args.empty())
      lines.push_back(std::to_string(gate_()) + ": " + args[args.size() - 1].Deref().ToDisplayString());
    return inner_->Invoke(id, flags, args, result, excep);
  }

 private:
  com::ComPtr<com::IDispatch> inner_;
  std::function<std::int32_t()> gate_;
  com::DISPID execute_ = -100;
};

// The golden file's lines; when they differ from `lines`, the actual text is written beside the
// build for a look (and for taking over when a change is meant).
inline std::vector<std::string> GoldenLines(const std::string& name, const std::vector<std::string>& lines) {
  const std::filesystem::path golden = std::filesystem::path(BV_UPGRADE_TESTS) / "golden" / name;
  std::vector<std::string> expected;
  std::ifstream in(golden);
  for (std::string line; std::getline(in, line);) expected.push_back(line);
  if (expected != lines) {
    std::ofstream out(std::filesystem::temp_directory_path() / name);
    for (const auto& line : lines) out << line << "\n";
  }
  return expected;
}

}  // namespace benivo::testupgrade
