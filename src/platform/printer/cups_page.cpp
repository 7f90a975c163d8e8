// One drawn page printed through the print service: the page of zeb
// calibrate, at its true size. Part of the zeb-cups plug-in.

#include <chrono>

#include "platform/plugins.h"
#include "platform/printer/cups_destination.h"
#include "platform/printer/cups_jobs.h"
#include "platform/printer/cups_plugin.h"
#include "platform/printer/printer_targets.h"

namespace zeb {

bool PrintPageOnCups(const std::string& which, double paper_width, double paper_height, const std::string& pdf,
                     std::string& said, std::string& error) {
  std::optional<cups::Destination> destination = cups::FindDestination(which, error);
  if (!destination) return false;
  // Raw destinations are turned down before any job is made, since the page exists only as a PDF.
  if (destination->raw)
    return error = destination->name + " takes the printer's own bytes, not a drawn page", false;
  if (const std::string refusal = destination->Refusal(); !refusal.empty())
    return error = destination->name + ": " + refusal, false;
  cups::Job job;
  job.document = pdf;
  job.format = CUPS_FORMAT_PDF;
  // The page has to keep its true size, so both options tell the print service not to fit it to
  // the paper.
  job.options = {{"print-scaling", "none"}, {"fit-to-page", "false"}};
  const render::Media* media = cups::MediaOfPaper(destination->media, paper_width, paper_height);
  // With no matching media the job names none, and the closing message says "on its default
  // paper".
  if (media) job.options.emplace_back("media", media->name);
  // A name holding "://" is a printer's own URI, any other a queue. The spooler uses the
  // destination's pointer, so it is declared later and destroyed first.
  cups::Spooler spooler(destination->dest.get(), destination->name.find("://") == std::string::npos);
  spooler.Add(std::move(job));
  spooler.Finish(std::chrono::seconds(30));
  // Exactly one job was added, so front() exists; its outcome is read only after Finish has
  // stopped following it.
  const cups::Job done = spooler.Jobs().front();
  if (done.failed || !done.not_sent.empty()) return error = destination->name + ": " + done.Failure(), false;
  // A job that has not ended within 30 seconds still counts as success, with the wait told in the
  // message.
  said = "sent to " + destination->name + " as job " + std::to_string(done.id) +
         (media ? " on " + media->Shown() : " on its default paper") +
         (done.ended ? "" : " (still waiting to print)");
  return true;
}

ZEB_PLUGIN_ENTRY bool zeb_cups_print_page(const char* destination, double paper_width, double paper_height,
                                          const std::string* pdf, std::string* said, std::string* error) {
  return PrintPageOnCups(destination, paper_width, paper_height, *pdf, *said, *error);
}

}  // namespace zeb
