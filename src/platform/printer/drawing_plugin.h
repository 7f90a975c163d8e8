#pragma once
// The entry point of the zeb-drawing plug-in (kDrawingPlugin of
// platform/plugins.h), which holds the drawing of the labels (cairo,
// libpng): the printer targets pdf:PATH and png:PATH.

#include <string>

namespace zeb {

class PrinterPort;

/// zeb_drawing_open_printer(kind, path, error): the rendered printer target
/// of that kind ("pdf" or "png"), made with new and owned by the caller;
/// null with a message in *error when it cannot be made.
using DrawingOpenPrinter = PrinterPort*(const char* kind, const char* path, std::string* error);
inline constexpr const char* kDrawingOpenPrinter = "zeb_drawing_open_printer";

}  // namespace zeb
