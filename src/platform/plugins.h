#pragma once
// ZEB's plug-ins: the parts that need a large library (SDL for the sound
// device and the window, cairo for the drawn labels, libarchive for packed
// images, libcrypto and libdeflate for the catalogue's checksums, libtinfo for the
// terminal's description) are shared objects
// of their own, loaded the first time they are used, so that a run maps
// only the libraries it uses. Each plug-in offers its services as C
// functions.

#include <string>

/// Marks a plug-in's entry point: C linkage, so that it is found by its
/// plain name, and visible although the plug-in hides everything else.
/// Each entry is declared with it in the header its plug-in and its loader
/// share, so that a definition that drifts from the loader's type does not
/// compile.
#define ZEB_PLUGIN_ENTRY extern "C" __attribute__((visibility("default")))

namespace zeb {

/// The plug-in that holds every use of SDL: the sound device (sound/) and
/// the window (console/window/), each with entries of its own.
inline constexpr const char* kSdlPlugin = "zeb-sdl";
/// The plug-in that holds every use of cairo: the png: target (printer/)
/// and the window's pictures (console/window/).
inline constexpr const char* kDrawingPlugin = "zeb-drawing";
/// The plug-in of the pdf: target alone: ZEB's own PDF writer and zlib.
inline constexpr const char* kPdfPlugin = "zeb-pdf";

/// The path `relative` to the folder the running program is in
/// ("../lib/zeb" beside "bin/zeb"), or empty when that folder is unknown.
std::string BesideProgram(const std::string& relative);

/// The entry point `symbol` of the plug-in `plugin` ("zeb-sdl" for
/// zeb-sdl.so), loaded on first use and kept loaded to the end of the
/// program. It is looked for in the installation the program runs from,
/// then in the build tree it was built in, then where it was to be
/// installed. Null with a one-line message when it cannot be loaded.
void* PluginEntry(const char* plugin, const char* symbol, std::string& error);

}  // namespace zeb
