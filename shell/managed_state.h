#pragma once

#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace veq::shell {

// Values registered once by their type before the application runs, reachable from every
// handler. The map itself never changes after start, so reading it needs no lock.
class ManagedState {
 public:
  template <class T, class... Args>
  void emplace(Args&&... args) {
    values_[std::type_index(typeid(T))] = std::make_shared<T>(std::forward<Args>(args)...);
  }

  template <class T>
  T& get() const {
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) throw std::logic_error("state of this type was never registered");
    return *static_cast<T*>(it->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace veq::shell
