#pragma once
// The pool of zeb batch and zeb catalog: disks worked on side by side,
// their outcomes taken in the order of the disks.

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/drives/disk_sources.h"

namespace zeb {

/// The workers of the pool: as many as asked for (0: one a processor, up
/// to 8), as far as the limit of open files allows.
int PoolSize(int asked);

/// A number of workers asked for that the limit did not allow is said on
/// err, where the disks would have used them.
void SayPoolCut(int asked, int jobs, size_t disks, std::ostream& err);

/// The disks the arguments name (an archive of images, or a folder of them,
/// is each of its disks), in their order, the arguments looked into on jobs
/// threads side by side.
std::vector<DiskSource> ExpandSideBySide(const std::vector<std::string>& arguments, int jobs);

/// Each thread's heap keeps enough of the memory it frees for the next
/// disk's rows and records.
void KeepFreedMemoryForTheNextDisk();

/// Works on the disks on a small pool of threads and hands each outcome to
/// take, on this thread, in the order of the disks. At most a few outcomes
/// per thread wait for their turn. take returns false to stop early.
template <class Outcome>
void InOrder(int count, int jobs, const std::function<Outcome(int)>& work,
             const std::function<bool(int, Outcome&)>& take) {
  jobs = std::max(1, std::min(jobs, count));
  KeepFreedMemoryForTheNextDisk();
  const int window = 4 * jobs;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<int, std::unique_ptr<Outcome>> done;
  std::exception_ptr failure;
  int next = 0, taken = 0;
  bool stop = false;
  const auto worker = [&] {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [&] { return stop || next >= count || next < taken + window; });
      if (stop || next >= count) return;
      const int k = next++;
      lock.unlock();
      std::unique_ptr<Outcome> outcome;
      std::exception_ptr thrown;
      try {
        outcome = std::make_unique<Outcome>(work(k));
      } catch (...) {
        thrown = std::current_exception();
      }
      lock.lock();
      if (thrown) {
        failure = thrown;
        stop = true;
      }
      done[k] = std::move(outcome);
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < jobs; ++i) threads.emplace_back(worker);
  {
    std::unique_lock lock(mutex);
    while (taken < count && !stop) {
      changed.wait(lock, [&] { return stop || done.count(taken); });
      if (stop) break;
      std::unique_ptr<Outcome> outcome = std::move(done[taken]);
      done.erase(taken);
      lock.unlock();
      bool go_on = false;
      std::exception_ptr thrown;
      try {
        go_on = take(taken, *outcome);
      } catch (...) {
        thrown = std::current_exception();  // the pool ends first, then it goes on
      }
      lock.lock();
      if (thrown) failure = thrown;
      ++taken;
      stop = stop || !go_on;
      changed.notify_all();
    }
    stop = true;
    changed.notify_all();
  }
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace zeb
