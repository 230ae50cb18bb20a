// LibraryFiles (see library_files.h): late-bound calls on the file-system library's entry
// object, its system errors raised again as the scripting runtime's.
#include "files/library_files.h"

#include "com/error.h"
#include "com/late.h"
#include "files/path.h"

namespace files {

namespace {

// Sends file work to a late-bound file-system object and turns its system errors into scripting
// error numbers. Calls run inside Mapped, which catches a COM error, takes the system code out of
// its HRESULT and raises the matching number with the path in the text. Copies and moves go
// through TwoPaths instead, since either of two paths may be at fault. Open hands out a
// LibraryStream that owns the library's stream until Close or its destructor releases it.
constexpr const char* kScriptingSource = "Scripting.FileSystemObject";
constexpr std::int32_t kForReading = 1, kForWriting = 2, kShareRead = 1;
// Bit flags: ReplaceFile joins them to 3, while MoveFile passes 2 alone, so an existing target is
// not replaced.
constexpr std::int32_t kMoveReplaceExisting = 1, kMoveCopyAllowed = 2;
constexpr std::int32_t kCreateNew = 1, kCreateAlways = 2, kOpenExisting = 3, kShareNone = 0;
constexpr std::uint32_t kAccessRead = 0x80000000u, kAccessWrite = 0x40000000u;
constexpr std::int32_t kBeginOfFile = 0;
constexpr std::int32_t kSeekableFlags = 0x18000000;  // random access and sequential scan: the stream can seek

// An HRESULT of the form 0x8007xxxx wraps a Win32 error code in its low 16 bits. For example,
// 0x80070005 passes this test, SystemCode gives 5, and ScriptingErrorNumber turns that into 70.
bool IsSystemError(const com::ComError& e) {
  return (static_cast<std::uint32_t>(e.hr()) & 0xFFFF0000u) == 0x80070000u;
}

std::uint32_t SystemCode(const com::ComError& e) { return static_cast<std::uint32_t>(e.hr()) & 0xFFFFu; }

// Runs f and hands back its result, whatever its type, including void. A COM error leaves through
// RaiseScriptingError, which throws on both of its paths.
template <class F>
auto Mapped(const std::string& path, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const com::ComError& e) {
    RaiseScriptingError(e, path);
  }
}

}  // namespace

void RaiseFileError(int number, std::string_view path) {
  std::string text;
  switch (number) {
    case 52: text = "Bad file name or number"; break;
    case 53: text = "File not found"; break;
    case 54: text = "Bad file mode"; break;
    case 57: text = "Device I/O error"; break;
    case 58: text = "File already exists"; break;
    case 61: text = "Disk full"; break;
    case 62: text = "Input past end of file"; break;
    case 70: text = "Permission denied"; break;
    case 75: text = "Path/File access error"; break;
    case 76: text = "Path not found"; break;
    default: break;
  }
  // Gives "File not found: a.txt" for 53. A number without a text here is raised with an empty
  // description, and the path is left out too.
  if (!path.empty() && !text.empty()) text += ": " + std::string(path);
  com::Raise(number, kScriptingSource, text);
}

// Several system codes share one number, so the original cause cannot be recovered from the
// result. Anything unlisted becomes 57.
int ScriptingErrorNumber(std::uint32_t systemCode) {
  switch (systemCode) {
    case 2: return 53;                                    // file not found
    case 3: case 15: case 53: case 67: return 76;         // path, drive, network path or share not found
    case 80: case 183: case 145: return 58;               // file exists, already exists, folder not empty
    case 5: case 19: case 32: case 33: return 70;         // access denied, write-protected, in use, locked
    case 112: return 61;                                  // disk full
    case 123: case 206: return 52;                        // bad name, name too long
    default: return 57;
  }
}

void RaiseScriptingError(const com::ComError& error, std::string_view path) {
  // An error that does not wrap a system code is thrown on with its own number and text.
  if (!IsSystemError(error)) throw error;
  RaiseFileError(ScriptingErrorNumber(SystemCode(error)), path);
}

bool LibraryFiles::FileExists(const std::string& path) const {
  // An empty path answers false without a library call; FolderExists and Exists do the same.
  return !path.empty() && Mapped(path, [&] { return com::Call(fs_, "FileExists", path, true).ToBool(); });
}

bool LibraryFiles::FolderExists(const std::string& path) const {
  return !path.empty() && Mapped(path, [&] { return com::Call(fs_, "FolderExists", path).ToBool(); });
}

bool LibraryFiles::Exists(const std::string& path) const {
  // The same library call as FileExists, but with false as its last argument. TwoPaths uses this
  // form to see whether the source is there.
  return !path.empty() && Mapped(path, [&] { return com::Call(fs_, "FileExists", path, false).ToBool(); });
}

namespace {

// A failed copy or move: the missing file or folder is named as the runtime named it (the
// source when it is the one missing, else the target's missing folder); any other failure
// names the target.
template <class F>
void TwoPaths(const LibraryFiles& files, const std::string& source, const std::string& destination, F&& f) {
  try {
    f();
  } catch (const com::ComError& e) {
    if (!IsSystemError(e)) throw;
    const int number = ScriptingErrorNumber(SystemCode(e));
    if (number == 53 || number == 76) {
      // The system code does not tell which of the two paths was missing, so both are looked up
      // after the failure, the source first. If "C:\Data" exists but "C:\Data\a.txt" does not, the
      // error is 53 and names the source.
      if (!files.Exists(source)) RaiseFileError(files.FolderExists(ParentFolderName(source)) ? 53 : 76, source);
      if (!files.FolderExists(ParentFolderName(destination))) RaiseFileError(76, destination);
    }
    RaiseFileError(number, destination);
  }
}

}  // namespace

void LibraryFiles::CopyFile(const std::string& source, const std::string& destination, bool overwrite) const {
  // A folder is refused with 75 before the copy starts, as in the free CopyFile function.
  if (FolderExists(source)) RaiseFileError(75, source);
  // The last argument has the opposite sense of overwrite, hence the negation.
  TwoPaths(*this, source, destination, [&] { com::Call(fs_, "CopyFolderItem", source, destination, !overwrite); });
}

void LibraryFiles::MoveFile(const std::string& source, const std::string& destination) const {
  TwoPaths(*this, source, destination, [&] { com::Call(fs_, "MoveFolderItem", source, destination, kMoveCopyAllowed); });
}

void LibraryFiles::ReplaceFile(const std::string& source, const std::string& destination) const {
  TwoPaths(*this, source, destination, [&] {
    com::Call(fs_, "MoveFolderItem", source, destination, kMoveReplaceExisting | kMoveCopyAllowed);
  });
}

void LibraryFiles::DeleteFile(const std::string& path) const {
  if (!FileExists(path)) RaiseFileError(53, path);
  Mapped(path, [&] { com::Call(fs_, "DeleteFolderItem", path); });
}

void LibraryFiles::DeleteIfPresent(const std::string& path) const {
  // An empty or missing path does nothing here, whereas DeleteFile raises 53 for it.
  if (FileExists(path)) DeleteFile(path);
}

// Another program making the same folders at once makes one level fail as existing: the walk
// is taken again from there, so every level is made by one of them.
void LibraryFiles::CreateFolders(const std::string& path) const {
  for (int attempt = 1;; ++attempt) {
    try {
      Mapped(path, [&] { com::Call(Item(path), "CreateFolder"); });
      return;
    } catch (const com::ComError& e) {
      // The folder being there counts as success, whichever program made it.
      if (FolderExists(path)) return;
      // Only "already exists" is worth another try. The 64th failure is passed on, so the loop
      // ends even if the conflict persists.
      if (e.number() != 58 || attempt == 64) throw;
    }
  }
}

void LibraryFiles::DeleteFolder(const std::string& path) const {
  // Checked first so that a missing folder gives 76 whatever the library would report.
  if (!FolderExists(path)) RaiseFileError(76, path);
  Mapped(path, [&] { com::Call(Item(path), "CascadeDelete"); });
}

std::int64_t LibraryFiles::FileSize(const std::string& path) const {
  if (!FileExists(path)) RaiseFileError(53, path);
  return Mapped(path, [&] { return com::Get(Item(path), "Size").ToInt64(); });
}

std::string LibraryFiles::ReadText(const std::string& path) const {
  return Mapped(path, [&] {
    const com::Variant stream = com::Call(fs_, "OpenTextStream", path, kForReading, kShareRead);
    std::string text;
    try {
      text = com::Call(stream, "ReadToEnd").ToString();
    } catch (const com::ComError&) {
      // The stream is closed on the failing path as well, then the first error continues to Mapped
      // for translation.
      com::Call(stream, "CloseStream");
      throw;
    }
    com::Call(stream, "CloseStream");
    return text;
  });
}

void LibraryFiles::WriteText(const std::string& path, const std::string& text) const {
  Mapped(path, [&] {
    const com::Variant stream = com::Call(fs_, "OpenTextStream", path, kForWriting);
    try {
      // An empty text skips the write call; the file is still opened for writing and closed.
      if (!text.empty()) com::Call(stream, "WriteStream", text);
    } catch (const com::ComError&) {
      com::Call(stream, "CloseStream");
      throw;
    }
    com::Call(stream, "CloseStream");
  });
}

std::vector<std::string> LibraryFiles::FileNames(const std::string& folder, const std::string& pattern) const {
  std::vector<std::string> names;
  // A missing folder gives an empty list, not an error.
  if (!FolderExists(folder)) return names;
  com::Variant listing;
  // Mapped is not used here because it would turn code 2 into 53 before it could be recognised as
  // an empty result.
  try {
    listing = com::Call(fs_, "EnumFolder", folder, pattern);
  } catch (const com::ComError& e) {
    if (IsSystemError(e) && SystemCode(e) == 2) return names;  // nothing matches
    RaiseScriptingError(e, folder);
  }
  Mapped(folder, [&] {
    // The listing already stands on its first entry when it is returned, so each entry is read
    // before GetNextItem moves on. Names keep the library's order, and folders are left out.
    for (; com::Get(listing, "IsOpen").ToBool(); com::Call(listing, "GetNextItem"))
      if (!com::Get(listing, "IsFolder").ToBool()) names.push_back(com::Get(listing, "Name").ToString());
  });
  return names;
}

LibraryStream::~LibraryStream() {
  if (stream_.IsEmpty()) return;
  // An exception leaving a destructor would end the program, so a failed close is dropped here.
  // Call Close directly to learn of the failure.
  try {
    Close();
  } catch (const com::ComError&) {
  }
}

std::string LibraryStream::Read(std::size_t count) {
  return Mapped(path_, [&] {
    // The stream reads into a text as long as the count and leaves it holding the bytes read.
    com::Variant buffer{std::string(count, '\0')};
    // The count travels as a signed 32-bit number, so one read must stay within 2,147,483,647
    // bytes.
    com::Call(stream_, "ReadStream", com::Ref(buffer), 0, static_cast<std::int32_t>(count));
    return buffer.ToString();
  });
}

void LibraryStream::Seek(std::uint64_t offset) {
  Mapped(path_, [&] { com::Call(stream_, "SeekPosition", static_cast<std::int64_t>(offset), kBeginOfFile); });
}

void LibraryStream::Write(std::string_view bytes) {
  if (bytes.empty()) return;
  Mapped(path_, [&] {
    // The library takes the buffer by reference, so the bytes are first copied into a variant of
    // their own.
    com::Variant buffer{std::string(bytes)};
    com::Call(stream_, "WriteStream", com::Ref(buffer));
  });
}

void LibraryStream::Close() {
  if (stream_.IsEmpty()) return;
  const com::Variant stream = std::move(stream_);
  // The member is emptied before CloseStream is called. If that call fails, the destructor finds
  // nothing left to close and does not try again; a second Close returns at once.
  stream_ = com::Variant();
  Mapped(path_, [&] { com::Call(stream, "CloseStream"); });
}

LibraryStream LibraryFiles::Open(const std::string& path, std::int32_t mode, std::uint32_t access,
                                 std::int32_t share) const {
  return Mapped(path, [&] {
    // The cast keeps the bits of the access mask: 0x80000000 is passed as -2147483648.
    return LibraryStream(com::Call(fs_, "OpenStream", path, mode, static_cast<std::int32_t>(access), share, kSeekableFlags), path);
  });
}

LibraryStream LibraryFiles::OpenForReading(const std::string& path) const {
  // A folder gets 75 here rather than whatever code opening it would produce.
  if (FolderExists(path)) RaiseFileError(75, path);
  return Open(path, kOpenExisting, kAccessRead, kShareRead);
}

LibraryStream LibraryFiles::CreateForWriting(const std::string& path) const {
  return Open(path, kCreateAlways, kAccessWrite, kShareNone);
}

LibraryStream LibraryFiles::CreateNew(const std::string& path) const {
  // Differs from CreateForWriting only in the create mode: an existing file makes the open fail,
  // and system code 80 or 183 then becomes 58.
  return Open(path, kCreateNew, kAccessWrite, kShareNone);
}

void LibraryFiles::CopyFolder(const std::string& source, const std::string& destination, bool overwrite) const {
  // A missing source is named here; a failure during the copy names the destination.
  if (!FolderExists(source)) RaiseFileError(76, source);
  Mapped(destination, [&] { com::Call(fs_, "CopyFolder", source, destination, overwrite); });
}

std::string LibraryFiles::UniqueTempName(const std::string& prefix, const std::string& extension,
                                         const std::string& folder) const {
  return Mapped(folder, [&] { return com::Call(fs_, "GetUniqueTempName", prefix, extension, folder).ToString(); });
}

com::Variant LibraryFiles::Item(const std::string& path) const {
  // CreateFolders asks for the item of a folder that may not exist yet, so there is no existence
  // check here.
  return Mapped(path, [&] { return com::Call(fs_, "GetFolderItem", path); });
}

}  // namespace files
