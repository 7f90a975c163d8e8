// The window through SDL's video: the only file that knows SDL's types.

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/console/window/picture_scaler.h"
#include "platform/console/window/window_device.h"
#include "platform/console/window/window_keys.h"
#include "platform/console/window/x11_picture.h"
#include "platform/plugins.h"
#include "platform/text/cp437.h"

namespace zeb {

namespace {

struct NamedSym {
  SDL_Keycode sym;
  NamedKey named;
};

constexpr NamedSym kNamedSyms[] = {
    {SDLK_RETURN, NamedKey::kEnter},
    {SDLK_KP_ENTER, NamedKey::kEnter},
    {SDLK_ESCAPE, NamedKey::kEscape},
    {SDLK_TAB, NamedKey::kTab},
    {SDLK_BACKSPACE, NamedKey::kBackspace},
    {SDLK_UP, NamedKey::kUp},
    {SDLK_DOWN, NamedKey::kDown},
    {SDLK_LEFT, NamedKey::kLeft},
    {SDLK_RIGHT, NamedKey::kRight},
    {SDLK_HOME, NamedKey::kHome},
    {SDLK_END, NamedKey::kEnd},
    {SDLK_PAGEUP, NamedKey::kPageUp},
    {SDLK_PAGEDOWN, NamedKey::kPageDown},
    {SDLK_INSERT, NamedKey::kInsert},
    {SDLK_DELETE, NamedKey::kDelete},
    {SDLK_F1, NamedKey::kF1},
};

// The keypad's keys when Num Lock is off: its digits come as text otherwise.
constexpr NamedSym kKeypadSyms[] = {
    {SDLK_KP_8, NamedKey::kUp},          {SDLK_KP_2, NamedKey::kDown},     {SDLK_KP_4, NamedKey::kLeft},
    {SDLK_KP_6, NamedKey::kRight},       {SDLK_KP_7, NamedKey::kHome},     {SDLK_KP_1, NamedKey::kEnd},
    {SDLK_KP_9, NamedKey::kPageUp},      {SDLK_KP_3, NamedKey::kPageDown}, {SDLK_KP_0, NamedKey::kInsert},
    {SDLK_KP_PERIOD, NamedKey::kDelete},
};

KeyPress PressOfKeysym(const SDL_Keysym& keysym) {
  KeyPress press;
  press.shift = (keysym.mod & KMOD_SHIFT) != 0;
  press.ctrl = (keysym.mod & KMOD_CTRL) != 0;
  press.alt = (keysym.mod & KMOD_ALT) != 0;
  const SDL_Keycode sym = keysym.sym;
  if (sym >= SDLK_F1 && sym <= SDLK_F12) {
    press.named = static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (sym - SDLK_F1));
    return press;
  }
  for (const NamedSym& n : kNamedSyms)
    if (n.sym == sym) press.named = n.named;
  if (!(keysym.mod & KMOD_NUM))
    for (const NamedSym& n : kKeypadSyms)
      if (n.sym == sym) press.named = n.named;
  if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9))
    press.letter = static_cast<char>(sym);
  return press;
}

SDL_Keysym KeysymOfPress(const KeyPress& press) {
  SDL_Keysym keysym{};
  if (press.named >= NamedKey::kF1 && press.named <= NamedKey::kF12) {
    keysym.sym = SDLK_F1 + (static_cast<int>(press.named) - static_cast<int>(NamedKey::kF1));
  } else if (press.named != NamedKey::kNone) {
    for (const NamedSym& n : kNamedSyms)
      if (n.named == press.named) {
        keysym.sym = n.sym;
        break;
      }
  } else {
    keysym.sym = press.letter;
  }
  keysym.scancode = SDL_GetScancodeFromKey(keysym.sym);
  keysym.mod = static_cast<Uint16>((press.shift ? KMOD_LSHIFT : 0) | (press.ctrl ? KMOD_LCTRL : 0) |
                                   (press.alt ? KMOD_LALT : 0));
  return keysym;
}

/// True for SDL's video drivers that show nothing and take no events from
/// outside (offscreen, dummy).
bool DriverWithoutDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

/// The window, drawn without a renderer: each change is grown to the
/// window's size only where it lies, and only those rectangles go to the
/// display (on X11 straight to the server, else through the window's
/// surface), so that a blinking cursor costs a cell's worth of pixels.
class SdlWindow : public WindowDevice {
 public:
  explicit SdlWindow(SDL_Window* window) : window_(window), x11_(X11Picture::Of(window)) {
    // Drivers that take no events from outside have no wait of their own:
    // SDL would poll every millisecond, so the wait is a plain sleep.
    sleep_to_wait_ = DriverWithoutDisplay();
    SDL_StartTextInput();
    // The program has no use for the mouse: its moves wake nobody.
    for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                              SDL_FINGERMOTION, SDL_FINGERDOWN, SDL_FINGERUP, SDL_KEYUP})
      SDL_EventState(type, SDL_IGNORE);
    // Black until the first picture comes.
    shown_.assign(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
  }
  ~SdlWindow() override {
    x11_.reset();  // its drawing context goes with the display, before SDL closes it
    if (place_surface_) SDL_FreeSurface(place_surface_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Present(const Picture& picture, const std::vector<PictureRect>& changed) override {
    for (const PictureRect& r : changed) {
      for (int y = r.y; y < r.y + r.height; ++y) {
        const size_t at = static_cast<size_t>(y) * kPictureWidth + static_cast<size_t>(r.x);
        std::copy_n(picture.begin() + static_cast<std::ptrdiff_t>(at), r.width,
                    shown_.begin() + static_cast<std::ptrdiff_t>(at));
      }
    }
    if (!Placed()) return;
    std::vector<SDL_Rect> rects;
    for (const PictureRect& r : changed) {
      const PictureRect in_place = scaler_->PlaceOf(r);
      if (in_place.width <= 0 || in_place.height <= 0) continue;
      scaler_->Draw(shown_, in_place, place_);
      rects.push_back(Show(in_place));
    }
    if (rects.empty()) return;
    if (x11_) {
      x11_->Flush();
    } else {
      SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
  }

  bool Wait(int timeout_ms, std::vector<KeyCode>& keys) override {
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event)) {
      Handle(event, keys);
      any = true;
    }
    if (any || timeout_ms == 0 || closed_) return !closed_;
    if (sleep_to_wait_) {
      poll(nullptr, 0, timeout_ms);  // a signal (SIGTERM: SDL makes it a quit event) ends it early
      while (SDL_PollEvent(&event)) Handle(event, keys);
    } else if (SDL_WaitEventTimeout(&event, timeout_ms)) {
      Handle(event, keys);
      while (SDL_PollEvent(&event)) Handle(event, keys);
    }
    return !closed_;
  }

  void Type(KeyCode key) override {
    KeyPress press;
    if (PressOfDosKey(key, press)) {
      PushKeyDown(press);
      return;
    }
    if (key <= 0 || key > 255) return;
    const auto byte = static_cast<uint8_t>(key);
    const char32_t glyph = Cp437ToUnicode(byte);
    // A character key: its key press, then the text it makes.
    const char lower = static_cast<char>(std::tolower(byte < 128 ? byte : 0));
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
      KeyPress character;
      character.letter = lower;
      character.shift = byte >= 'A' && byte <= 'Z';
      PushKeyDown(character);
    }
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(window_);
    std::string utf8;
    AppendUtf8(utf8, glyph);
    std::strncpy(text.text.text, utf8.c_str(), sizeof text.text.text - 1);
    SDL_PushEvent(&text);
  }

 private:
  void PushKeyDown(const KeyPress& press) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.windowID = SDL_GetWindowID(window_);
    down.key.state = SDL_PRESSED;
    down.key.keysym = KeysymOfPress(press);
    SDL_PushEvent(&down);
  }

  void Handle(const SDL_Event& event, std::vector<KeyCode>& keys) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) scaler_.reset();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          DrawWhole();
        break;
      case SDL_KEYDOWN: {
        const KeyPress press = PressOfKeysym(event.key.keysym);
        drop_text_ = false;
        if (press.named == NamedKey::kEnter && press.alt) {
          fullscreen_ = !fullscreen_;
          SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
          break;
        }
        const KeyCode key = DosKeyOfPress(press);
        // A character key that gave a DOS key of its own (Alt-C) may make
        // text as well: that text is not a second key.
        drop_text_ = key != kNoKey && press.named == NamedKey::kNone;
        if (key != kNoKey) keys.push_back(key);
        break;
      }
      case SDL_TEXTINPUT: {
        if (drop_text_) {
          drop_text_ = false;
          break;
        }
        const std::string_view text = event.text.text;
        for (size_t pos = 0; pos < text.size();) {
          char32_t code_point = 0;
          if (!DecodeUtf8(text, pos, code_point)) break;
          if (const auto byte = UnicodeToCp437(code_point); byte && *byte >= 32) keys.push_back(*byte);
        }
        break;
      }
      default:
        break;
    }
  }

  /// Where the picture goes: the largest 4:3 place the window holds, in its
  /// middle, and the window's surface (none on X11); false when there is no
  /// surface. Made again when the window's size changes.
  bool Placed() {
    if (scaler_) return true;
    int width = 0, height = 0;
    if (x11_) {
      SDL_GetWindowSizeInPixels(window_, &width, &height);
    } else {
      surface_ = SDL_GetWindowSurface(window_);
      if (!surface_) return false;
      width = surface_->w;
      height = surface_->h;
    }
    int place_width = width, place_height = width * 3 / 4;
    if (place_height > height) {
      place_height = height;
      place_width = height * 4 / 3;
    }
    place_x_ = (width - place_width) / 2;
    place_y_ = (height - place_height) / 2;
    scaler_.emplace(place_width, place_height);
    place_.assign(static_cast<size_t>(place_width) * place_height, 0);
    if (x11_) return true;
    if (place_surface_) SDL_FreeSurface(place_surface_);
    place_surface_ = SDL_CreateRGBSurfaceWithFormatFrom(place_.data(), place_width, place_height, 32,
                                                        place_width * 4, SDL_PIXELFORMAT_RGB888);
    return place_surface_ != nullptr;
  }

  /// Puts a part of the place on the window (on X11 straight to the server,
  /// else on the window's surface in its own pixel format); the rectangle
  /// of the window it covers.
  SDL_Rect Show(const PictureRect& in_place) {
    SDL_Rect to{place_x_ + in_place.x, place_y_ + in_place.y, in_place.width, in_place.height};
    if (x11_) {
      x11_->Put(place_.data(), scaler_->Width(), in_place, to.x, to.y);
      return to;
    }
    SDL_Rect from{in_place.x, in_place.y, in_place.width, in_place.height};
    SDL_BlitSurface(place_surface_, &from, surface_, &to);
    return {place_x_ + in_place.x, place_y_ + in_place.y, in_place.width, in_place.height};
  }

  /// The whole window again: black around the place, the picture in it.
  void DrawWhole() {
    if (!Placed()) return;
    const PictureRect all{0, 0, scaler_->Width(), scaler_->Height()};
    scaler_->Draw(shown_, all, place_);
    if (x11_) {
      int width = 0, height = 0;
      SDL_GetWindowSizeInPixels(window_, &width, &height);
      x11_->Black(0, 0, width, place_y_);
      x11_->Black(0, place_y_ + all.height, width, height - place_y_ - all.height);
      x11_->Black(0, place_y_, place_x_, all.height);
      x11_->Black(place_x_ + all.width, place_y_, width - place_x_ - all.width, all.height);
      Show(all);
      x11_->Flush();
      return;
    }
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    Show(all);
    SDL_UpdateWindowSurface(window_);
  }

  SDL_Window* window_;
  std::unique_ptr<X11Picture> x11_;       ///< set: the window is X11's, drawn through it
  SDL_Surface* surface_ = nullptr;        ///< the window's, valid while scaler_ is set
  std::optional<PictureScaler> scaler_;   ///< unset: the place must be found again
  std::vector<uint32_t> place_;           ///< the picture grown to the place
  SDL_Surface* place_surface_ = nullptr;  ///< place_'s pixels as a surface
  int place_x_ = 0, place_y_ = 0;
  Picture shown_;  ///< the picture the window shows
  bool sleep_to_wait_ = false;
  bool closed_ = false;
  bool fullscreen_ = false;
  bool drop_text_ = false;
};

}  // namespace

// The entry point: C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY WindowDevice* zeb_sdl_open_window(std::string* error_out) {
  std::string& error = *error_out;
  // The desktop finds the window's menu entry and icon by this name (zeb.desktop).
  SDL_SetHintWithPriority("SDL_VIDEO_X11_WMCLASS", "zeb", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority("SDL_VIDEO_WAYLAND_WMCLASS", "zeb", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // The window is drawn without a GL renderer: on X11 straight through
  // Xlib, without a display in memory (the window's surface); no GL driver
  // is loaded, and a change sends only its rectangles. Other displays
  // (Wayland) draw the window's surface through SDL's texture.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (DriverWithoutDisplay() || (driver && std::strcmp(driver, "x11") == 0))
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // A window of 4:3 that the desktop holds, in steps of half the VGA's 720 x 540.
  SDL_Rect desktop{0, 0, 1440, 1080};
  SDL_GetDisplayUsableBounds(0, &desktop);
  const double fits = std::min(desktop.w / 720.0, desktop.h / 540.0);
  const double scale = std::max(1.0, std::floor(fits * 2) / 2);
  SDL_Window* window =
      SDL_CreateWindow("ZEB", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(720 * scale),
                       static_cast<int>(540 * scale), SDL_WINDOW_RESIZABLE);
  if (!window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, 360, 270);
  return new SdlWindow(window);
}

}  // namespace zeb
