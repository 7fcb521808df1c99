#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veq::shell {

// A policy hash source such as 'sha256-...', and which directive it belongs to.
struct HashSource {
  enum class Kind { script, style };
  Kind kind;
  std::string source;
};

// The pages compiled into the program, keyed by path with a leading "/".
class AssetSet {
 public:
  virtual ~AssetSet() = default;
  // The file's bytes as served, or nothing. The view lives as long as the set.
  virtual std::optional<std::string_view> get(std::string_view key) const = 0;
  // The key's own hashes followed by the hashes that apply to every page.
  virtual std::vector<HashSource> hashes(std::string_view key) const = 0;
};

}  // namespace veq::shell
