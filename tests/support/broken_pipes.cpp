// The test program ignores SIGPIPE from its start, as zeb does from the
// start of a run that prints: the printer targets the tests open see a
// device, a FIFO or a command whose reader is gone as a failed write
// (EPIPE), not as a signal that ends the test.

#include "render/posix_io.h"

namespace {

[[maybe_unused]] const bool kBrokenPipesIgnored = (zeb::IgnoreBrokenPipes(), true);

}  // namespace
