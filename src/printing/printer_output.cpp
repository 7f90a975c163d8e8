#include "printing/printer_output.h"

#include "control/error_trap.h"
#include "control/events.h"

namespace zeb {

namespace {

// False when the byte failed; its error then went to ErrorTrap.
bool SendByte(ProgramState& s, uint8_t byte) {
  const uint8_t status = s.pf.printer.Send(byte);
  if (status & kPrinterOutOfPaper) {
    ErrorTrap(s, kErrorOutOfPaper);
  } else if (status & kPrinterIoError) {
    ErrorTrap(s, kErrorIoError);
  } else if (status & kPrinterTimeout) {
    ErrorTrap(s, kErrorPrinterTimeout);
  } else {
    return true;
  }
  return false;
}

}  // namespace

void PrinterWrite(ProgramState& s, std::string_view bytes, bool end_line) {
  const auto send_all = [&] {
    for (const char byte : bytes)
      if (!SendByte(s, static_cast<uint8_t>(byte))) return;
    if (end_line && SendByte(s, 0x0D)) SendByte(s, 0x0A);
  };
  send_all();
  ServeKeyTraps(s);
}

void InitialisePrinter(ProgramState& s) {
  PrinterWrite(s, s.PrinterCmd[CmdReset], false);
  PrinterWrite(s, s.PrinterCmd[CmdEighthInch], false);
  PrinterWrite(s, s.PrinterCmd[CmdPageLength] + s.PageLength, false);
}

}  // namespace zeb
