// RTF to PDF conversion. The typed API converts a file or a text; the Rps* functions give it
// the shape of the converter library's sessions and result handles, which callers that were
// written for that library use: a session holds its properties (8, a switch whose meaning
// is the library's; 13, the PDF's open password) and the results converted in it, and
// ending the session frees them.
//
// The work is done by LibreOffice (Debian's libreoffice-writer-nogui), run headless as a
// program with an argument list, never through a shell, with a time limit and a profile
// folder of its own under a private temporary folder. When LibreOffice is missing, the
// conversions raise MissingConverterError, whose message names the package.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace documents {

class MissingConverterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PdfOptions {
  std::string openPassword;  // empty: an unprotected PDF
};

// The program that converts ("soffice" on the PATH unless set; tests point it elsewhere) and
// the longest a conversion may take before it is stopped.
void SetOfficeProgram(std::string program);
std::string OfficeProgram();
void SetConversionTimeLimit(std::chrono::milliseconds limit);

// Converts; false when the converter rejected the document or ran out of time. Raises
// MissingConverterError when no converter is installed.
bool ConvertRtfFile(std::string_view rtfPath, std::string_view pdfPath, const PdfOptions& options = {});
// The PDF's bytes, or nullopt when the converter rejected the text.
std::optional<std::string> ConvertRtfText(std::string_view rtf, const PdfOptions& options = {});

// ---- the converter library's shape ----
std::int32_t RpsNewSession();
// Non-zero when the session exists and the property is one the converter knows (8 and 13).
std::int32_t RpsSetBoolProp(std::int32_t session, std::int32_t property, bool value);
std::int32_t RpsSetTextProp(std::int32_t session, std::int32_t property, std::string_view value);
std::int32_t RpsConvertFile(std::int32_t session, std::string_view rtfPath, std::string_view pdfPath);
// `chars` characters of `rtf` are converted; answers the result's handle (0 on failure) and
// sets `length` to its size in bytes.
std::int32_t RpsConvertBuffer(std::int32_t session, std::string_view rtf, std::int32_t chars, std::int32_t& length);
std::int32_t RpsWriteToFile(std::int32_t session, std::string_view pdfPath, std::int32_t handle, std::int32_t length);
// Copies up to `length` bytes of the result into `buffer` (which keeps its size beyond them).
void RpsHandleToStr(std::string& buffer, std::int32_t length, std::int32_t handle);
void RpsEndSession(std::int32_t session);

}  // namespace documents
