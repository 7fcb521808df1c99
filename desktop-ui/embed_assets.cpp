// Build-time tool: writes the C++ table of the launcher page's files, each as one brotli stream,
// together with the policy hash list derived from them.
//
//   veq_embed_assets OUTPUT.cpp FILE...
//
// Each FILE is served under "/" + its file name.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "desktop-ui/brotli_streams.h"
#include "desktop-ui/hash_source.h"
#include "desktop-ui/inline_scripts.h"

namespace {

namespace ui = veq::desktop_ui;

// key is the served path (for example "/index.html"), extension includes its dot, and bytes is the
// file's raw contents.
struct Input {
  std::string key;
  std::string extension;
  std::string bytes;
};

// Reads the whole file in binary mode; an unopenable file throws, which main reports with exit
// status 1.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// The comparison is case-sensitive, so ".JS" is not treated as text and is stored uncompressed.
bool is_text(const std::string& extension) {
  return extension == ".html" || extension == ".css" || extension == ".js";
}

// A C++ string literal of the text; hash sources and keys are plain ASCII.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Writes each byte as a decimal number followed by a comma, and starts a new line before a line
// would pass 99 columns. For example, "255," takes 4 columns.
void write_bytes(std::ostream& out, std::string_view bytes) {
  std::size_t column = 0;
  for (const char c : bytes) {
    const std::string number = std::to_string(static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    if (column + number.size() + 1 > 99) {
      out << "\n";
      column = 0;
    }
    out << number << ',';
    column += number.size() + 1;
  }
  out << "\n";
}

void write_hashes(std::ostream& out, const std::string& name,
                  const std::vector<std::string>& sources) {
  // Writes no array for an empty list, because a zero-length C array is not allowed; span_of puts
  // an empty span in its place.
  if (sources.empty()) return;
  out << "constexpr HashSource " << name << "[] = {\n";
  for (const auto& source : sources)
    out << "    {shell::HashSource::Kind::script, " << literal(source) << "},\n";
  out << "};\n";
}

std::string span_of(const std::string& name, bool empty) {
  return empty ? "std::span<const HashSource>{}" : name;
}

void write_table(std::ostream& out, const std::vector<Input>& inputs) {
  out << "// Written by veq_embed_assets from the launcher page's files; edit those instead.\n"
         "#include \"desktop-ui/embedded_table.h\"\n\n"
         "namespace veq::desktop_ui::embedded {\nnamespace {\n\n";

  std::vector<std::string> global;
  std::vector<std::pair<std::string, std::vector<std::string>>> pages;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const Input& input = inputs[i];
    // Text files are compressed; every other file is stored as it is.
    const std::string stream = is_text(input.extension) ? ui::brotli_compress_text(input.bytes)
                                                        : ui::brotli_store(input.bytes);
    out << "// " << input.key << "\nconstexpr std::uint8_t FILE" << i << "[] = {\n";
    write_bytes(out, stream);
    out << "};\n\n";

    // Hashes come from the original bytes, not the stream: every .js file goes into the global
    // list, and each HTML page gets a list of its own inline scripts.
    if (input.extension == ".js") global.push_back(ui::sha256_hash_source(input.bytes));
    if (input.extension == ".html") {
      std::vector<std::string> own;
      for (const auto script : ui::inline_scripts(input.bytes))
        own.push_back(ui::sha256_hash_source(script));
      pages.emplace_back(input.key, std::move(own));
    }
  }

  // The i in PAGEi counts only the HTML pages, in input order, not the position in FILES.
  for (std::size_t i = 0; i < pages.size(); ++i)
    write_hashes(out, "PAGE" + std::to_string(i), pages[i].second);
  write_hashes(out, "GLOBAL", global);

  out << "\nconstexpr File FILES[] = {\n";
  // The i in FILEi is the position in the input list, and the size written is the size before
  // compression.
  for (std::size_t i = 0; i < inputs.size(); ++i)
    out << "    {" << literal(inputs[i].key) << ", FILE" << i << ", " << inputs[i].bytes.size()
        << "},\n";
  out << "};\n\n";

  // The PAGES array is written only when there is at least one page; otherwise page_hashes becomes
  // an empty span below.
  if (!pages.empty()) {
    out << "constexpr PageHashes PAGES[] = {\n";
    for (std::size_t i = 0; i < pages.size(); ++i)
      out << "    {" << literal(pages[i].first) << ", "
          << span_of("PAGE" + std::to_string(i), pages[i].second.empty()) << "},\n";
    out << "};\n\n";
  }

  out << "}  // namespace\n\n"
      << "const std::span<const File> files = FILES;\n"
      << "const std::span<const PageHashes> page_hashes = "
      << (pages.empty() ? "std::span<const PageHashes>{}" : "PAGES") << ";\n"
      << "const std::span<const HashSource> global_hashes = " << span_of("GLOBAL", global.empty())
      << ";\n\n"
      << "}  // namespace veq::desktop_ui::embedded\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: veq_embed_assets OUTPUT.cpp FILE...\n";
    return 2;
  }
  try {
    std::vector<Input> inputs;
    // Files are taken in command-line order, starting after the output path, and that order
    // becomes the table's order.
    for (int i = 2; i < argc; ++i) {
      const std::filesystem::path path(argv[i]);
      inputs.push_back(
          {"/" + path.filename().string(), path.extension().string(), read_file(path)});
    }
    // Written beside the target first, so that a failed run leaves no half table behind.
    const std::filesystem::path output(argv[1]);
    const std::filesystem::path partial(output.string() + ".partial");
    {
      std::ofstream out(partial, std::ios::binary);
      write_table(out, inputs);
      // Flushing before the check catches write errors while the stream is still open.
      if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
    }
    // Renaming replaces any earlier output in one step, and happens only when nothing above threw.
    std::filesystem::rename(partial, output);
  } catch (const std::exception& error) {
    std::cerr << "veq_embed_assets: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
