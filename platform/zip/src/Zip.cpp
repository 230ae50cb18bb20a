// The zip component's automation object over the typed archive functions.
#include "zipfile/Zip.h"

#include "com/registry.h"

#include "zipfile/archive.h"

namespace zipfile {
namespace {

// Wraps the archive functions for late-bound callers and turns their exceptions into a stored code
// and text. Pack and UnPack both go through Run, so the two fields describe the latest call only
// and must be read before the next one.
constexpr com::CLSID kClsidZip = com::MakeGuid("2BE38B5D-9192-4037-97DB-DAD566DB41CC");

}  // namespace

const com::DispatchTable& Zip::Table() const {
  static const auto table = com::DispatchTable::Build<Zip>("Zip")
      .Method("Pack", &Zip::Pack)
      .Method("UnPack", &Zip::UnPack)
      .Get("ErrorCode", &Zip::ErrorCode)
      .Get("ErrorDescription", &Zip::ErrorDescription)
      .Done();
  return table;
}

// The component reports through ErrorCode instead of raising; the text goes with it.
template <class F>
void Zip::Run(F&& step) {
  // Cleared first, so a success after a failure reads as 0 with no text.
  errorCode_ = 0;
  errorDescription_.clear();
  try {
    step();
  } catch (const ZipError& e) {
    errorCode_ = static_cast<std::int32_t>(e.code());
    errorDescription_ = e.what();
  } catch (const std::exception& e) {
    errorCode_ = static_cast<std::int32_t>(ErrorCode::ArchiveNotWritten);
    errorDescription_ = e.what();
  }
}

void Zip::Pack(const std::string& source, const std::string& archive, std::optional<bool> keepFolderNames,
               std::optional<std::string> folderInArchive) {
  // Left-out options mean file names alone, at the archive's top level.
  Run([&] { zipfile::Pack(source, archive, keepFolderNames.value_or(false), folderInArchive.value_or("")); });
}

void Zip::UnPack(const std::string& archive, const std::string& folder) {
  Run([&] { zipfile::Unpack(archive, folder); });
}

void RegisterZipClasses(com::ClassRegistry& registry) { registry.RegisterClass<Zip>("XStandard.Zip", kClsidZip); }

}  // namespace zipfile

BV_EXPORT_CLASSES(zipfile::RegisterZipClasses)
