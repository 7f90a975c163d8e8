#include "platform/printer/cups_jobs.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>

#include "platform/printer/cups_destination.h"

namespace zeb::cups {

namespace {

using Clock = std::chrono::steady_clock;

// How often a job is looked at until it has ended: often in its first
// second, when a label printer's job ends, then less often, so that a long
// job does not keep the print service busy.
constexpr auto kFollowSoon = std::chrono::milliseconds(10);
constexpr auto kFollowLater = std::chrono::milliseconds(200);
constexpr auto kSoon = std::chrono::seconds(1);
// The longest a connection to the print service is waited for.
constexpr int kConnectMs = 2000;

std::string Labels(int count) { return std::to_string(count) + (count == 1 ? " label" : " labels"); }

std::string StateWord(ipp_jstate_t state) {
  switch (state) {
    case IPP_JSTATE_PENDING:
      return "waiting";
    case IPP_JSTATE_HELD:
      return "held";
    case IPP_JSTATE_PROCESSING:
      return "printing";
    case IPP_JSTATE_STOPPED:
      return "stopped";
    case IPP_JSTATE_CANCELED:
      return "cancelled";
    case IPP_JSTATE_ABORTED:
      return "aborted";
    case IPP_JSTATE_COMPLETED:
      return "completed";
  }
  return "in an unknown state";
}

// Every value of an attribute, joined by commas.
std::string Values(ipp_t* response, const char* name) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_ZERO);
  std::string joined;
  for (int i = 0; attribute && i < ippGetCount(attribute); ++i) {
    const char* value = ippGetString(attribute, i, nullptr);
    if (value) joined += (joined.empty() ? "" : ",") + std::string(value);
  }
  return joined;
}

// Two accounts of one state, each said once: one that holds the other is
// all there is to say.
std::string Joined(const std::string& a, const std::string& b) {
  if (a.empty() || b.find(a) != std::string::npos) return b;
  if (b.empty() || a.find(b) != std::string::npos) return a;
  return a + "; " + b;
}

ipp_t* Ask(http_t* http, ipp_op_t operation, const std::string& uri, int job, const char* resource,
           const std::vector<const char*>& wanted) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  if (job) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(wanted.size()), nullptr, wanted.data());
  return cupsDoRequest(http, request, resource);
}

}  // namespace

std::string Job::Line(const std::string& destination) const {
  // A job without labels is a feed of the paper (F8).
  const std::string what = labels > 0 ? Labels(labels) : "a feed of the paper";
  if (!not_sent.empty())
    return what + " for " + destination + (labels > 1 ? " were" : " was") + " not sent: " + not_sent;
  std::string line = what + " sent to " + destination + " as job " + std::to_string(id) + ": ";
  if (!ended) {
    line += state == IPP_JSTATE_PROCESSING ? "still printing when zeb ended" : "still waiting when zeb ended";
  } else {
    line += StateWord(state);
  }
  return line + (why.empty() ? "" : ": " + why);
}

std::string Job::Failure() const {
  if (!not_sent.empty()) return "the labels were not sent: " + not_sent;
  return "job " + std::to_string(id) + " " + StateWord(state) + (why.empty() ? "" : ": " + why);
}

Spooler::Spooler(cups_dest_t* dest, bool local)
    : dest_(dest), local_(local), deadline_(Clock::time_point::max().time_since_epoch().count()) {
  const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
  uri_ = uri ? uri : "";
  // Signals stay the program's: the thread starts with all of them blocked.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

Spooler::~Spooler() { Finish(Clock::duration::zero()); }

void Spooler::Add(Job job) {
  std::lock_guard lock(mutex_);
  job.handed = Clock::now();
  jobs_.push_back(std::move(job));
  changed_.notify_all();
}

void Spooler::Finish(Clock::duration longest) {
  {
    std::unique_lock lock(mutex_);
    if (!stopped_) {
      finishing_ = true;
      deadline_ = (Clock::now() + longest).time_since_epoch().count();
      changed_.notify_all();
    }
  }
  if (thread_.joinable()) thread_.join();
}

std::vector<Job> Spooler::Jobs() const {
  std::lock_guard lock(mutex_);
  return jobs_;
}

int Spooler::StillWaiting(http_t*, void* self) {
  const auto* spooler = static_cast<const Spooler*>(self);
  return Clock::now().time_since_epoch().count() < spooler->deadline_.load() ? 1 : 0;
}

bool Spooler::Connect(http_t*& http) {
  if (http) return true;
  if (local_) {
    // A queue of the print service this program talks to (CUPS_SERVER, a
    // socket or a host), not the host its URI names.
    http =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
    std::snprintf(resource_, sizeof resource_, "/printers/%s", dest_->name);
  } else {
    http = cupsConnectDest(dest_, CUPS_DEST_FLAGS_NONE, kConnectMs, nullptr, resource_, sizeof resource_,
                           nullptr, nullptr);
  }
  if (http) httpSetTimeout(http, 0.25, StillWaiting, this);
  return http != nullptr;
}

bool Spooler::Late() const { return Clock::now().time_since_epoch().count() >= deadline_.load(); }

bool Spooler::SendNext(std::unique_lock<std::mutex>& lock, http_t*& http) {
  const auto unsent = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.sent; });
  if (unsent == jobs_.end()) return false;
  // Sent with the lock let go: the program may add jobs meanwhile.
  unsent->sent = true;
  Job job = *unsent;
  unsent->document.clear();
  const size_t index = static_cast<size_t>(unsent - jobs_.begin());
  lock.unlock();
  Send(job, http);
  lock.lock();
  job.document.clear();
  jobs_[index] = std::move(job);
  return true;
}

std::vector<size_t> Spooler::OpenJobs() const {
  std::vector<size_t> open;
  for (size_t i = 0; i < jobs_.size(); ++i)
    if (jobs_[i].sent && jobs_[i].not_sent.empty() && !jobs_[i].ended) open.push_back(i);
  return open;
}

void Spooler::WaitForNext(std::unique_lock<std::mutex>& lock, const std::vector<size_t>& open) {
  const auto woken = [&] {
    return finishing_ || std::any_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.sent; });
  };
  // Nothing to follow: asleep until a job or the end comes.
  if (open.empty()) return changed_.wait(lock, woken);
  const bool young = std::any_of(open.begin(), open.end(),
                                 [&](size_t i) { return Clock::now() - jobs_[i].handed < kSoon; });
  const auto step = young ? kFollowSoon : kFollowLater;
  changed_.wait_for(lock, step, woken);
  if (!finishing_) return;
  // At the end, looked at again after the step, not at once.
  lock.unlock();
  std::this_thread::sleep_for(step);
  lock.lock();
}

void Spooler::Run() {
  http_t* http = nullptr;
  std::unique_lock lock(mutex_);
  for (;;) {
    const bool late = Late();
    if (!late && SendNext(lock, http)) continue;
    const std::vector<size_t> open = OpenJobs();
    const bool unsent = std::any_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.sent; });
    if (late || (finishing_ && open.empty() && !unsent)) break;
    if (!open.empty()) {
      lock.unlock();
      Follow(open, http);
      lock.lock();
    }
    WaitForNext(lock, open);
  }
  // A job never handed over when the time ran out.
  for (Job& job : jobs_)
    if (!job.sent) {
      job.sent = true;
      job.not_sent = "the print service took too long";
      job.failed = true;
    }
  stopped_ = true;
  lock.unlock();
  if (http) httpClose(http);
}

void Spooler::Send(Job& job, http_t*& http) {
  const auto fail = [&](const std::string& why) {
    job.not_sent = why;
    job.failed = true;
  };
  // The library's own words for a print service that is gone say little
  // ("Invalid argument"): a queue's print service is named instead.
  const auto failed_call = [&] {
    const std::string gone = local_ ? Unreachable() : "";
    fail(gone.empty() ? std::string(cupsLastErrorString()) : gone);
  };
  if (!Connect(http)) return failed_call();
  cups_dinfo_t* info = cupsCopyDestInfo(http, dest_);
  if (!info) return failed_call();
  int count = 0;
  cups_option_t* options = nullptr;
  for (const auto& [name, value] : job.options)
    count = cupsAddOption(name.c_str(), value.c_str(), count, &options);
  int id = 0;
  if (cupsCreateDestJob(http, dest_, info, &id, "zeb labels", count, options) >
      IPP_STATUS_OK_EVENTS_COMPLETE) {
    failed_call();
  } else if (cupsStartDestDocument(http, dest_, info, id, "labels", job.format, count, options, 1) !=
                 HTTP_STATUS_CONTINUE ||
             cupsWriteRequestData(http, job.document.data(), job.document.size()) != HTTP_STATUS_CONTINUE ||
             cupsFinishDestDocument(http, dest_, info) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    failed_call();
    job.id = id;
  } else {
    job.id = id;
  }
  cupsFreeOptions(count, options);
  cupsFreeDestInfo(info);
}

void Spooler::Follow(std::vector<size_t> open, http_t*& http) {
  if (!Connect(http)) return;
  // The printer's own state first: a job waits for ever on a stopped one.
  ipp_t* printer = Ask(http, IPP_OP_GET_PRINTER_ATTRIBUTES, uri_, 0, resource_,
                       {"printer-state", "printer-state-reasons", "printer-state-message"});
  const bool stopped = printer && ippGetInteger(ippFindAttribute(printer, "printer-state", IPP_TAG_ENUM),
                                                0) == IPP_PSTATE_STOPPED;
  const std::string printer_why = printer ? Joined(ReasonsInWords(Values(printer, "printer-state-reasons")),
                                                   Values(printer, "printer-state-message"))
                                          : "";
  ippDelete(printer);
  for (const size_t index : open) {
    int id = 0;
    {
      std::lock_guard lock(mutex_);
      id = jobs_[index].id;
    }
    ipp_t* response = Ask(http, IPP_OP_GET_JOB_ATTRIBUTES, uri_, id, resource_,
                          {"job-state", "job-state-reasons", "job-printer-state-message"});
    if (!response) continue;
    const auto state =
        static_cast<ipp_jstate_t>(ippGetInteger(ippFindAttribute(response, "job-state", IPP_TAG_ENUM), 0));
    std::string why = Joined(ReasonsInWords(Values(response, "job-state-reasons")),
                             Values(response, "job-printer-state-message"));
    ippDelete(response);
    std::lock_guard lock(mutex_);
    Job& job = jobs_[index];
    job.state = state;
    job.why = why;
    if (state == IPP_JSTATE_COMPLETED) {
      job.ended = true;
      job.completed = Clock::now();
    } else if (state >= IPP_JSTATE_STOPPED || state == IPP_JSTATE_HELD) {
      job.ended = job.failed = true;
    } else if (stopped && state == IPP_JSTATE_PENDING) {
      // It would wait until someone starts the printer again.
      job.ended = job.failed = true;
      job.state = IPP_JSTATE_STOPPED;
      job.why = Joined(Joined(ReasonsInWords("paused"), printer_why), why);
    }
  }
}

}  // namespace zeb::cups
