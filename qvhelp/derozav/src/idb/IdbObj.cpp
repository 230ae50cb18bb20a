/*
 * Base fallbacks for item input and output: both return zero items, whatever was asked.
 */
#include "idb/IdbObj.h"

#include "idb/Messages.h"

size_t IDBOBJ::GpFwrite(void*, size_t, size_t, FILE*) {
  derozav::Message(stderr, "Bad call to IDBOBJ::GpFwrite()\n");
  return 0;
}

size_t IDBOBJ::GpFread(void*, size_t, size_t, FILE*) {
  derozav::Message(stderr, "Bad call to IDBOBJ::GpFread()\n");
  return 0;
}
