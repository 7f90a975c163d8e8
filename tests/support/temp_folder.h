#pragma once
// The private temporary folders of the tests.

#include <string>

namespace zeb::testing {

/// A fresh folder of the test's own under the temporary folder, removed with
/// everything in it (unreadable folders too) when it goes.
///
/// Each test process runs in a temporary folder of its own as well: TMPDIR
/// names it for the process and for the programs it starts, and a test
/// process that leaves anything in it fails, naming what it left.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace zeb::testing
