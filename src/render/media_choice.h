#pragma once
// The paper or labels a printer of the print service offers, and which of
// them a label is drawn on when no sheet is named: pure geometry, as the
// rest of the printer's side.

#include <optional>
#include <string>
#include <vector>

#include "render/label_sheets.h"

namespace zeb::render {

/// One size of media a printer offers, in 1/2160 inch.
struct Media {
  std::string name;  ///< the printer's name for it ("na_letter_8.5x11in")
  std::string text;  ///< what its maker calls it ("30258 Diskette"); may be empty
  double width = 0, height = 0;

  /// "30258 Diskette (54 x 69.9 mm)": its own words, else its name, and its size.
  std::string Shown() const;
};

/// Media from a size in hundredths of a millimetre, as the print service
/// gives it.
Media MediaOfSize(std::string name, std::string text, int width_hmm, int height_hmm);

/// Where the labels go on a printer's media, and why there.
struct MediaChoice {
  Media media;
  LabelSheet sheet;  ///< the labels' places on it: a roll of one, or plain paper
  double scale = 1;  ///< of the labels drawn on it (1: true size)
  bool turned = false;
  std::string why;  ///< "holds the label at true size, turned"
};

/// The media a label `length` tall (and 2 3/4 inches wide) is drawn on:
/// the smallest label media that holds it at its true size, turned where
/// only that fits; else the default media as plain paper, several labels
/// to a sheet, when it holds the label at true size; else the media that
/// shows the label largest, one to a page. Label media hold one label and
/// no second beside or below it. None when no media is known at all.
std::optional<MediaChoice> ChooseMedia(const std::vector<Media>& offered,
                                       const std::optional<Media>& default_media, double length);

/// Plain paper of this media, as many labels as fit (the letter and a4
/// sheets' margin and gap).
LabelSheet PlainPaper(const Media& media);

}  // namespace zeb::render
