/*
 * Turns what the CUPS library reports about a printer into a Destination, and puts its state and
 * media into words for the user. FindDestination and AllDestinations each obtain a cups_dest_t and
 * hand its ownership to Described, which reads the options, decides whether the queue is raw and,
 * only if it is not, has LookUpMedia fill in the media. State reasons become words while the
 * Destination is built, so StateText and Refusal work on finished phrases rather than IPP
 * keywords. CUPS and PPD sizes are compared in hundredths of a millimetre before
 * render::MediaOfSize takes them.
 */
#include "platform/printer/cups_destination.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "render/sheet_layout.h"

namespace zeb::cups {

namespace {

// An option that is missing reads as "", so callers cannot tell it from an empty one.
std::string Option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value ? value : "";
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

using MediaTextsBySize = std::map<std::pair<long, long>, std::string>;

// One line of a PPD: the name of a page size ("*PageSize w154h198/30258
// Diskette: ...") or its size in points ("*PaperDimension w154h198: "153.12
// 198.00""), kept by the size's key; the size in hundredths of a millimetre.
void ReadPpdLine(const std::string& text, std::map<std::string, std::string>& names,
                 std::map<std::string, std::pair<long, long>>& sizes) {
  const bool page_size = text.rfind("*PageSize ", 0) == 0, dimension = text.rfind("*PaperDimension ", 0) == 0;
  if (!page_size && !dimension) return;
  const size_t key_start = text.find(' ') + 1;
  const size_t colon = text.find(':', key_start);
  if (colon == std::string::npos) return;
  const std::string spec = text.substr(key_start, colon - key_start);
  const size_t slash = spec.find('/');
  // Without a slash the whole spec is the key, which is how a PaperDimension line comes to share
  // its key with the PageSize line.
  const std::string key = spec.substr(0, slash);
  if (page_size && slash != std::string::npos) names[key] = spec.substr(slash + 1);
  double width = 0, height = 0;
  // Points to hundredths of a millimetre: 153.12 x 198.00 becomes 5402 x 6985. A line whose two
  // numbers cannot be read leaves no size.
  if (dimension && std::sscanf(text.c_str() + colon + 1, " \"%lf %lf\"", &width, &height) == 2)
    sizes[key] = {std::lround(width * 2540 / 72), std::lround(height * 2540 / 72)};
}

// What the people who made a printer's driver call each media size, read
// from the queue's PPD, by size in hundredths of a millimetre. Empty for a
// printer without one.
MediaTextsBySize MediaTexts(const std::string& queue) {
  MediaTextsBySize texts;
  std::FILE* file = std::tmpfile();
  if (!file) return texts;
  const std::string resource = "/printers/" + queue + ".ppd";
  if (cupsGetFd(CUPS_HTTP_DEFAULT, resource.c_str(), fileno(file)) == HTTP_STATUS_OK) {
    // The library wrote through the same descriptor, so the position is at the end of the PPD
    // until it is set back.
    std::rewind(file);
    std::map<std::string, std::string> names;
    std::map<std::string, std::pair<long, long>> sizes;
    char line[1024];
    while (std::fgets(line, sizeof line, file)) ReadPpdLine(line, names, sizes);
    // Only a key with both a size and a name counts. When two keys have the same size, emplace
    // keeps the first in key order.
    for (const auto& [key, size] : sizes)
      if (names.count(key)) texts.emplace(size, names[key]);
  }
  std::fclose(file);
  return texts;
}

// Sizes rounded from points can miss the one CUPS gives by a little, so 3 hundredths of a
// millimetre either way still match: 5402 finds 5400. The first match wins, and no match gives an
// empty text.
std::string TextOfSize(const MediaTextsBySize& texts, int width, int height) {
  for (const auto& [size, text] : texts)
    if (std::labs(size.first - width) <= 3 && std::labs(size.second - height) <= 3) return text;
  return {};
}

render::Media MediaOf(const cups_size_t& size, const MediaTextsBySize& texts) {
  return render::MediaOfSize(size.media, TextOfSize(texts, size.width, size.length), size.width, size.length);
}

// Needs dest and name already set. If CUPS gives no information, the media stay empty and there is
// no default, which is not reported as an error.
void LookUpMedia(Destination& destination) {
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, destination.dest.get());
  if (!info) return;
  // A queue of this print service has a PPD; a printer's URI has not.
  const MediaTextsBySize texts =
      Contains(destination.name, "://") ? MediaTextsBySize{} : MediaTexts(destination.name);
  const int count =
      cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, destination.dest.get(), info, CUPS_MEDIA_FLAGS_DEFAULT);
  for (int i = 0; i < count; ++i) {
    cups_size_t size{};
    if (cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, destination.dest.get(), info, i, CUPS_MEDIA_FLAGS_DEFAULT,
                                &size))
      destination.media.push_back(MediaOf(size, texts));
  }
  // Asked for separately from the list, so the default can stay unset although media were found.
  cups_size_t size{};
  if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, destination.dest.get(), info, CUPS_MEDIA_FLAGS_DEFAULT,
                              &size))
    destination.default_media = MediaOf(size, texts);
  cupsFreeDestInfo(info);
}

Destination Described(DestPointer dest, std::string name) {
  Destination d;
  d.name = std::move(name);
  d.is_default = dest->is_default;
  d.make_and_model = Option(*dest, "printer-make-and-model");
  // A raw queue, or a driver of CUPS for an Epson dot-matrix printer: the
  // printer speaks the language ZEB writes.
  d.raw = d.make_and_model == "Local Raw Printer" || Contains(d.make_and_model, "9-Pin") ||
          Contains(d.make_and_model, "24-Pin");
  const std::string state = Option(*dest, "printer-state");
  // Without a reported state the default of 3, idle, stands.
  if (!state.empty()) d.state = std::atoi(state.c_str());
  // Only the word "false" refuses jobs; a destination that does not say counts as accepting.
  d.accepting = Option(*dest, "printer-is-accepting-jobs") != "false";
  d.reasons = ReasonsInWords(Option(*dest, "printer-state-reasons"));
  // Moved only after the last read through dest, and before LookUpMedia, which reaches it through
  // d.
  d.dest = std::move(dest);
  if (!d.raw) LookUpMedia(d);
  return d;
}

// Reasons in words, less one of them.
std::string Without(const std::string& words, const std::string& left_out) {
  std::string kept;
  // Splits at ", ", the separator ReasonsInWords writes, so none of its phrases may contain one.
  // Whole phrases are compared. For the last phrase, end + 2 passes the size and ends the loop.
  for (size_t start = 0; start < words.size();) {
    size_t end = words.find(", ", start);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(start, end - start);
    if (word != left_out) kept += (kept.empty() ? "" : ", ") + word;
    start = end + 2;
  }
  return kept;
}

}  // namespace

// A probe: it opens a connection with a 2000 ms timeout and closes it at once.
std::string Unreachable() {
  const std::string server = cupsServer();
  http_t* http =
      httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 2000, nullptr);
  if (http) {
    httpClose(http);
    return {};
  }
  return "the print service at " + server + " cannot be reached (is cupsd running?)";
}

std::string ReasonsInWords(const std::string& reasons) {
  static const std::pair<const char*, const char*> kWords[] = {
      {"media-empty", "the printer is out of paper"},
      {"media-needed", "the printer needs paper"},
      {"media-jam", "the paper is jammed"},
      {"offline", "the printer is offline"},
      {"paused", "the printer is stopped (cupsenable starts it again)"},
      {"door-open", "a cover of the printer is open"},
      {"cover-open", "a cover of the printer is open"},
      {"toner-empty", "the printer is out of toner"},
      {"marker-supply-empty", "the printer is out of ink"},
      {"connecting-to-device", "the printer cannot be reached"},
      {"job-canceled-by-user", "a user cancelled it"},
      {"job-canceled-by-operator", "an operator cancelled it"},
      {"job-canceled-at-device", "it was cancelled at the printer"},
      {"aborted-by-system", "the print service gave it up"},
      {"job-hold-until-specified", "it is held until it is released"},
      {"document-format-error", "the printer cannot print the document"},
      {"document-unprintable-error", "the printer cannot print the document"},
      {"printer-stopped", "the printer is stopped (cupsenable starts it again)"},
  };
  std::string words;
  size_t start = 0;
  // With <=, an empty list or a trailing comma gives one empty reason, which is skipped below.
  while (start <= reasons.size()) {
    size_t end = reasons.find(',', start);
    if (end == std::string::npos) end = reasons.size();
    std::string reason = reasons.substr(start, end - start);
    // Moved on before the continue below, or a skipped reason would be read for ever.
    start = end + 1;
    // Drops the severity, so that media-empty-error and media-empty-report both find media-empty.
    for (const char* suffix : {"-error", "-warning", "-report"})
      if (reason.size() > std::string(suffix).size() && reason.ends_with(suffix))
        reason.erase(reason.size() - std::string(suffix).size());
    // These tell of nothing wrong, so they add no words.
    if (reason.empty() || reason == "none" || reason == "job-completed-successfully" ||
        reason == "job-printing" || reason == "job-incoming" || reason == "job-queued" ||
        reason == "processing-to-stop-point")
      continue;
    std::string said = reason;
    for (const auto& [keyword, text] : kWords)
      if (reason == keyword) said = text;
    // A keyword without a phrase is still shown, with spaces for hyphens: spool-area-full becomes
    // "spool area full".
    if (said == reason)
      for (char& c : said) c = c == '-' ? ' ' : c;
    // Different keywords can share a phrase, as door-open and cover-open do; it is said once.
    if (!Contains(words, said.c_str())) words += (words.empty() ? "" : ", ") + said;
  }
  return words;
}

std::string Destination::StateText() const {
  // Every state other than 4 and 5 reads as idle.
  const std::string state_word = state == 5 ? "stopped" : state == 4 ? "printing" : "idle";
  std::string text = state_word + (accepting ? "" : ", not accepting jobs");
  if (!reasons.empty()) text += ": " + reasons;
  return text;
}

std::string Destination::Refusal() const {
  // Tested before the stop, so a queue that is both stopped and not accepting names only
  // cupsaccept.
  if (!accepting) return "the CUPS destination " + name + " is not accepting jobs (cupsaccept " + name + ")";
  // The stop itself is said once, with the command that ends it.
  const std::string others = Without(reasons, ReasonsInWords("paused"));
  if (state == 5)
    return "the CUPS destination " + name + " is stopped (cupsenable " + name + " starts it)" +
           (others.empty() ? "" : ": " + others);
  return {};
}

// "://" marks a URI; anything else is a queue name, and an empty one becomes null to ask for the
// default.
std::optional<Destination> FindDestination(const std::string& which, std::string& error) {
  cups_dest_t* dest =
      which.find("://") != std::string::npos
          ? cupsGetDestWithURI(nullptr, which.c_str())
          : cupsGetNamedDest(CUPS_HTTP_DEFAULT, which.empty() ? nullptr : which.c_str(), nullptr);
  if (!dest) {
    // A null result does not say whether the service is down or the name is unknown, so the
    // service is probed first.
    error = Unreachable();
    if (error.empty())
      error = which.empty() ? "there is no default CUPS destination (lpoptions -d NAME chooses one)"
                            : "there is no CUPS destination " + which + " (zeb printers lists them)";
    return std::nullopt;
  }
  // A given URI is kept as the name, because LookUpMedia recognises it there and then asks for no
  // PPD.
  std::string name = which.empty() ? dest->name : which;
  return Described(DestPointer(dest), std::move(name));
}

// Appends to all without clearing it.
bool AllDestinations(std::vector<Destination>& all, std::string& error) {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // No destinations is an error only if the probe fails too; a reachable service without queues
  // returns true and adds nothing.
  if (count == 0 && !(error = Unreachable()).empty()) return false;
  for (int i = 0; i < count; ++i) {
    // An instance is a saved set of options for a queue, not another printer.
    if (dests[i].instance) continue;
    cups_dest_t* copy = nullptr;
    // The array is freed as a whole below, while each Destination must own its entry, so each gets
    // a copy that is an array of one, matching the deleter's count of 1.
    cupsCopyDest(&dests[i], 0, &copy);
    if (copy) all.push_back(Described(DestPointer(copy), dests[i].name));
  }
  cupsFreeDests(count, dests);
  return true;
}

std::string DescribeDestination(const Destination& d) {
  std::string text = d.name + (d.is_default ? " (default)" : "") + ": " + d.StateText() + "; ";
  text += d.raw ? "takes the printer's own bytes" : "ZEB draws the labels (PDF)";
  if (!d.make_and_model.empty()) text += "; " + d.make_and_model;
  text += "\n";
  // No media were looked up for a raw queue, so there is nothing to say per stock.
  if (d.raw) return text;
  struct Stock {
    const char* which;
    double length;
  };
  static const Stock kStocks[] = {{"stocks 1 and 2 (2 in.)", 2.0 * render::kUnitsPerInch},
                                  {"stock 3 (2 7/8 in.)", 2.875 * render::kUnitsPerInch},
                                  {"stock 4 (3 in.)", 3.0 * render::kUnitsPerInch}};
  for (const Stock& stock : kStocks) {
    const std::optional<render::MediaChoice> choice =
        render::ChooseMedia(d.media, d.default_media, stock.length);
    text += "  " + std::string(stock.which) + ": ";
    if (!choice) {
      text += "no media known\n";
      continue;
    }
    char scale[32];
    std::snprintf(scale, sizeof scale, "at %.1f %%", choice->scale * 100);
    // From 0.9995 up the scale reads as true size, as one decimal would show 0.9996 as 100.0 %
    // anyway; 0.97 reads "at 97.0 %".
    text += choice->media.Shown() + (choice->sheet.fit ? ", several to a sheet" : "") +
            (choice->turned ? ", turned" : "") + ", " + (choice->scale >= 0.9995 ? "true size" : scale) +
            "\n";
  }
  return text;
}

// Returns the first match. The pointer leads into media, so it holds only while that vector lives
// and is not changed.
const render::Media* MediaOfPaper(const std::vector<render::Media>& media, double width, double height) {
  // An inch is 25.4 mm, so this is one millimetre, about 85 units of 1/2160 inch.
  const double slack = render::kUnitsPerInch / 25.4;
  for (const render::Media& m : media)
    if (std::fabs(m.width - width) <= slack && std::fabs(m.height - height) <= slack) return &m;
  return nullptr;
}

}  // namespace zeb::cups
