// The window through SDL's video: the only file that knows SDL's types.

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/console/window/window_device.h"
#include "platform/console/window/window_keys.h"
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

class SdlWindow : public WindowDevice {
 public:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* picture)
      : window_(window), renderer_(renderer), picture_(picture) {
    // Drivers that take no events from outside have no wait of their own:
    // SDL would poll every millisecond, so the wait is a plain sleep.
    sleep_to_wait_ = DriverWithoutDisplay();
    SDL_StartTextInput();
    // The program has no use for the mouse: its moves wake nobody.
    for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                              SDL_FINGERMOTION, SDL_FINGERDOWN, SDL_FINGERUP, SDL_KEYUP})
      SDL_EventState(type, SDL_IGNORE);
    // Black until the first picture comes.
    const Picture black(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
    SDL_UpdateTexture(picture_, nullptr, black.data(), kPictureWidth * 4);
  }
  ~SdlWindow() override {
    if (scaled_) SDL_DestroyTexture(scaled_);
    SDL_DestroyTexture(picture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Present(const Picture& picture) override {
    SDL_UpdateTexture(picture_, nullptr, picture.data(), kPictureWidth * 4);
    Draw();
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
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          Draw();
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

  /// The largest 4:3 picture the window holds, centred: the text pixels
  /// grown by whole numbers across and down (sharp), then the little that
  /// is left to the 4:3 size smoothed.
  void Draw() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    int picture_width = width, picture_height = width * 3 / 4;
    if (picture_height > height) {
      picture_height = height;
      picture_width = height * 4 / 3;
    }
    const SDL_Rect place{(width - picture_width) / 2, (height - picture_height) / 2, picture_width,
                         picture_height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const int across = std::max(1, picture_width / kPictureWidth);
    const int down = std::max(1, picture_height / kPictureHeight);
    const bool exact = across * kPictureWidth == picture_width && down * kPictureHeight == picture_height;
    if (!exact && SDL_RenderTargetSupported(renderer_) &&
        Scaled(across * kPictureWidth, down * kPictureHeight)) {
      SDL_SetRenderTarget(renderer_, scaled_);
      SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, scaled_, nullptr, &place);
    } else {
      SDL_RenderCopy(renderer_, picture_, nullptr, &place);
    }
    SDL_RenderPresent(renderer_);
  }

  /// The texture of the picture grown by whole numbers, made when its size changes.
  bool Scaled(int width, int height) {
    if (scaled_ && scaled_width_ == width && scaled_height_ == height) return true;
    if (scaled_) SDL_DestroyTexture(scaled_);
    scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!scaled_) return false;
    SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    scaled_width_ = width;
    scaled_height_ = height;
    return true;
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* picture_;
  SDL_Texture* scaled_ = nullptr;
  int scaled_width_ = 0, scaled_height_ = 0;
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
  // Without a display the picture is drawn in memory: no GL driver is
  // loaded (its threads and its memory are not needed for a picture that
  // nobody sees).
  if (DriverWithoutDisplay()) {
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  }
  // A window of 4:3 that the desktop holds, in steps of half the VGA's 720 x 540.
  SDL_Rect desktop{0, 0, 1440, 1080};
  SDL_GetDisplayUsableBounds(0, &desktop);
  const double fits = std::min(desktop.w / 720.0, desktop.h / 540.0);
  const double scale = std::max(1.0, std::floor(fits * 2) / 2);
  SDL_Window* window =
      SDL_CreateWindow("ZEB", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(720 * scale),
                       static_cast<int>(540 * scale), SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* picture = renderer
                             ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                 SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight)
                             : nullptr;
  if (!picture) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
  SDL_SetWindowMinimumSize(window, 360, 270);
  return new SdlWindow(window, renderer, picture);
}
static_assert(std::is_same_v<decltype(zeb_sdl_open_window), SdlOpenWindow>);

}  // namespace zeb
