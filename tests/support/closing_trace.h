#pragma once
// The closing sequence as the event trace shows it.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/trace.h"

namespace zeb::testing {

enum class Scheme { kCga, kEga, kMonochrome };

inline std::string ToneLine(double hz, double ticks) { return "tone " + TraceNumber(hz) + " " + TraceNumber(ticks); }
inline std::string WaitLine(double s) { return "wait " + TraceNumber(s); }

// The closing sequence as the trace shows it, from its wipe to the default
// palette; "flicker" stands for the line of palette register 14 that the
// wait for the key loads (none in the monochrome scheme).
inline std::vector<std::string> ExpectedClosingTrace(bool sound, Scheme scheme) {
  std::vector<std::string> t;
  const auto tone = [&](double hz, double ticks) {
    if (sound) t.push_back(ToneLine(hz, ticks));
  };
  const auto low_tones = [&] {
    for (int i = 0; i < 4; ++i) {
      tone(40, 0.45);
      tone(50, 0.65);
    }
  };
  for (int step = 60; step >= 0; --step) tone(step * 100 + 500, 0.125);
  if (scheme == Scheme::kMonochrome) t.push_back("palette 14 0");
  for (int step = 0; step <= 55; ++step) tone(7500 - step * 100, 0.235);
  t.push_back(WaitLine(1));
  for (const double hz : {3825, 3925, 4025, 4125}) {
    tone(hz, 1.15);
    t.push_back(WaitLine(0.21));
  }
  tone(4225, 1.15);
  for (int i = 0; i < 6; ++i) t.push_back(WaitLine(0.175));
  low_tones();
  for (int i = 0; i < 16; ++i) t.push_back(WaitLine(0.085));
  low_tones();
  if (scheme != Scheme::kMonochrome) t.push_back("flicker");
  t.push_back(WaitLine(0.25));
  for (int hz = 5000; hz >= 125; hz -= 125) tone(hz, 0.02);
  t.push_back(WaitLine(2));
  t.push_back("palette default");
  return t;
}

// Replaces the flicker line by "flicker" once its colour is checked.
inline void CheckFlicker(std::vector<std::string>& trace, Scheme scheme) {
  static const std::regex flicker("palette 14 ([0-9]+)");
  for (std::string& line : trace) {
    std::smatch m;
    if (line == "palette 14 0" || !std::regex_match(line, m, flicker)) continue;
    const int colour = std::stoi(m[1]);
    if (scheme == Scheme::kCga) {
      EXPECT_TRUE(colour >= 1 && colour <= 15) << line;
    }
    if (scheme == Scheme::kEga) {
      EXPECT_TRUE(colour >= 15 && colour <= 63) << line;
    }
    line = "flicker";
  }
}

}  // namespace zeb::testing
