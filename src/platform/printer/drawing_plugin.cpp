// The entry points of the zeb-drawing plug-in: the png: target, and the
// calibration page as a PDF or a PNG.

#include "platform/printer/drawing_plugin.h"

#include <strings.h>


#include "platform/plugins.h"
#include "platform/printer/printer_targets.h"
#include "render/label_drawing.h"
#include "render/rendered_files.h"
#include "render/sheet_layout.h"

namespace zeb {

namespace {

bool EndsWithPng(const std::string& path) {
  // The size test keeps the pointer from starting before the string. Case is ignored: "page.PNG"
  // matches, "page.pngx" does not.
  return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}

}  // namespace

bool DrawCalibrationPage(const std::string& sheet, const render::PrinterCorrection& correction,
                         const std::string& path, bool replace_files, render::CalibrationMarks& marks,
                         std::string& error) {
  render::SheetOptions options;
  // The sheet starts at label 1 with no offset text and no outline; the correction comes
  // ready-made, so it is set directly afterwards.
  if (!render::MakeSheetOptions(sheet, 1, "", false, options, error)) return false;
  options.correction = correction;
  const render::SheetPage page = render::CalibrationPage(options);
  // The marks come from the page's size alone and are filled in before drawing, so a later failure
  // leaves them set.
  marks = render::MarksOf(page.width, page.height);
  std::string bytes;
  // Only a .png ending gives a PNG; every other path, even one without an ending, gets a PDF.
  const bool drawn = EndsWithPng(path) ? render::DrawSheetPng(page, {}, 300, bytes)
                                       : render::DrawSheetsPdf({page}, {}, bytes);
  if (!drawn) return error = "cannot draw the calibration page", false;
  // The page is drawn in memory first, so a refusal here or a failed drawing leaves the path
  // untouched.
  if (!replace_files && PathExists(path)) return error = ExistsAlreadyMessage(path), false;
  return WriteFileWhole(path, bytes, error);
}

// C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY PrinterPort* zeb_drawing_open_printer(const char* kind, const char* path, bool replace_files,
                                                       const RenderedLayout* layout, std::string* error) {
  // release() hands the printer to the caller as a bare pointer, null when none was made. The
  // layout is dereferenced, so it must not be null.
  return OpenRenderedPrinter(kind, path, replace_files, *layout, render::DrawSheetPng, *error).release();
}

ZEB_PLUGIN_ENTRY bool zeb_drawing_write_calibration(const char* sheet, const render::PrinterCorrection* correction,
                                                    const char* path, bool replace_files,
                                                    render::CalibrationMarks* marks, std::string* error) {
  return DrawCalibrationPage(sheet, *correction, path, replace_files, *marks, *error);
}

}  // namespace zeb
