#pragma once
// The jobs of a cups: target: handed over to the print service and
// followed to their end on a thread of their own, so that no screen ever
// waits for the print service. Part of the zeb-cups plug-in.

#include <cups/cups.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zeb::cups {

/// One job: what it holds, and what became of it.
struct Job {
  int labels = 0;
  std::string document;
  const char* format = CUPS_FORMAT_RAW;
  std::vector<std::pair<std::string, std::string>> options;

  bool sent = false;     ///< handed to the spooler's thread
  int id = 0;            ///< the print service's job id, 0 until it has one
  std::string not_sent;  ///< why it could not be handed over
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  std::string why;      ///< the state's reasons and the printer's message, in words
  bool ended = false;   ///< completed, or ended in a way that lost its labels
  bool failed = false;  ///< it ended without printing (or could not be sent)
  std::chrono::steady_clock::time_point handed{}, completed{};

  /// "3 labels sent to raw as job 14: completed".
  std::string Line(const std::string& destination) const;
  /// "job 15 aborted: the printer is out of paper", for a failed job.
  std::string Failure() const;
};

class Spooler {
 public:
  /// Jobs for `dest`, which must outlive the spooler: a queue of the
  /// print service when `local`, else a printer of its own URI.
  Spooler(cups_dest_t* dest, bool local);
  ~Spooler();
  Spooler(const Spooler&) = delete;
  Spooler& operator=(const Spooler&) = delete;

  /// Hands a job over at once, without waiting.
  void Add(Job job);
  /// Waits until every job has ended, at most `longest`, and stops
  /// following them. Then Jobs() is what became of each.
  void Finish(std::chrono::steady_clock::duration longest);
  std::vector<Job> Jobs() const;

 private:
  void Run();
  bool Late() const;
  /// Sends the next job not yet sent, if any (the lock let go meanwhile).
  bool SendNext(std::unique_lock<std::mutex>& lock, http_t*& http);
  /// The jobs sent and not yet ended.
  std::vector<size_t> OpenJobs() const;
  /// Until the next look at the open jobs, a new job, or the end.
  void WaitForNext(std::unique_lock<std::mutex>& lock, const std::vector<size_t>& open);
  void Send(Job& job, http_t*& http);
  void Follow(std::vector<size_t> open, http_t*& http);
  bool Connect(http_t*& http);
  static int StillWaiting(http_t*, void* self);

  cups_dest_t* dest_;
  bool local_;
  std::string uri_;
  char resource_[1024] = "/";
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Job> jobs_;
  bool finishing_ = false;
  bool stopped_ = false;
  std::atomic<std::chrono::steady_clock::rep> deadline_;
  std::thread thread_;
};

}  // namespace zeb::cups
