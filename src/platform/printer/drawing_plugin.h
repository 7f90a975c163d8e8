#pragma once
// The entry point of the zeb-drawing plug-in (kDrawingPlugin of
// platform/plugins.h), which holds the drawing of the labels (cairo,
// libpng): the printer targets pdf:PATH and png:PATH, and the calibration
// page of zeb calibrate.

#include <string>

#include "platform/plugins.h"
#include "render/printer_correction.h"

namespace zeb {

class PrinterPort;
struct RenderedLayout;

/// zeb_drawing_open_printer(kind, path, replace_files, layout, error): the
/// rendered printer target of that kind ("pdf" or "png") as
/// OpenRenderedPrinter makes it, made with new and owned by the caller; null
/// with a message in *error when it cannot be made.
using DrawingOpenPrinter = PrinterPort*(const char* kind, const char* path, bool replace_files,
                                        const RenderedLayout* layout, std::string* error);
ZEB_PLUGIN_ENTRY DrawingOpenPrinter zeb_drawing_open_printer;
inline constexpr const char* kDrawingOpenPrinter = "zeb_drawing_open_printer";
/// The same entry of the zeb-pdf plug-in (kPdfPlugin), which makes only
/// the pdf: target.
inline constexpr const char* kPdfOpenPrinter = "zeb_pdf_open_printer";
ZEB_PLUGIN_ENTRY DrawingOpenPrinter zeb_pdf_open_printer;

/// zeb_drawing_write_calibration(sheet, correction, path, replace_files,
/// marks, error): WriteCalibrationPage in the plug-in.
using DrawingWriteCalibration = bool(const char* sheet, const render::PrinterCorrection* correction,
                                     const char* path, bool replace_files, render::CalibrationMarks* marks,
                                     std::string* error);
ZEB_PLUGIN_ENTRY DrawingWriteCalibration zeb_drawing_write_calibration;
inline constexpr const char* kDrawingWriteCalibration = "zeb_drawing_write_calibration";

}  // namespace zeb
