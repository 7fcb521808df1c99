/*
 * Routes every download through a rule attached to each view. set_download_rule stores a
 * DownloadRule in the view's data. on_download_started finds the rule through the download's view
 * and asks the hook, passing the window's committed page. An allowed download gets a
 * decide-destination handler, which opens a modal native save dialog. A heap SaveDialog keeps the
 * download and the chooser alive until on_response sets the chosen path or cancels.
 */
#include "shell-linux/gtk/downloads.h"

#include <gtk/gtk.h>

#include <string>

#include "base/glib_ptr.h"
#include "shell-linux/gtk/web_window.h"

namespace veq::gtk {

namespace {

constexpr const char* RULE_KEY = "veq-download-rule";
// Proposed when the engine suggests nothing that names a file.
constexpr const char* FALLBACK_NAME = "fayl";

struct DownloadRule {
  std::shared_ptr<WebWindow> window;
  shell::DownloadHook hook;
};

// The save dialog of one download, from the question until the user's answer.
struct SaveDialog {
  glib::GObjectPtr<WebKitDownload> download;
  glib::GObjectPtr<GtkFileChooserNative> chooser;
};

// The page chooses the suggested name, so only its last part is proposed, without control
// characters; the user sees it and can change it.
std::string proposed_name(const char* suggested) {
  // For example, "../../x.pdf" proposes "x.pdf". A null suggestion is read as empty, and the name
  // GLib returns for that is replaced below.
  glib::GCharPtr base(g_path_get_basename(suggested ? suggested : ""));
  std::string name(base.get());
  for (char& c : name) {
    // Bytes below 0x20, and DEL, become underscores; bytes above 0x7f stay, so UTF-8 names keep
    // their letters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
  }
  if (name == "." || name == ".." || name == G_DIR_SEPARATOR_S) return FALLBACK_NAME;
  return name;
}

void on_response(GtkNativeDialog*, gint response, gpointer data) {
  // The SaveDialog is owned from here on, so the references to the download and the chooser are
  // dropped on every path, whatever the answer.
  std::unique_ptr<SaveDialog> dialog(static_cast<SaveDialog*>(data));
  WebKitDownload* download = dialog->download.get();
  glib::GObjectPtr<GFile> file(
      response == GTK_RESPONSE_ACCEPT
          ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog->chooser.get()))
          : nullptr);
  glib::GCharPtr path(file ? g_file_get_path(file.get()) : nullptr);
  // Cancelling, closing the dialog, or choosing a file with no local path all cancel the download.
  if (!path) {
    webkit_download_cancel(download);
    return;
  }
  // The dialog has asked the user before choosing a file that exists.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, path.get());
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  const auto& window = *static_cast<std::shared_ptr<WebWindow>*>(data);
  // The dialog keeps its own reference, so the download stays alive while the dialog is open.
  auto* dialog = new SaveDialog{glib::add_ref(download),
                                glib::GObjectPtr<GtkFileChooserNative>(gtk_file_chooser_native_new(
                                    "Faylni saqlash", window->gtk_window(),
                                    GTK_FILE_CHOOSER_ACTION_SAVE, "_Saqlash", "_Bekor qilish"))};
  auto* chooser = GTK_FILE_CHOOSER(dialog->chooser.get());
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // The downloads folder is proposed only when it is set and exists; otherwise the chooser starts
  // where it decides.
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
      folder && g_file_test(folder, G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, folder);
  }
  gtk_file_chooser_set_current_name(chooser, proposed_name(suggested).c_str());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog->chooser.get()), TRUE);
  g_signal_connect(dialog->chooser.get(), "response", G_CALLBACK(on_response), dialog);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog->chooser.get()));
  return TRUE;  // the engine waits for the destination, or for the cancel
}

void delete_window_ref(gpointer data, GClosure*) {
  delete static_cast<std::shared_ptr<WebWindow>*>(data);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  // A download from no view, or from a view without a rule, has no rule and is cancelled below.
  const auto* rule =
      view ? static_cast<const DownloadRule*>(g_object_get_data(G_OBJECT(view), RULE_KEY))
           : nullptr;
  shell::PageRequest request;
  if (rule) request.page = rule->window->committed_url();
  if (!rule || !rule->hook || !rule->hook(request)) {
    webkit_download_cancel(download);
    return;
  }
  // The handler holds its own copy of the window pointer, which delete_window_ref frees when the
  // handler is disconnected.
  g_signal_connect_data(download, "decide-destination", G_CALLBACK(on_decide_destination),
                        new std::shared_ptr<WebWindow>(rule->window), delete_window_ref,
                        static_cast<GConnectFlags>(0));
}

}  // namespace

void handle_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

bool download_unshowable_response(WebKitResponsePolicyDecision* decision) {
  // Types the view can show are left to the engine, which may still turn them into downloads.
  if (webkit_response_policy_decision_is_mime_type_supported(decision)) return false;
  webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
  return true;
}

void set_download_rule(WebKitWebView* view, std::shared_ptr<WebWindow> window,
                       shell::DownloadHook hook) {
  g_object_set_data_full(G_OBJECT(view), RULE_KEY,
                         new DownloadRule{std::move(window), std::move(hook)},
                         [](gpointer rule) { delete static_cast<DownloadRule*>(rule); });
}

}  // namespace veq::gtk
