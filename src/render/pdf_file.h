#pragma once
// A PDF file that grows by incremental updates: objects are set (or set
// again) between two calls of TakeUpdate, which gives the bytes to append
// to the file: the whole file the first time, then the changed objects with
// a cross-reference section of their own. After every update the bytes so
// far are a complete PDF whose newest objects win.
//
// Every update ends in an end mark of kEndMarkSize bytes ("startxref", the
// offset of its cross-reference section, "%%EOF") that never crosses a
// 4,096-byte boundary of the file: written last, in one piece, it is what
// makes the update count (see GrowingFile::AppendUpdate).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zeb::render {

class PdfFile {
 public:
  PdfFile();
  ~PdfFile();
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  /// A new object number; the object is written once it is set.
  int NewObject();
  /// The object's body: a dictionary, an array or any other PDF object.
  void Set(int object, std::string body);
  /// A stream object, its data compressed; `dictionary` holds the entries
  /// besides /Length and /Filter ("/Type /XObject ...", or nothing). The
  /// data is compressed at the next update, many streams side by side.
  void SetStream(int object, std::string data, std::string dictionary = "");
  /// The same, its data made at the next update by `make` (on a thread of
  /// its own, maybe: `make` shares nothing that changes).
  void SetStream(int object, std::function<std::string()> make, std::string dictionary = "");

  /// The catalog and the document information dictionary of the trailer.
  void SetRoot(int catalog) { root_ = catalog; }
  void SetInfo(int info) { info_ = info; }

  /// The bytes of the objects set since the last update, their
  /// cross-reference section, the trailer and the end mark; empty when
  /// nothing changed.
  std::string TakeUpdate();

  /// "startxref\n" + ten digits + "\n%%EOF\n".
  static constexpr size_t kEndMarkSize = 27;

 private:
  class Deflater;
  std::unique_ptr<Deflater> deflater_;  // one compressor for every stream
  int next_ = 1;
  struct Stream {
    std::function<std::string()> make;  // the data, while not yet made
    std::string data, dictionary;
    const std::string& Data();
  };
  /// The streams set since the last update, compressed and set.
  void CompressStreams();
  std::map<int, std::string> pending_;  // object number -> "N 0 obj ... endobj"
  std::map<int, Stream> streams_;       // object number -> its stream, not yet compressed
  uint64_t size_ = 0;                   // bytes of the file so far
  int64_t xref_ = -1;                   // where the newest cross-reference section starts
  int root_ = 0, info_ = 0;
};

}  // namespace zeb::render
