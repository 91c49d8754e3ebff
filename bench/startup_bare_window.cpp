// The yardstick of startup_ratio: a bare Qt Widgets program whose one window has the size of
// Talvir3's main window and one text. It shows the window and runs until it is killed.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare window"));
  window.setCentralWidget(new QLabel(QStringLiteral("Talvir"), &window));
  window.resize(833, 630);
  window.show();
  return application.exec();
}
