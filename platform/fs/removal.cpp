#include "platform/fs/removal.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/waits/onewait.h"

namespace platform {

namespace {

std::atomic<RemovalHold> g_hold{nullptr};

void hold(const std::string& path) {
  if (const RemovalHold call = g_hold.load()) call(path.c_str());
}

// What a removal of removeFile or removeTree brought: read by its caller only once it has ended.
struct Outcome {
  bool removed = false;
  std::uintmax_t count = 0;
  std::error_code error;
};

}  // namespace

void setRemovalHoldForTest(RemovalHold call) { g_hold.store(call); }

bool runRemoval(std::function<void()> removal) {
  if (!platform::waits::onWindowThread()) {
    removal();
    return true;
  }
  auto job = std::make_shared<std::function<void()>>(std::move(removal));
  auto errand = std::make_shared<platform::waits::Errand>();
  try {
    std::thread([errand, job] {
      (*job)();
      errand->finish();
    }).detach();
  } catch (const std::system_error&) {
    (*job)();  // no thread to be had: removed here
    return true;
  }
  // A dialog's Cancel ends the wait under way (endWaits): the next one waits on, as the removal
  // still holds its files. Once a second Stop or the close has ended the resets, a reset's wait
  // ends from its start: the removal ends alone.
  while (!errand->finished() && !platform::waits::resetsEnded()) {
    platform::waits::Wait wait(platform::waits::Wait::For::Reset);
    if (errand->waitFor(-1, wait) == platform::waits::Ready::Failed) break;
  }
  return errand->finished();
}

bool removeFile(const std::string& path, std::error_code& error) {
  auto outcome = std::make_shared<Outcome>();
  const bool ended = runRemoval([outcome, path] {
    hold(path);
    outcome->removed = std::filesystem::remove(path, outcome->error);
  });
  if (!ended) {
    error = std::make_error_code(std::errc::operation_in_progress);
    return false;
  }
  error = outcome->error;
  return outcome->removed;
}

std::uintmax_t removeTree(const std::string& path, std::error_code& error) {
  auto outcome = std::make_shared<Outcome>();
  const bool ended = runRemoval([outcome, path] {
    hold(path);
    outcome->count = std::filesystem::remove_all(path, outcome->error);
  });
  if (!ended) {
    error = std::make_error_code(std::errc::operation_in_progress);
    return 0;
  }
  error = outcome->error;
  return outcome->count;
}

}  // namespace platform
