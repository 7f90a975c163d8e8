/*
 * Sets glibc's trim and mmap thresholds to one value, capped because mallopt takes an int.
 */
#include "platform/memory.h"

#include <malloc.h>

#include <algorithm>
#include <climits>

namespace zeb {

void KeepFreedMemory(size_t bytes) {
  const int limit = static_cast<int>(std::min<size_t>(bytes, INT_MAX));
  ::mallopt(M_TRIM_THRESHOLD, limit);
  ::mallopt(M_MMAP_THRESHOLD, limit);
}

}  // namespace zeb
