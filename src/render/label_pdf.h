#pragma once
// Labels drawn into a PDF that grows as they come: each label's drawing is
// a content stream of its own, each character a glyph of a Type 3 font of
// dots (so the text can be searched and copied), each glyph written once.
// After every update the file so far is a complete PDF.

#include <array>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "render/escp_interpreter.h"
#include "render/pdf_file.h"
#include "render/sheet_layout.h"

namespace zeb::render {

class LabelPdf {
 public:
  LabelPdf();

  /// Draws what is new on the pages since the last call: new pages, and
  /// the labels, outlines, marks and captions added to the pages already
  /// drawn. `labels` are the printed pages the placements refer to.
  void Paint(const std::vector<SheetPage>& pages, const std::vector<PrintedPage>& labels);

  /// The bytes to append to the file: the whole file the first time.
  std::string TakeUpdate() { return file_.TakeUpdate(); }

 private:
  // What decides a character's dots apart from its code and colour.
  using Style = std::tuple<PrinterProfile, int32_t, GlyphHeight, bool, bool, bool, bool, bool>;
  struct Font {
    int id = 0;
    int object = 0;
    int char_procs = 0;
    std::array<int, 256> glyphs{};  // the glyph's stream object, 0 while not yet used
    bool grew = false;
  };
  struct Page {
    int object = 0;
    int parent = 0;  // the leaf of the page tree that holds it
    std::vector<int> contents;
    size_t labels = 0, outlines = 0, marks = 0, captions = 0;  // drawn so far
  };

  Font& FontFor(const PrintedGlyph& glyph);
  void AddGlyph(Font& font, const PrintedGlyph& glyph);
  // The characters as text runs, at their positions plus (dx, dy).
  void Glyphs(std::string& out, std::span<const PrintedGlyph> glyphs, double dx);

  // The page tree: kFanOut pages to a leaf, kFanOut nodes to a node above,
  // so that a new page rewrites only the nodes on its way to the root.
  static constexpr size_t kFanOut = 16;
  // Node `index` of tree level `level` (0: the leaves), made on first use.
  int TreeNode(size_t level, size_t index);
  void WriteTree();
  // Sets node `index` of `level`, whose kids each hold `span` pages, when
  // its body changed.
  void WriteTreeNode(size_t level, size_t index, size_t span, size_t levels);

  PdfFile file_;
  int catalog_, info_, resources_, encoding_, to_unicode_;
  int root_ = 0;
  size_t tree_pages_ = 0;  // the pages the tree held when last written
  std::map<std::pair<size_t, size_t>, int> tree_nodes_;
  std::map<int, std::string> tree_written_;  // node object -> its body as last set
  std::map<Style, Font> fonts_;
  std::vector<Page> drawn_;
};

}  // namespace zeb::render
