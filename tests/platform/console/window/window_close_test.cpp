// Closing the window ends the program at once, with what was printed kept.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "control/stage_sequence.h"
#include "platform/console/headless/key_script.h"
#include "platform/console/window/window_backends.h"
#include "platform/drive.h"
#include "platform/drives/dos_services.h"
#include "platform/sound/system_speaker.h"
#include "support/run_zeb.h"
#include "support/scoped_environment.h"
#include "support/test_machine.h"

namespace zeb::testing {
namespace {

/// A person at the window: types the next key of the script when the
/// program waits for one, and closes the window when there are no more.
class Person : public Keyboard {
 public:
  Person(WindowBackends& window, std::vector<KeyCode> keys) : window_(window), keys_(std::move(keys)) {}
  KeyCode ReadKey() override { return window_.keyboard->ReadKey(); }
  bool KeyWaiting() override { return window_.keyboard->KeyWaiting(); }
  void DiscardKeys() override { window_.keyboard->DiscardKeys(); }
  void WaitForInput() override {
    if (next_ < keys_.size()) {
      window_.device->Type(keys_[next_++]);
    } else {
      SDL_Event close{};
      close.type = SDL_QUIT;
      SDL_PushEvent(&close);
    }
    window_.keyboard->WaitForInput();
  }
  void SetTrap(int n, bool trapped) override { window_.keyboard->SetTrap(n, trapped); }
  int TakeTrappedKey() override { return window_.keyboard->TakeTrappedKey(); }

 private:
  WindowBackends& window_;
  std::vector<KeyCode> keys_;
  size_t next_ = 0;
};

TEST(WindowClose, ClosingTheWindowEndsAtOnceAndLosesNothingPrinted) {
  // One label printed, then the question whether to print more: there the
  // window is closed.
  const std::string script = "<End><Enter><Enter><Down><Down><Down><Down><Enter><Enter><Enter>n1<Enter>nx";
  const std::string sample = std::string(ZEB_SOURCE_DIR) + "/examples/sample-diskette";
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseKeyScript(script, steps, error)) << error;
  std::vector<KeyCode> keys;
  for (const ScriptStep& step : steps) keys.push_back(step.key);

  const ScopedEnvironment driver("SDL_VIDEODRIVER", "offscreen");
  EventTrace trace;
  WindowBackends window;
  ASSERT_TRUE(OpenWindowBackends(kEquipmentColour, &trace, true, window, error)) << error;
  Person person(window, keys);
  MemoryPrinter printer;
  SystemSpeaker speaker(&trace, nullptr, false, 7);
  DosServices dos(OpenDrive(sample, nullptr, error), nullptr,
                  std::make_unique<LogoDrive>(std::string(ZEB_SOURCE_DIR) + "/data/MYLOGO.TXT"),
                  DosDate{1994, 3, 7}, "");
  Platform platform{*window.console, person, speaker, printer, dos};
  const ProgramEnd end = RunProgram(platform);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.message, "");

  const ZebRun headless = RunHeadlessZeb(script, {"--drive-a=" + sample});
  EXPECT_FALSE(headless.printed.empty());
  EXPECT_TRUE(printer.bytes == headless.printed) << "the printed bytes differ";
  // No closing sequence: the screen is still the end-of-run question's.
  std::string screen;
  for (const ScreenCell cell : window.console->Cells()) screen += static_cast<char>(cell & 0xFF);
  EXPECT_NE(screen.find("Would you like to print more Labels for this disk ?"), std::string::npos);
  EXPECT_EQ(screen.find("PRESS any key to go to DOS"), std::string::npos);
}

}  // namespace
}  // namespace zeb::testing
