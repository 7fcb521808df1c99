#include "shell-linux/qt/engine_switches.h"

#include <glib.h>
#include <QtQuick/QQuickWindow>

#include "shell-linux/gio/gpu_render_node.h"

namespace veq::qt {

bool draws_in_software() { return !gio::has_gpu_render_node(); }

void draw_without_opengl() {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  g_setenv("QT_XCB_GL_INTEGRATION", "none", FALSE);
  g_setenv("QT_WAYLAND_DISABLE_HW_INTEGRATION", "1", FALSE);
}

std::vector<std::string> engine_switches() {
  if (draws_in_software()) return {"--disable-gpu"};
  return {};
}

}  // namespace veq::qt
