// The shell's application on Linux: the GIO half, which opens the windowing half of Qt and
// Qt WebEngine when the first copy runs.
#include <memory>
#include <utility>

#include "shell-linux/gio/application.h"
#include "shell-linux/gio/runtime.h"
#include "shell-linux/qt/qt_ui_module.h"
#include "shell/builder.h"

namespace veq::shell {

Status Builder::run(AppConfig config) && {
  return gio::run_application(
      std::make_shared<gio::Runtime>(std::move(config), std::move(*this), qt::make_ui_module));
}

}  // namespace veq::shell
