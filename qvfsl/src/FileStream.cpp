// The local file stream.
#include "FileStream.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

#include "Common.h"
#include "MFileSystemLib.h"
#include "com/error.h"
#include "com/safearray.h"

namespace qvfsl {
namespace {

// Moves bytes between an open file and a caller's array, text or memory address, in one of two
// modes set by the file's flags. A synchronous call turns the buffer argument into a BufferView,
// loops over read or write at the descriptor's file pointer, and splices bytes read into a text
// afterwards. An overlapped call does its work at once with pread or pwrite, on the stream's own
// buffer and position, and parks the outcome. AsyncWaitOnIo publishes that outcome; until then
// ReadStream and WriteStream refuse to start. Attach has to come first, because file_ is null
// before it.
constexpr const char* kSource = "FileStream";

}  // namespace

// The view only borrows: it points into the caller's array or text, into `scratch`, or at the raw
// address, so these must outlive it and keep their size. Range errors carry the library's source;
// only an unsupported type carries `source`.
BufferView ViewBuffer(com::Variant& buffer, std::optional<std::int32_t> offsetArg, std::optional<std::int32_t> countArg,
                      std::vector<std::uint8_t>& scratch, bool forRead, const char* source) {
  com::Variant& b = buffer.Deref();
  const std::int64_t offset = std::max<std::int64_t>(0, offsetArg.value_or(0));
  const std::int64_t count = countArg.value_or(-1);
  BufferView view;
  // A negative Count stands for the whole buffer, Offset or not; Offset + Count must fit.
  if (b.IsArray()) {
    com::SafeArray* array = b.RawArray();
    if (!array || array->elementType() != com::VT_UI1 || array->dims() != 1) RaiseInvalidArgument();
    auto& bytes = array->bytes();
    // With ten bytes, Offset 2 and Count 8 fit, but Offset 2 and Count -1 give n = 10, and 12 > 10
    // raises error 5. The sum is 64-bit, so two large 32-bit arguments cannot wrap past the check.
    const std::int64_t n = count < 0 ? static_cast<std::int64_t>(bytes.size()) : count;
    if (offset + n > static_cast<std::int64_t>(bytes.size())) RaiseInvalidArgument();
    view.data = bytes.data() + offset;
    view.size = static_cast<std::size_t>(n);
    return view;
  }
  if (b.IsString()) {
    std::string& s = b.RawString();
    const std::int64_t length = static_cast<std::int64_t>(s.size());
    // An empty text moves nothing.
    if (s.empty()) return view;
    const std::int64_t n = count < 0 ? length : count;
    // A write of no characters ends before the range check; a read with Count 0 goes on and has
    // its Offset checked.
    if (n == 0 && !forRead) return view;
    if (offset + n > length) RaiseInvalidArgument();
    if (forRead) {
      // The text receives the bytes read in place of the Count characters from Offset.
      scratch.assign(static_cast<std::size_t>(n), 0);
      view.data = scratch.data();
      view.size = scratch.size();
      // A set `text` is what makes PlaceReadText act. Array and address views leave it null,
      // because their bytes arrive in place.
      view.text = &s;
      view.textOffset = static_cast<std::size_t>(offset);
      return view;
    }
    view.data = reinterpret_cast<std::uint8_t*>(s.data()) + offset;
    view.size = static_cast<std::size_t>(n);
    return view;
  }
  const com::VARTYPE vt = b.vt();
  if (vt == com::VT_I8 || vt == com::VT_UI8) {
    // A memory address (64 bits here); the count must be given. A Count of 0 moves nothing, and
    // no bytes are moved through the null address.
    if (count < 0 || (count > 0 && b.RawInt() == 0)) RaiseInvalidArgument();
    // The offset counts bytes. A raw address has no known length, so the caller must own every
    // byte up to Offset + Count.
    view.data = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(b.RawInt())) + offset;
    view.size = static_cast<std::size_t>(count);
    return view;
  }
  RaiseInvalidArgument(source);
}

// The whole requested range is cut out, not just the part that was filled, so a short read
// shortens the text: with "abcdef", Offset 1, Count 3 and two bytes "XY" read, "bcd" gives way to
// "XY" and the text becomes "aXYef".
void PlaceReadText(const BufferView& view, std::size_t bytesRead) {
  if (!view.text) return;
  std::string& s = *view.text;
  const std::string bytes(reinterpret_cast<const char*>(view.data), bytesRead);
  const std::size_t keepAfter = std::min(s.size(), view.textOffset + view.size);
  s = s.substr(0, view.textOffset) + bytes + s.substr(keepAfter);
}

const com::DispatchTable& FileStream::Table() const {
  // Built on the first call and shared by all streams afterwards. The strings are the names seen
  // by callers that bind by name, so they have to stay even if a C++ method is renamed.
  static const auto table = com::DispatchTable::Build<FileStream>("FileStream")
      .Method("Attach", &FileStream::AttachMember)
      .Get("CanRead", &FileStream::CanRead)
      .Get("CanWrite", &FileStream::CanWrite)
      .Get("CanSeek", &FileStream::CanSeek)
      .Get("IsAsync", &FileStream::IsAsync)
      .Get("Length", &FileStream::Length)
      .Get("Position", &FileStream::Position)
      .Get("Name", &FileStream::Name)
      .Method("Flush", &FileStream::Flush)
      .Method("CloseStream", &FileStream::CloseStream)
      .Get("Handle", &FileStream::Handle)
      .Get("OpenFile", &FileStream::OpenFile)
      .Method("SeekPosition", &FileStream::SeekPosition)
      .Method("SetLength", &FileStream::SetLength)
      .Method("LockStream", &FileStream::LockStream)
      .Method("UnlockStream", &FileStream::UnlockStream)
      .Method("ReadStream", &FileStream::ReadStream)
      .Method("WriteStream", &FileStream::WriteStream)
      .Method("AsyncWaitOnIo", &FileStream::AsyncWaitOnIo)
      .Get("AsyncBytesTransfered", &FileStream::AsyncBytesTransfered)
      .Get("AsyncBytesToTransfer", &FileStream::AsyncBytesToTransfer)
      .Get("AsyncErrorNumber", &FileStream::AsyncErrorNumber)
      .Get("AsyncErrorDescription", &FileStream::AsyncErrorDescription)
      .Get("AsyncIoPending", &FileStream::AsyncIoPending)
      .Method("AsyncCancelIo", &FileStream::AsyncCancelIo)
      .Get("GetAsyncIoBuffer", &FileStream::GetAsyncIoBuffer)
      .Method("AsyncErrorRaise", &FileStream::AsyncErrorRaise)
      // The stream interface's own member follows the class's.
      .Get("Object", &FileStream::Object)
      .Done();
  return table;
}

void FileStream::AttachMember(const com::Variant& openFile) {
  const com::Variant& v = openFile.Deref();
  if (!v.IsObject() || v.IsNothing()) RaiseInvalidArgument();
  auto* local = dynamic_cast<qvfsl::OpenFile*>(v.RawDispatch());
  if (!local) com::RaiseTypeMismatch(kSource);
  Attach(com::ComPtr<qvfsl::OpenFile>(local));
}

void FileStream::Attach(com::ComPtr<qvfsl::OpenFile> openFile) {
  if (!openFile) RaiseInvalidArgument();
  // Both checks run before file_ changes, so a refused attach leaves the stream on the file it
  // had.
  if (openFile->Handle() <= 0) RaiseRuntimeError(-1);
  file_ = std::move(openFile);
  // Overlapped transfers count from the start of the file, wherever the descriptor's pointer
  // stands.
  transferPosition_ = 0;
}

bool FileStream::CanRead() const { return (file_->AccessBits() & AccessRead) != 0; }
bool FileStream::CanWrite() const { return (file_->AccessBits() & AccessWrite) != 0; }
bool FileStream::CanSeek() const { return (file_->Flags() & (SequentialScan | RandomAccess)) != 0; }
bool FileStream::IsAsync() const { return (file_->Flags() & OverlappedIO) != 0; }
com::Variant FileStream::Length() const { return file_->Size(); }
std::string FileStream::Name() const { return file_->Name(); }
std::int32_t FileStream::Handle() const { return file_->Handle(); }
com::ComPtr<com::IDispatch> FileStream::OpenFile() const { return file_; }

std::uint64_t FileStream::PositionBytes() const {
  // A move of 0 bytes just asks for the pointer. Overlapped transfers leave it alone, so their
  // progress does not show in Position.
  const off_t at = ::lseek(file_->Fd(), 0, SEEK_CUR);
  if (at < 0) RaiseErrno("MFileSystemLib");
  return static_cast<std::uint64_t>(at);
}

com::Variant FileStream::Position() const { return SizeVariant(PositionBytes()); }

void FileStream::Flush() {
  if (::fsync(file_->Fd()) != 0) RaiseErrno(kSource);
}

// The stream's last release closes its file, even where another holds the open file.
FileStream::~FileStream() {
  if (!file_ || !closeOnRelease_) return;
  // An exception leaving a destructor ends the program, so a failed close is dropped here; call
  // CloseStream directly to see the error.
  try {
    CloseStream();
  } catch (...) {
  }
}

void FileStream::CloseStream() {
  // This changes only the stream's own fields, so a wait made after the close can still deliver
  // the transfer as aborted.
  AsyncCancelIo();
  file_->CloseFile();
}

// Any origin other than the first two counts from the end of the file; SeekPosition rejects values
// outside 0 to 2 before calling.
void FileStream::Seek(std::int64_t offset, int origin) {
  if (::lseek(file_->Fd(), offset, origin == BeginOfFile ? SEEK_SET : origin == FileCurrentPosition ? SEEK_CUR : SEEK_END) < 0)
    RaiseErrno(kSource);
}

void FileStream::SeekPosition(const com::Variant& offset, std::optional<std::int32_t> origin) {
  const std::int32_t o = origin.value_or(BeginOfFile);
  if (o < 0 || o > 2) RaiseRuntimeError(380);
  Seek(SignedWholeNumber(offset), o);
}

// The file ends at NewValue, and the file pointer is left there.
void FileStream::SetLength(const com::Variant& newValue) {
  // The seek comes first for two reasons: ftruncate does not move the pointer, and WholeNumber
  // ignores the sign. A length of -5 would read as 5 below, but the seek to -5 fails first and the
  // file keeps its size.
  SeekPosition(newValue, BeginOfFile);
  if (::ftruncate(file_->Fd(), static_cast<off_t>(WholeNumber(newValue))) != 0) RaiseErrno(kSource);
}

namespace {
// The lock belongs to the open file description, not the process, so two separate opens in one
// process can conflict. The call does not wait. A read-only descriptor cannot take a write lock,
// so it gets a shared one. A length of 0 reaches from `start` to the end of the file, however far
// it grows.
void RangeLock(int fd, short type, std::uint64_t start, std::uint64_t length, bool writable) {
  struct flock lock {};
  lock.l_type = type == F_UNLCK ? F_UNLCK : (writable ? F_WRLCK : F_RDLCK);
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    // Either errno value may report a range held by someone else; both become error 33, so callers
    // have one code to test for.
    if (errno == EAGAIN || errno == EACCES) RaiseApiError(33, "FileStream");
    RaiseErrno("FileStream");
  }
}
}  // namespace

void FileStream::LockStream(const com::Variant& position, const com::Variant& length) {
  RangeLock(file_->Fd(), F_WRLCK, WholeNumber(position), WholeNumber(length), CanWrite());
}

void FileStream::UnlockStream(const com::Variant& position, const com::Variant& length) {
  RangeLock(file_->Fd(), F_UNLCK, WholeNumber(position), WholeNumber(length), CanWrite());
}

// A single read may return less than asked, so the loop goes on until the count is met or read
// answers 0 at the end of the file. A result below `bytes` therefore means the end was reached; a
// failure raises even if some bytes have already arrived.
std::size_t FileStream::Read(std::uint8_t* data, std::size_t bytes) {
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::read(file_->Fd(), data + done, bytes - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(kSource);
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Partial writes are continued from where they stopped. If a later step fails, the error is raised
// and the bytes already written stay in the file.
std::size_t FileStream::Write(const std::uint8_t* data, std::size_t bytes) {
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::write(file_->Fd(), data + done, bytes - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(kSource);
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// There is one buffer and one set of result fields, so a second start before the wait would
// overwrite the first outcome. Synchronous calls are held back too.
void FileStream::CheckNotPending() const {
  if (pending_) RaiseApiError(997, kSource);
}

std::int32_t FileStream::StartAsyncTransfer(bool read, std::uint8_t* data, std::size_t count) {
  if (count < 1) return 0;  // nothing to move: nothing starts
  // The stream works on its own copy, so the caller's buffer may change or go away before the
  // wait.
  asyncBuffer_.assign(count, 0);
  if (!read) std::copy(data, data + count, asyncBuffer_.begin());
  toTransfer_ = static_cast<std::int32_t>(count);
  transferred_ = 0;
  errorCode_ = 0;
  std::size_t done = 0;
  std::uint32_t error = 0;
  while (done < count) {
    // Positioned calls leave the descriptor's pointer where it is. transferPosition_ stays fixed
    // during the loop; only `done` advances.
    const ssize_t n = read ? ::pread(file_->Fd(), asyncBuffer_.data() + done, count - done, static_cast<off_t>(transferPosition_ + done))
                           : ::pwrite(file_->Fd(), asyncBuffer_.data() + done, count - done, static_cast<off_t>(transferPosition_ + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = win::ErrorFromErrno(errno);
      // A transfer the system refuses at its start is raised at once and is not pending.
      if (done == 0) RaiseApiError(error, kSource);
      break;
    }
    if (n == 0) {
      // Asking for 100 bytes with 40 left ends as a success with 40 transferred; asking again at
      // the end gives 0 bytes and error 38.
      if (read) error = done == 0 ? 38 : 0;  // reading at the end: "Reached the end of the file."
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The outcome is parked, not published: the Async properties go on showing 0 bytes and no error
  // until AsyncWaitOnIo copies it over.
  doneBytes_ = static_cast<std::int32_t>(done);
  doneError_ = error;
  pending_ = true;
  return 0;
}

BufferView AsyncView(com::Variant& buffer, std::optional<std::int32_t> count, std::vector<std::uint8_t>& scratch,
                     const char* source) {
  const bool address = buffer.Deref().vt() == com::VT_I8 || buffer.Deref().vt() == com::VT_UI8;
  // ViewBuffer raises an error for an address without a count, so that case is answered here with
  // an empty view, which starts nothing.
  if (address && count.value_or(-1) < 1) return {};
  return ViewBuffer(buffer, 0, address ? count : std::nullopt, scratch, false, source);
}

std::int32_t FileStream::ReadStream(com::Variant& buffer, std::optional<std::int32_t> offset, std::optional<std::int32_t> count) {
  CheckNotPending();
  std::vector<std::uint8_t> scratch;
  if (IsAsync()) {
    // For a read the view supplies just the byte count; the data stays in the stream's buffer, to
    // be fetched with GetAsyncIoBuffer.
    const BufferView whole = AsyncView(buffer, count, scratch, kSource);
    return StartAsyncTransfer(true, whole.data, whole.size);
  }
  BufferView view = ViewBuffer(buffer, offset, count, scratch, true, kSource);
  const std::size_t n = Read(view.data, view.size);
  PlaceReadText(view, n);
  return static_cast<std::int32_t>(n);
}

std::int32_t FileStream::WriteStream(com::Variant& buffer, std::optional<std::int32_t> offset, std::optional<std::int32_t> count) {
  CheckNotPending();
  std::vector<std::uint8_t> scratch;
  if (IsAsync()) {
    const BufferView whole = AsyncView(buffer, count, scratch, kSource);
    return StartAsyncTransfer(false, whole.data, whole.size);
  }
  BufferView view = ViewBuffer(buffer, offset, count, scratch, false, kSource);
  return static_cast<std::int32_t>(Write(view.data, view.size));
}

// The completion of the transfer started last is delivered here, whatever the arguments.
bool FileStream::AsyncWaitOnIo(std::optional<std::int32_t>, std::optional<std::int32_t>) {
  if (pending_) {
    errorCode_ = doneError_;
    transferred_ = doneBytes_;
    // The position advances by what was delivered: after 4096 bytes from 0 the next transfer
    // starts at 4096. After a cancelled one it stays put.
    transferPosition_ += static_cast<std::uint64_t>(doneBytes_);
    pending_ = false;
  }
  return true;
}

// A transfer that ended well is described as a success: the message lookup reads a code of 0
// as the thread's last error, which would name some other call's failure.
std::string FileStream::AsyncErrorDescription() const {
  return errorCode_ == 0 ? win::SystemErrorText(0) : GetErrorMessage(errorCode_);
}

// The cancelled transfer stays pending until the next wait delivers it as aborted.
void FileStream::AsyncCancelIo() {
  if (!pending_) return;
  doneError_ = 995;  // "The I/O operation has been aborted ..."
  doneBytes_ = 0;
}

// The array has the length that was requested. After a short read the tail is zeros, so use
// AsyncBytesTransfered to find where the data ends.
com::Variant FileStream::GetAsyncIoBuffer() const { return com::Variant(com::SafeArray::FromBytes(asyncBuffer_)); }

void FileStream::AsyncErrorRaise() const {
  // Tests the delivered code, so a failure still waiting for AsyncWaitOnIo raises nothing yet.
  if (errorCode_ != 0) RaiseApiError(errorCode_, kSource);
}

}  // namespace qvfsl
