// The entry point of the zeb-pdf plug-in: the pdf: target alone, written by
// ZEB's own PDF writer, so that a run that draws a PDF never maps cairo.


#include "platform/plugins.h"
#include "platform/printer/drawing_plugin.h"
#include "platform/printer/printer_targets.h"

namespace zeb {

// C linkage, so the name stays plain inside the namespace.
ZEB_PLUGIN_ENTRY PrinterPort* zeb_pdf_open_printer(const char* kind, const char* path, bool replace_files,
                                                   const RenderedLayout* layout, std::string* error) {
  return OpenRenderedPrinter(kind, path, replace_files, *layout, nullptr, *error).release();
}

}  // namespace zeb
