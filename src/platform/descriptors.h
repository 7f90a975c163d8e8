#pragma once
// The process's open files, as far as a pool of workers needs to know them.

namespace zeb {

/// How many more files the process may open now: the soft limit of open
/// files less those already open; a large number when there is no limit.
int FreeDescriptors();

/// The soft limit of open files; 0 when there is none.
int DescriptorLimit();

}  // namespace zeb
