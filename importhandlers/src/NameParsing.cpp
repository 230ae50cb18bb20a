#include "importhandlers/NameParsing.h"

#include <dlfcn.h>

#include <filesystem>

#include "com/error.h"
#include "com/late.h"
#include "com/registry.h"
#include "com/strings.h"
#include "procedures/text.h"

namespace bvhandler {

namespace {

// The folder of the file this library was loaded from.
std::string LibraryFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) || !info.dli_fname) return ".";
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

// A one-character middle name written with its period in the name keeps the period.
void KeepInitialPeriod(std::string& middle, const std::string& name) {
  const std::string trimmed = benivo::TrimBlanks(middle);
  if (trimmed.size() == 1 && name.find(middle + ". ") != std::string::npos) middle += ".";
}

}  // namespace

std::string NameParser::GenderWord(const std::string& code) {
  const std::string upper = com::ToUpper(code);
  if (upper == "M") return "Male";
  if (upper == "F") return "Female";
  if (upper == "U") return "Unknown";
  return {};
}

const cParseName& NameParser::Parse(const std::string& name, const std::string& style) {
  if (const com::Variant* hit = cache_->Find(name)) return *dynamic_cast<cParseName*>(hit->ToDispatch().get());
  if (parser_.IsEmpty()) {
    parser_ = com::Variant(com::CreateObject("Nomivex.Parse"));
    const std::string folder = LibraryFolder();
    com::Put(parser_, "Reference_File_Path", folder + "/Nomivex.ref");
    com::Put(parser_, "Gender_File_Path", folder + "/Nomivex.gnd");
  }
  cache_->Clear();
  com::Put(parser_, "Name_In", name);
  com::Put(parser_, "Name_Style", style);
  com::Put(parser_, "Company_Check", true);
  com::Call(parser_, "Parse");
  // A style the engine has no pattern for ("S" codes) blanks every part, and the blank parts
  // are the answer. Any other code is a reference or gender file that did not load: the engine
  // then leaves the parts as the last name had them, which must not go into this record.
  const std::string code = benivo::TrimBlanks(com::Get(parser_, "Return_Code").ToString());
  if (!code.empty() && code[0] != 'S') com::Raise(1, "BVHandler", "Name parser failed: " + code);
  auto record = com::MakeObject<cParseName>();
  auto get = [&](const char* property) { return com::Get(parser_, property).ToString(); };
  record->Prefix = get("Prefix");
  record->Prefix2 = get("Prefix2");
  record->First = get("First");
  record->First2 = get("First2");
  record->Middle = get("Middle");
  KeepInitialPeriod(record->Middle, name);
  record->Middle2 = get("Middle2");
  KeepInitialPeriod(record->Middle2, name);
  record->Last = get("Last");
  record->Last2 = get("Last2");
  record->Suffix = get("Suffix");
  record->Suffix2 = get("Suffix2");
  record->Company = get("Company");
  record->Gender = get("Gender");
  record->Gender2 = get("Gender2");
  cache_->Add(com::Variant(static_cast<com::IDispatch*>(record.get())), name);
  return *record;
}

std::string NameParser::Part(const std::string& name, const std::string& style, const std::string& partWord) {
  const cParseName& p = Parse(name, style);
  const std::string word = com::ToLower(partWord);
  if (word == "prefix") return p.Prefix;
  if (word == "first") return p.First;
  if (word == "middle") return p.Middle;
  if (word == "last") return benivo::TrimBlanks(p.Last);
  if (word == "suffix") return p.Suffix;
  if (word == "company") return p.Company;
  if (word == "prefix2") return p.Prefix2;
  if (word == "first2") return p.First2;
  if (word == "middle2") return p.Middle2;
  if (word == "last2") return p.Last2;
  if (word == "suffix2") return p.Suffix2;
  if (word == "gender") return GenderWord(p.Gender);
  if (word == "gender2") return GenderWord(p.Gender2);
  return {};
}

}  // namespace bvhandler
