// The binary stream over an open local file: reads and writes through a caller's byte array,
// text or memory address, seeks, sets the length, locks byte ranges. A file opened with
// OverlappedIO transfers asynchronously: a transfer runs when it is started and completes at the
// next wait (AsyncWaitOnIo).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "OpenFile.h"
#include "com/dispatch.h"

namespace qvfsl {

struct BufferView;

enum FilePointerOptions : std::int32_t { BeginOfFile = 0, FileCurrentPosition = 1, EndOfFile = 2 };

class FileStream : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "FileStream"; }
  ~FileStream() override;
  // A stream that another stream works through leaves the closing to that one.
  void LeaveOpenOnRelease() { closeOnRelease_ = false; }

  void Attach(com::ComPtr<qvfsl::OpenFile> openFile);
  // By name: Nothing is an invalid argument, an object that is no local open file a type mismatch.
  void AttachMember(const com::Variant& openFile);
  qvfsl::OpenFile& File() const { return *file_; }

  bool CanRead() const;
  bool CanWrite() const;
  bool CanSeek() const;
  bool IsAsync() const;
  com::Variant Length() const;
  com::Variant Position() const;
  std::uint64_t PositionBytes() const;
  std::string Name() const;
  void Flush();
  void CloseStream();
  std::int32_t Handle() const;
  com::ComPtr<com::IDispatch> OpenFile() const;
  com::ComPtr<com::IDispatch> Object() { return com::ComPtr<com::IDispatch>(this); }
  void SeekPosition(const com::Variant& offset, std::optional<std::int32_t> origin);
  void Seek(std::int64_t offset, int origin);
  void SetLength(const com::Variant& newValue);
  void LockStream(const com::Variant& position, const com::Variant& length);
  void UnlockStream(const com::Variant& position, const com::Variant& length);
  std::int32_t ReadStream(com::Variant& buffer, std::optional<std::int32_t> offset, std::optional<std::int32_t> count);
  std::int32_t WriteStream(com::Variant& buffer, std::optional<std::int32_t> offset, std::optional<std::int32_t> count);
  // The typed transfers the library's own classes use: a loop until `bytes` are moved (or, for a
  // read, the end of the file).
  std::size_t Read(std::uint8_t* data, std::size_t bytes);
  std::size_t Write(const std::uint8_t* data, std::size_t bytes);

  bool AsyncWaitOnIo(std::optional<std::int32_t> timeout, std::optional<std::int32_t> wakeMask);
  std::int32_t AsyncBytesTransfered() const { return transferred_; }
  std::int32_t AsyncBytesToTransfer() const { return toTransfer_; }
  std::int32_t AsyncErrorNumber() const { return static_cast<std::int32_t>(errorCode_); }
  std::string AsyncErrorDescription() const;
  bool AsyncIoPending() const { return pending_; }
  void AsyncCancelIo();
  com::Variant GetAsyncIoBuffer() const;
  void AsyncErrorRaise() const;

 private:
  void CheckNotPending() const;
  std::int32_t StartAsyncTransfer(bool read, std::uint8_t* data, std::size_t count);

  com::ComPtr<qvfsl::OpenFile> file_;
  bool closeOnRelease_ = true;
  // The transfer of an asynchronous stream: done when started, delivered at the next wait.
  std::vector<std::uint8_t> asyncBuffer_;
  std::uint64_t transferPosition_ = 0;
  bool pending_ = false;
  std::uint32_t errorCode_ = 0, doneError_ = 0;
  std::int32_t transferred_ = 0, toTransfer_ = 0, doneBytes_ = 0;
};

// What a stream buffer argument names: a byte array, a text or a memory address, with the
// range [offset, offset + count) checked (error 5 outside); a buffer of any other type is error 5
// with the stream's `source`.
struct BufferView {
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::string* text = nullptr;       // a text buffer receives the bytes read
  std::size_t textOffset = 0;
};
BufferView ViewBuffer(com::Variant& buffer, std::optional<std::int32_t> offset, std::optional<std::int32_t> count,
                      std::vector<std::uint8_t>& scratch, bool forRead, const char* source);
// What an asynchronous transfer moves: the whole of a text or an array, whatever Offset and
// Count say; Count bytes at an address (nothing when Count is below 1).
BufferView AsyncView(com::Variant& buffer, std::optional<std::int32_t> count, std::vector<std::uint8_t>& scratch,
                     const char* source);
// A text buffer of a read receives the bytes read in place of those at its offset.
void PlaceReadText(const BufferView& view, std::size_t bytesRead);

}  // namespace qvfsl
