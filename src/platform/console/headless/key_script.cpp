/*
 * Turns the text of a key script into the steps that a keyboard plays back. One pass takes line
 * ends, names in angle brackets and plain characters in turn, and the count of a <busy N> is held
 * until the next key takes it. Parsing stops at the first error, and ReadKeyScript puts the file's
 * path before the message.
 */
#include "platform/console/headless/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "platform/text/cp437.h"
#include "render/posix_io.h"

namespace zeb {

namespace {

// The table is built once, at the first call. Its names must be lower case, because the parser
// lowers a name before looking it up.
const std::map<std::string, KeyCode>& SpecialKeys() {
  static const std::map<std::string, KeyCode> keys = [] {
    std::map<std::string, KeyCode> m = {
        {"enter", kKeyEnter},      {"esc", kKeyEsc},           {"tab", kKeyTab},
        {"bs", kKeyBackspace},     {"up", kKeyUp},             {"down", kKeyDown},
        {"left", kKeyLeft},        {"right", kKeyRight},       {"home", kKeyHome},
        {"end", kKeyEnd},          {"ins", kKeyIns},           {"del", kKeyDel},
        {"s-tab", kKeyShiftTab},   {"c-left", kKeyCtrlLeft},   {"c-right", kKeyCtrlRight},
        {"c-end", kKeyCtrlEnd},    {"a-c", kKeyAltC},          {"a-r", kKeyAltR},
        {"lt", '<'},
    };
    // Appended rather than "f" + number: GCC 12 warns falsely (-Wrestrict)
    // on that form in release builds.
    for (int n = 1; n <= 10; ++n) m[std::string("f").append(std::to_string(n))] = FunctionKey(n);
    return m;
  }();
  return keys;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
  // above 7Fh can be as plain char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool ParseKeyScript(std::string_view text, std::vector<ScriptStep>& steps, std::string& error) {
  steps.clear();
  int pending_busy = -1;
  int line = 1;
  const auto add_key = [&](KeyCode key) {
    steps.push_back({ScriptStep::Kind::kKey, key, pending_busy});
    // The count serves one key only; later keys go back to -1 and arrive at a wait.
    pending_busy = -1;
  };
  const auto fail = [&](const std::string& what) {
    error = "key script line " + std::to_string(line) + ": " + what;
    return false;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\n' || c == '\r') {
      // Only '\n' counts, so a CR LF pair is one line. Line ends yield no key: Enter has to be
      // written <enter>.
      if (c == '\n') ++line;
      ++pos;
      continue;
    }
    if (c == '<') {
      // A key name ends on its own line: a '<' left open must not swallow
      // the keys of the lines below (nor put a line end into the message).
      const size_t close = text.find_first_of(">\r\n", pos);
      if (close == std::string_view::npos || text[close] != '>')
        return fail("'<' without '>' on its line (write <lt> for a '<')");
      const std::string name = Lower(text.substr(pos + 1, close - pos - 1));
      pos = close + 1;
      if (name == "dump") {
        steps.push_back({ScriptStep::Kind::kDump, kNoKey, -1});
        continue;
      }
      if (name.rfind("busy ", 0) == 0) {
        const std::string number = name.substr(5);
        int n = -1;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
        // from_chars stops at the first character that is no digit, so the test of end refuses
        // "3x"; ec catches an empty or too large number.
        if (ec != std::errc() || end != number.data() + number.size() || n < 0)
          return fail("bad <" + name + ">: N must be a whole number of 0 or more");
        pending_busy = n;
        continue;
      }
      const auto found = SpecialKeys().find(name);
      if (found == SpecialKeys().end()) return fail("unknown key <" + name + ">");
      add_key(found->second);
      continue;
    }
    char32_t code_point = 0;
    if (!DecodeUtf8(text, pos, code_point)) return fail("the text is not valid UTF-8");
    const auto byte = UnicodeToCp437(code_point);
    if (!byte || *byte == 0) return fail("a character that code page 437 lacks");
    add_key(*byte);
  }
  // A <dump> does not use up the count, so <busy 2><dump> at the end fails here too.
  if (pending_busy >= 0) return fail("<busy N> at the end, with no key after it");
  return true;
}

bool ReadKeyScript(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    error = "cannot read the key script " + path;
    return false;
  }
  if (ParseKeyScript(text, steps, error)) return true;
  error = path + ": " + error;
  return false;
}

}  // namespace zeb
