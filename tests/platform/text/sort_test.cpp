/*
 * Checks that Sort orders strings by unsigned byte value with a prefix first, and that its second
 * argument is the index of the last element to sort, not a count.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/text/sort.h"

namespace zeb {
namespace {

using Texts = std::vector<std::string>;

TEST(Sort, ByteByByteThenShorterFirst) {
  struct Case {
    const char* what;
    Texts in, out;
  };
  // Where char is signed, 0x82 is negative and a plain char comparison would put that name before
  // A.
  const Case cases[] = {
      {"the dot is below C", {"", "ABC.TXT", "AB.TXT"}, {"", "AB.TXT", "ABC.TXT"}},
      {"the hyphen is below the dot", {"", "A.TXT", "A-B.TXT"}, {"", "A-B.TXT", "A.TXT"}},
      {"a prefix comes first", {"", "ABC", "AB", "A"}, {"", "A", "AB", "ABC"}},
      {"codes above 127 come after Z",
       {"", "\x82T.TXT", "ZZ.TXT", "A.TXT"},
       {"", "A.TXT", "ZZ.TXT", "\x82T.TXT"}},
      {"digits before letters", {"", "B", "9", "A1", "A"}, {"", "9", "A", "A1", "B"}},
      {"equal names stay together", {"", "X", "A", "X"}, {"", "A", "X", "X"}},
  };
  for (const Case& c : cases) {
    Texts texts = c.in;
    Sort(texts, static_cast<int>(texts.size()) - 1);
    EXPECT_EQ(texts, c.out) << c.what;
  }
}

TEST(Sort, SortsElementsZeroToLastOnly) {
  Texts texts = {"D", "C", "B", "A"};
  // Elements 0 to 2 (D, C, B) are ordered; A at index 3 stays last although it is the smallest.
  Sort(texts, 2);
  EXPECT_EQ(texts, (Texts{"B", "C", "D", "A"}));
  Sort(texts, 0);
  EXPECT_EQ(texts, (Texts{"B", "C", "D", "A"}));
  Sort(texts, 99);
  EXPECT_EQ(texts, (Texts{"A", "B", "C", "D"})) << "a last index past the array sorts it all";
}

}  // namespace
}  // namespace zeb
