// Remote open files.
#include "FtpOpenFile.h"

#include <atomic>
#include <string>

#include "Common.h"
#include "FtpFolderItem.h"
#include "OpenFile.h"
#include "WinInet.h"
#include "com/error.h"

namespace qvfsl {
namespace {

constexpr const char* kSource = "OpenFile";
std::atomic<std::int32_t> nextHandle{0x100000};

}  // namespace

const com::DispatchTable& FtpOpenFile::Table() const {
  static const auto table = com::DispatchTable::Build<FtpOpenFile>("FtpOpenFile")
      .Get("Handle", &FtpOpenFile::Handle)
      .Property("Attributes", &FtpOpenFile::GetAttributes, &FtpOpenFile::SetAttributes)
      .Get("FolderItem", &FtpOpenFile::FolderItem)
      .Get("LastWriteTime", &FtpOpenFile::LastWriteTime)
      .Get("LastAccessTime", &FtpOpenFile::LastAccessTime)
      .Get("CreationTime", &FtpOpenFile::CreationTime)
      .Get("PreciseLastWriteTime", &FtpOpenFile::PreciseLastWriteTime)
      .Get("PreciseLastAccessTime", &FtpOpenFile::PreciseLastAccessTime)
      .Get("PreciseCreationTime", &FtpOpenFile::PreciseCreationTime)
      .Get("Size", &FtpOpenFile::Size)
      .Get("Name", &FtpOpenFile::Name)
      .Get("Access", &FtpOpenFile::Access)
      .Method("CloseFile", &FtpOpenFile::CloseFile)
      .Method("GetIoBufferSizeHint", &FtpOpenFile::GetIoBufferSizeHint)
      .Method("SetLastWriteTime", &FtpOpenFile::SetTime)
      .Method("SetLastAccessTime", &FtpOpenFile::SetTime)
      .Method("SetCreationTime", &FtpOpenFile::SetTime)
      .Get("Object", &FtpOpenFile::Object)
      .Method("IsSupported", &FtpOpenFile::IsSupported)
      .Done();
  return table;
}

FtpOpenFile::~FtpOpenFile() {
  try {
    CloseFile();
  } catch (...) {
    // A release has no one to report to.
  }
}

void FtpOpenFile::AttachHandle(com::ComPtr<FtpConnection> connection, com::ComPtr<FtpFolderItem> folderItem,
                               std::unique_ptr<net::FtpData> data, std::uint32_t access,
                               std::optional<std::uint64_t> whole) {
  if (!data) RaiseApiError(0xFFFFFFFFu, kSource);
  if (!folderItem) RaiseInvalidArgument();
  connection_ = std::move(connection);
  item_ = std::move(folderItem);
  data_ = std::move(data);
  access_ = access;
  whole_ = (access & AccessWrite) ? std::nullopt : whole;
  handle_ = nextHandle.fetch_add(1);
}

void FtpOpenFile::CheckOpen() const {
  if (!data_) RaiseInvalidArgument();
}

std::int32_t FtpOpenFile::GetAttributes() const { return item_->GetAttributes(); }
void FtpOpenFile::SetAttributes(std::int32_t) { throw com::ComError(com::E_NOTIMPL, kSource); }
void FtpOpenFile::SetTime(const com::Variant&) { throw com::ComError(com::E_NOTIMPL, kSource); }
com::ComPtr<com::IDispatch> FtpOpenFile::FolderItem() const { return item_; }

// The remote file's times are those its item's lookup found.
com::Date FtpOpenFile::LastWriteTime() const {
  CheckOpen();
  return FileTimeToDate(item_->Record().lastWriteTime);
}

com::Variant FtpOpenFile::PreciseLastWriteTime() const {
  CheckOpen();
  return MakeDecimal(item_->Record().lastWriteTime);
}

// The control connection is busy while the file is open, so the size is the one the item's
// lookup found, or, for a file being written, the bytes written so far.
com::Variant FtpOpenFile::Size() const {
  CheckOpen();
  // A download's size is the one its own lookup found as it opened.
  const std::uint64_t size = (access_ & AccessWrite) ? data_->Transferred() : whole_.value_or(item_->Record().size);
  if (size < 0x100000000ull) return com::Variant(static_cast<std::int32_t>(static_cast<std::uint32_t>(size)));
  return MakeDecimal(size);
}

std::string FtpOpenFile::Name() const {
  CheckOpen();
  return item_->Name();
}

void FtpOpenFile::CheckTransferEnd() {
  CheckOpen();
  net::FtpData& data = *data_;
  if (!data.Finish()) {
    TranslateFtpReply(data.Reply());
    RaiseApiError(0, kSource);
  }
  // A server may close the data connection early and still say the transfer is complete.
  if (data.Broken()) RaiseApiError(kInternetConnectionReset, kSource);
  if (whole_ && data.Transferred() < *whole_)
    RaiseApiError(kInternetConnectionReset, kSource,
                     "The server ended the download after " + std::to_string(data.Transferred()) + " of " +
                         std::to_string(*whole_) + " bytes");
}

void FtpOpenFile::CloseFile() {
  if (!data_) return;
  // The transfer ends with the file: once it is checked, the file is closed whatever it found.
  struct Release {
    std::unique_ptr<net::FtpData>& data;
    ~Release() { data.reset(); }
  } release{data_};
  if ((access_ & AccessWrite) || data_->EndedByServer() || data_->Broken()) CheckTransferEnd();
  else data_->Finish();
}

}  // namespace qvfsl
