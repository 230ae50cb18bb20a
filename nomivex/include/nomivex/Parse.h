// The name parser's front end, class Parse (ProgID "Nomivex.Parse"): a caller sets the input
// properties, calls Parse and reads the results. The object holds one ParseRecord; Parse hands
// it to the engine's exported entry NOMIVEXCORE, which it finds by absolute path in the
// program folder.
//
// The record is ISO-8859-1. A character of the name outside it travels to the engine as the
// byte 0xFF (a letter to the engine that no case change touches) and is put back into every
// result where it came out; when that cannot be told, Parse raises instead of guessing.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"
#include "nomivex/ParseRecord.h"

namespace nomivex {

// The engine library: by default libnomivexcore.so in the program folder; tests and tools name
// another path (an empty path restores the default).
void SetEngineLibraryPath(std::string path);
std::string EngineLibraryPath();

// One entry of a nickname list.
class Nickname : public com::Object {
 public:
  std::string name, gender;
  std::string Name() const { return name; }
  std::string Gender() const { return gender; }
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Nomivex.Parse"; }
};

class Parse : public com::Object {
 public:
  Parse();

  void Clear();
  void DoParse();

  std::string Name_In() const;
  void SetName_In(const std::string& sName);
  std::string Name_Style() const;
  void SetName_Style(const std::string& sNameStyle);
  std::string Output_Case() const;
  void SetOutput_Case(const std::string& sCase);
  std::string Reference_File_Path() const;
  void SetReference_File_Path(const std::string& sPath);
  std::string Gender_File_Path() const;
  void SetGender_File_Path(const std::string& sPath);
  bool Company_Check() const;
  void SetCompany_Check(const com::Variant& bCheck);
  bool Nickname_Check() const;
  void SetNickname_Check(const com::Variant& bCheck);
  std::string Variable_Default() const;
  void SetVariable_Default(const std::string& sVarDef);
  std::string Variable_Default2() const;
  void SetVariable_Default2(const std::string& sVarDef2);
  std::string Gender_Confidence() const;
  void SetGender_Confidence(const std::string& sGenConf);
  std::string Return_Code() const;

  // The results of person 1 and person 2.
  std::string Prefix() const { return Result(kPrefix, false); }
  std::string Prefix2() const { return Result(kPrefix, true); }
  std::string First() const { return Result(kFirst, false); }
  std::string First2() const { return Result(kFirst, true); }
  std::string Middle() const { return Result(kMiddle, false); }
  std::string Middle2() const { return Result(kMiddle, true); }
  std::string Last() const { return Result(kLast, false); }
  std::string Last2() const { return Result(kLast, true); }
  std::string Suffix() const { return Result(kSuffix, false); }
  std::string Suffix2() const { return Result(kSuffix, true); }
  std::string Name_Out() const { return Result(kNameOut, false); }
  std::string Name2_Out() const { return Result(kNameOut, true); }
  std::string Company() const { return Result(kCompany, false); }
  std::string Company2() const { return Result(kCompany, true); }
  std::string Name_Filtered_Data() const { return Result(kFiltered, false); }
  std::string Name2_Filtered_Data() const { return Result(kFiltered, true); }
  std::string Gender() const { return GenderOf(false); }
  std::string Gender2() const { return GenderOf(true); }
  std::string Name_Quality() const { return QualityOf(false); }
  std::string Name2_Quality() const { return QualityOf(true); }
  com::Variant Nicknames() const { return NicknamesOf(false); }
  com::Variant Nicknames2() const { return NicknamesOf(true); }

  // The record as the engine sees it (tests, benchmarks).
  const ParseRecord& Record() const { return record_; }

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Nomivex.Parse"; }

 private:
  enum Output { kPrefix, kFirst, kMiddle, kLast, kSuffix, kNameOut, kCompany, kFiltered, kOutputs };
  std::string Result(Output which, bool second) const;
  std::string GenderOf(bool second) const;
  std::string QualityOf(bool second) const;
  com::Variant NicknamesOf(bool second) const;
  void Restore_Results(void (*entry)(ParseRecord*), const ParseRecord& parsed,
                       std::array<std::optional<std::string>, 2 * kOutputs>& restored) const;

  ParseRecord record_;
  // Name_In as the caller gave it (cut to 128 characters), and where the record holds 0xFF
  // in its place, the characters it stands for, in order.
  std::string nameIn_;
  std::vector<char32_t> placeholders_;
  std::array<std::optional<std::string>, 2 * kOutputs> restored_;
};

}  // namespace nomivex
