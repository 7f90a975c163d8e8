#include "platform/console/mono_look.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

TEST(MonoLook, TheFourLooksAndTheirIntensityAndBlink) {
  struct Case {
    uint8_t attribute;
    MonoLook look;
  };
  //                 shown  reverse underline bright blink
  const Case cases[] = {
      {0x07, {true, false, false, false, false}},   // normal
      {0x0F, {true, false, false, true, false}},    // bright
      {0x87, {true, false, false, false, true}},    // blinking
      {0x70, {true, true, false, false, false}},    // reverse
      {0x78, {true, true, false, false, false}},    // reverse: the dark character has no intensity
      {0xF0, {true, true, false, false, true}},     // blinking reverse
      {0x01, {true, false, true, false, false}},    // underlined
      {0x09, {true, false, true, true, false}},     // bright underlined
      {0x71, {true, false, true, false, false}},    // foreground 1 on background 7 is underlined, not reverse
      {0x00, {false, false, false, false, false}},  // invisible
      {0x08, {false, false, false, false, false}},  // with the intensity bit too
      {0x80, {false, false, false, false, false}},  // and the blink bit
      // Colours other than those show lit on dark.
      {0x30, {true, false, false, false, false}},  // black on cyan
      {0x34, {true, false, false, false, false}},  // red on cyan
      {0x1E, {true, false, false, true, false}},   // yellow on blue
      {0x77, {true, false, false, false, false}},  // grey on grey
      {0x74, {true, false, false, false, false}},  // red on grey
      {0x9F, {true, false, false, true, true}},    // blinking white on blue
  };
  for (const Case& c : cases) EXPECT_EQ(MonoLookOf(c.attribute), c.look) << "attribute " << int{c.attribute};
}

}  // namespace
}  // namespace zeb
