// Where a print goes: the system print dialog in the program, a fixed PDF file in tests and
// zenotool. A printer and a PDF file are both destinations, so printing works on a machine
// without a printer.
#pragma once

#include <memory>
#include <string>

namespace zeno::print {

class PrintDevice;

class PrintDestination {
  public:
    virtual ~PrintDestination() = default;
    // The device for a job titled `title` (Windows-1250); null when the user cancelled.
    virtual std::unique_ptr<PrintDevice> choose(const std::string& title) = 0;
};

}  // namespace zeno::print
