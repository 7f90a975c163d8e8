#include "render/media_choice.h"

#include <algorithm>
#include <cstdio>

#include "render/sheet_layout.h"

namespace zeb::render {

namespace {

// Sizes the print service rounds to hundredths of a millimetre still fit.
constexpr double kSlack = 0.2 * kUnitsPerInch / 25.4;

// A label drawn on a roll of this media lies across it when the two lie
// different ways, as the sheet placer turns it.
bool TurnedOn(const Media& media, double length) {
  return (kLabelWidth > length) != (media.width > media.height) && kLabelWidth != length &&
         media.width != media.height;
}

// The scale of a label on a roll of this media, one to a page, as the sheet
// placer draws it: the label needs its printed width across, as on every
// sheet of labels.
double ScaleOn(const Media& media, double length) {
  const bool turned = TurnedOn(media, length);
  const double across = turned ? media.height : media.width;
  const double down = turned ? media.width : media.height;
  return std::min({1.0, across / kPrintWidth, down / length});
}

// True when the media holds a label at its true size, the way round the
// sheet placer lays it.
bool HoldsOne(const Media& media, double length) {
  const bool turned = TurnedOn(media, length);
  const double across = turned ? media.height : media.width;
  const double down = turned ? media.width : media.height;
  return across + kSlack >= kPrintWidth && down + kSlack >= length;
}

// True when there is room for a second label beside or below the first:
// paper, not a label.
bool HoldsTwo(const Media& media, double length) {
  const auto holds = [&](double across, double down) {
    return (across + kSlack >= 2 * kPrintWidth && down + kSlack >= length) ||
           (across + kSlack >= kPrintWidth && down + kSlack >= 2 * length);
  };
  return holds(media.width, media.height) || holds(media.height, media.width);
}

std::string Millimetres(double length) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", length * 25.4 / kUnitsPerInch);
  return text;
}

LabelSheet RollOf(const Media& media) {
  LabelSheet sheet;
  sheet.name = media.text.empty() ? media.name : media.text;
  sheet.paper_name = media.name;
  sheet.paper_width = sheet.label_width = media.width;
  sheet.paper_height = sheet.label_height = media.height;
  sheet.roll = true;
  sheet.layouts = {{1, 1, 0, 0, media.width, media.height}};
  sheet.size_text = Millimetres(media.width) + " x " + Millimetres(media.height) + " mm";
  return sheet;
}

MediaChoice RollChoice(const Media& media, double length, const std::string& why) {
  return {media, RollOf(media), ScaleOn(media, length), TurnedOn(media, length), why};
}

}  // namespace

std::string Media::Shown() const {
  return (text.empty() ? name : text) + " (" + Millimetres(width) + " x " + Millimetres(height) + " mm)";
}

Media MediaOfSize(std::string name, std::string text, int width_hmm, int height_hmm) {
  const double per_hmm = kUnitsPerInch / 2540.0;
  return {std::move(name), std::move(text), width_hmm * per_hmm, height_hmm * per_hmm};
}

LabelSheet PlainPaper(const Media& media) {
  LabelSheet sheet;
  sheet.name = media.text.empty() ? media.name : media.text;
  sheet.paper_name = media.name;
  sheet.paper_width = media.width;
  sheet.paper_height = media.height;
  sheet.fit = true;
  sheet.margin = kUnitsPerInch / 8.0;
  sheet.gap = kUnitsPerInch / 4.0;
  return sheet;
}

std::optional<MediaChoice> ChooseMedia(const std::vector<Media>& offered,
                                       const std::optional<Media>& default_media, double length) {
  const Media* label = nullptr;
  for (const Media& media : offered) {
    if (!HoldsOne(media, length) || HoldsTwo(media, length)) continue;
    if (!label || media.width * media.height < label->width * label->height) label = &media;
  }
  if (label) {
    const bool turned = TurnedOn(*label, length);
    return RollChoice(*label, length,
                      turned ? "the smallest label it offers that holds the label at true size, turned"
                             : "the smallest label it offers that holds the label at true size");
  }
  if (default_media && HoldsOne(*default_media, length))
    return MediaChoice{*default_media, PlainPaper(*default_media), 1, false,
                       "its default paper, as plain paper: the labels at true size, to cut out"};
  const Media* largest = nullptr;
  for (const Media& media : offered)
    if (!largest || ScaleOn(media, length) > ScaleOn(*largest, length)) largest = &media;
  if (!largest && default_media) largest = &*default_media;
  if (!largest) return std::nullopt;
  return RollChoice(*largest, length,
                    "none of its media holds the label at true size: this one draws it largest");
}

}  // namespace zeb::render
