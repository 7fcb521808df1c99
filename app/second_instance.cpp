/*
 * A later launch only brings the main window forward; its arguments and directory are ignored.
 */
#include "app/second_instance.h"

#include <utility>

#include "main-window/main_window.h"

namespace veq::app {

void handle_second_instance(shell::AppHandle app, const std::vector<std::string>& /*arguments*/,
                            const std::string& /*directory*/) {
  main_window::show_main_window(std::move(app));
}

}  // namespace veq::app
