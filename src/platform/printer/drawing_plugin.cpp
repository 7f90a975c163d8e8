// The entry point of the zeb-drawing plug-in.

#include "platform/printer/drawing_plugin.h"

#include <type_traits>

#include "platform/plugins.h"
#include "platform/printer/printer_targets.h"

namespace zeb {

// C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY PrinterPort* zeb_drawing_open_printer(const char* kind, const char* path, bool replace_files,
                                                       const RenderedLayout* layout, std::string* error) {
  return OpenRenderedPrinter(kind, path, replace_files, *layout, *error).release();
}
static_assert(std::is_same_v<decltype(zeb_drawing_open_printer), DrawingOpenPrinter>);

ZEB_PLUGIN_ENTRY bool zeb_drawing_write_calibration(const char* sheet, const render::PrinterCorrection* correction,
                                                    const char* path, bool replace_files,
                                                    render::CalibrationMarks* marks, std::string* error) {
  return DrawCalibrationPage(sheet, *correction, path, replace_files, *marks, *error);
}
static_assert(std::is_same_v<decltype(zeb_drawing_write_calibration), DrawingWriteCalibration>);

}  // namespace zeb
