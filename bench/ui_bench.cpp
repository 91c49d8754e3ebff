// Start-up of the main window: from constructing it on a station's program folder to the first
// shown and painted window, in-process on the offscreen platform, beside a bare Qt window shown and
// painted the same way in the same run. Reports both times and their ratio; the main window should
// be up within 300 ms.
#include <benchmark/benchmark.h>
#include <log4cxx/logger.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "common/boxservice.h"
#include "frame/menuedlg.h"
#include "platform/fs/programfolder.h"

namespace fs = std::filesystem;

namespace uibench {

QApplication& application() {
  static int argc = 1;
  static char name[] = "talvir_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

double elapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// A window of the main window's size with one text, shown and painted.
double showBareWindow() {
  const auto start = std::chrono::steady_clock::now();
  {
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Talvir"), &window));
    window.resize(833, 630);
    window.show();
    QCoreApplication::processEvents();
  }
  return elapsedMs(start);
}

double showMainWindow() {
  const auto start = std::chrono::steady_clock::now();
  {
    CMenueDlg window(FrameParts::thisBuild());
    window.OnInitDialog();
    QCoreApplication::processEvents();
  }
  return elapsedMs(start);
}

}  // namespace uibench

static void BM_MainWindowStartup(benchmark::State& state) {
  uibench::application();
  const fs::path folder = fs::temp_directory_path() / ("talvir-bench-ui-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::copy(fs::path(UI_FIXTURES) / "station", folder, fs::copy_options::recursive);
  platform::setProgramFolder(folder);
  setenv("TALVIR_REGISTRY_FILE", (folder / "registry").c_str(), 1);
  log4cxx::Logger::getLogger("Menue")->setLevel(log4cxx::Level::getWarn());
  RecordingBoxService boxes;
  BoxServiceScope scope(boxes);
  // The first window of a process pays for fonts and styles once: the main window's first start is
  // reported on its own, then both kinds are measured warm.
  const double cold = uibench::showMainWindow();
  uibench::showBareWindow();
  double bare = 0;
  double main = 0;
  for (auto _ : state) {
    const double b = uibench::showBareWindow();
    const double m = uibench::showMainWindow();
    bare += b;
    main += m;
    state.SetIterationTime(m / 1000.0);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cold_main_window_ms"] = cold;
  state.counters["bare_window_ms"] = bare / n;
  state.counters["main_window_ms"] = main / n;
  state.counters["ratio"] = main / bare;
  platform::setProgramFolder({});
  fs::remove_all(folder);
}
BENCHMARK(BM_MainWindowStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
