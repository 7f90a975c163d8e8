/*
 * Feeds a key script through the window: each scripted key is typed into the device, and the keys
 * its events turn into are pressed on the same headless keyboard.
 */
#include "platform/console/typed_window.h"

#include "platform/console/headless/headless_keyboard.h"
#include "platform/console/window/window_keyboard.h"

namespace zeb {

std::unique_ptr<Keyboard> WindowKeyScript(WindowDevice& device, std::vector<ScriptStep> steps,
                                          std::function<void()> dump_screen) {
  // The callback must reach the keyboard it is being built into, so it shares a slot that is
  // filled once the keyboard exists.
  auto typed_into = std::make_shared<HeadlessKeyboard*>(nullptr);
  auto keyboard = std::make_unique<HeadlessKeyboard>(std::move(steps), std::move(dump_screen),
                                                     [typed_into, &device](KeyCode key) {
                                                       device.Type(key);
                                                       std::vector<KeyCode> keys;
                                                       // Timeout 0 is enough, as Type has already queued
                                                       // the events.
                                                       if (!device.Wait(0, keys)) throw WindowClosed();
                                                       for (const KeyCode pressed : keys)
                                                         (*typed_into)->Press(pressed);
                                                     });
  *typed_into = keyboard.get();
  return keyboard;
}

}  // namespace zeb
