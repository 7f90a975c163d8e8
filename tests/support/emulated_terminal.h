#pragma once
// A terminal emulator in memory (libvterm), for the terminal's tests.

#include <vterm.h>

#include <string>

namespace zeb::testing {

// A terminal emulator in memory (libvterm): the renderer's output goes in,
// the cells, colours and cursor a terminal would show come out.
class EmulatedTerminal {
 public:
  /// utf8 = false: bytes are Latin-1, as a terminal in such a locale reads them.
  EmulatedTerminal(int rows, int cols, bool utf8 = true) : vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, utf8);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &EmulatedTerminal::SetTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~EmulatedTerminal() { vterm_free(vt_); }
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void Resize(int rows, int cols) { vterm_set_size(vt_, rows, cols); }

  /// The cell at a 0-based terminal position.
  VTermScreenCell Cell(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    return cell;
  }
  char32_t Char(int row, int col) const {
    const char32_t c = Cell(row, col).chars[0];
    return c == 0 ? U' ' : c;
  }
  std::u32string Row(int row, int cols) const {
    std::u32string text;
    for (int c = 0; c < cols; ++c) text += Char(row, c);
    return text;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

  bool cursor_visible = true;
  int cursor_shape = 0;
  bool alternate_screen = false;

 private:
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<EmulatedTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = value->number;
    if (prop == VTERM_PROP_ALTSCREEN) self->alternate_screen = value->boolean;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
};

}  // namespace zeb::testing
