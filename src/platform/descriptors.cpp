#include "platform/descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>

namespace zeb {

namespace {

// Beyond any pool's needs: a limit above it counts as none.
constexpr rlim_t kPlenty = 1 << 20;

// The descriptors open now: the entries of /proc/self/fd less the one that
// reads them; without /proc, those below the limit that answer.
int OpenDescriptors(int limit) {
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
    ::closedir(dir);
    return std::max(0, count - 1);
  }
  int count = 0;
  for (int fd = 0; fd < std::min(limit, 4096); ++fd) count += ::fcntl(fd, F_GETFD) != -1;
  return count;
}

}  // namespace

int DescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kPlenty)
    return 0;
  return static_cast<int>(limit.rlim_cur);
}

int FreeDescriptors() {
  const int limit = DescriptorLimit();
  if (limit == 0) return INT_MAX;
  return std::max(0, limit - OpenDescriptors(limit));
}

}  // namespace zeb
