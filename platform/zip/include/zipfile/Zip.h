// XStandard.Zip: the zip component that backups and the sample-data installation create by
// ProgID. Its methods never raise; callers read ErrorCode (0 for success) and
// ErrorDescription after each call, as the component was always used.
#pragma once

#include <optional>
#include <string>

#include "com/dispatch.h"
#include "com/object.h"

namespace com {
class ClassRegistry;
}

namespace zipfile {

class Zip : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "XStandard.Zip"; }

  void Pack(const std::string& source, const std::string& archive, std::optional<bool> keepFolderNames,
            std::optional<std::string> folderInArchive);
  void UnPack(const std::string& archive, const std::string& folder);
  std::int32_t ErrorCode() const { return errorCode_; }
  std::string ErrorDescription() const { return errorDescription_; }

 private:
  template <class F>
  void Run(F&& step);

  std::int32_t errorCode_ = 0;
  std::string errorDescription_;
};

// Registers XStandard.Zip.
void RegisterZipClasses(com::ClassRegistry& registry);

}  // namespace zipfile
