// The PDF that grows a label at a time: complete after every update, each
// update only the new label's drawing.

#include "render/label_pdf.h"

#include <gtest/gtest.h>

#include "support/label_streams.h"
#include "support/render_checks.h"

namespace zeb::render {
namespace {

using namespace zeb::testing;

std::vector<PrintedPage> Labels(const LabelJob& job, int count) {
  const std::string bytes = ComposeRun(job, count).bytes;
  return InterpretPrinterStream(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                                job.model == 2 ? PrinterProfile::kLq : PrinterProfile::kFx);
}

TEST(LabelPdf, GrowsByUpdatesThatStayTheSameSize) {
  const std::string folder = FreshFolder("label-pdf-updates");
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
    const std::string path = folder + "/labels" + sheet + ".pdf";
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

}  // namespace
}  // namespace zeb::render
