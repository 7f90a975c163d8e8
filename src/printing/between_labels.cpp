#include "printing/between_labels.h"

#include "control/events.h"

namespace zeb {

// Stand-in until the print run is built: Esc stops, any other key is dropped.
bool BetweenLabelsPoll(ProgramState& s) { return ReadKey(s) != kKeyEsc; }

}  // namespace zeb
