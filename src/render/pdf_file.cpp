#include "render/pdf_file.h"

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <system_error>
#include <thread>

namespace zeb::render {

// The compressor, made once (making one costs more than compressing a
// glyph). libdeflate writes the zlib format of FlateDecode in a third of
// zlib's time; its fastest level keeps a file about as small as zlib's
// level 3.
class PdfFile::Deflater {
 public:
  Deflater() : compressor_(libdeflate_alloc_compressor(kLevel)) {}
  ~Deflater() {
    if (compressor_) libdeflate_free_compressor(compressor_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  /// The data compressed, or false.
  bool Compress(const std::string& data, std::string& packed) {
    if (!compressor_) return false;
    packed.resize(libdeflate_zlib_compress_bound(compressor_, data.size()));
    const size_t size =
        libdeflate_zlib_compress(compressor_, data.data(), data.size(), packed.data(), packed.size());
    packed.resize(size);
    return size > 0;
  }

 private:
  static constexpr int kLevel = 1;
  libdeflate_compressor* compressor_;
};

PdfFile::PdfFile() : deflater_(std::make_unique<Deflater>()) {}
PdfFile::~PdfFile() = default;

int PdfFile::NewObject() { return next_++; }

void PdfFile::Set(int object, std::string body) {
  streams_.erase(object);
  pending_[object] = std::to_string(object) + " 0 obj\n" + body + "\nendobj\n";
}

void PdfFile::SetStream(int object, std::string data, std::string dictionary) {
  pending_.erase(object);
  streams_[object] = Stream{nullptr, std::move(data), std::move(dictionary)};
}

void PdfFile::SetStream(int object, std::function<std::string()> make, std::string dictionary) {
  pending_.erase(object);
  streams_[object] = Stream{std::move(make), "", std::move(dictionary)};
}

const std::string& PdfFile::Stream::Data() {
  if (make) {
    data = make();
    make = nullptr;
  }
  return data;
}

// Making and compressing the streams is most of the work of a first label
// (its glyphs' dots): the streams of an update are made and compressed side
// by side, a compressor to a thread, into the bytes a single compressor
// makes of each. A helper thread pays for itself from about 64 KB of data
// (a stream still to be made counts as a glyph's, some 4 KB).
void PdfFile::CompressStreams() {
  constexpr size_t kBytesPerHelper = 64 * 1024, kMaxHelpers = 4;
  std::vector<std::pair<const int, Stream>*> work;
  size_t bytes = 0;
  for (auto& entry : streams_) {
    work.push_back(&entry);
    bytes += entry.second.make ? kBytesPerHelper / 16 : entry.second.data.size();
  }
  std::vector<std::string> packed(work.size());
  std::vector<char> done(work.size(), 0);
  std::atomic<size_t> next{0};
  const auto compress_with = [&](Deflater& deflater) {
    for (size_t i; (i = next.fetch_add(1)) < work.size();)
      done[i] = deflater.Compress(work[i]->second.Data(), packed[i]);
  };
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t helpers = std::min({kMaxHelpers, cores - 1, bytes / kBytesPerHelper});
  std::vector<std::jthread> threads;  // joined on the way out, an exception too
  for (size_t t = 0; t < helpers; ++t) {
    try {
      threads.emplace_back([&] {
        try {
          Deflater own;
          compress_with(own);
        } catch (const std::bad_alloc&) {
        }  // what a helper left is compressed below
      });
    } catch (const std::system_error&) {
      break;  // no thread: the calling one does it all
    }
  }
  compress_with(*deflater_);
  for (std::jthread& thread : threads) thread.join();
  for (size_t i = 0; i < work.size(); ++i) {
    auto& [object, stream] = *work[i];
    if (!done[i]) done[i] = deflater_->Compress(stream.Data(), packed[i]);
    const std::string& d = stream.dictionary;
    const std::string& data = done[i] ? packed[i] : stream.data;
    std::string body = "<< " + d + (d.empty() ? "" : " ") + (done[i] ? "/Filter /FlateDecode " : "") +
                       "/Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    pending_[object] = std::to_string(object) + " 0 obj\n" + body + "\nendobj\n";
  }
  streams_.clear();
}

std::string PdfFile::TakeUpdate() {
  CompressStreams();
  if (pending_.empty()) return {};
  std::string out;
  if (size_ == 0) out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::map<int, uint64_t> offsets;
  for (auto& [object, text] : pending_) {
    offsets[object] = size_ + out.size();
    out += text;
  }
  pending_.clear();
  const uint64_t xref = size_ + out.size();
  out += "xref\n";
  // The first section lists every object from 0; an update lists the runs
  // of consecutive numbers it changed.
  if (xref_ < 0) offsets.emplace(0, 0);
  for (auto run = offsets.begin(); run != offsets.end();) {
    auto end = run;
    int count = 0;
    while (end != offsets.end() && end->first == run->first + count) ++end, ++count;
    out += std::to_string(run->first) + " " + std::to_string(count) + "\n";
    for (; run != end; ++run) {
      char entry[24];
      if (run->first == 0)
        std::snprintf(entry, sizeof entry, "0000000000 65535 f \n");
      else
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(run->second));
      out += entry;
    }
  }
  out += "trailer\n<< /Size " + std::to_string(next_) + " /Root " + std::to_string(root_) + " 0 R";
  if (info_ != 0) out += " /Info " + std::to_string(info_) + " 0 R";
  if (xref_ >= 0) out += " /Prev " + std::to_string(xref_);
  out += " >>\n";
  // The end mark within one block of the file: blanks before it where it
  // would cross a boundary. Its offset has a fixed width, so that a mark
  // naming the previous section can stand in its place until the update is
  // whole.
  constexpr uint64_t kBlock = 4096;
  const uint64_t mark = size_ + out.size();
  if (mark / kBlock != (mark + kEndMarkSize - 1) / kBlock) out.append(kBlock - mark % kBlock, ' ');
  char end[kEndMarkSize + 1];
  std::snprintf(end, sizeof end, "startxref\n%010llu\n%%%%EOF\n", static_cast<unsigned long long>(xref));
  out.append(end, kEndMarkSize);
  xref_ = static_cast<int64_t>(xref);
  size_ += out.size();
  return out;
}

}  // namespace zeb::render
