#include "shell-linux/gio/worker_tasks.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "shell-linux/gio/main_thread.h"
#include "tests/support/fake_runtime.h"
#include "tests/support/fake_window.h"

namespace veq::gio {
namespace {

using namespace std::chrono_literals;

// The test's thread plays the main thread: it owns the default main context, as the event loop
// does, so work posted to it waits until the end serves it.
class WorkerTasksTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(g_main_context_acquire(g_main_context_default())); }
  void TearDown() override {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_main_context_release(g_main_context_default());
  }
  WorkerTasks workers;
};

TEST_F(WorkerTasksTest, TheEndServesWorkWaitingOnTheMainThreadAndWaitsForIt) {
  ASSERT_TRUE(workers.begin());
  std::promise<void> asking;
  std::atomic<bool> answered = false;
  std::thread worker([&] {
    asking.set_value();
    // A worker that needs the main thread after the event loop has stopped.
    const int value = call_on_main([] { return 42; });
    answered = value == 42;
    workers.finish();
  });
  asking.get_future().wait();
  EXPECT_TRUE(workers.finish_all(30s));
  EXPECT_TRUE(answered);
  worker.join();
}

TEST_F(WorkerTasksTest, NoWorkStartsOnceTheEndHasBegun) {
  ASSERT_TRUE(workers.finish_all(1s));
  EXPECT_FALSE(workers.begin());
  bool ran = false;
  shell::CommandSpec command;
  command.run = [&](shell::AppHandle, shell::Window&, const std::vector<std::string>&) {
    ran = true;
    return shell::Status{};
  };
  auto counted = workers.counted(std::move(command));
  auto runtime = std::make_shared<testing::FakeRuntime>();
  testing::FakeWindow caller("main", std::nullopt);
  EXPECT_FALSE(counted.run(runtime->handle(), caller, {}));
  EXPECT_FALSE(ran);
}

TEST_F(WorkerTasksTest, WorkThatOutlastsTheLimitIsReported) {
  ASSERT_TRUE(workers.begin());
  EXPECT_FALSE(workers.finish_all(50ms));
  workers.finish();
}

}  // namespace
}  // namespace veq::gio
