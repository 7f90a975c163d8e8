#pragma once
// The one error policy: a failure is absorbed and the program goes on.

namespace zeb {

struct ProgramState;

/// DOS and BASIC error numbers the program's failures carry.
enum ErrorNumber : int {
  kErrorPrinterTimeout = 24,  ///< device time-out
  kErrorOutOfPaper = 27,      ///< out of paper
  kErrorFileNotFound = 53,    ///< a file that cannot be opened
  kErrorIoError = 57,         ///< device I/O error
  kErrorInputPastEnd = 62,    ///< a read past the end of a file
  kErrorPathNotFound = 76,    ///< a directory change that fails
  kErrorDiskNotReady = 71,    ///< a drive that cannot be read
  kErrorIllegalCall = 5,      ///< a screen or sound request out of range
};

/// Every operation that can fail reports it here and is cut short at that
/// point; there is nothing to arm or disarm.
/// Absorbs a failure: records its number and returns, so that the caller,
/// which has cut its operation short, goes on with the next step. The
/// failing operation's destination keeps its previous value. No message.
void ErrorTrap(ProgramState& s, int error_number);

}  // namespace zeb
