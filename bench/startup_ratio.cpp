// Start-up of Talvir3 beside a bare Qt window, as the ratio of the two in one run:
//   startup_ratio [--rounds N] [--stage DIR] [--verbose]
// Runs under an X server (xvfb-run -a). Makes a demonstration station (the T610 over TCP against the
// simulated test set served by this program) in a temporary folder from the staged program folder
// of this build (or DIR, another build's), then starts the bare window program and the station's
// Talvir3 in turn, N rounds (15 unless named) after one unmeasured round of each. Each start is
// timed from just before the process is spawned to the MapNotify of its first top-level window (a
// child of the root window whose _NET_WM_PID is the process), seen through SubstructureNotify on the
// root window; the process is killed once its window is mapped. Prints each program's median and
// the ratio Talvir3 / bare window. Everything either program writes (its home, caches, the registry
// file, its output) stays in the temporary folder, which is removed at the end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "demostation.h"
#include "scpisim.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The longest one start may take before the run fails.
constexpr auto kStartLimit = std::chrono::seconds(30);

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "talvir-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class Display {
 public:
  Display() {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_))
      throw std::runtime_error("no X server (DISPLAY); run under xvfb-run -a");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask));
    if (error) {
      free(error);
      throw std::runtime_error("cannot watch the root window");
    }
    pidAtom_ = atom("_NET_WM_PID");
  }
  ~Display() { xcb_disconnect(connection_); }

  // Waits for the MapNotify of a top-level window of the process; returns when it came, or nothing
  // when the process ended first or the limit passed.
  std::optional<Clock::time_point> waitForMap(pid_t pid, Clock::time_point deadline, std::string* title) {
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const Clock::time_point at = Clock::now();
        std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, &free);
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (map->event != root_ || map->override_redirect) continue;
        if (windowPid(map->window) != static_cast<uint32_t>(pid)) continue;
        if (title) *title = windowTitle(map->window);
        return at;
      }
      if (xcb_connection_has_error(connection_)) throw std::runtime_error("the X connection broke");
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return std::nullopt;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::min<long long>(left, 50)));
    }
  }

  // Drops the events the last start left (its windows' unmapping and destruction).
  void drain() {
    xcb_aux_sync();
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) free(event);
  }

 private:
  void xcb_aux_sync() { free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
    if (!reply) throw std::runtime_error(std::string("no atom ") + name);
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
  }

  uint32_t windowPid(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    uint32_t pid = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
      std::memcpy(&pid, xcb_get_property_value(reply), 4);
    free(reply);
    return pid;
  }

  std::string windowTitle(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    std::string title;
    if (reply && reply->format == 8)
      title.assign(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    free(reply);
    return title;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = 0;
};

// The environment both programs start with: this one with the home, the configuration and cache
// folders and the registry file in the temporary folder, on the X server.
std::vector<std::string> childEnvironment(const fs::path& folder) {
  const fs::path home = folder / "home";
  fs::create_directories(home);
  std::vector<std::string> own = {
      "HOME=" + home.string(),
      "XDG_CONFIG_HOME=" + (home / ".config").string(),
      "XDG_CACHE_HOME=" + (home / ".cache").string(),
      "XDG_DATA_HOME=" + (home / ".local/share").string(),
      "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
      "TALVIR_REGISTRY_FILE=" + (folder / "registry").string(),
      "QT_QPA_PLATFORM=xcb",
  };
  fs::create_directories(folder / "runtime");
  fs::permissions(folder / "runtime", fs::perms::owner_all);
  std::vector<std::string> env = own;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    const bool replaced = std::any_of(own.begin(), own.end(), [&](const std::string& o) { return o.rfind(name, 0) == 0; });
    if (!replaced && name != "QT_QPA_GENERIC_PLUGINS=") env.push_back(entry);
  }
  return env;
}

struct Program {
  std::string name;
  std::string path;
  std::vector<double> ms;
};

// One start: spawn, wait for the window, kill. Returns the time to the mapped window in ms.
double startOnce(Display& display, const Program& program, std::vector<std::string>& env, const fs::path& log,
                 bool verbose) {
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program.path;
  char* argv[] = {path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  display.drain();
  pid_t pid = 0;
  const Clock::time_point start = Clock::now();
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + path + ": " + std::strerror(rc));
  std::string title;
  const std::optional<Clock::time_point> mapped = display.waitForMap(pid, start + kStartLimit, &title);
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!mapped)
    throw std::runtime_error(program.name + " showed no window (it ended or took too long); see " + log.string());
  const double ms = std::chrono::duration<double, std::milli>(*mapped - start).count();
  if (verbose) std::printf("  %-12s %7.1f ms  window \"%s\"\n", program.name.c_str(), ms, title.c_str());
  return ms;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int usage() {
  std::fprintf(stderr, "usage: startup_ratio [--rounds N] [--stage DIR] [--verbose]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  bool verbose = false;
  fs::path stage = TALVIR_STAGE;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
      if (rounds < 1) return usage();
    } else if (arg == "--stage" && i + 1 < argc) {
      stage = argv[++i];
    } else if (arg == "--verbose") {
      verbose = true;
    } else {
      return usage();
    }
  }
  try {
    Display display;
    TempFolder folder;
    sim::TestSet testSet("T610");
    sim::TcpServer server(testSet);
    demo::Setup setup;
    setup.port = server.port();
    const fs::path station = folder.path() / "station";
    demo::prepareStation(stage, station, setup, false);
    std::vector<std::string> env = childEnvironment(folder.path());
    const fs::path log = folder.path() / "output.txt";

    Program bare{"bare window", BARE_WINDOW, {}};
    Program talvir{"Talvir3", (station / "Talvir3").string(), {}};
    // The first start of each pays for caches the later ones find warm (fonts, the station's files).
    startOnce(display, bare, env, log, verbose);
    startOnce(display, talvir, env, log, verbose);
    for (int round = 0; round < rounds; ++round) {
      if (verbose) std::printf("round %d\n", round + 1);
      Program& first = round % 2 ? talvir : bare;
      Program& second = round % 2 ? bare : talvir;
      first.ms.push_back(startOnce(display, first, env, log, verbose));
      second.ms.push_back(startOnce(display, second, env, log, verbose));
    }
    const double bareMs = median(bare.ms);
    const double talvirMs = median(talvir.ms);
    std::printf("process start to main window mapped, median of %d rounds\n", rounds);
    std::printf("  bare window  %7.1f ms\n", bareMs);
    std::printf("  Talvir3      %7.1f ms\n", talvirMs);
    std::printf("  ratio        %7.2fx\n", talvirMs / bareMs);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startup_ratio: %s\n", e.what());
    return 1;
  }
}
