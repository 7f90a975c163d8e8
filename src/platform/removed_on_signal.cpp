#include "platform/removed_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace zeb {

namespace {

// The paths as plain pointers, which the handler may read at any moment.
constexpr int kMost = 16;
std::atomic<const char*> g_paths[kMost];

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only what a signal handler may do: unlink, then the signal's own end.
void RemoveAndEnd(int number) {
  for (auto& path : g_paths)
    if (const char* p = path.load()) ::unlink(p);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(number, &fallback, nullptr);
  raise(number);
}

void InstallOnce() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (const int number : kEndSignals) {
      struct sigaction now {};
      if (sigaction(number, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
      struct sigaction action {};
      action.sa_handler = RemoveAndEnd;
      sigemptyset(&action.sa_mask);
      for (const int other : kEndSignals) sigaddset(&action.sa_mask, other);
      sigaction(number, &action, nullptr);
    }
  });
}

}  // namespace

bool RemoveOnSignal(const char* path) {
  InstallOnce();
  for (auto& slot : g_paths) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) return true;
  }
  return false;
}

void ForgetOnSignal(const char* path) {
  for (auto& slot : g_paths) {
    const char* kept = path;
    if (slot.compare_exchange_strong(kept, nullptr)) return;
  }
}

}  // namespace zeb
