// The stream over a remote file open on an FTP server: reads and writes through the file's
// data connection, in order (an FTP transfer cannot seek). An asynchronous stream's transfer
// runs when it is started and is complete when the start returns, so the wait never blocks.
// What the transfer cannot do (flush, length, locks, cancel) raises E_NOTIMPL. Attached to a
// local open file instead, it reads, writes and seeks that file through a local file stream.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "FtpOpenFile.h"
#include "OpenFile.h"
#include "com/dispatch.h"
#include "com/dynamic_members.h"

namespace qvfsl {

class FileStream;

class FtpFileStream : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "FtpFileStream"; }
  ~FtpFileStream() override;

  void Attach(const com::Variant& openFile, std::optional<bool> asyncronous);

  bool CanRead() const;
  bool CanWrite() const;
  // Only over a local file: an FTP transfer moves forward only.
  bool CanSeek() const { return static_cast<bool>(local_); }
  bool IsAsync() const { return async_; }
  com::Variant Length() const;
  com::Variant Position() const;
  std::string Name() const;
  void CloseStream();
  std::int32_t Handle() const;
  // The remote open file; a stream over a local file has none to give (type mismatch).
  com::ComPtr<com::IDispatch> OpenFile() const;
  com::ComPtr<com::IDispatch> Object() { return com::ComPtr<com::IDispatch>(this); }
  void SeekPosition(const com::Variant& offset, std::optional<std::int32_t> origin);
  std::int32_t ReadStream(com::Variant& buffer, std::optional<std::int32_t> offset, std::optional<std::int32_t> count);
  std::int32_t WriteStream(com::Variant& buffer, std::optional<std::int32_t> offset, std::optional<std::int32_t> count);
  bool AsyncWaitOnIo(std::optional<std::int32_t>, std::optional<std::int32_t>) { return true; }
  std::int32_t AsyncBytesTransfered() const { return transferred_; }
  std::int32_t AsyncBytesToTransfer() const { return toTransfer_; }
  std::int32_t AsyncErrorNumber() const { return static_cast<std::int32_t>(errorCode_); }
  std::string AsyncErrorDescription() const;
  bool AsyncIoPending() const { return false; }
  void AsyncCancelIo() {}
  com::Variant GetAsyncIoBuffer() const;
  void AsyncErrorRaise() const;
  void NotImplemented(const com::Variant&, const com::Variant&);
  void Callback(std::int32_t, std::int32_t, std::int32_t) {}

  // The typed transfers: a read loop until `bytes` arrived or the file ended, and a write.
  std::size_t Read(std::uint8_t* data, std::size_t bytes);
  std::size_t Write(const std::uint8_t* data, std::size_t bytes);

 private:
  FtpOpenFile& File() const;
  // Runs an asynchronous transfer over `asyncBuffer_` and records how it went.
  void StartAsyncTransfer(const std::function<std::size_t()>& transfer);

  com::ComPtr<FtpOpenFile> file_;
  com::ComPtr<FileStream> local_;
  bool async_ = false;
  std::vector<std::uint8_t> asyncBuffer_;
  std::uint32_t errorCode_ = 0;
  std::int32_t transferred_ = 0, toTransfer_ = 0;
};

// A remote stream as an item hands it out through `IFileStream` (OpenStreamReader and
// OpenStreamWriter): each of the interface's members reaches the stream's member of that name,
// except `AsyncCancelIo`, which a transfer cannot carry out and refuses with E_NOTIMPL here
// (the stream's own member does nothing). `Object` is the stream itself.
class FtpStreamInterface : public com::Object, public com::DynamicMemberKinds {
 public:
  static constexpr com::DISPID kOffset = 1000;

  explicit FtpStreamInterface(com::ComPtr<FtpFileStream> stream) : stream_(std::move(stream)) {}
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "FtpFileStream"; }
  bool IsCalledDynamic(com::DISPID id) override;

 protected:
  com::HRESULT ResolveName(std::string_view name, com::DISPID& id) override;
  com::HRESULT InvokeDynamic(com::DISPID id, com::WORD flags, std::span<com::Variant> args, com::Variant* result,
                             com::ExcepInfo* excep) override;

 private:
  void AsyncCancelIo(const com::Variant&, const com::Variant&);
  com::ComPtr<FtpFileStream> stream_;
};

}  // namespace qvfsl
