/*
 * Builds the one web context that windows share. Site data and cache go under folders named after
 * the identifier in the user's data and cache directories, web-process modules are looked up next
 * to the executable, and the asset scheme is registered on it.
 */
#include "shell-gtk/web_context.h"

#include <unistd.h>

#include <filesystem>
#include <string>

#include "shell-gtk/asset_scheme.h"

namespace veq::gtk {

namespace {

// The bridge's web-process module is installed next to the executable, in the build tree and
// in the package alike.
std::string executable_directory() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  // If the link cannot be read, the current directory is searched instead.
  return error ? std::string(".") : path.parent_path().string();
}

}  // namespace

GObjectPtr<WebKitWebContext> create_web_context(const shell::AppConfig& config) {
  GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), config.identifier.c_str(), nullptr));
  GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), config.identifier.c_str(), nullptr));
  GObjectPtr<WebKitWebsiteDataManager> data_manager(static_cast<WebKitWebsiteDataManager*>(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(),
                   "base-cache-directory", cache_dir.get(), nullptr)));
  GObjectPtr<WebKitWebContext> context(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));

  // The bridge module found here is what gives pages their bridge object, so a wrong folder leaves
  // pages without it.
  webkit_web_context_set_web_extensions_directory(context.get(), executable_directory().c_str());
  register_asset_scheme(context.get(), config);
  return context;
}

}  // namespace veq::gtk
