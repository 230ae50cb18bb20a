// The errno → system error table and the texts of the system errors in use.
#include "win/errors.h"

#include <cerrno>
#include <cstdio>

namespace win {

DWORD ErrorFromErrno(int e, ErrnoContext context) noexcept {
  switch (e) {
    case 0: return 0;
    case ENOENT:
      return context == ErrnoContext::Parent ? 3 : 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case EEXIST:
      if (context == ErrnoContext::CreateFile) return 80;
      return 183;
    case ENOTEMPTY: return 145;
    case EXDEV: return 17;
    case ENOSPC:
    case EDQUOT: return 112;
    case EROFS: return 19;
    case EBUSY:
    case ETXTBSY: return 32;
    case EWOULDBLOCK: return 33;
    case ENAMETOOLONG: return 206;
    case EBADF: return 6;
    case EINVAL: return 87;
    case ENOMEM: return 8;
    case ELOOP: return 1921;
    case EMFILE:
    case ENFILE: return 4;
    case ENOTSUP: return 50;
    case EIO: return 1117;
    case ENODATA: return 1168;
    default: return 1359;  // an internal error the table has no better word for
  }
}

DWORD SetLastErrorFromErrno(ErrnoContext context) noexcept {
  const DWORD code = ErrorFromErrno(errno, context);
  SetLastError(code);
  return code;
}

std::optional<std::string> KnownSystemErrorText(DWORD code) {
  switch (code) {
    case 0: return "The operation completed successfully.";
    case 2: return "The system cannot find the file specified.";
    case 3: return "The system cannot find the path specified.";
    case 4: return "The system cannot open the file.";
    case 5: return "Access is denied.";
    case 6: return "The handle is invalid.";
    case 8: return "Not enough storage is available to process this command.";
    case 17: return "The system cannot move the file to a different disk drive.";
    case 18: return "There are no more files.";
    case 19: return "The media is write protected.";
    case 32: return "The process cannot access the file because it is being used by another process.";
    case 33: return "The process cannot access the file because another process has locked a portion of the file.";
    case 38: return "Reached the end of the file.";
    case 50: return "The request is not supported.";
    case 53: return "The network path was not found.";
    case 80: return "The file exists.";
    case 87: return "The parameter is incorrect.";
    case 112: return "There is not enough space on the disk.";
    case 120: return "This function is not supported on this system.";
    case 145: return "The directory is not empty.";
    case 158: return "The segment is already unlocked.";
    case 183: return "Cannot create a file when that file already exists.";
    case 206: return "The filename or extension is too long.";
    case 995: return "The I/O operation has been aborted because of either a thread exit or an application request.";
    case 997: return "Overlapped I/O operation is in progress.";
    case 1117: return "The request could not be performed because of an I/O device error.";
    case 1168: return "Element not found.";
    case 1300: return "Not all privileges or groups referenced are assigned to the caller.";
    case 1313: return "A specified privilege does not exist.";
    case 1314: return "A required privilege is not held by the client.";
    case 1326: return "The user name or password is incorrect.";
    case 1359: return "An internal error occurred.";
    case 2250: return "This network connection does not exist.";
    case 1921: return "The name of the file cannot be resolved by the system.";
    case 12003: return "An extended error was returned from the server.";
    default: return std::nullopt;
  }
}

std::string SystemErrorText(DWORD code) {
  if (auto text = KnownSystemErrorText(code)) return *text;
  char text[48];
  std::snprintf(text, sizeof text, "Unknown error (0x%lx).", static_cast<unsigned long>(code));
  return text;
}

}  // namespace win
