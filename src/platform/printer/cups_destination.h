#pragma once
// A destination of the print service as the cups: target sees it: found by
// name or URI, whether it takes the printer's own bytes or ZEB draws for
// it, its state, and its media. Part of the zeb-cups plug-in.

#include <cups/cups.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/media_choice.h"

namespace zeb::cups {

/// The destinations the library hands out, freed with it.
struct DestsDeleter {
  int count = 1;
  void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};
using DestPointer = std::unique_ptr<cups_dest_t, DestsDeleter>;

struct Destination {
  DestPointer dest;
  std::string name;  ///< the queue's name, or the URI given
  bool is_default = false;
  std::string make_and_model;  ///< "DYMO LabelWriter 450", "Local Raw Printer"
  /// Takes the printer's bytes as they are: a raw queue, or a driver for
  /// an Epson 9-pin or 24-pin printer. Otherwise ZEB draws the labels.
  bool raw = false;
  int state = 3;  ///< IPP printer-state: 3 idle, 4 processing, 5 stopped
  bool accepting = true;
  std::string reasons;  ///< printer-state-reasons in words; empty when none
  std::vector<render::Media> media;
  std::optional<render::Media> default_media;

  /// "idle", "printing", "stopped: the printer is out of paper".
  std::string StateText() const;
  /// Why no job can go to it now (stopped, not accepting jobs), or nothing.
  std::string Refusal() const;
};

/// The destination of that name ("" the default one; a URI such as
/// ipp://host/ipp/print an IPP printer), its media looked up. Nullopt with
/// a message when the print service knows none such or cannot be reached.
std::optional<Destination> FindDestination(const std::string& which, std::string& error);

/// Every destination the print service knows, default first marked.
/// False with a message when it cannot be reached.
bool AllDestinations(std::vector<Destination>& all, std::string& error);

/// The media of a paper's size (1/2160 inch), the same way round, to within
/// a millimetre; null when there is none.
const render::Media* MediaOfPaper(const std::vector<render::Media>& media, double width, double height);

/// Why the print service cannot be reached ("the print service at ...
/// cannot be reached (is cupsd running?)"), or nothing when it can: the
/// library answers "no such destination", or less, either way.
std::string Unreachable();

/// IPP state reasons ("media-empty-error,offline-report") in words ("the
/// printer is out of paper, the printer is offline"); "none" is nothing.
std::string ReasonsInWords(const std::string& reasons);

/// What `zeb printers` shows of one destination: its line, then a line for
/// each label stock saying the media that takes it.
std::string DescribeDestination(const Destination& destination);

}  // namespace zeb::cups
