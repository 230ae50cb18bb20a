// Reading and writing a file with all its streams: its data, its extended attributes
// (StreamEaData) and its POSIX access-control lists (StreamSecurityData), each behind a
// 20-byte stream header (id, attributes, 64-bit size, name size) as the writer expects them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileStream.h"
#include "Common.h"
#include "OpenFile.h"
#include "com/dispatch.h"

namespace qvfsl {

enum FileStreamTypes : std::int32_t {
  StreamInvalid = 0, StreamData = 1, StreamEaData = 2, StreamSecurityData = 3, StreamAlternateData = 4,
  StreamLink = 5, StreamPropertyData = 6, StreamObjectId = 7, StreamReparseData = 8, StreamSparseBlock = 9,
};
enum FileStreamAttributes : std::int32_t {
  StreamNormalAttribute = 0, StreamModifiedWhenRead = 1, StreamContainsSecurity = 2, StreamContainsProperties = 4,
  StreamSparseAttribute = 8,
};

// Extended attributes as one blob: for each, the name's length and the value's length
// (32 bits each, little-endian), then the name and the value.
std::vector<std::uint8_t> PackAttributes(int fd, bool acls);
// Sets every attribute of a blob on the file; false with errno set at the first failure.
bool ApplyAttributes(int fd, const std::vector<std::uint8_t>& blob);

// The typed transfers of a plain-mode stream: bytes moved, 0 at the end.
using PlainRead = std::function<std::size_t(std::uint8_t*, std::size_t)>;
using PlainWrite = std::function<void(const std::uint8_t*, std::size_t)>;

class BackupStreamReader : public com::Object {
 public:
  BackupStreamReader() { SetBufferSize(131072); }
  // Ends the reading as `CloseStream` does.
  ~BackupStreamReader() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BackupStreamReader"; }

  void Open(com::ComPtr<qvfsl::OpenFile> file, std::int32_t bufferSize, bool includeSecurity, com::ComPtr<FileStream> stream);
  // Plain mode, for a file that is not local: one data stream of `size` bytes (unknown: read to
  // the end), read through `plain`; closing the reader closes it through `close`.
  // The first data buffer is read at once; `rewind` moves the stream back to its start.
  void OpenPlain(com::ComPtr<com::IDispatch> file, std::int32_t bufferSize, std::optional<std::uint64_t> size,
                 PlainRead plain, std::function<void()> rewind, std::function<void()> close);
  void SetBufferSize(std::int32_t size);

  std::int32_t BufferSize() const { return static_cast<std::int32_t>(buffer_.size()); }
  std::string StreamName() const { return {}; }
  std::int32_t StreamType() const { return current_ < streams_.size() ? streams_[current_].id : StreamInvalid; }
  // The current header's attributes: the ACL stream contains security, the others nothing.
  std::int32_t StreamAttributes() const { return current_ < streams_.size() ? streams_[current_].attributes : 0; }
  bool ModifiedWhenRead() const { return (StreamAttributes() & StreamModifiedWhenRead) != 0; }
  bool ContainsSecurity() const { return (StreamAttributes() & StreamContainsSecurity) != 0; }
  bool ContainsProperties() const { return (StreamAttributes() & StreamContainsProperties) != 0; }
  bool IsSparse() const { return (StreamAttributes() & StreamSparseAttribute) != 0; }
  com::Variant StreamSize() const { return SizeVariant(CurrentSize()); }
  std::int64_t lpBuffer() const { return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(buffer_.data())); }
  bool GetFirstStream();
  bool GetNextStream();
  bool SupportsMultiStreams();
  bool IsAsync() const { return stream_ && stream_->IsAsync(); }
  bool AsyncWaitOnIo(std::optional<std::int32_t> t, std::optional<std::int32_t> m) { return stream_ ? stream_->AsyncWaitOnIo(t, m) : false; }
  std::int32_t AsyncBytesTransfered() const { return stream_ ? stream_->AsyncBytesTransfered() : 0; }
  std::int32_t AsyncBytesToTransfer() const { return stream_ ? stream_->AsyncBytesToTransfer() : 0; }
  std::int32_t AsyncErrorNumber() const { return stream_ ? stream_->AsyncErrorNumber() : 0; }
  std::string AsyncErrorDescription() const { return stream_ ? stream_->AsyncErrorDescription() : std::string(); }
  bool AsyncIoPending() const { return stream_ && stream_->AsyncIoPending(); }
  void AsyncCancelIo() { if (stream_) stream_->AsyncCancelIo(); }
  com::Variant GetAsyncIoBuffer() const { return stream_ ? stream_->GetAsyncIoBuffer() : com::Variant(); }
  void AsyncErrorRaise() const { if (stream_) stream_->AsyncErrorRaise(); }
  std::int32_t ReadStream();
  std::int32_t BufferContentLength() const { return static_cast<std::int32_t>(contentLength_); }
  bool BufferedHeader() const { return bufferedHeader_; }
  com::ComPtr<com::IDispatch> OpenFile() const { return file_ ? com::ComPtr<com::IDispatch>(file_) : plainFile_; }
  com::Variant StreamBytesRead() const { return MakeDecimal(bytesRead_); }
  void CloseStream();

  const std::uint8_t* Data() const { return buffer_.data(); }
  // A plain reader's buffers are data only, never headers.
  bool Plain() const { return static_cast<bool>(plainRead_); }

 private:
  struct Stream {
    std::int32_t id;
    std::uint64_t size;
    std::vector<std::uint8_t> blob;  // the attributes' bytes; the data stream reads the file
    std::int32_t attributes = StreamNormalAttribute;
  };
  std::uint64_t CurrentSize() const { return current_ < streams_.size() ? streams_[current_].size : 0; }
  bool HeaderOfCurrent();

  com::ComPtr<qvfsl::OpenFile> file_;
  com::ComPtr<FileStream> stream_;
  std::vector<std::uint8_t> buffer_;
  std::size_t contentLength_ = 0;
  bool bufferedHeader_ = false;
  bool includeSecurity_ = false;
  bool open_ = false;
  std::vector<Stream> streams_;
  std::size_t current_ = 0;
  std::uint64_t bytesRead_ = 0;
  int multiStreams_ = -1;
  com::ComPtr<com::IDispatch> plainFile_;
  std::optional<std::uint64_t> plainSize_;
  PlainRead plainRead_;
  std::function<void()> plainRewind_;
  std::function<void()> plainClose_;
};

class BackupStreamWriter : public com::Object {
 public:
  // Ends the writing as `CloseStream` does: the last attributes go on and the target closes.
  ~BackupStreamWriter() override;
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "BackupStreamWriter"; }

  void Open(com::ComPtr<qvfsl::OpenFile> file, com::ComPtr<FileStream> stream);
  // Plain mode: only the data stream is written, through `plain`; the others are passed over.
  void OpenPlain(com::ComPtr<com::IDispatch> file, PlainWrite plain, std::function<void()> close);

  std::int32_t WriteStream(const com::Variant& reader);
  std::int32_t Write(const BackupStreamReader& reader);
  bool SupportsMultiStreams() const;
  bool IsAsync() const { return stream_ && stream_->IsAsync(); }
  bool AsyncWaitOnIo(std::optional<std::int32_t> t, std::optional<std::int32_t> m) { return stream_ ? stream_->AsyncWaitOnIo(t, m) : false; }
  std::int32_t AsyncBytesTransfered() const { return stream_ ? stream_->AsyncBytesTransfered() : 0; }
  std::int32_t AsyncBytesToTransfer() const { return stream_ ? stream_->AsyncBytesToTransfer() : 0; }
  std::int32_t AsyncErrorNumber() const { return stream_ ? stream_->AsyncErrorNumber() : 0; }
  std::string AsyncErrorDescription() const { return stream_ ? stream_->AsyncErrorDescription() : std::string(); }
  bool AsyncIoPending() const { return stream_ && stream_->AsyncIoPending(); }
  void AsyncCancelIo() { if (stream_) stream_->AsyncCancelIo(); }
  com::Variant GetAsyncIoBuffer() const { return stream_ ? stream_->GetAsyncIoBuffer() : com::Variant(); }
  void AsyncErrorRaise() const { if (stream_) stream_->AsyncErrorRaise(); }
  com::ComPtr<com::IDispatch> OpenFile() const { return file_ ? com::ComPtr<com::IDispatch>(file_) : plainFile_; }
  com::Variant StreamBytesWritten() const { return MakeDecimal(bytesWritten_); }
  void CloseStream();

 private:
  void Finish();

  com::ComPtr<qvfsl::OpenFile> file_;
  com::ComPtr<FileStream> stream_;
  std::int32_t currentId_ = StreamInvalid;
  // bytesWritten_ counts what the calls since the last header wrote (the header included);
  // dataWritten_ is where the current stream's next bytes go.
  std::uint64_t remaining_ = 0, bytesWritten_ = 0, dataWritten_ = 0;
  std::vector<std::uint8_t> blob_;
  com::ComPtr<com::IDispatch> plainFile_;
  PlainWrite plainWrite_;
  std::function<void()> plainClose_;
};

// Whether the file system holding the open file's item keeps more than the data.
bool VolumeKeepsStreams(const qvfsl::OpenFile& file);

}  // namespace qvfsl
