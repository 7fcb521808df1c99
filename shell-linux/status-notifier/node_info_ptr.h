#pragma once

#include <gio/gio.h>

#include <memory>

namespace veq::status_notifier {

struct NodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};
// Owns a parsed D-Bus description.
using NodeInfoPtr = std::unique_ptr<GDBusNodeInfo, NodeInfoUnref>;

}  // namespace veq::status_notifier
