#pragma once
// The print dialog's small pieces that the frame drives.

#include <string>
#include <string_view>

#include "ui/background_work.hpp"

namespace quill::ui::print {

// The internal entry for the browser's own print dialog: 0x01 then "browser".
inline constexpr std::string_view kBrowserPrinter = "\x01"
                                                    "browser";

// The text shown for a printer name.
std::string printer_label(std::string_view name);
// A printer's finished options: taken when the dialog waits for that printer.
void accept_printer_options(PrintDialogState& dialog, std::string printer, PrinterOptionList options);

}  // namespace quill::ui::print
