// The window on an X server of the test's own (Xvfb): what it shows is the
// picture grown to the window, and a change sends its cells alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/console/window/picture_scaler.h"
#include "platform/console/window/window_device.h"
#include "support/scoped_environment.h"

// Last: Xlib's macros (None, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zeb {
namespace {

// Xvfb on a free display of its own, of the colour depth given, ended with
// the test.
class PrivateXServer {
 public:
  explicit PrivateXServer(int depth) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string screen = "1280x1024x" + std::to_string(depth);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~PrivateXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The pixels of the first window on the screen, as the X server shows them.
std::vector<uint32_t> WindowPixels(::Display* display, int& width, int& height) {
  ::Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<uint32_t> pixels;
  if (!XQueryTree(display, root, &root, &parent, &children, &count) || count == 0) return pixels;
  const ::Window window = children[0];
  XFree(children);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  width = attributes.width;
  height = attributes.height;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

// The window's pixels once they are what is expected (the server may take
// a moment), or as they are after a second.
std::vector<uint32_t> PixelsOnceShown(::Display* display, WindowDevice& window,
                                      const std::vector<uint32_t>& expected, int& width, int& height) {
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 50; ++i) {
    std::vector<KeyCode> keys;
    window.Wait(0, keys);  // serves the window's events (its exposure)
    pixels = WindowPixels(display, width, height);
    if (pixels == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return pixels;
}

// A pixel as a display of that depth holds it: 24 bits as they are, 16 as
// 5-6-5 (the window's surface converts the picture then).
uint32_t AsShownAtDepth(uint32_t rgb, int depth) {
  if (depth == 24) return rgb;
  return ((rgb >> 19 & 0x1F) << 11) | ((rgb >> 10 & 0x3F) << 5) | (rgb >> 3 & 0x1F);
}

// At 24 bits the window is drawn straight through Xlib; at 16 that path is
// not taken and SDL's window surface draws it: both must show the picture.
class X11Window : public ::testing::TestWithParam<int> {};

TEST_P(X11Window, ShowsThePictureGrownAndAChangeSendsItsCells) {
  const int depth = GetParam();
  const PrivateXServer server(depth);
  if (server.Display().empty()) GTEST_SKIP() << "Xvfb is not installed";
  const testing::ScopedEnvironment driver("SDL_VIDEODRIVER", "x11");
  const testing::ScopedEnvironment on("DISPLAY", server.Display());
  std::string error;
  std::unique_ptr<WindowDevice> window = OpenSdlWindow(error);
  ASSERT_TRUE(window) << error;
  ::Display* display = XOpenDisplay(server.Display().c_str());
  ASSERT_TRUE(display);

  // A picture with every colour channel in use, then one cell changed.
  Picture picture(static_cast<size_t>(kPictureWidth) * kPictureHeight);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  std::vector<PictureRect> rows;
  for (int row = 0; row < kScreenRows; ++row)
    rows.push_back({0, row * kCellHeight, kPictureWidth, kCellHeight});
  window->Present(picture, rows);
  // On a 1280 x 1024 screen the window is 1080 x 810, a place of 4:3 filled whole.
  const PictureScaler scaler(1080, 810);
  std::vector<uint32_t> expected(1080u * 810u);
  scaler.Draw(picture, {0, 0, 1080, 810}, expected);
  const auto as_shown = [depth](std::vector<uint32_t> pixels) {
    for (uint32_t& pixel : pixels) pixel = AsShownAtDepth(pixel, depth);
    return pixels;
  };
  int width = 0, height = 0;
  EXPECT_TRUE(PixelsOnceShown(display, *window, as_shown(expected), width, height) == as_shown(expected))
      << "the window (" << width << " x " << height << ") shows another picture";

  const PictureRect cell{9 * 40, 16 * 12, kCellWidth, kCellHeight};
  for (int y = cell.y; y < cell.y + cell.height; ++y)
    for (int x = cell.x; x < cell.x + cell.width; ++x)
      picture[static_cast<size_t>(y) * kPictureWidth + x] ^= 0xFFFFFF;
  window->Present(picture, {cell});
  scaler.Draw(picture, scaler.PlaceOf(cell), expected);
  EXPECT_TRUE(PixelsOnceShown(display, *window, as_shown(expected), width, height) == as_shown(expected))
      << "the changed cell is not shown as it is";

  XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Depths, X11Window, ::testing::Values(24, 16),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return std::to_string(param_info.param) + "Bits";
                         });

}  // namespace
}  // namespace zeb
