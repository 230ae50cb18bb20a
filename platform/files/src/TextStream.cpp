// Text streams: a file to read is decoded whole when it is opened (the files read this way
// are small), a file to write is encoded as it is written.
#include "TextStream.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "com/strings.h"
#include "file_ops.h"
#include "files/library_files.h"
#include "files/path.h"

namespace files {

// Serves a text file to scripts in one of two ways, fixed when it is opened. A stream for reading
// holds the decoded text and moves pos_ through it, with no file left open; a stream for writing
// or appending keeps a C file handle and encodes each piece in Put. The Require checks come first
// in reads and writes, so a closed stream or the wrong mode raises 54. Both Close and the
// destructor release the handle, but only Close reports a failure.
const com::DispatchTable& TextStream::Table() const {
  static const auto table = com::DispatchTable::Build<TextStream>("TextStream")
      .Method("ReadAll", &TextStream::ReadAll)
      .Method("ReadLine", &TextStream::ReadLine)
      .Get("AtEndOfStream", &TextStream::AtEndOfStream)
      .Method("Write", &TextStream::Write)
      .Method("WriteLine", &TextStream::WriteLine)
      .Method("Close", &TextStream::Close)
      .Done();
  return table;
}

com::ComPtr<TextStream> TextStream::Open(std::string_view path, IoMode mode, bool create, TextFormat format) {
  const std::filesystem::path p = NativePath(path);
  // Owned from the start, so an error raised further down releases the unfinished stream.
  com::ComPtr<TextStream> s(new TextStream(mode, format));
  s->path_ = std::string(path);
  const bool exists = FileExists(path);
  // Tested before opening, because POSIX lets a directory be opened for reading and the failure
  // would then pass for an empty file.
  if (FolderExists(path)) RaiseFileError(75, path);
  if (!exists && !create) detail::RaiseForErrno(ENOENT, path);

  if (mode == IoMode::ForReading) {
    std::string bytes;
    if (exists) {
      std::ifstream in(p, std::ios::binary);
      if (!in) detail::RaiseForErrno(errno, path);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      // Reading with `create` makes the missing file and gives an empty stream, on which ReadAll
      // raises 62 at once.
      std::ofstream touch(p, std::ios::binary);
      if (!touch) detail::RaiseForErrno(errno, path);
    }
    if (format == TextFormat::Unicode) {
      // The byte-order mark is dropped so that it does not become the first character. A file
      // without one is still decoded as UTF-16LE.
      if (bytes.starts_with("\xFF\xFE")) bytes.erase(0, 2);
      s->text_ = com::Utf8ToUtf16(com::Utf16LeBytesToUtf8(bytes));
    } else {
      s->text_ = com::Utf8ToUtf16(com::Cp1252ToUtf8(bytes));
    }
    return s;
  }

  const bool append = mode == IoMode::ForAppending;
  // Both modes make a missing file, which is why `create` has to be checked earlier.
  s->file_ = std::fopen(p.c_str(), append ? "ab" : "wb");
  if (!s->file_) detail::RaiseForErrno(errno, path);
  // When appending, the mark is written only to an empty file; otherwise it would land in the
  // middle of the text.
  if (format == TextFormat::Unicode && (!append || std::ftell(s->file_) == 0)) std::fputs("\xFF\xFE", s->file_);
  return s;
}

TextStream::~TextStream() {
  if (file_) std::fclose(file_);
}

void TextStream::RequireReading() const {
  if (closed_ || mode_ != IoMode::ForReading) RaiseFileError(54);
}

void TextStream::RequireWriting() const {
  if (closed_ || mode_ == IoMode::ForReading) RaiseFileError(54);
}

std::string TextStream::ReadAll() {
  RequireReading();
  if (pos_ >= text_.size()) RaiseFileError(62);
  std::string out = com::Utf16ToUtf8(std::u16string_view(text_).substr(pos_));
  pos_ = text_.size();
  return out;
}

std::string TextStream::ReadLine() {
  RequireReading();
  if (pos_ >= text_.size()) RaiseFileError(62);
  std::size_t end = pos_;
  while (end < text_.size() && text_[end] != u'\n' && text_[end] != u'\r') ++end;
  std::string out = com::Utf16ToUtf8(std::u16string_view(text_).substr(pos_, end - pos_));
  // Takes one line end only. In "ab\r\ncd" the scan stops at 2 and pos_ becomes 4, the "c"; in
  // "a\n\nb" the second call returns an empty line.
  if (end < text_.size() && text_[end] == u'\r') ++end;
  if (end < text_.size() && text_[end] == u'\n') ++end;  // LF alone, or the LF of CR LF
  pos_ = end;
  return out;
}

bool TextStream::AtEndOfStream() const {
  RequireReading();
  return pos_ >= text_.size();
}

void TextStream::Put(std::string_view text) {
  RequireWriting();
  const std::string bytes =
      format_ == TextFormat::Unicode ? com::Utf8ToUtf16LeBytes(text) : com::Utf8ToCp1252(text);
  // Output is buffered, so a full disk may show up only in Close.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) RaiseFileError(57, path_);
}

void TextStream::Write(const std::string& text) { Put(text); }

void TextStream::WriteLine(std::optional<std::string> text) {
  Put(text.value_or(std::string()) + "\r\n");
}

void TextStream::Close() {
  if (closed_) return;
  // Marked closed before fclose, so a second Close returns quietly even after a failure. Clearing
  // file_ before raising keeps the destructor from closing the handle again.
  closed_ = true;
  if (file_) {
    const bool failed = std::fclose(file_) != 0;
    file_ = nullptr;
    if (failed) RaiseFileError(57, path_);
  }
}

}  // namespace files
