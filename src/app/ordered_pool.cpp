#include "app/ordered_pool.h"

#include <atomic>

#include "platform/descriptors.h"
#include "platform/memory.h"

namespace zeb {

namespace {

// What one worker of the pool may hold open at once: the image file, an
// archive's, the image reader's pipes and its memory file, a directory.
constexpr int kDescriptorsPerJob = 8;
// What the run holds beside them: the printer and a command's pipes, the
// catalogue's files, plug-ins being loaded.
constexpr int kDescriptorsForTheRun = 16;
// The default pool: one worker a processor, up to this many. Beyond it a
// box of diskettes is done hardly sooner (the memory and the page cache
// are shared) for much more processor time: on 15 processors, 8 workers
// take 0.17 of one's time for 1.27 times its processor time, 15 workers
// 0.15 for 1.35.
constexpr int kMaxDefaultJobs = 8;
// What each of the pool's heaps keeps of the memory it frees: more than a
// disk's rows, its file records and their text take (about 0.5 MB for a
// full diskette), so that the next disk reuses them.
constexpr size_t kFreedMemoryKept = size_t{16} << 20;

}  // namespace

int PoolSize(int asked) {
  const int wanted =
      asked ? asked : std::min<int>(kMaxDefaultJobs, std::max(1u, std::thread::hardware_concurrency()));
  const int fit = std::max(1, (FreeDescriptors() - kDescriptorsForTheRun) / kDescriptorsPerJob);
  return std::min(wanted, fit);
}

void SayPoolCut(int asked, int jobs, size_t disks, std::ostream& err) {
  if (asked > jobs && disks > static_cast<size_t>(jobs))
    err << "zeb: --jobs=" << asked << " is cut to " << jobs << ": the limit of " << DescriptorLimit()
        << " open files allows no more\n";
}

std::vector<DiskSource> ExpandSideBySide(const std::vector<std::string>& arguments, int jobs) {
  std::vector<std::vector<DiskSource>> parts(arguments.size());
  std::vector<std::exception_ptr> failures(arguments.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t i; (i = next++) < arguments.size();) {
      try {
        parts[i] = ExpandDiskArgument(arguments[i]);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> threads;
  for (size_t t = 1; t < std::min(static_cast<size_t>(jobs), arguments.size()); ++t)
    threads.emplace_back(work);
  work();
  for (std::thread& thread : threads) thread.join();
  std::vector<DiskSource> disks;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (failures[i]) std::rethrow_exception(failures[i]);
    disks.insert(disks.end(), parts[i].begin(), parts[i].end());
  }
  return disks;
}

void KeepFreedMemoryForTheNextDisk() { KeepFreedMemory(kFreedMemoryKept); }

}  // namespace zeb
