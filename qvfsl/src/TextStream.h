// The text stream over a file stream: lines (CR, LF or CR LF) in UTF-8, or UTF-16LE when the
// file starts with its byte-order mark. ReadLine reads ahead in 4096-byte chunks and keeps what
// it read for the next lines; a seek or a write drops it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FileStream.h"
#include "FtpFileStream.h"
#include "OpenFile.h"
#include "com/dispatch.h"

namespace qvfsl {

enum TextStreamIoMode : std::int32_t { ForReading = 1, ForWriting = 2, ForAppending = 8 };

// The text stream's dispatch interfaces: the library's text-stream interface `_ITextStream` and
// the class's own `_TextStream`; a text stream answers both by these ids.
constexpr com::IID IID__ITextStream = com::MakeGuid("62105976-6110-45CF-BE1A-1B32D74EA221");
constexpr com::IID IID__TextStream = com::MakeGuid("3757954D-69AC-456D-90EC-96D382BDF509");

class TextStream : public com::Object {
 public:
  const com::DispatchTable& Table() const override;
  std::string_view ErrorSource() const override { return "ITextStream"; }

  void Attach(com::ComPtr<qvfsl::OpenFile> openFile, com::ComPtr<FileStream> stream);
  // A remote file opened for writing: the text goes to the server through its stream as it is
  // written; it cannot be read back.
  void AttachRemote(com::ComPtr<FtpFileStream> stream);

  com::ComPtr<com::IDispatch> OpenFile() const;
  bool CanRead() const;
  bool CanWrite() const;
  std::string NewLine() const { return newLine_; }
  void SetNewLine(const std::string& value);
  com::Variant Length() const;
  bool AtEndOfLine();
  bool AtEndOfStream();
  com::Variant Column();
  void SeekColumn(const com::Variant& column);
  std::string ReadLine();
  std::string ReadStream(std::optional<std::int32_t> count);
  void WriteLine(const std::string& value);
  void WriteStream(com::Variant& buffer, std::optional<std::int32_t> offset, std::optional<std::int32_t> count);
  std::string ReadToEnd();
  void WriteBlankLines(std::int32_t count);
  void Flush();
  void CloseStream();

 protected:
  com::HRESULT QueryExtra(const com::IID& iid, void** out) override;

 private:
  // The reading position: where the read-ahead stands, else the stream's.
  std::uint64_t LogicalPosition() const;
  // Moves the stream to the reading position and drops the read-ahead.
  void Sync();
  bool Fill();
  std::string Decode(std::string bytes, bool atStart, bool unicode) const;
  // Raises for a member that reads or moves when the stream is a remote file's.
  void NeedsLocal() const;
  void Put(const std::string& bytes);

  com::ComPtr<qvfsl::OpenFile> file_;
  com::ComPtr<FileStream> stream_;
  com::ComPtr<FtpFileStream> remote_;
  std::string newLine_ = "\r\n";
  bool unicode_ = false;
  // Read-ahead: bytes of the file from bufferStart_, of which bufferUsed_ are consumed.
  std::vector<std::uint8_t> buffer_;
  std::uint64_t bufferStart_ = 0;
  std::size_t bufferUsed_ = 0;
  bool buffered_ = false;
  std::uint64_t length_ = 0;
};

}  // namespace qvfsl
