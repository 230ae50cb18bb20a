// A document that hands every member call to the real one and keeps the text of each statement
// executed, with the gate the page was asked last before it: the statements a step issues, gate
// by gate, compared with the golden files of each dialect (tests/golden/).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "com/error.h"
#include "com/object.h"
#include "com/variant.h"
#include "com/strings.h"

namespace benivo::testupgrade {

// A document that hands every member call to the real one, and the text of each statement
// executed to OnExecute first (which may fail the statement by throwing).
class ForwardingDocument : public com::Object {
 public:
  explicit ForwardingDocument(com::ComPtr<com::IDispatch> inner) : inner_(std::move(inner)) {}

 protected:
  virtual void OnExecute(const std::string& sql) = 0;
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override {
    const com::HRESULT hr = inner_->GetIDsOfNames(name, id);
    if (hr >= 0 && com::ToLower(std::string(name)) == "execute") execute_ = id;
    return hr;
  }
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                        com::ExcepInfo* excep) override {
    if (id == execute_ && !args.empty()) OnExecute(args[args.size() - 1].Deref().ToDisplayString());
    return inner_->Invoke(id, flags, args, result, excep);
  }

 private:
  com::ComPtr<com::IDispatch> inner_;
  com::DISPID execute_ = -100;
};

class RecordingDocument : public ForwardingDocument {
 public:
  RecordingDocument(com::ComPtr<com::IDispatch> inner, std::function<std::int32_t()> gate)
      : ForwardingDocument(std::move(inner)), gate_(std::move(gate)) {}
  // "<gate>: <statement>", one per statement executed.
  std::vector<std::string> lines;

 protected:
  void OnExecute(const std::string& sql) override { lines.push_back(std::to_string(gate_()) + ": " + sql); }

 private:
  std::function<std::int32_t()> gate_;
};

// The statements listed fail as an object in use would, with an error other than "not found",
// and are kept; every other call reaches the real document.
class FailingDocument : public ForwardingDocument {
 public:
  FailingDocument(com::ComPtr<com::IDispatch> inner, std::set<std::string> failing)
      : ForwardingDocument(std::move(inner)), failing_(std::move(failing)) {}
  std::vector<std::string> failed;

 protected:
  void OnExecute(const std::string& sql) override {
    if (!failing_.count(sql)) return;
    failed.push_back(sql);
    throw com::ComError(com::MakeHResult(0x80004005), "Test.Document", "The object is in use.");
  }

 private:
  std::set<std::string> failing_;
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
