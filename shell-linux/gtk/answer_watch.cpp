/*
 * Pings the web process under a view for gio::AnswerClock: each ask sends a ping message to the
 * page and carries the clock's Reply on the heap as the call's user data, and on_reply calls it
 * once the send finishes.
 */
#include "shell-linux/gtk/answer_watch.h"

#include <memory>
#include <utility>

#include "base/glib_ptr.h"
#include "shell-linux/web_process_messages.h"

namespace veq::gtk {
namespace {

void on_reply(GObject* view, GAsyncResult* result, gpointer data) {
  // Takes ownership of the Reply allocated in the ask, so it is freed after it is called.
  const std::unique_ptr<gio::AnswerClock::Reply> reply(static_cast<gio::AnswerClock::Reply*>(data));
  glib::ErrorSlot error;
  // Any reply counts, the engine's "nobody handled it" included: the process answered.
  const glib::GObjectPtr<WebKitUserMessage> answer(
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  (*reply)();
}

}  // namespace

AnswerWatch::AnswerWatch(WebKitWebView* view, std::chrono::milliseconds after,
                         std::function<void()> on_unresponsive)
    : clock_(
          after,
          [view](gio::AnswerClock::Reply reply) {
            webkit_web_view_send_message_to_page(
                view, webkit_user_message_new(web_process::PAGE_PING_MESSAGE, nullptr), nullptr,
                on_reply, new gio::AnswerClock::Reply(std::move(reply)));
          },
          std::move(on_unresponsive)) {}

}  // namespace veq::gtk
