/*
 * Runs poppler's command-line programs through the shell and turns what they print or write into
 * values a test can compare; PNG files are decoded by cairo inside the process instead. The PDF
 * helpers go through RunCommand, and the page renderer then picks up its picture with ReadBytes.
 * PdfInfo, RenderPdfPage and ReadPng report trouble with ADD_FAILURE, which marks the test failed
 * but lets it run on, so their callers still get a value back, empty or incomplete.
 */
#include "support/render_checks.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace zeb::testing {

// Only standard output is captured; a caller that wants error text too adds 2>&1 to the command.
// The status stays -1 when the pipe cannot be opened or a signal ended the shell.
CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  // Closing waits for the command, so it comes after reading to the end of the output; a pipe
  // closed early could stop a command that is still writing.
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string PdfInfo(const std::string& pdf, const std::string& field, int page) {
  const std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
  const CommandResult info = RunCommand("pdfinfo" + range + " '" + pdf + "' 2>&1");
  std::istringstream lines(info.out);
  std::string line;
  // With a page range pdfinfo names the page: "Page    3 size:".
  std::string key = field;
  // For page 3, "Page size" becomes the pattern "Page +[0-9]+ +size"; substr(5) drops "Page ".
  if (page > 0 && field.rfind("Page ", 0) == 0) key = "Page +[0-9]+ +" + field.substr(5);
  // The field is used as regex text. The value is group 2 and is matched lazily, so that trailing
  // spaces fall to the final " *" and not into the value.
  const std::regex wanted("^()" + key + ": *(.*?) *$");
  std::smatch match;
  while (std::getline(lines, line))
    if (std::regex_match(line, match, wanted)) return match[2];
  ADD_FAILURE() << "pdfinfo gave no " << field << ":\n" << info.out;
  return {};
}

GreyImage RenderPdfPage(const std::string& pdf, int page, int dpi) {
  const std::string base = pdf + "-page" + std::to_string(page);
  // With -singlefile pdftoppm adds no page number to the name, so the picture is exactly base +
  // ".pgm".
  const std::string command = "pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f " +
                              std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' '" + base + "'";
  GreyImage image;
  if (RunCommand(command).status != 0) {
    ADD_FAILURE() << "pdftoppm failed: " << command;
    return image;
  }
  const std::string pgm = ReadBytes(base + ".pgm");
  std::istringstream in(pgm);
  std::string magic;
  int most = 0;
  in >> magic >> image.width >> image.height >> most;
  // Takes the single whitespace byte that ends the header. Skipping all whitespace here could
  // swallow first pixels that happen to have such values.
  in.get();
  if (magic != "P5" || most != 255) {
    ADD_FAILURE() << "not an 8-bit PGM: " << base;
    return GreyImage{};
  }
  // tellg is now the offset of the first pixel: after "P5\n100 50\n255\n" it is 14, and 5000 pixel
  // bytes should follow.
  image.pixels.assign(pgm.begin() + in.tellg(), pgm.end());
  if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) ADD_FAILURE() << "short PGM";
  return image;
}

GreyImage ReadPng(const std::string& path) {
  GreyImage image;
  // cairo returns a surface object even when reading fails, so the status tells the outcome and
  // the object is destroyed on both paths.
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    ADD_FAILURE() << "cannot read the PNG " << path;
    cairo_surface_destroy(surface);
    return image;
  }
  cairo_surface_flush(surface);
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    // Rows start a stride apart, which may be more than the width's bytes.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      // A pixel is one 32-bit word with red, green and blue in its lower three bytes; the top byte
      // is ignored. 0x00FF8000 gives (255 + 128 + 0) / 3 = 127.
      const uint32_t p = row[x];
      image.pixels[static_cast<size_t>(y) * image.width + x] =
          static_cast<unsigned char>((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
    }
  }
  cairo_surface_destroy(surface);
  return image;
}

std::vector<PdfWord> PdfWords(const std::string& pdf, int page) {
  const CommandResult result = RunCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                          std::to_string(page) + " '" + pdf + "' - 2>&1");
  std::vector<PdfWord> words;
  // xMax is matched but not captured, so group 3 is yMax and group 4 the text. The text stays as
  // pdftotext escapes it, with & as &amp;.
  const std::regex word(
      "<word xMin=\"(-?[0-9.]+)\" yMin=\"(-?[0-9.]+)\" xMax=\"-?[0-9.]+\" yMax=\"(-?[0-9.]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(result.out.begin(), result.out.end(), word); it != std::sregex_iterator();
       ++it)
    words.push_back({(*it)[4], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  return words;
}

}  // namespace zeb::testing
