// A text file open for reading, writing or appending, as the scripting file-system object's
// text stream: ANSI (Windows-1252) or Unicode (UTF-16LE) on disk, UTF-8 in the program, lines
// ended by CR LF when written. Reading takes CR LF, LF or CR as a line's end.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "com/dispatch.h"
#include "com/object.h"

namespace files {

enum class IoMode { ForReading = 1, ForWriting = 2, ForAppending = 8 };
// The format argument: TristateFalse 0 (ANSI), TristateTrue -1 (Unicode), TristateUseDefault -2.
enum class TextFormat { Ansi, Unicode };

class TextStream : public com::Object {
 public:
  // Opens `path`; raises 53 when a file to read is missing and `create` is false, 76 when
  // its folder is missing, 70 when access is refused.
  static com::ComPtr<TextStream> Open(std::string_view path, IoMode mode, bool create, TextFormat format);
  ~TextStream() override;

  const com::DispatchTable& Table() const override;

  // Reading (Bad file mode, 54, on a stream open for writing; Input past end of file, 62,
  // at the end).
  std::string ReadAll();
  std::string ReadLine();
  bool AtEndOfStream() const;
  // Writing (54 on a stream open for reading).
  void Write(const std::string& text);
  void WriteLine(std::optional<std::string> text);
  // Flushes and closes; later calls raise 54. Closing twice is harmless.
  void Close();

 private:
  TextStream(IoMode mode, TextFormat format) : mode_(mode), format_(format) {}
  void RequireReading() const;
  void RequireWriting() const;
  void Put(std::string_view text);

  IoMode mode_;
  TextFormat format_;
  std::FILE* file_ = nullptr;  // writing
  std::u16string text_;        // reading: the whole file, decoded
  std::size_t pos_ = 0;
  bool closed_ = false;
  std::string path_;
};

}  // namespace files
