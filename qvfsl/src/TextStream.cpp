// The text stream.
#include "TextStream.h"

#include <cstring>

#include "Common.h"
#include "com/error.h"
#include "com/strings.h"

namespace qvfsl {
namespace {

constexpr std::size_t kChunk = 4096;
constexpr const char* kSource = "ITextStream";

// A line read and a flush answer for themselves; the other members pass the stream's and the
// file's errors on as they come.
template <class F>
auto Rethrown(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (com::ComError& e) {
    e.set_source(kSource);
    throw;
  }
}

}  // namespace

const com::DispatchTable& TextStream::Table() const {
  static const auto table = com::DispatchTable::Build<TextStream>("TextStream")
      .Get("OpenFile", &TextStream::OpenFile)
      .Get("CanRead", &TextStream::CanRead)
      .Get("CanWrite", &TextStream::CanWrite)
      .Property("NewLine", &TextStream::NewLine, &TextStream::SetNewLine)
      .Get("Length", &TextStream::Length)
      .Get("AtEndOfLine", &TextStream::AtEndOfLine)
      .Get("AtEndOfStream", &TextStream::AtEndOfStream)
      .Get("Column", &TextStream::Column)
      .Method("SeekColumn", &TextStream::SeekColumn)
      .Method("ReadLine", &TextStream::ReadLine)
      .Method("ReadStream", &TextStream::ReadStream)
      .Method("WriteLine", &TextStream::WriteLine)
      .Method("WriteStream", &TextStream::WriteStream)
      .Method("ReadToEnd", &TextStream::ReadToEnd)
      .Method("WriteBlankLines", &TextStream::WriteBlankLines)
      .Method("Flush", &TextStream::Flush)
      .Method("CloseStream", &TextStream::CloseStream)
      .Done();
  return table;
}

com::HRESULT TextStream::QueryExtra(const com::IID& iid, void** out) {
  if (iid == IID__ITextStream || iid == IID__TextStream) {
    *out = static_cast<com::IDispatch*>(this);
    AddRef();
    return com::S_OK;
  }
  return com::Object::QueryExtra(iid, out);
}

void TextStream::Attach(com::ComPtr<qvfsl::OpenFile> openFile, com::ComPtr<FileStream> stream) {
  if (!openFile || openFile->Handle() <= 0) RaiseRuntimeError(-1);
  if (!stream) RaiseInvalidArgument();
  file_ = std::move(openFile);
  stream_ = std::move(stream);
}

void TextStream::AttachRemote(com::ComPtr<FtpFileStream> stream) {
  if (!stream || !stream->Handle()) RaiseRuntimeError(-1);
  remote_ = std::move(stream);
}

com::ComPtr<com::IDispatch> TextStream::OpenFile() const { return remote_ ? remote_->OpenFile() : file_; }
bool TextStream::CanRead() const { return remote_ ? remote_->CanRead() : (file_->AccessBits() & AccessRead) != 0; }
bool TextStream::CanWrite() const { return remote_ ? remote_->CanWrite() : (file_->AccessBits() & AccessWrite) != 0; }

void TextStream::NeedsLocal() const {
  if (remote_) RaiseApiError(6, kSource);
}

void TextStream::Put(const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (remote_) remote_->Write(data, bytes.size());
  else stream_->Write(data, bytes.size());
}

void TextStream::SetNewLine(const std::string& value) {
  if (value.empty()) RaiseRuntimeError(380);
  newLine_ = value;
}

std::uint64_t TextStream::LogicalPosition() const {
  return buffered_ ? bufferStart_ + bufferUsed_ : stream_->PositionBytes();
}

void TextStream::Sync() {
  if (!buffered_) return;
  const std::uint64_t at = bufferStart_ + bufferUsed_;
  buffered_ = false;
  buffer_.clear();
  bufferUsed_ = 0;
  stream_->Seek(static_cast<std::int64_t>(at), BeginOfFile);
}

com::Variant TextStream::Length() const { return remote_ ? remote_->Length() : stream_->Length(); }

com::Variant TextStream::Column() { return remote_ ? remote_->Position() : SizeVariant(LogicalPosition()); }

bool TextStream::AtEndOfStream() {
  if (remote_) return true;  // a file being written stands at its end
  if (buffered_) return bufferStart_ + bufferUsed_ >= length_;
  return stream_->PositionBytes() >= file_->SizeBytes();
}

bool TextStream::AtEndOfLine() {
  NeedsLocal();
  Sync();
  std::uint8_t byte = 0;
  const std::size_t n = stream_->Read(&byte, 1);
  if (n) stream_->Seek(-static_cast<std::int64_t>(n), FileCurrentPosition);
  return n == 1 && (byte == 10 || byte == 13);
}

void TextStream::SeekColumn(const com::Variant& column) {
  NeedsLocal();
  const std::int64_t c = SignedWholeNumber(column);
  const auto position = static_cast<std::int64_t>(LogicalPosition());
  if (c > 0 && c <= position + 1) {
    Sync();
    stream_->Seek(c - 1, BeginOfFile);
  }
}

// Appends the next chunks of the file to the read-ahead; false at the end of the file.
bool TextStream::Fill() {
  if (!buffered_) {
    bufferStart_ = stream_->PositionBytes();
    length_ = file_->SizeBytes();
    buffer_.clear();
    bufferUsed_ = 0;
    buffered_ = true;
  }
  const std::size_t had = buffer_.size();
  buffer_.resize(had + kChunk * 16);
  const std::size_t n = stream_->Read(buffer_.data() + had, kChunk * 16);
  buffer_.resize(had + n);
  if (bufferStart_ + had == 0 && buffer_.size() >= 3 && buffer_[0] == 0xFF && buffer_[1] == 0xFE) unicode_ = true;
  return n > 0;
}

std::string TextStream::Decode(std::string bytes, bool atStart, bool unicode) const {
  if (!unicode) return bytes;
  if (atStart && bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    bytes.erase(0, 2);
  if (bytes.size() % 2) bytes.pop_back();
  return com::Utf16LeBytesToUtf8(bytes);
}

std::string TextStream::ReadLine() {
  return Rethrown([&] {
    NeedsLocal();
    const std::uint64_t lineStart = LogicalPosition();
    // Drop what earlier lines consumed once it is worth the move.
    if (buffered_ && (bufferUsed_ == buffer_.size() || bufferUsed_ >= (1u << 16))) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(bufferUsed_));
      bufferStart_ += bufferUsed_;
      bufferUsed_ = 0;
    }
    if ((!buffered_ || bufferUsed_ == buffer_.size()) && !Fill()) return std::string();
    const std::size_t width = unicode_ ? 2 : 1;
    std::size_t scan = bufferUsed_;
    for (;;) {
      // The first CR or LF, found by the C library's fast scans a window at a time (so a file
      // with only one kind of line end is not scanned to the end for the other).
      while (width == 1 && scan < buffer_.size()) {
        const std::uint8_t* begin = buffer_.data() + scan;
        const std::size_t window = std::min<std::size_t>(buffer_.size() - scan, 512);
        const void* lf = std::memchr(begin, 10, window);
        const std::size_t upTo = lf ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - begin) : window;
        const void* cr = std::memchr(begin, 13, upTo);
        if (cr || lf) {
          scan += cr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - begin) : upTo;
          break;
        }
        scan += window;
      }
      for (; scan + width <= buffer_.size(); scan += width) {
        const std::uint8_t c = buffer_[scan];
        // In UTF-16 a line end is a whole CR or LF character: a byte 10 or 13 that is half of
        // another character (U+010A, U+0D41, ...) is text, not a place to cut the line.
        if ((c != 10 && c != 13) || (width == 2 && buffer_[scan + 1] != 0)) continue;
        std::size_t endLength = width;
        if (c == 13) {
          // A CR LF pair may straddle the end of what was read ahead.
          if (scan + 2 * width > buffer_.size()) Fill();
          if (scan + 2 * width <= buffer_.size() && buffer_[scan + width] == 10 &&
              (width == 1 || buffer_[scan + width + 1] == 0))
            endLength += width;
        }
        std::string bytes(reinterpret_cast<const char*>(buffer_.data() + bufferUsed_), scan - bufferUsed_);
        bufferUsed_ = scan + endLength;
        return Decode(std::move(bytes), lineStart == 0, unicode_);
      }
      if (!Fill()) break;
    }
    std::string bytes(reinterpret_cast<const char*>(buffer_.data() + bufferUsed_), buffer_.size() - bufferUsed_);
    bufferUsed_ = buffer_.size();
    return Decode(std::move(bytes), lineStart == 0, unicode_);
  });
}

std::string TextStream::ReadStream(std::optional<std::int32_t> count) {
  NeedsLocal();
  const std::int32_t n = count.value_or(0);
  if (n <= 0) return std::string();
  Sync();
  std::string bytes(static_cast<std::size_t>(n), '\0');
  bytes.resize(stream_->Read(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  return bytes;
}

std::string TextStream::ReadToEnd() {
  NeedsLocal();
  Sync();
  const std::uint64_t at = stream_->PositionBytes(), length = file_->SizeBytes();
  if (at >= length) return std::string();
  const std::uint64_t remaining = length - at;
  if (remaining >= (1ull << 32)) RaiseInvalidArgument();
  if (remaining >= (1ull << 31)) RaiseRuntimeError(6);
  std::string bytes(static_cast<std::size_t>(remaining), '\0');
  bytes.resize(stream_->Read(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  // A file that starts with the byte-order mark is given as its text; only a line read marks the
  // stream as UTF-16 for the reads that follow.
  const bool marked = at == 0 && bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                      static_cast<unsigned char>(bytes[1]) == 0xFE;
  return Decode(std::move(bytes), at == 0, unicode_ || marked);
}

void TextStream::WriteLine(const std::string& value) {
  Sync();
  Put(value + newLine_);
}

void TextStream::WriteStream(com::Variant& buffer, std::optional<std::int32_t> offset, std::optional<std::int32_t> count) {
  Sync();
  if (remote_) remote_->WriteStream(buffer, offset, count);
  else stream_->WriteStream(buffer, offset, count);
}

void TextStream::WriteBlankLines(std::int32_t count) {
  if (count < 1) return;
  Sync();
  std::string lines;
  for (std::int32_t i = 0; i < count; ++i) lines += newLine_;
  Put(lines);
}

void TextStream::Flush() {
  Rethrown([&] {
    // A server's file has no file handle to flush: the system refuses the handle.
    if (remote_) RaiseApiError(6, kSource);
    stream_->Flush();
  });
}

void TextStream::CloseStream() {
  buffered_ = false;
  buffer_.clear();
  if (remote_) remote_->CloseStream();
  else file_->CloseFile();
}

}  // namespace qvfsl
