#pragma once
// An environment variable of the test process set for a while.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace zeb::testing {

/// Sets the variable (or, given no value, unsets it) for as long as this
/// lives, for the process and the programs it starts, then puts back what
/// was there: a test leaves the next one in the same process the
/// environment it found.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::string& value) : ScopedEnvironment(std::move(name)) {
    setenv(name_.c_str(), value.c_str(), 1);
  }
  explicit ScopedEnvironment(std::string name) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    unsetenv(name_.c_str());
  }
  ~ScopedEnvironment() {
    if (saved_)
      setenv(name_.c_str(), saved_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace zeb::testing
