#include "app/second_instance.h"

#include <utility>

#include "app/window_lifecycle.h"

namespace veq::app {

void handle_second_instance(shell::AppHandle app, const std::vector<std::string>& /*arguments*/,
                            const std::string& /*directory*/) {
  show_main_window(std::move(app));
}

}  // namespace veq::app
