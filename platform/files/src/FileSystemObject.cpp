// Scripting.FileSystemObject over the typed operations, and its registration.
#include "files/FileSystemObject.h"

#include "com/registry.h"

#include "TextStream.h"
#include "file_ops.h"
#include "files/library_files.h"
#include "files/path.h"

namespace files {
namespace {

// The class id the scripting runtime's object has always had.
constexpr com::CLSID kClsidFileSystemObject = com::MakeGuid("0D43FE01-F093-11CF-8940-00A0C9054228");

// Gives scripts file access by method name: the dispatch table leads to a member, which fills in
// omitted arguments and calls the typed function behind it. OpenTextFile and CreateTextFile both
// end in TextStream::Open and hand its stream to the caller. The object has no fields, so one call
// leaves nothing in it for the next. FormatOf takes an omitted format, 0 and -2 as Ansi and -1 as
// Unicode, and raises 5 for other values.
TextFormat FormatOf(std::optional<std::int32_t> format) {
  if (!format || *format == 0 || *format == -2) return TextFormat::Ansi;
  if (*format == -1) return TextFormat::Unicode;
  com::Raise(5);
}

}  // namespace

// The table is built on the first call and shared by every instance. A new member can be called by
// name only after it is listed here.
const com::DispatchTable& FileSystemObject::Table() const {
  static const auto table = com::DispatchTable::Build<FileSystemObject>("FileSystemObject")
      .Method("FileExists", &FileSystemObject::FileExists)
      .Method("FolderExists", &FileSystemObject::FolderExists)
      .Method("CopyFile", &FileSystemObject::CopyFile)
      .Method("MoveFile", &FileSystemObject::MoveFile)
      .Method("DeleteFile", &FileSystemObject::DeleteFile)
      .Method("CreateFolder", &FileSystemObject::CreateFolder)
      .Method("DeleteFolder", &FileSystemObject::DeleteFolder)
      .Method("BuildPath", &FileSystemObject::BuildPath)
      .Method("GetParentFolderName", &FileSystemObject::GetParentFolderName)
      .Method("GetFileName", &FileSystemObject::GetFileName)
      .Method("GetBaseName", &FileSystemObject::GetBaseName)
      .Method("GetExtensionName", &FileSystemObject::GetExtensionName)
      .Method("GetTempName", &FileSystemObject::GetTempName)
      .Method("OpenTextFile", &FileSystemObject::OpenTextFile)
      .Method("CreateTextFile", &FileSystemObject::CreateTextFile)
      .Done();
  return table;
}

// The files:: prefix is needed: inside the class the bare name finds the member itself, which
// would call itself without end.
bool FileSystemObject::FileExists(const std::string& path) { return files::FileExists(path); }
bool FileSystemObject::FolderExists(const std::string& path) { return files::FolderExists(path); }

void FileSystemObject::CopyFile(const std::string& source, const std::string& destination,
                                std::optional<bool> overwrite) {
  // An omitted `overwrite` counts as true, so a copy replaces an existing target unless the caller
  // passes false.
  files::CopyFile(source, destination, overwrite.value_or(true));
}

void FileSystemObject::MoveFile(const std::string& source, const std::string& destination) {
  files::MoveFile(source, destination);
}

// `force` matters on Windows for read-only files; here the file's permissions decide.
void FileSystemObject::DeleteFile(const std::string& path, std::optional<bool>) { files::DeleteFile(path); }
void FileSystemObject::CreateFolder(const std::string& path) { files::CreateFolder(path); }
// The second argument is accepted for callers that pass it and has no effect, as in DeleteFile.
void FileSystemObject::DeleteFolder(const std::string& path, std::optional<bool>) { files::DeleteFolder(path); }

std::string FileSystemObject::BuildPath(const std::string& path, const std::string& name) {
  return files::BuildPath(path, name);
}
// The name helpers work on the text alone, so the path need not exist. They need no prefix because
// the members' names differ from theirs.
std::string FileSystemObject::GetParentFolderName(const std::string& path) { return ParentFolderName(path); }
std::string FileSystemObject::GetFileName(const std::string& path) { return FileName(path); }
std::string FileSystemObject::GetBaseName(const std::string& path) { return BaseName(path); }
std::string FileSystemObject::GetExtensionName(const std::string& path) { return ExtensionName(path); }
std::string FileSystemObject::GetTempName() { return TempName(); }

com::ComPtr<com::IDispatch> FileSystemObject::OpenTextFile(const std::string& path, std::optional<std::int32_t> ioMode,
                                                           std::optional<bool> create,
                                                           std::optional<std::int32_t> format) {
  const std::int32_t mode = ioMode.value_or(1);
  // Checked before the cast, because TextStream::Open treats a mode other than reading or
  // appending as writing: a 3 let through would empty the file.
  if (mode != 1 && mode != 2 && mode != 8) com::Raise(5);
  // FormatOf runs before Open is entered, so a bad format raises 5 with the file untouched. With
  // `create` omitted, a missing file is an error in every mode.
  return TextStream::Open(path, static_cast<IoMode>(mode), create.value_or(false), FormatOf(format));
}

com::ComPtr<com::IDispatch> FileSystemObject::CreateTextFile(const std::string& path, std::optional<bool> overwrite,
                                                             std::optional<bool> unicode) {
  // This has to come before Open, which empties an existing file when writing. Only an explicit
  // false protects the file; an omitted `overwrite` replaces it.
  if (files::FileExists(path) && !overwrite.value_or(true)) RaiseFileError(58, path);
  return TextStream::Open(path, IoMode::ForWriting, true,
                          unicode.value_or(false) ? TextFormat::Unicode : TextFormat::Ansi);
}

void RegisterFilesClasses(com::ClassRegistry& registry) {
  // Ties the class to both its ProgID and its fixed class id.
  registry.RegisterClass<FileSystemObject>("Scripting.FileSystemObject", kClsidFileSystemObject);
}

}  // namespace files

BV_EXPORT_CLASSES(files::RegisterFilesClasses)
