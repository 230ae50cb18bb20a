// The entry object and the library's registration.
#include "FileSystemLib.h"

#include "FtpConnection.h"
#include "FtpFileStream.h"

#include "BackupStreams.h"
#include "Common.h"
#include "FileStream.h"
#include "FolderEnumerator.h"
#include "FolderItem.h"
#include "Impersonator.h"
#include "Interfaces.h"
#include "MFileSystemLib.h"
#include "Path.h"
#include "TextStream.h"
#include "TokenPrivileges.h"
#include "qvfsl/qvfsl.h"
#include "Volumes.h"
#include "com/convert.h"
#include "com/error.h"
#include "com/registry.h"

namespace qvfsl {
namespace {

// Serves the library's entry object, mostly by filling in omitted arguments and passing the call
// on to a new folder item or to a namespace function of the same name. Rename, copy, move and
// delete go to the platform calls and turn a false answer into the thread's last error. Byte sizes
// are formatted here, with integer arithmetic on a Decimal's digits instead of floating point. The
// privileges and impersonator objects are made at first request and then kept. Registration at the
// end ties class names to their GUIDs.
constexpr const char* kSource = "FileSystemLib";

template <class F>
auto AsOwnError(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (com::ComError& e) {
    if ((static_cast<std::uint32_t>(e.hr()) & 0xFFFF0000u) == 0x80070000u) e.set_source(kSource);
    throw;
  }
}

// A Decimal's magnitude has up to 96 bits, more than a 64-bit integer holds, and the formatting
// multiplies it further.
__extension__ typedef __int128 Int;

// a / b rounded half to even (b > 0, a >= 0).
Int RoundHalfEven(Int a, Int b) {
  Int q = a / b, r = a % b;
  if (2 * r > b || (2 * r == b && (q % 2) != 0)) ++q;
  return q;
}

// a / b rounded as a number format shows it: a half goes up (b > 0, a >= 0).
Int RoundHalfUp(Int a, Int b) { return (2 * a + b) / (2 * b); }

std::string Grouped(Int whole) {
  std::string digits;
  // The body runs at least once, so 0 gives "0" and not an empty text. `whole` must not be
  // negative.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(whole % 10)));
    whole /= 10;
  } while (whole > 0);
  const std::string& sep = com::Regional().thousandsSeparator;
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in wherever the digits still to come are a multiple of three: 1234567 has 6
    // left at i = 1 and 3 left at i = 4, which gives 1,234,567 with a comma as separator.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

// A value with two decimals given as hundredths.
std::string Hundredths(Int hundredths) {
  // Both decimals are written out one by one, so 105 keeps its zero and shows as 1.05 with a point
  // as decimal separator.
  const int cents = static_cast<int>(hundredths % 100);
  return Grouped(hundredths / 100) + com::Regional().decimalSeparator + static_cast<char>('0' + cents / 10) +
         static_cast<char>('0' + cents % 10);
}

}  // namespace

// Bit 1 of `displayType` selects the explorer style, which shows sizes below 1 KB as "1 KB" rather
// than in bytes. Bits 2 and 4 matter only for a size of zero in that style. An empty value counts
// as 0.
std::string FormatByteDisplay(const com::Variant& value, std::int32_t displayType) {
  const com::Decimal d = value.IsEmpty() ? com::Decimal{} : value.ToDecimal();
  Int scale = 1;
  for (int i = 0; i < d.scale; ++i) scale *= 10;
  // The value is kept as digits over a power of ten: 1536.5 is mantissa 15365 with scale 10, so no
  // fraction is lost before rounding.
  const Int mantissa = (static_cast<Int>(d.hi) << 64) | d.lo;
  // A negative size has no display and gives an empty text; a zero with the negative flag set
  // still counts as zero.
  if (d.negative && mantissa != 0) return {};
  const bool explorer = displayType & 1;
  if (mantissa == 0) {
    if (!explorer) return "0 KB";
    // Bit 2 is tested before bit 4, so with both set the answer is "0 GB".
    if (displayType & 2) return "0 GB";
    if (displayType & 4) return "0 MB";
    return "0 KB";
  }
  const Int kb = 1024, mb = kb * 1024, gb = mb * 1024, tb = gb * 1024;
  // Value = mantissa / scale; compare Value >= unit as mantissa >= unit * scale.
  struct Unit { Int size; const char* name; };
  // Whole units when the quotient rounds (half to even) to the same value at 0 and at 2 places.
  // Otherwise terabytes show the quotient rounded to 2 places first, gigabytes and megabytes
  // the quotient itself, which the two-decimal format rounds with a half going up: 1.125 MB
  // shows as "1.13 MB", 1.125 TB as "1.12 TB".
  for (const Unit& u : {Unit{tb, "TB"}, Unit{gb, "GB"}, Unit{mb, "MB"}}) {
    // Units run from largest to smallest, so the first one the value reaches is used. The choice
    // precedes rounding: a value just under 1 GB stays in megabytes and can show as 1,024 MB.
    if (mantissa < u.size * scale) continue;
    const Int whole = RoundHalfEven(mantissa, u.size * scale);
    const Int cents = RoundHalfEven(mantissa * 100, u.size * scale);
    // For 1.5 GB, whole is 2 and cents is 150; 200 differs from 150, so two decimals are shown.
    // For 1.004 GB they are 1 and 100, which agree, and the text is "1 GB".
    if (whole * 100 == cents) return Grouped(whole) + " " + u.name;
    if (u.size == tb) return Hundredths(cents) + " " + u.name;
    return Hundredths(RoundHalfUp(mantissa * 100, u.size * scale)) + " " + u.name;
  }
  // Kilobytes have no decimals, and a half goes to the even number: 1536 bytes (1.5) and 2560
  // bytes (2.5) both show as "2 KB".
  if (mantissa >= kb * scale) return Grouped(RoundHalfEven(mantissa, kb * scale)) + " KB";
  if (explorer) return "1 KB";
  // Here the value is below 1 KB and above one byte; a fraction is rounded, so 1.5 shows as "2
  // bytes".
  if (mantissa > scale) return Grouped(RoundHalfUp(mantissa, scale)) + " bytes";
  // One byte or a fraction of one keeps the Decimal's own text, unrounded.
  return com::Variant(d).ToString() + " byte";
}

const com::DispatchTable& FileSystemLib::Table() const {
  // Built once, on the first call, and shared by all instances. Callers that bind by name depend
  // on these strings, whatever the C++ methods are called.
  static const auto table = com::DispatchTable::Build<FileSystemLib>("FileSystemLib")
      .Property("WideCallSupport", &FileSystemLib::WideCallSupport, &FileSystemLib::SetWideCallSupport)
      .Method("GetFolderItem", &FileSystemLib::GetFolderItem)
      .Get("DefaultProxy", &FileSystemLib::DefaultProxy)
      .Method("GetPathObject", &FileSystemLib::GetPathObject)
      .Method("GetTempFolderPath", &FileSystemLib::GetTempFolderPath)
      .Method("NormalizePath", &FileSystemLib::NormalizePath)
      .Method("GetUniqueTempName", &FileSystemLib::GetUniqueTempName)
      .Method("CopyFolder", &FileSystemLib::CopyFolder)
      .Method("FolderExists", &FileSystemLib::FolderExists)
      .Method("FileExists", &FileSystemLib::FileExists)
      .Method("NameFromPath", &FileSystemLib::NameFromPath)
      .Method("ParentFromPath", &FileSystemLib::ParentFromPath)
      .Method("RenameFolderItem", &FileSystemLib::RenameFolderItem)
      .Method("CopyFolderItem", &FileSystemLib::CopyFolderItem)
      .Method("MoveFolderItem", &FileSystemLib::MoveFolderItem)
      .Method("DeleteFolderItem", &FileSystemLib::DeleteFolderItem)
      .Method("GetPlatformPath", &FileSystemLib::GetPlatformPath)
      .Method("SetErrorMode", &FileSystemLib::SetErrorMode)
      .Get("TokenPrivileges", &FileSystemLib::TokenPrivileges)
      .Get("Volumes", &FileSystemLib::Volumes)
      .Get("Impersonator", &FileSystemLib::Impersonator)
      .Method("FtpConnect", &FileSystemLib::FtpConnect)
      .Method("OpenBackupStreamReader", &FileSystemLib::OpenBackupStreamReader)
      .Method("OpenBackupStreamWriter", &FileSystemLib::OpenBackupStreamWriter)
      .Method("OpenStream", &FileSystemLib::OpenStream)
      .Method("OpenTextStream", &FileSystemLib::OpenTextStream)
      .Method("EnumFolder", &FileSystemLib::EnumFolder)
      .Method("BrowseToFolder", &FileSystemLib::BrowseToFolder)
      .Method("FormatByteDisplay", &FileSystemLib::FormatByteDisplay)
      .Done();
  return table;
}

std::int32_t FileSystemLib::WideCallSupport() const { return GetWideCallSupport(); }

// The library runs as on an NT-family system (privileges, impersonation and the move with
// options are there), so WideVersion is taken and then works as AutoDetect does.
void FileSystemLib::SetWideCallSupport(std::int32_t value) {
  // Values outside 0 to 2 are refused before the setting changes.
  if (value < 0 || value > 2) RaiseInvalidArgument();
  qvfsl::SetWideCallSupport(value);
}

com::ComPtr<com::IDispatch> FileSystemLib::GetFolderItem(const std::string& path) { return NewFolderItem(path); }
com::ComPtr<com::IDispatch> FileSystemLib::GetPathObject(const std::string& fullPath) { return NewPath(fullPath); }
// The qvfsl:: prefix is needed: inside the class the bare name finds this member first, and the
// call would recurse without end. The same holds for the other forwarders that share a name with a
// namespace function.
std::string FileSystemLib::GetTempFolderPath() { return qvfsl::GetTempFolderPath(); }
std::string FileSystemLib::NormalizePath(const std::string& path) { return AddTrailingSeparator(path); }

std::string FileSystemLib::GetUniqueTempName(std::optional<std::string> seed, std::optional<std::string> extension,
                                             std::optional<std::string> folder) {
  return qvfsl::GetUniqueTempName(seed.value_or(""), extension.value_or(""), folder.value_or(""));
}

// Overwriting is the default here. CopyFolderItem has the opposite sense: its `failIfExists` must
// be given, and true protects an existing target.
void FileSystemLib::CopyFolder(const std::string& source, const std::string& destination, std::optional<bool> overwrite) {
  auto from = NewFolderItem(source);
  auto to = NewFolderItem(destination);
  qvfsl::CopyFolder(from.get(), to.get(), overwrite.value_or(true));
}

bool FileSystemLib::FolderExists(const std::string& path) { return qvfsl::FolderExists(path); }
bool FileSystemLib::FileExists(const std::string& path, std::optional<bool> strict) {
  // An omitted `strict` means false.
  return qvfsl::FileExists(path, strict.value_or(false));
}
std::string FileSystemLib::NameFromPath(const std::string& path) { return qvfsl::NameFromPath(path); }
std::string FileSystemLib::ParentFromPath(const std::string& path) { return qvfsl::ParentFromPath(path); }
std::string FileSystemLib::GetPlatformPath(const std::string& fullPath) { return qvfsl::GetPlatformPath(fullPath); }

void FileSystemLib::RenameFolderItem(const std::string& source, const std::string& destination) {
  // Code 0 makes RaiseApiError read the thread's last error, so no other system call may come
  // between the failed move and the raise. Both paths are converted before the move starts, so
  // their conversion cannot disturb that error.
  if (!ApiMoveFile(GetPlatformPath(source), GetPlatformPath(destination))) RaiseApiError(0, kSource);
}

void FileSystemLib::CopyFolderItem(const std::string& source, const std::string& destination, bool failIfExists) {
  if (!ApiCopyFile(GetPlatformPath(source), GetPlatformPath(destination), failIfExists))
    RaiseApiError(0, kSource);
}

void FileSystemLib::MoveFolderItem(const std::string& source, const std::string& destination, std::optional<std::int32_t> options) {
  // Omitted options are passed as 0, meaning none of the flags is set.
  if (!ApiMoveFileEx(GetPlatformPath(source), GetPlatformPath(destination), options.value_or(0))) RaiseApiError(0, kSource);
}

// Files only: a folder is refused with the system's error for it.
void FileSystemLib::DeleteFolderItem(const std::string& path) {
  if (!ApiDeleteFile(GetPlatformPath(path))) RaiseApiError(0, kSource);
}

// No error boxes exist here to suppress: the cleared value is written back and kept per process.
std::int32_t FileSystemLib::SetErrorMode(std::int32_t& newValue) {
  static std::int32_t mode = 0;
  // The mask clears bits 1 to 14 and keeps bit 0 and everything from bit 15 up: 0x8003 comes back
  // to the caller as 0x8001. The argument is changed in place, so it has to be a variable the
  // caller can spare.
  newValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(newValue) & 0xFFFF8001u);
  // The old value is saved before it is replaced, so a caller can restore it later; the first call
  // in a process answers 0.
  const std::int32_t previous = mode;
  mode = newValue;
  return previous;
}

com::ComPtr<com::IDispatch> FileSystemLib::TokenPrivileges() {
  // Made at the first request and held by this object, so later requests get the same instance and
  // whatever state it carries.
  if (!privileges_) privileges_ = com::MakeObject<qvfsl::TokenPrivileges>();
  return privileges_;
}

// This one comes from ThreadVolumes and is not held in a field here, unlike the privileges and the
// impersonator.
com::ComPtr<com::IDispatch> FileSystemLib::Volumes() { return ThreadVolumes(); }

com::ComPtr<com::IDispatch> FileSystemLib::Impersonator() {
  if (!impersonator_) impersonator_ = com::MakeObject<qvfsl::Impersonator>();
  return impersonator_;
}

com::ComPtr<com::IDispatch> FileSystemLib::FtpConnect(const std::string& serverName, const com::Variant& userId,
                                                      const com::Variant& password, const com::Variant& anonymous,
                                                      const com::Variant& asyncIo, const com::Variant& openMethod,
                                                      const com::Variant& ftpPort, const com::Variant& proxySettings,
                                                      const com::Variant& passive, const com::Variant& sendKeepAlives) {
  // Missing, Empty and Null all count as not given. `flag` and `number` test this before
  // converting, so such an argument becomes false or 0 without a conversion being tried.
  auto given = [](const com::Variant& v) { return !v.IsMissing() && !v.IsEmpty() && !v.IsNull(); };
  auto flag = [&](const com::Variant& v) { return given(v) && v.ToBool(); };
  auto number = [&](const com::Variant& v) { return given(v) ? v.ToInt32() : 0; };
  com::ComPtr<com::IDispatch> proxy;
  // Proxy settings that are not an object are passed over without an error, and the default proxy
  // is used.
  if (given(proxySettings) && proxySettings.IsObject()) proxy = proxySettings.ToDispatch();
  if (!proxy) proxy = DefaultProxy();
  auto connection = com::MakeObject<FtpConnection>();
  // The user and password go on as raw Variants, so an omitted one can still be told from an empty
  // text. If opening raises, `connection` releases the new object and the caller gets no half-open
  // one.
  connection->OpenConnection(serverName, userId, password, flag(anonymous), flag(asyncIo), number(openMethod),
                             number(ftpPort), proxy, flag(passive), flag(sendKeepAlives));
  return connection;
}

com::ComPtr<com::IDispatch> FileSystemLib::OpenBackupStreamReader(const std::string& path, std::optional<std::int32_t> mode,
                                                                  std::optional<std::int32_t> access,
                                                                  std::optional<std::int32_t> share,
                                                                  std::optional<std::int32_t> bufferSize,
                                                                  std::optional<bool> includeSecurity) {
  // Omitted numbers are passed on as 0, unlike in OpenStream, which fills in its named defaults
  // itself.
  return NewFolderItem(path)->OpenBackupStreamReader(mode.value_or(0), access.value_or(0), share.value_or(0), false,
                                                     bufferSize.value_or(0), includeSecurity.value_or(false));
}

com::ComPtr<com::IDispatch> FileSystemLib::OpenBackupStreamWriter(const std::string& path, std::optional<std::int32_t> mode,
                                                                  std::optional<std::int32_t> access,
                                                                  std::optional<std::int32_t> share) {
  return NewFolderItem(path)->OpenBackupStreamWriter(mode.value_or(0), access.value_or(0), share.value_or(0), false, false);
}

com::ComPtr<com::IDispatch> FileSystemLib::OpenStream(const std::string& path, std::optional<std::int32_t> mode,
                                                      std::optional<std::int32_t> access, std::optional<std::int32_t> share,
                                                      std::optional<std::int32_t> flags) {
  // With only a path given, this opens an existing file for reading and shares it for reading.
  // Flags of 0 leave out OverlappedIO, so the stream's transfers are synchronous.
  return NewFolderItem(path)->OpenStream(mode.value_or(OpenExisting), access.value_or(static_cast<std::int32_t>(AccessRead)),
                                         share.value_or(ShareRead), flags.value_or(0));
}

com::ComPtr<com::IDispatch> FileSystemLib::OpenTextStream(const std::string& path, std::optional<std::int32_t> ioMode,
                                                          std::optional<std::int32_t> share) {
  return NewFolderItem(path)->OpenTextStream(ioMode.value_or(0), share.value_or(0));
}

// The typed form for C++ callers: it returns a TextStream rather than an IDispatch, with reading
// and read sharing fixed.
com::ComPtr<TextStream> FileSystemLib::NewTextStream(const std::string& path) {
  return NewFolderItem(path)->OpenTextStream(ForReading, ShareRead);
}

com::ComPtr<com::IDispatch> FileSystemLib::EnumFolder(const std::string& path, std::optional<std::string> filter) {
  return NewFolderItem(path)->EnumFolder(filter.value_or(""));
}

std::string FileSystemLib::BrowseToFolder(std::int32_t hwnd, std::optional<std::int32_t> topFolder,
                                          std::optional<std::string> title, std::optional<std::int32_t> flags,
                                          std::optional<std::string> defaultFolder) {
  // `topFolder` is accepted for the caller's sake, but the browser does not use it. If the user
  // cancels, the answer is `defaultFolder`, so a result is no proof that a choice was made.
  return BrowseForFolder(hwnd, topFolder.value_or(0), title.value_or(""), flags.value_or(0), defaultFolder.value_or(""));
}

std::string FileSystemLib::FormatByteDisplay(const com::Variant& value, std::optional<std::int32_t> displayType) {
  // An omitted type is 0, the plain style, which shows sizes below 1 KB in bytes.
  return qvfsl::FormatByteDisplay(value, displayType.value_or(0));
}

// Clients create these classes by name or GUID, so each pair must stay as it is: a changed GUID
// cuts off clients that stored the old one. The interface classes are added to the same registry
// last.
void RegisterFileSystemClasses(com::ClassRegistry& registry) {
  registry.RegisterClass<FileSystemLib>("QVFSL.FileSystemLib", com::MakeGuid("2B7C9E40-6A1D-4F3B-9C58-0E1A7D4B6F21"));
  registry.RegisterClass<Volumes>("QVFSL.Volumes", com::MakeGuid("FADF5CBE-F6A2-4639-B8ED-CD81765E62BF"));
  registry.RegisterClass<FtpFileStream>("QVFSL.FtpFileStream", com::MakeGuid("5C3A9E12-7B4D-4E81-A0F6-2D9B8C417E53"));
  registry.RegisterClass<Volume>("QVFSL.Volume", com::MakeGuid("D2016DEB-3809-4A46-9C56-643F51AD5286"));
  RegisterInterfaceClasses(registry);
}

}  // namespace qvfsl
