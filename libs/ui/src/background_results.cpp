// The frame's handling of what background jobs report: the update check,
// printer options and the printer list, print jobs and export progress.
#include <fmt/format.h>

#include <algorithm>
#include <thread>

#include "platform/log.hpp"
#include "ui/app.hpp"
#include "ui/frame_lookups.hpp"
#include "ui/print/print_dialog.hpp"

namespace quill::ui {

namespace log = platform::log;

namespace {

constexpr double kExportRepaintSeconds = 0.2;

}  // namespace

void App::drain_background_results() {
  // The update check.
  if (auto* checking = std::get_if<UpdateChecking>(&update_state)) {
    auto message = checking->receiver->poll();
    if (auto* result = std::get_if<UpdateCheckResult>(&message)) update_state = std::move(*result);
    else if (std::holds_alternative<OneShot<UpdateCheckResult>::Closed>(message))
      update_state = UpdateFailed{"the update check stopped unexpectedly"};
  }

  // Printer options: one job per printer at a time.
  if (auto request = std::exchange(printer_options_request, std::nullopt)) {
    const bool running = std::any_of(printer_options_jobs.begin(), printer_options_jobs.end(),
                                     [&](const PrinterOptionJob& job) { return job.printer == request->printer; });
    if (!running) {
      auto channel = std::make_shared<OneShot<PrinterOptionList>>();
      auto provider = printer_options_provider;
      auto body = [provider, printer = request->printer, sender = std::make_shared<OneShotSender<PrinterOptionList>>(channel),
                   repaint = repaint_handle]() mutable {
        log::set_thread_name("printer options");
        sender->send(provider ? provider(printer) : PrinterOptionList{});
        if (repaint) repaint->request_repaint();
      };
      printer_options_jobs.push_back({request->printer, channel});
      if (start_printer_options_thread) {
        start_printer_options_thread(std::move(body));
      } else {
        try {
          std::thread(std::move(body)).detach();
        } catch (const std::system_error& e) {
          log::error("brightfolio", "couldn't start the printer-options thread: {}", e.what());
          channel->close();
        }
      }
    }
  }
  std::vector<std::pair<std::string, PrinterOptionList>> finished;
  std::erase_if(printer_options_jobs,
                [&](const PrinterOptionJob& job) { return !frame::poll_printer_option_jobs(finished, job); });
  for (auto& [printer, options] : finished) print::accept_printer_options(print_dialog, std::move(printer), std::move(options));

  // The printer list.
  if (printer_list_receiver) {
    auto message = printer_list_receiver->poll();
    if (!std::holds_alternative<OneShot<std::vector<Printer>>::Empty>(message)) {
      printer_list_receiver.reset();
      std::vector<Printer> list =
          std::holds_alternative<std::vector<Printer>>(message) ? std::get<std::vector<Printer>>(std::move(message)) : printers;
      const bool chosen_listed =
          chosen_printer && std::any_of(list.begin(), list.end(), [&](const Printer& p) { return p.name == *chosen_printer; });
      if (keep_chosen_printer && !chosen_printer) {
        // Nothing was chosen and nothing is.
      } else if (keep_chosen_printer && list.empty()) {
        keep_chosen_printer = false;
        chosen_printer.reset();
      } else if (!(keep_chosen_printer && chosen_listed)) {
        keep_chosen_printer = false;
        auto preferred = std::find_if(list.begin(), list.end(), [](const Printer& p) { return p.is_default; });
        if (preferred == list.end()) preferred = list.begin();
        chosen_printer = preferred == list.end() ? std::nullopt : std::optional<std::string>(preferred->name);
      }
      printers = std::move(list);
      printers_loading = false;
    }
  }

  // Print jobs.
  std::vector<PrintEvent> events;
  std::erase_if(print_jobs, [&](const std::unique_ptr<PrintJob>& job) {
    auto polled = job->poll();
    for (auto& event : polled.events) events.push_back(std::move(event));
    return polled.finished;
  });
  for (const auto& event : events) {
    switch (event.kind) {
      case PrintEvent::Kind::Sent:
        set_status(event.text.empty() ? fmt::format("Sent to {}", event.printer)
                                      : fmt::format("Sent to {}: {}", event.printer, event.text));
        break;
      case PrintEvent::Kind::Failed: set_status(event.text); break;
      case PrintEvent::Kind::Progress: break;
    }
  }
}

void App::show_export_progress() {
  if (!export_progress) return;
  std::optional<std::string> finished;
  {
    std::lock_guard lock(export_progress->mutex);
    if (auto* done = std::get_if<ExportProgress::Finished>(&export_progress->outcome)) {
      finished = done->message;
    } else if (std::holds_alternative<ExportProgress::Running>(export_progress->outcome) &&
               export_progress->total > 1) {
      set_status(fmt::format("Exporting\u2026 {} of {}", export_progress->done, export_progress->total));
    }
  }
  if (finished) {
    export_progress.reset();
    set_status(std::move(*finished));
  }
  if (repaint_handle) repaint_handle->request_repaint_after(kExportRepaintSeconds);
}

}  // namespace quill::ui
