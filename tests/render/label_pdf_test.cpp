// The PDF that grows a label at a time: complete after every update, each
// update only the new label's drawing.

#include "render/label_pdf.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/label_streams.h"
#include "support/render_checks.h"
#include "support/temp_folder.h"

namespace zeb::render {
namespace {

using namespace zeb::testing;

std::vector<PrintedPage> Labels(const LabelJob& job, int count) {
  const std::string bytes = ComposeRun(job, count).bytes;
  return InterpretPrinterStream(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                                job.model == 2 ? PrinterProfile::kLq : PrinterProfile::kFx);
}

TEST(LabelPdf, GrowsByUpdatesThatStayTheSameSize) {
  const TempFolder folder;
  LabelJob job;
  job.kind = 1;
  const auto labels = Labels(job, 30);
  for (const char* sheet : {"", "avery-5196"}) {
    SCOPED_TRACE(sheet);
    SheetOptions options;
    std::string error;
    if (*sheet) options.sheet = FindSheet(sheet, error);
    SheetPlacer placer(options);
    LabelPdf document;
    std::string file;
    std::vector<size_t> sizes;
    const std::string path = folder / "labels" + sheet + ".pdf";
    for (size_t i = 0; i < labels.size(); ++i) {
      placer.Place(labels[i].length);
      document.Paint(placer.Pages(), labels);
      const std::string update = document.TakeUpdate();
      sizes.push_back(update.size());
      file += update;
      if (i == 0 || i == 8 || i == 9 || i + 1 == labels.size()) {
        WriteBytes(path, file);
        EXPECT_EQ(PdfInfo(path, "Pages"), std::to_string(placer.Pages().size())) << "after label " << i + 1;
        // Every label so far is there as text.
        size_t titles = 0;
        for (size_t p = 1; p <= placer.Pages().size(); ++p)
          for (const PdfWord& w : PdfWords(path, static_cast<int>(p))) titles += w.text == "SAMPLE";
        EXPECT_EQ(titles, 2 * (i + 1)) << "after label " << i + 1;
      }
    }
    // The first update carries the glyphs; a later one only its label,
    // whatever the number of labels before it.
    EXPECT_LT(sizes.back(), sizes.front() / 2);
    EXPECT_LT(sizes.back(), sizes[1] * 3 / 2);
  }
}

// The page tree holds every page once, in order, whether the pages come one
// at a time (a printer target) or all in one update (zeb-render, a CUPS
// job): at a leaf's fill, one page past it, a full second level and one
// page past that. Each page is as wide as its number says.
TEST(LabelPdf, PageTreeHoldsEveryPageInOrder) {
  const TempFolder folder;
  for (const size_t count : {size_t{1}, size_t{16}, size_t{17}, size_t{48}, size_t{256}, size_t{257}}) {
    for (const bool one_at_a_time : {true, false}) {
      const std::string trace =
          std::to_string(count) + (one_at_a_time ? " pages one at a time" : " pages at once");
      SCOPED_TRACE(trace);
      std::vector<SheetPage> pages;
      LabelPdf document;
      std::string file;
      for (size_t p = 0; p < count; ++p) {
        SheetPage page;
        page.width = 30.0 * static_cast<double>(100 + p);  // 100 + p points
        page.height = 6000;
        pages.push_back(page);
        if (one_at_a_time || p + 1 == count) {
          document.Paint(pages, {});
          file += document.TakeUpdate();
        }
      }
      const std::string path = folder / "tree.pdf";
      WriteBytes(path, file);
      const CommandResult check = RunCommand("qpdf --check '" + path + "' 2>&1");
      EXPECT_EQ(check.status, 0) << check.out;
      const CommandResult info =
          RunCommand("pdfinfo -f 1 -l " + std::to_string(count) + " '" + path + "' 2>&1");
      std::vector<std::string> widths, expected;
      const std::regex size_line("Page +[0-9]+ size: +([0-9.]+) x");
      for (std::sregex_iterator it(info.out.begin(), info.out.end(), size_line), end; it != end; ++it)
        widths.push_back((*it)[1]);
      for (size_t p = 0; p < count; ++p) expected.push_back(std::to_string(100 + p));
      EXPECT_EQ(widths, expected) << info.out.substr(0, 2000);
    }
  }
}

}  // namespace
}  // namespace zeb::render
