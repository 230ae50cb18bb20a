// FileManage (Utils.File): the desktop's file dialogs, opening a file with the desktop's
// program for its type, copying a file without overwriting, and a test whether a path exists.
// Nothing is kept between calls.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/object.h"
#include "com/variant.h"

namespace benivo {

class FileManage : public com::Object {
 public:
  com::Variant SaveFileDialog(com::Variant& defaultFileName, com::Variant& defaultExtension,
                              com::Variant& defaultLocation, com::Variant& mustExist);
  // Programs and scripts are refused with error 1717; any other file goes to the desktop's
  // opener as one argument.
  void OpenFile(const com::Variant& filename);
  bool CopyFile(com::Variant& src, com::Variant& dst, com::Variant& errorStr);
  bool DoesFileExist(const std::string& path);
  com::Variant ChooseFolder(com::Variant& title, com::Variant& initialFolder);
  com::Variant ChooseFile(const com::Variant& filter, const com::Variant& defExt, const com::Variant& initDir,
                          const com::Variant& flags, const com::Variant& title);

  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "Provider.Utils.File"; }
};

// Whether `path` is a program or a script that the desktop would run rather than show: by
// its type (extension), its executable permission or its first bytes (a "#!" line, an ELF
// image).
bool IsProgramOrScript(const std::string& path);

}  // namespace benivo
