// Backup streams over the file's data, extended attributes and ACLs.
#include "BackupStreams.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>

#include "Common.h"
#include "FolderItem.h"
#include "MFileSystemLib.h"
#include "Volumes.h"
#include "com/error.h"
#include "com/strings.h"

namespace qvfsl {
namespace {

// Copies a file as a sequence of streams: the reader fills one buffer with a stream's header or
// its next bytes, and the writer takes that buffer and puts it on the target. A caller gets a
// header from GetFirstStream or GetNextStream, passes the reader to the writer, then alternates
// ReadStream and WriteStream until a read gives 0. Attribute streams travel as packed blobs and go
// onto the target when complete. In plain mode callbacks replace the local file, and there is one
// data stream without a header.
constexpr std::size_t kHeader = 20;

bool IsAclName(const std::string& name) { return name.starts_with("system.posix_acl_"); }

// Shifts put the low byte first whatever the machine's byte order, so Get32 reads back the same
// value: 300 becomes 2C 01 00 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Runs f and renames the source of a ComError that escapes it. The bare rethrow passes on the same
// exception object, so the new source stays on it; other exception types go through untouched.
template <class F>
auto WithSource(const char* source, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (com::ComError& e) {
    e.set_source(source);
    throw;
  }
}

}  // namespace

// Packs either the ACL attributes or the others, never both. A file without attributes, or one
// whose list can't be read, gives an empty blob rather than an error, and GetFirstStream then
// leaves that stream out.
std::vector<std::uint8_t> PackAttributes(int fd, bool acls) {
  std::vector<std::uint8_t> out;
  ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size <= 0) return out;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::flistxattr(fd, names.data(), names.size());
  if (size <= 0) return out;
  for (std::size_t i = 0; i < static_cast<std::size_t>(size);) {
    // The list is a run of null-terminated names, so the string stops at the null and the step to
    // the next name adds 1 for it.
    const std::string name(names.data() + i);
    i += name.size() + 1;
    if (IsAclName(name) != acls) continue;
    const ssize_t length = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    // An attribute that can't be read, for instance because it was removed since the listing, is
    // left out before anything of it reaches the blob.
    if (length < 0) continue;
    std::vector<std::uint8_t> value(static_cast<std::size_t>(length));
    const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (got < 0) continue;
    // The second read may return fewer bytes than the size query promised; the stored length has
    // to match what was really read.
    value.resize(static_cast<std::size_t>(got));
    // An entry named user.a with a 3-byte value takes 4 + 4 + 6 + 3 = 17 bytes, and the next entry
    // follows without padding.
    Put32(out, static_cast<std::uint32_t>(name.size()));
    Put32(out, static_cast<std::uint32_t>(value.size()));
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), value.begin(), value.end());
  }
  return out;
}

// Stops at the first failure, so attributes set before it stay on the file. Attributes the file
// already has and the blob doesn't name are left alone.
bool ApplyAttributes(int fd, const std::vector<std::uint8_t>& blob) {
  for (std::size_t i = 0; i + 8 <= blob.size();) {
    const std::uint32_t nameLength = Get32(&blob[i]), valueLength = Get32(&blob[i + 4]);
    i += 8;
    // Both lengths come from the blob itself, so they are checked against its end before use. With
    // lengths 6 and 3 at the start, i is 8 and the blob needs at least 17 bytes.
    if (i + nameLength + valueLength > blob.size()) { errno = EINVAL; return false; }
    const std::string name(reinterpret_cast<const char*>(&blob[i]), nameLength);
    i += nameLength;
    // Flag 0 creates the attribute or replaces an existing one, so applying a blob to a file that
    // already has it succeeds.
    if (::fsetxattr(fd, name.c_str(), &blob[i], valueLength, 0) != 0) return false;
    i += valueLength;
  }
  return true;
}

// Answers false when the file's owner isn't a FolderItem or no mount is found for its path.
// Otherwise the mounted volume decides, by its file-system name in any letter case or by its
// support for persistent ACLs.
bool VolumeKeepsStreams(const qvfsl::OpenFile& file) {
  auto* item = dynamic_cast<FolderItem*>(file.Owner().get());
  if (!item) return false;
  std::string point, type;
  if (!FindMount(item->PlatformPath(), point, type)) return false;
  auto volume = ThreadVolumes()->BindToVolume(point);
  return com::ToLower(volume->FileSystemName()) == "ntfs" || volume->PersistentAcls();
}

// ---- reader ----

const com::DispatchTable& BackupStreamReader::Table() const {
  static const auto table = com::DispatchTable::Build<BackupStreamReader>("BackupStreamReader")
      .Get("BufferSize", &BackupStreamReader::BufferSize)
      .Get("StreamName", &BackupStreamReader::StreamName)
      .Get("StreamType", &BackupStreamReader::StreamType)
      .Get("StreamAttributes", &BackupStreamReader::StreamAttributes)
      .Get("ModifiedWhenRead", &BackupStreamReader::ModifiedWhenRead)
      .Get("ContainsSecurity", &BackupStreamReader::ContainsSecurity)
      .Get("ContainsProperties", &BackupStreamReader::ContainsProperties)
      .Get("IsSparse", &BackupStreamReader::IsSparse)
      .Get("StreamSize", &BackupStreamReader::StreamSize)
      .Get("lpBuffer", &BackupStreamReader::lpBuffer)
      .Method("GetFirstStream", &BackupStreamReader::GetFirstStream)
      .Method("GetNextStream", &BackupStreamReader::GetNextStream)
      .Get("SupportsMultiStreams", &BackupStreamReader::SupportsMultiStreams)
      .Get("IsAsync", &BackupStreamReader::IsAsync)
      .Method("AsyncWaitOnIo", &BackupStreamReader::AsyncWaitOnIo)
      .Get("AsyncBytesTransfered", &BackupStreamReader::AsyncBytesTransfered)
      .Get("AsyncBytesToTransfer", &BackupStreamReader::AsyncBytesToTransfer)
      .Get("AsyncErrorNumber", &BackupStreamReader::AsyncErrorNumber)
      .Get("AsyncErrorDescription", &BackupStreamReader::AsyncErrorDescription)
      .Get("AsyncIoPending", &BackupStreamReader::AsyncIoPending)
      .Method("AsyncCancelIo", &BackupStreamReader::AsyncCancelIo)
      .Get("GetAsyncIoBuffer", &BackupStreamReader::GetAsyncIoBuffer)
      .Method("AsyncErrorRaise", &BackupStreamReader::AsyncErrorRaise)
      .Method("ReadStream", &BackupStreamReader::ReadStream)
      .Get("BufferContentLength", &BackupStreamReader::BufferContentLength)
      .Get("BufferedHeader", &BackupStreamReader::BufferedHeader)
      .Get("OpenFile", &BackupStreamReader::OpenFile)
      .Get("StreamBytesRead", &BackupStreamReader::StreamBytesRead)
      .Method("CloseStream", &BackupStreamReader::CloseStream)
      .Done();
  return table;
}

BackupStreamReader::~BackupStreamReader() {
  // CloseStream may throw through the plain close callback, and an exception leaving a destructor
  // would end the process.
  try {
    CloseStream();
  } catch (...) {
    // A release has no one to report to.
  }
}

// A size below 1 selects 131072 bytes. Asking for the present size keeps the buffer with its
// content; a different size zeroes it and discards what was read.
void BackupStreamReader::SetBufferSize(std::int32_t size) {
  if (size < 1) size = 131072;
  if (static_cast<std::size_t>(size) == buffer_.size()) return;
  buffer_.assign(static_cast<std::size_t>(size), 0);
  contentLength_ = 0;
}

// Leaves the header of the data stream in the buffer, so the caller can pass the reader to the
// writer at once. A file opened with NoBuffering is refused with error 5.
void BackupStreamReader::Open(com::ComPtr<qvfsl::OpenFile> file, std::int32_t bufferSize, bool includeSecurity,
                              com::ComPtr<FileStream> stream) {
  WithSource("BackupStreamReader", [&] {
    if (!file || file->Handle() <= 0) com::Raise(-1, "BackupStreamReader");
    if (file->Flags() & NoBuffering) RaiseInvalidArgument();
    SetBufferSize(bufferSize);
    file_ = std::move(file);
    stream_ = std::move(stream);
    includeSecurity_ = includeSecurity;
    open_ = true;
    GetFirstStream();
  });
}

void BackupStreamReader::OpenPlain(com::ComPtr<com::IDispatch> file, std::int32_t bufferSize,
                                   std::optional<std::uint64_t> size, PlainRead plain, std::function<void()> rewind,
                                   std::function<void()> close) {
  SetBufferSize(bufferSize);
  plainFile_ = std::move(file);
  plainSize_ = size;
  plainRead_ = std::move(plain);
  plainRewind_ = std::move(rewind);
  plainClose_ = std::move(close);
  // Settles SupportsMultiStreams in advance, because its volume lookup would use file_, which is
  // null in plain mode.
  multiStreams_ = 0;
  open_ = true;
  // An unknown size is listed as 0, so StreamSize reports 0; ReadStream tests plainSize_ itself
  // and doesn't take that 0 for an empty file.
  streams_.assign(1, {StreamData, plainSize_.value_or(0), {}});
  current_ = 0;
  ReadStream();
}

// Puts the current stream's 20-byte header into the buffer and resets the read position. An ACL
// stream of 300 bytes gives the five 32-bit values 3, 2, 300, 0, 0: id, attributes, size low, size
// high, name size. Past the last stream it returns false with an empty buffer.
bool BackupStreamReader::HeaderOfCurrent() {
  contentLength_ = 0;
  bufferedHeader_ = false;
  bytesRead_ = 0;
  if (current_ >= streams_.size()) return false;
  const Stream& s = streams_[current_];
  std::uint8_t* p = buffer_.data();
  std::vector<std::uint8_t> header;
  Put32(header, static_cast<std::uint32_t>(s.id));
  Put32(header, static_cast<std::uint32_t>(s.attributes));
  Put32(header, static_cast<std::uint32_t>(s.size));
  Put32(header, static_cast<std::uint32_t>(s.size >> 32));
  Put32(header, 0);
  // A buffer requested smaller than 20 bytes grows to hold the header, and BufferSize reports 20
  // from then on. Growing may move the storage, so the pointer is taken again afterwards.
  if (buffer_.size() < kHeader) buffer_.resize(kHeader);
  p = buffer_.data();
  std::memcpy(p, header.data(), kHeader);
  contentLength_ = kHeader;
  bufferedHeader_ = true;
  return true;
}

// Rebuilds the stream list from the file as it is now, in the order data, extended attributes,
// ACLs. In plain mode the buffer is left empty after the rewind, and the caller has to call
// ReadStream before writing.
bool BackupStreamReader::GetFirstStream() {
  return WithSource("BackupStreamReader", [&] {
    if (plainRead_) {
      if (!open_) RaiseInvalidArgument();
      // One data stream without a header: back to its start.
      contentLength_ = 0;
      bufferedHeader_ = false;
      bytesRead_ = 0;
      if (plainRewind_) plainRewind_();
      return true;
    }
    // A closed reader of a local file starts again: its file stays open until the reader goes.
    if (!file_) RaiseInvalidArgument();
    streams_.clear();
    current_ = 0;
    if (::lseek(file_->Fd(), 0, SEEK_SET) < 0) RaiseErrno("BackupStreamReader");
    streams_.push_back({StreamData, file_->SizeBytes(), {}});
    auto ea = PackAttributes(file_->Fd(), false);
    // Braced initializers are evaluated left to right, so the size is taken before the blob is
    // moved away.
    if (!ea.empty()) streams_.push_back({StreamEaData, ea.size(), std::move(ea)});
    if (includeSecurity_) {
      auto acl = PackAttributes(file_->Fd(), true);
      if (!acl.empty()) streams_.push_back({StreamSecurityData, acl.size(), std::move(acl), StreamContainsSecurity});
    }
    return HeaderOfCurrent();
  });
}

// Skips whatever is unread of the current stream. Since current_ stops at the end of the list,
// further calls keep returning false.
bool BackupStreamReader::GetNextStream() {
  contentLength_ = 0;
  bufferedHeader_ = false;
  if (plainRead_) return false;  // a plain file has its one stream
  if (current_ >= streams_.size()) return false;
  ++current_;
  return HeaderOfCurrent();
}

std::int32_t BackupStreamReader::ReadStream() {
  return WithSource("BackupStreamReader", [&] {
    // Closed (or never opened) there is nothing to read from; past the last stream there is
    // only nothing left to read.
    if (streams_.empty()) RaiseInvalidArgument();
    if (current_ >= streams_.size()) {
      contentLength_ = 0;
      bufferedHeader_ = false;
      return 0;
    }
    const Stream& s = streams_[current_];
    // With an unknown size a full buffer is requested each time, and the end shows when the
    // callback delivers nothing.
    const bool toTheEnd = plainRead_ && !plainSize_;
    const std::uint64_t remaining = toTheEnd ? buffer_.size() : s.size - bytesRead_;
    // A stream of 300000 bytes with a buffer of 131072 is read as 131072, 131072 and 37856 bytes,
    // then 0.
    const std::size_t toRead = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer_.size()));
    std::size_t n = 0;
    if (plainRead_) {
      // The callback may deliver less than asked, so it is repeated until the buffer is full or it
      // returns 0; r starts at 1 to let the first call happen.
      for (std::size_t r = 1; n < toRead && r > 0; n += r) r = plainRead_(buffer_.data() + n, toRead - n);
    } else if (s.id == StreamData) {
      // Read here also when the reader was opened asynchronously: through the attached file
      // stream's transfer the bytes would land in that stream's buffer and leave this one,
      // which the writer copies, empty.
      while (n < toRead) {
        const ssize_t r = ::pread(file_->Fd(), buffer_.data() + n, toRead - n, static_cast<off_t>(bytesRead_ + n));
        // The file may have become shorter since its size was listed; the buffer then holds fewer
        // bytes than planned.
        if (r == 0) break;
        if (r < 0) {
          if (errno == EINTR) continue;
          RaiseErrno("BackupStreamReader");
        }
        n += static_cast<std::size_t>(r);
      }
    } else {
      std::memcpy(buffer_.data(), s.blob.data() + bytesRead_, toRead);
      n = toRead;
    }
    contentLength_ = n;
    bytesRead_ += n;
    bufferedHeader_ = false;
    return static_cast<std::int32_t>(n);
  });
}

// The volume is asked once: multiStreams_ is -1 until then, and 0 or 1 afterwards.
bool BackupStreamReader::SupportsMultiStreams() {
  if (multiStreams_ < 0) multiStreams_ = VolumeKeepsStreams(*file_) ? 1 : 0;
  return multiStreams_ == 1;
}

// Emptying the list makes a later ReadStream raise error 5. The open_ flag keeps a second call,
// such as the destructor's, from closing the plain file again.
void BackupStreamReader::CloseStream() {
  streams_.clear();
  current_ = 0;
  // A remote file closes with the reader: its open transfer holds the connection's session,
  // on which no other transfer can start until it ends.
  if (open_ && plainClose_) plainClose_();
  open_ = false;
}

// ---- writer ----

const com::DispatchTable& BackupStreamWriter::Table() const {
  static const auto table = com::DispatchTable::Build<BackupStreamWriter>("BackupStreamWriter")
      .Method("WriteStream", &BackupStreamWriter::WriteStream)
      .Get("SupportsMultiStreams", &BackupStreamWriter::SupportsMultiStreams)
      .Get("IsAsync", &BackupStreamWriter::IsAsync)
      .Method("AsyncWaitOnIo", &BackupStreamWriter::AsyncWaitOnIo)
      .Get("AsyncBytesTransfered", &BackupStreamWriter::AsyncBytesTransfered)
      .Get("AsyncBytesToTransfer", &BackupStreamWriter::AsyncBytesToTransfer)
      .Get("AsyncErrorNumber", &BackupStreamWriter::AsyncErrorNumber)
      .Get("AsyncErrorDescription", &BackupStreamWriter::AsyncErrorDescription)
      .Get("AsyncIoPending", &BackupStreamWriter::AsyncIoPending)
      .Method("AsyncCancelIo", &BackupStreamWriter::AsyncCancelIo)
      .Get("GetAsyncIoBuffer", &BackupStreamWriter::GetAsyncIoBuffer)
      .Method("AsyncErrorRaise", &BackupStreamWriter::AsyncErrorRaise)
      .Get("OpenFile", &BackupStreamWriter::OpenFile)
      .Get("StreamBytesWritten", &BackupStreamWriter::StreamBytesWritten)
      .Method("CloseStream", &BackupStreamWriter::CloseStream)
      .Done();
  return table;
}

BackupStreamWriter::~BackupStreamWriter() {
  try {
    CloseStream();
  } catch (...) {
    // A release has no one to report to.
  }
}

// Doesn't touch the target's content yet: truncation waits for a data header or a plain reader's
// first buffer.
void BackupStreamWriter::Open(com::ComPtr<qvfsl::OpenFile> file, com::ComPtr<FileStream> stream) {
  WithSource("BackupStreamWriter", [&] {
    if (!file || file->Handle() <= 0) com::Raise(-1, "BackupStreamWriter");
    if (file->Flags() & NoBuffering) RaiseInvalidArgument();
    file_ = std::move(file);
    stream_ = std::move(stream);
  });
}

void BackupStreamWriter::OpenPlain(com::ComPtr<com::IDispatch> file, PlainWrite plain, std::function<void()> close) {
  plainFile_ = std::move(file);
  plainWrite_ = std::move(plain);
  plainClose_ = std::move(close);
}

// Accepts a BackupStreamReader object and nothing else, since Write uses its buffer directly;
// other values raise error 5.
std::int32_t BackupStreamWriter::WriteStream(const com::Variant& reader) {
  auto* r = reader.IsObject() ? dynamic_cast<BackupStreamReader*>(reader.RawDispatch()) : nullptr;
  if (!r) RaiseInvalidArgument();
  return Write(*r);
}

std::int32_t BackupStreamWriter::Write(const BackupStreamReader& reader) {
  return WithSource("BackupStreamWriter", [&] {
    const std::size_t n = static_cast<std::size_t>(reader.BufferContentLength());
    // An empty buffer is an error, so a copy loop has to stop when ReadStream returns 0 instead of
    // passing the reader on.
    if (n == 0) RaiseInvalidArgument();
    const std::uint8_t* data = reader.Data();
    if (reader.BufferedHeader()) {
      // Attributes gathered for the previous stream go on before the new header replaces its id
      // and its blob.
      Finish();
      if (n < kHeader) RaiseInvalidArgument();
      currentId_ = static_cast<std::int32_t>(Get32(data));
      remaining_ = Get32(data + 8) | (static_cast<std::uint64_t>(Get32(data + 12)) << 32);
      dataWritten_ = 0;
      blob_.clear();
      if (plainWrite_) {
        // A plain stream takes no headers: nothing is written.
        if (remaining_ == 0) Finish();
        return 0;
      }
      bytesWritten_ = 0;
      // The target is cut to nothing first; otherwise a longer old content would keep its tail
      // behind the new data.
      if (currentId_ == StreamData && ::ftruncate(file_->Fd(), 0) != 0) RaiseErrno("BackupStreamWriter");
      // An empty stream gets no data buffers, so it has to end with its header.
      if (remaining_ == 0) Finish();
      // The header counts as written although it isn't stored in the file: a data stream of 300000
      // bytes ends with StreamBytesWritten at 300020.
      bytesWritten_ += n;
      return static_cast<std::int32_t>(n);
    }
    if (currentId_ == StreamInvalid && reader.Plain()) {
      // A plain reader's buffers are its one data stream, from its first byte on.
      currentId_ = StreamData;
      // The reader's size isn't passed on, so the stream is taken as endless and stays current
      // until a header or the close.
      remaining_ = UINT64_MAX;
      dataWritten_ = 0;
      if (!plainWrite_ && ::ftruncate(file_->Fd(), 0) != 0) RaiseErrno("BackupStreamWriter");
    }
    std::size_t written = n;
    if (currentId_ == StreamData && plainWrite_) {
      plainWrite_(data, n);
    } else if (plainWrite_) {
      written = 0;  // a remote file keeps its data only
    } else if (currentId_ == StreamData) {
      for (std::size_t done = 0; done < n;) {
        const ssize_t w = ::pwrite(file_->Fd(), data + done, n - done, static_cast<off_t>(dataWritten_ + done));
        if (w < 0) {
          if (errno == EINTR) continue;
          RaiseErrno("BackupStreamWriter");
        }
        done += static_cast<std::size_t>(w);
      }
    } else if (currentId_ == StreamEaData || currentId_ == StreamSecurityData) {
      // A blob may span several buffers and its entries may be split between them, so the bytes
      // are collected until the stream is complete.
      blob_.insert(blob_.end(), data, data + n);
    }
    // Position and remainder advance by n even when nothing was stored, so the end of a
    // passed-over stream is still found.
    dataWritten_ += n;
    bytesWritten_ += written;
    // Clamped at 0, because the unsigned subtraction would wrap to a huge remainder.
    remaining_ = n >= remaining_ ? 0 : remaining_ - n;
    if (remaining_ == 0) Finish();
    return static_cast<std::int32_t>(written);
  });
}

// The attributes of a finished stream go onto the file.
void BackupStreamWriter::Finish() {
  if ((currentId_ == StreamEaData || currentId_ == StreamSecurityData) && !blob_.empty()) {
    const std::vector<std::uint8_t> blob = std::move(blob_);
    blob_.clear();
    // The id and the blob are cleared before the attributes are applied. If that fails, the
    // CloseStream that follows doesn't try them again and goes on to close the file.
    currentId_ = StreamInvalid;
    if (!ApplyAttributes(file_->Fd(), blob)) RaiseErrno("BackupStreamWriter");
  }
  currentId_ = currentId_ == StreamData && remaining_ == 0 ? StreamInvalid : currentId_;
}

// The plain test comes first: a plain writer has no file_ to look up a volume for.
bool BackupStreamWriter::SupportsMultiStreams() const { return !plainWrite_ && VolumeKeepsStreams(*file_); }

// Ends the writing and closes the target file.
void BackupStreamWriter::CloseStream() {
  // Attributes are set through the open descriptor, so this has to come before CloseFile.
  Finish();
  // The callback is taken out of the member before it runs, so it runs once at most, even if it
  // throws.
  if (plainClose_) std::exchange(plainClose_, nullptr)();
  if (file_) file_->CloseFile();
}

}  // namespace qvfsl
