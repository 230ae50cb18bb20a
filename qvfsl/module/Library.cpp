// The file-system library as a module library: loaded by the host from its program folder.
#include "qvfsl/qvfsl.h"

BV_EXPORT_CLASSES(qvfsl::RegisterFileSystemClasses)
