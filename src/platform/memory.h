#pragma once
// How the process's heap hands freed memory back to the system.

#include <cstddef>

namespace zeb {

/// From now on memory freed is kept for the process's next use, up to
/// bytes of it in each heap, instead of going back to the system at once;
/// and a block of up to bytes comes from the heap, not from a mapping of
/// its own. A pool that makes and frees the same large buffers disk after
/// disk then does not fault the same pages in again for every disk. The
/// peak the process holds is unchanged: only what it held before is kept.
void KeepFreedMemory(size_t bytes);

}  // namespace zeb
