// Which media of a printer a label is drawn on when no sheet is named.

#include "render/media_choice.h"

#include <gtest/gtest.h>

#include "render/sheet_layout.h"

namespace zeb::render {
namespace {

// Sizes as the print service gives them, in hundredths of a millimetre.
const Media kLetter = MediaOfSize("na_letter_8.5x11in", "US Letter", 21590, 27940);
const Media kA4 = MediaOfSize("iso_a4_210x297mm", "A4", 21000, 29700);
// 2540 of these units make an inch, the divisor in the expected scales below. This label is 5402 /
// 2540 = 2.13 in. wide and 6985 / 2540 = 2.75 in. long.
const Media kDiskette = MediaOfSize("custom_54.02x69.85mm_54.02x69.85mm", "30258 Diskette", 5402, 6985);
const Media kAddress = MediaOfSize("custom_28.58x88.9mm_28.58x88.9mm", "30252 Address", 2858, 8890);
const Media kBadge = MediaOfSize("custom_61.89x102.87mm_61.89x102.87mm", "30856 Badge Card Label", 6189, 10287);
const Media kShipping = MediaOfSize("custom_101.6x152.4mm_101.6x152.4mm", "4x6 Shipping", 10160, 15240);

constexpr double kTwoInches = 2 * kUnitsPerInch, kThreeInches = 3 * kUnitsPerInch;

TEST(MediaChoice, TheSmallestLabelThatHoldsTheLabelAtTrueSizeElsePaperElseTheLargestDrawing) {
  struct Case {
    const char* what;
    std::vector<Media> offered;
    // Need not be among the offered media. One case offers the 4x6 label and Letter, has A4 as the
    // default, and expects A4: 6 in. has room for two 3 in. labels, so the 4x6 counts as paper.
    std::optional<Media> default_media;
    double length;
    std::string media;  // empty: none
    bool roll, turned;
    double scale;
  };
  // Turned, a 2 in. label lies with its length across the media and its 2.625 in. width along it,
  // so the diskette label holds it at scale 1; the badge label would too, but is larger. At 3 in.
  // neither holds it, and the badge label draws it largest: 2.44 / 2.625 = 0.93 upright, against
  // 2.44 / 3 = 0.81 turned.
  const Case cases[] = {
      {"a label printer, 2 in.: its diskette label, turned", {kAddress, kBadge, kDiskette}, kAddress, kTwoInches,
       "30258 Diskette", true, true, 1},
      {"a label printer, 3 in.: no label holds it, drawn largest", {kAddress, kBadge, kDiskette}, kAddress,
       kThreeInches, "30856 Badge Card Label", true, false, 6189.0 / 2540 / 2.625},
      {"paper only: the default paper, several labels to a sheet", {kA4, kLetter}, kLetter, kTwoInches,
       "US Letter", false, false, 1},
      {"paper that holds two labels is no label", {kShipping, kLetter}, kA4, kThreeInches, "A4", false, false, 1},
      {"no default: the largest drawing", {kAddress}, std::nullopt, kTwoInches, "30252 Address", true, true,
       2858.0 / 2540 / 2},
      {"nothing known", {}, std::nullopt, kTwoInches, "", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<MediaChoice> choice = ChooseMedia(c.offered, c.default_media, c.length);
    if (c.media.empty()) {
      EXPECT_FALSE(choice);
      continue;
    }
    // Ends the test when there is no choice, because the checks after it read through the
    // optional.
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->media.text, c.media);
    EXPECT_EQ(choice->sheet.roll, c.roll);
    EXPECT_EQ(choice->sheet.fit, !c.roll);
    EXPECT_EQ(choice->turned, c.turned);
    EXPECT_NEAR(choice->scale, c.scale, 0.002);
    EXPECT_FALSE(choice->why.empty());
  }
}

// The label placed on the chosen roll lies as the choice says, at its scale.
TEST(MediaChoice, TheSheetPlacerTurnsAndScalesTheLabelAsChosen) {
  // The two lengths cover both outcomes: 2 in. is turned at full size on the diskette label, 3 in.
  // stays upright at about 0.93 on the badge label.
  for (const double length : {kTwoInches, kThreeInches}) {
    const std::optional<MediaChoice> choice = ChooseMedia({kDiskette, kBadge}, std::nullopt, length);
    ASSERT_TRUE(choice);
    SheetOptions options;
    options.sheet = choice->sheet;
    SheetPlacer placer(options);
    placer.Place(static_cast<int32_t>(length));
    ASSERT_EQ(placer.Pages().size(), 1u);
    const LabelPlacement& at = placer.Pages()[0].labels.at(0);
    EXPECT_EQ(at.turned, choice->turned) << length;
    EXPECT_NEAR(at.scale, choice->scale, 1e-3) << length;
    // Turning moves the drawing and not the media, so the page is as wide as the media in both
    // cases.
    EXPECT_NEAR(placer.Pages()[0].width, choice->media.width, 1e-6);
  }
}

// An empty text falls back to the media's keyword name, and whole millimetres lose their decimals:
// 21000 shows as 210, 5402 as 54.02.
TEST(MediaChoice, MediaIsShownByItsOwnNameAndSize) {
  EXPECT_EQ(kDiskette.Shown(), "30258 Diskette (54.02 x 69.85 mm)");
  EXPECT_EQ(MediaOfSize("iso_a4_210x297mm", "", 21000, 29700).Shown(), "iso_a4_210x297mm (210 x 297 mm)");
}

}  // namespace
}  // namespace zeb::render
