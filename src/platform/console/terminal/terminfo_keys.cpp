/*
 * Looks up a fixed table of capability names in the terminal's entry and pairs the strings found
 * with DOS keys for the decoder. The table is built once, but the entry is opened and closed again
 * on every call.
 */
#include "platform/console/terminal/terminfo_keys.h"

#include "platform/console/terminal/terminfo_library.h"

namespace zeb {

const std::vector<TerminfoKey>& TerminfoKeyNames() {
  static const std::vector<TerminfoKey> names = [] {
    std::vector<TerminfoKey> list = {
        {"khome", kKeyHome},        {"kend", kKeyEnd},         {"kich1", kKeyIns},
        {"kdch1", kKeyDel},         {"kcbt", kKeyShiftTab},    {"kcub1", kKeyLeft},
        {"kcuf1", kKeyRight},       {"kcuu1", kKeyUp},         {"kcud1", kKeyDown},
        {"kpp", kExtended + 73},    {"knp", kExtended + 81},   {"kent", kKeyEnter},
        {"kLFT5", kKeyCtrlLeft},    {"kRIT5", kKeyCtrlRight},  {"kEND5", kKeyCtrlEnd},
        {"kHOM5", kExtended + 119},
    };
    static const char* const kFunctionNames[] = {"kf1", "kf2", "kf3", "kf4", "kf5",
                                                 "kf6", "kf7", "kf8", "kf9", "kf10"};
    for (int n = 1; n <= 10; ++n) list.push_back({kFunctionNames[n - 1], FunctionKey(n)});
    return list;
  }();
  return names;
}

std::vector<KeySequence> TerminfoKeySequences() {
  std::vector<KeySequence> sequences;
  const TerminfoFunctions* terminfo = Terminfo();
  if (!terminfo || !terminfo->open()) return sequences;
  for (const TerminfoKey& entry : TerminfoKeyNames()) {
    const char* value = terminfo->string(entry.name);
    if (value == nullptr) continue;
    // Copied because the library's string must not be used after close().
    const std::string bytes(value);
    // A lone ESC is refused as well, since it is what the Esc key itself sends; an entry holding
    // "\x1b[H" passes, one holding "\x7f" does not.
    if (bytes.size() >= 2 && bytes[0] == '\x1b') sequences.push_back({bytes, entry.key});
  }
  terminfo->close();
  return sequences;
}

}  // namespace zeb
