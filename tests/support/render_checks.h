#pragma once
// Looking at drawn labels with tools that are not ours: poppler-utils for
// PDFs, and a small reader for the grey images pdftoppm writes.

#include <string>
#include <vector>

namespace zeb::testing {

/// Runs a shell command; its standard output and exit status.
struct CommandResult {
  int status = -1;
  std::string out;
};
CommandResult RunCommand(const std::string& command);

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
/// The names in a folder, sorted, without . and ..
std::vector<std::string> FolderNames(const std::string& folder);

/// A field of `pdfinfo` ("Pages", "Page size"...), trimmed.
std::string PdfInfo(const std::string& pdf, const std::string& field, int page = 0);

/// A grey image: pixels 0 (black) to 255 (white), row by row.
struct GreyImage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  bool Ink(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] < 160; }
};
/// One page of a PDF drawn by pdftoppm at the given resolution.
GreyImage RenderPdfPage(const std::string& pdf, int page, int dpi);
/// A PNG file, its colours made grey.
GreyImage ReadPng(const std::string& path);

/// The words of one page by `pdftotext -bbox`: text and left, top in points.
struct PdfWord {
  std::string text;
  double x_min = 0, y_min = 0, y_max = 0;
};
std::vector<PdfWord> PdfWords(const std::string& pdf, int page);

}  // namespace zeb::testing
