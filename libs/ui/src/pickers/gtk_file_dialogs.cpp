// GTK's own file chooser, run on one dedicated thread: GTK must only ever be
// used from the thread that started it, and picker threads come and go. A
// picker thread hands its request over and waits for the answer.
#include <cctype>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "platform/log.hpp"
#include "ui/pickers/picker.hpp"
#include "ui/pickers/zenity_file_dialogs.hpp"

#ifdef QUILL_HAVE_GTK3
#include <gtk/gtk.h>
#endif

namespace quill::ui::pickers {

namespace log = platform::log;

#ifdef QUILL_HAVE_GTK3
namespace {

class GtkFileDialogs final : public FileDialogs {
 public:
  // Starts the GTK thread; null when GTK can't open the display.
  static std::shared_ptr<GtkFileDialogs> start() {
    auto dialogs = std::shared_ptr<GtkFileDialogs>(new GtkFileDialogs());
    std::promise<bool> started;
    auto ready = started.get_future();
    std::thread([dialogs, &started] { dialogs->run(started); }).detach();
    if (!ready.get()) return nullptr;
    return dialogs;
  }

  std::vector<std::string> show(const PickerRequest& request) override {
    auto job = std::make_shared<Job>();
    job->request = request;
    auto answer = job->answer.get_future();
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(job);
    }
    wake_.notify_one();
    return answer.get();
  }

 private:
  struct Job {
    PickerRequest request;
    std::promise<std::vector<std::string>> answer;
  };

  GtkFileDialogs() = default;

  void run(std::promise<bool>& started) {
    log::set_thread_name("gtk-dialogs");
    if (!gtk_init_check(nullptr, nullptr)) {
      started.set_value(false);
      return;
    }
    started.set_value(true);
    while (true) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !jobs_.empty(); });
        job = jobs_.front();
        jobs_.pop_front();
      }
      try {
        job->answer.set_value(run_dialog(job->request));
      } catch (...) {
        job->answer.set_exception(std::current_exception());
      }
    }
  }

  static std::vector<std::string> run_dialog(const PickerRequest& request) {
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* accept = "_Open";
    if (request.kind == PickerKind::PickFolder) action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, accept = "_Select";
    if (request.kind == PickerKind::SaveFile) action = GTK_FILE_CHOOSER_ACTION_SAVE, accept = "_Save";
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(request.title.c_str(), nullptr, action, accept, "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, request.kind == PickerKind::OpenFiles);
    if (request.folder) gtk_file_chooser_set_current_folder(chooser, request.folder->c_str());
    if (request.kind == PickerKind::SaveFile) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      if (!request.suggested_name.empty()) gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
    }
    for (const auto& filter : request.filters) {
      GtkFileFilter* f = gtk_file_filter_new();
      gtk_file_filter_set_name(f, filter.name.c_str());
      for (const auto& ext : filter.extensions) {
        std::string pattern = "*.";
        // Either letter case of the extension.
        for (char c : ext) {
          if (std::isalpha(static_cast<unsigned char>(c)))
            pattern += std::string("[") + static_cast<char>(std::tolower(c)) + static_cast<char>(std::toupper(c)) + "]";
          else
            pattern += c;
        }
        gtk_file_filter_add_pattern(f, pattern.c_str());
      }
      gtk_file_chooser_add_filter(chooser, f);
    }
    std::vector<std::string> paths;
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* item = names; item; item = item->next) {
        paths.emplace_back(static_cast<const char*>(item->data));
        g_free(item->data);
      }
      g_slist_free(names);
    }
    g_object_unref(native);
    while (gtk_events_pending()) gtk_main_iteration();  // let the dialog's window go away
    return paths;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> jobs_;
};

}  // namespace
#endif

std::shared_ptr<FileDialogs> native_file_dialogs() {
  static std::once_flag once;
  static std::shared_ptr<FileDialogs> dialogs;
  std::call_once(once, [] {
#ifdef QUILL_HAVE_GTK3
    dialogs = GtkFileDialogs::start();
    if (dialogs) return;
    log::warn("brightfolio", "GTK couldn't start; file dialogs use zenity");
#endif
    dialogs = std::make_shared<ZenityFileDialogs>();
  });
  return dialogs;
}

}  // namespace quill::ui::pickers
