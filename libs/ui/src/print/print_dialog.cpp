#include "ui/print/print_dialog.hpp"

namespace quill::ui::print {

std::string printer_label(std::string_view name) {
  if (name == kBrowserPrinter) return "Browser's print dialog";
  return std::string(name);
}

void accept_printer_options(PrintDialogState& dialog, std::string printer, PrinterOptionList options) {
  if (dialog.awaited_printer != printer) return;
  dialog.awaited_printer.reset();
  dialog.printer = std::move(printer);
  dialog.options = std::move(options);
}

}  // namespace quill::ui::print
