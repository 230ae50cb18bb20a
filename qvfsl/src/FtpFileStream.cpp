// Remote file streams.
#include "FtpFileStream.h"

#include "Common.h"
#include "FileStream.h"
#include "Interfaces.h"
#include "WinInet.h"
#include "com/error.h"
#include "com/strings.h"
#include "com/safearray.h"
#include "win/errors.h"

namespace qvfsl {
namespace {

// Gives remote and local open files one stream face: Attach sets either local_ or file_ and clears
// the other, and the accessors and transfers test local_ first, then go through File(), which
// raises until something is attached. Synchronous calls lay a view over the caller's buffer and
// hand it to Read or Write. Asynchronous ones run the same Read or Write over asyncBuffer_ inside
// StartAsyncTransfer, which leaves the counts and error code the Async members report.
// FtpStreamInterface wraps such a stream and forwards the names IFileStream lists.
constexpr const char* kSource = "FtpFileStream";

}  // namespace

// FtpStreamInterface looks members up here by name, so a name dropped from this table stops
// answering there too.
const com::DispatchTable& FtpFileStream::Table() const {
  static const auto table = com::DispatchTable::Build<FtpFileStream>("FtpFileStream")
      .Method("Attach", &FtpFileStream::Attach)
      .Get("CanRead", &FtpFileStream::CanRead)
      .Get("CanWrite", &FtpFileStream::CanWrite)
      .Get("CanSeek", &FtpFileStream::CanSeek)
      .Get("IsAsync", &FtpFileStream::IsAsync)
      .Get("Length", &FtpFileStream::Length)
      .Get("Position", &FtpFileStream::Position)
      .Get("Name", &FtpFileStream::Name)
      .Method("CloseStream", &FtpFileStream::CloseStream)
      .Get("Handle", &FtpFileStream::Handle)
      .Get("OpenFile", &FtpFileStream::OpenFile)
      .Method("SeekPosition", &FtpFileStream::SeekPosition)
      .Method("ReadStream", &FtpFileStream::ReadStream)
      .Method("WriteStream", &FtpFileStream::WriteStream)
      .Method("AsyncWaitOnIo", &FtpFileStream::AsyncWaitOnIo)
      .Get("AsyncBytesTransfered", &FtpFileStream::AsyncBytesTransfered)
      .Get("AsyncBytesToTransfer", &FtpFileStream::AsyncBytesToTransfer)
      .Get("AsyncErrorNumber", &FtpFileStream::AsyncErrorNumber)
      .Get("AsyncErrorDescription", &FtpFileStream::AsyncErrorDescription)
      .Get("AsyncIoPending", &FtpFileStream::AsyncIoPending)
      .Method("AsyncCancelIo", &FtpFileStream::AsyncCancelIo)
      .Get("GetAsyncIoBuffer", &FtpFileStream::GetAsyncIoBuffer)
      .Method("AsyncErrorRaise", &FtpFileStream::AsyncErrorRaise)
      // The stream interface's members the class has not, then the status notices' one.
      .Get("Object", &FtpFileStream::Object)
      .Method("Flush", &FtpFileStream::NotImplemented)
      .Method("SetLength", &FtpFileStream::NotImplemented)
      .Method("LockStream", &FtpFileStream::NotImplemented)
      .Method("UnlockStream", &FtpFileStream::NotImplemented)
      .Method("Callback", &FtpFileStream::Callback)
      .Done();
  return table;
}

FtpFileStream::~FtpFileStream() {
  try {
    CloseStream();
  } catch (...) {
    // A release has no one to report to.
  }
}

// The checks and the local stream's own Attach come before either pointer changes, so a refused
// file leaves the earlier attachment as it was.
void FtpFileStream::Attach(const com::Variant& openFile, std::optional<bool> asyncronous) {
  if (!openFile.IsObject() || openFile.IsNothing()) RaiseInvalidArgument();
  if (auto* local = dynamic_cast<qvfsl::OpenFile*>(openFile.RawDispatch())) {
    auto stream = com::MakeObject<FileStream>();
    stream->Attach(com::ComPtr<qvfsl::OpenFile>(local));
    stream->LeaveOpenOnRelease();  // this stream's own close and release close the file
    local_ = std::move(stream);
    file_ = nullptr;
    async_ = asyncronous.value_or(false);
    return;
  }
  auto* file = dynamic_cast<FtpOpenFile*>(openFile.RawDispatch());
  if (!file) com::RaiseTypeMismatch(kSource);
  if (IsInvalidHandle(file->Handle())) RaiseRuntimeError(-1);
  file_ = com::ComPtr<FtpOpenFile>(file);
  local_ = nullptr;
  async_ = asyncronous.value_or(false);
}

bool FtpFileStream::CanRead() const { return local_ ? local_->CanRead() : (File().AccessBits() & AccessRead) != 0; }
bool FtpFileStream::CanWrite() const { return local_ ? local_->CanWrite() : (File().AccessBits() & AccessWrite) != 0; }
com::Variant FtpFileStream::Length() const { return local_ ? local_->Length() : File().Size(); }
std::string FtpFileStream::Name() const { return local_ ? local_->Name() : File().Name(); }
// Unlike the properties above, this skips File(), so an unattached stream answers 0 instead of
// raising.
std::int32_t FtpFileStream::Handle() const { return local_ ? local_->Handle() : file_ ? file_->Handle() : 0; }

com::ComPtr<com::IDispatch> FtpFileStream::OpenFile() const {
  if (local_) RaiseRuntimeError(13);
  return file_;
}

FtpOpenFile& FtpFileStream::File() const {
  if (!file_) RaiseInvalidArgument();
  return *file_;
}

// A remote position is the data connection's transferred count, so it goes with that connection:
// after a close this raises error 6.
com::Variant FtpFileStream::Position() const {
  if (local_) return local_->Position();
  auto* data = File().Data();
  if (!data) RaiseApiError(6, "MFileSystemLib");
  return SizeVariant(data->Transferred());
}

// The origin is checked before the local branch, so a value outside 0 to 2 raises for both kinds
// of file. With 500 bytes transferred on a remote file, offset 500 from origin 0 and offset 0 from
// origin 1 return quietly, while offset 0 from origin 0 raises. Origin 2 raises for any remote
// offset.
void FtpFileStream::SeekPosition(const com::Variant& offset, std::optional<std::int32_t> originArg) {
  const std::int32_t origin = originArg.value_or(0);
  if (origin < 0 || origin > 2) RaiseRuntimeError(380);
  if (local_) return local_->SeekPosition(offset, origin);
  // A transfer moves forward only: a move to where it stands is the one seek it can make.
  const std::int64_t distance = SignedWholeNumber(offset);
  const auto* data = File().Data();
  // Without a data connection the place counts as 0, so a move to the start still passes.
  const std::int64_t here = data ? static_cast<std::int64_t>(data->Transferred()) : 0;
  if ((origin == 0 && distance == here) || (origin == 1 && distance == 0)) return;
  RaiseApiError(kInternetInvalidOperation, kSource);
}

std::size_t FtpFileStream::Read(std::uint8_t* target, std::size_t bytes) {
  if (local_) return local_->Read(target, bytes);
  auto* data = File().Data();
  if (!data) RaiseApiError(6, kSource);
  std::size_t total = 0;
  // One read may bring fewer bytes than asked for, so the loop asks for the rest: reads of 600 and
  // 400 fill a request for 1000. A result below the request means the file ended.
  while (total < bytes) {
    const long n = data->Read({reinterpret_cast<char*>(target) + total, bytes - total});
    if (n < 0) RaiseApiError(kInternetConnectionReset, kSource);
    if (n == 0) {
      // The server closed the data connection: whether the whole file came is its reply's to say.
      File().CheckTransferEnd();
      break;
    }
    total += static_cast<std::size_t>(n);
  }
  return total;
}

std::size_t FtpFileStream::Write(const std::uint8_t* source, std::size_t bytes) {
  if (local_) return local_->Write(source, bytes);
  auto* data = File().Data();
  if (!data) RaiseApiError(6, kSource);
  if (!data->Write({reinterpret_cast<const char*>(source), bytes})) RaiseApiError(kInternetConnectionReset, kSource);
  return bytes;
}

// The record starts clear with the size asked for. A file whose data connection is gone (the
// stream was closed) refuses the start, which raises as a refused call does; a transfer that
// fails once it runs is recorded for AsyncErrorNumber and AsyncErrorRaise instead.
void FtpFileStream::StartAsyncTransfer(const std::function<std::size_t()>& transfer) {
  // The reset precedes the check below, so even a refused start wipes the last transfer's counts
  // and error.
  toTransfer_ = static_cast<std::int32_t>(asyncBuffer_.size());
  errorCode_ = 0;
  transferred_ = 0;
  if (!local_ && !File().Data()) RaiseApiError(6, kSource);
  try {
    transferred_ = static_cast<std::int32_t>(transfer());
  } catch (const com::ComError& e) {
    // Keeps the low 16 bits, where an HRESULT holds its code: 0x80070006 is kept as 6.
    // transferred_ stays 0 even if some data came before the failure.
    errorCode_ = static_cast<std::uint32_t>(e.hr()) & 0xFFFFu;
  }
}

std::int32_t FtpFileStream::ReadStream(com::Variant& buffer, std::optional<std::int32_t> offset,
                                       std::optional<std::int32_t> count) {
  std::vector<std::uint8_t> scratch;
  if (async_) {
    // The whole buffer is the transfer; it completes before the call returns, and the buffer
    // keeps its size with the bytes read at its start.
    const BufferView whole = AsyncView(buffer, count, scratch, kSource);
    // An empty buffer starts nothing, and the record of an earlier transfer stays in place.
    if (whole.size < 1) return 0;
    // Only the size of the caller's buffer is used; the bytes land in asyncBuffer_ and are fetched
    // with GetAsyncIoBuffer. With 100 asked for and 40 read before the file ends, the last 60
    // bytes are 0 and AsyncBytesTransfered gives the 40, as the call itself returns 0.
    asyncBuffer_.assign(whole.size, 0);
    StartAsyncTransfer([this] { return Read(asyncBuffer_.data(), asyncBuffer_.size()); });
    return 0;
  }
  BufferView view = ViewBuffer(buffer, offset, count, scratch, true, kSource);
  const std::size_t n = Read(view.data, view.size);
  PlaceReadText(view, n);
  return static_cast<std::int32_t>(n);
}

std::int32_t FtpFileStream::WriteStream(com::Variant& buffer, std::optional<std::int32_t> offset,
                                        std::optional<std::int32_t> count) {
  std::vector<std::uint8_t> scratch;
  if (async_) {
    const BufferView view = AsyncView(buffer, count, scratch, kSource);
    if (view.size < 1) return 0;
    // The data is taken into asyncBuffer_ first, so after a write GetAsyncIoBuffer gives what was
    // to be sent.
    asyncBuffer_.assign(view.data, view.data + view.size);
    StartAsyncTransfer([this] { return Write(asyncBuffer_.data(), asyncBuffer_.size()); });
    return 0;
  }
  BufferView view = ViewBuffer(buffer, offset, count, scratch, false, kSource);
  return static_cast<std::int32_t>(Write(view.data, view.size));
}

std::string FtpFileStream::AsyncErrorDescription() const {
  return errorCode_ == 0 ? win::SystemErrorText(0) : GetErrorMessage(errorCode_);
}

com::Variant FtpFileStream::GetAsyncIoBuffer() const { return com::Variant(com::SafeArray::FromBytes(asyncBuffer_)); }

// The code is not cleared by raising it: a second call raises again until another transfer starts.
void FtpFileStream::AsyncErrorRaise() const {
  if (errorCode_ != 0) RaiseApiError(errorCode_, kSource);
}

void FtpFileStream::NotImplemented(const com::Variant&, const com::Variant&) { RaiseRuntimeError(com::E_NOTIMPL); }

// Neither pointer is cleared, so the properties still go to the closed file. The destructor calls
// this again after an explicit close, so it has to bear a second run.
void FtpFileStream::CloseStream() {
  if (local_) local_->CloseStream();
  if (file_) file_->CloseFile();
}

// ---- the stream as IFileStream ----

const com::DispatchTable& FtpStreamInterface::Table() const {
  static const auto table = com::DispatchTable::Build<FtpStreamInterface>("IFileStream")
      .Method("AsyncCancelIo", &FtpStreamInterface::AsyncCancelIo)
      .Done();
  return table;
}

void FtpStreamInterface::AsyncCancelIo(const com::Variant&, const com::Variant&) { RaiseRuntimeError(com::E_NOTIMPL); }

// Names are matched without regard to case, and a stream member that IFileStream does not list
// stays unknown here. The stream's id is moved up by kOffset to keep it apart from this table's
// own: 7 becomes 1007, and InvokeDynamic takes the 1000 off again. A failed lookup leaves id
// alone.
com::HRESULT FtpStreamInterface::ResolveName(std::string_view name, com::DISPID& id) {
  for (const InterfaceMembers& shared : SharedInterfaces()) {
    if (shared.name != "IFileStream") continue;
    for (std::string_view member : shared.members) {
      if (!com::EqualsNoCase(member, name)) continue;
      com::DISPID inner = 0;
      const com::HRESULT hr = stream_->GetIDsOfNames(member, inner);
      if (com::Succeeded(hr)) id = inner + kOffset;
      return hr;
    }
  }
  return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT FtpStreamInterface::InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args,
                                               com::Variant* result, com::ExcepInfo* excep) {
  // Ids from ResolveName carry the offset; a lower one would reach the stream as a wrong id.
  if (id < kOffset) return com::DISP_E_MEMBERNOTFOUND;
  return stream_->Invoke(id - kOffset, flags, args, result, excep);
}

// The range test comes first, so the stream is asked only about ids that are its own.
bool FtpStreamInterface::IsCalledDynamic(com::DISPID id) {
  return id >= kOffset && com::IsCalledMember(stream_.get(), id - kOffset);
}

}  // namespace qvfsl
