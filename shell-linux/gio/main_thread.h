#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace veq::gio {

// Runs work on the main thread, where the window system lives. From the main thread itself the work
// runs at once, so callers on either side of the loop use the same path.
void post_to_main(std::function<void()> work);

// Runs work on the main thread and waits for its result.
void run_on_main_and_wait(const std::function<void()>& work);

template <class F>
auto call_on_main(F&& work) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  if constexpr (std::is_void_v<R>) {
    run_on_main_and_wait(work);
  } else {
    std::optional<R> result;
    run_on_main_and_wait([&] { result.emplace(work()); });
    return std::move(*result);
  }
}

bool on_main_thread();

}  // namespace veq::gio
