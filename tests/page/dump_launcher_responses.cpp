// Writes the launcher page's files as the program answers them on the asset origin, under the
// program's own configured policy, so the page tests serve exactly those bytes and headers.
//
//   veq_dump_launcher_responses OUTPUT_DIR
//
// OUTPUT_DIR receives the five bodies and responses.json: for each path, its content type and
// its Content-Security-Policy header (null when it has none).

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "config/program_config.h"
#include "desktop-ui/launcher_assets.h"
#include "shell/asset_protocol.h"

namespace {

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: veq_dump_launcher_responses OUTPUT_DIR\n";
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  const auto& assets = veq::desktop_ui::launcher_assets();
  const auto config = veq::config::build_app_config(assets);

  std::ofstream manifest(dir / "responses.json");
  manifest << "{\n";
  const char* names[] = {"index.html", "main.css", "main.js", "mark.png", "facade.webp"};
  for (const char* name : names) {
    const auto response = veq::shell::answer_asset_request(
        std::string("veqapp://localhost/") + name, assets, config.security.content_security_policy);
    if (!response) {
      std::cerr << "no answer for " << name << "\n";
      return 1;
    }
    std::ofstream(dir / name, std::ios::binary) << response->body;
    manifest << (name == names[0] ? "" : ",\n") << "  " << json_string(std::string("/") + name)
             << ": {\"type\": " << json_string(response->mime_type) << ", \"csp\": "
             << (response->content_security_policy ? json_string(*response->content_security_policy)
                                                   : "null")
             << "}";
  }
  manifest << "\n}\n";
  return manifest.flush() ? 0 : 1;
}
