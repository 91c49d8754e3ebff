#pragma once
#include <QElapsedTimer>
#include <QImage>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

// The start-up splash: a borderless window shaped like its picture that starts the main program
// from its own folder and closes once a process of it runs, or at a time limit.
namespace talvir4 {

// The region of the picture's pixels that differ from the key colour: the colour of pixel (0, 0)
// with its red component inverted. Built from one rectangle per run of such pixels on each line.
QRegion makeRegion(const QImage& picture);

// The splash picture drawn by the program itself.
QImage splashPicture();

class Splash : public QWidget {
 public:
  // program: the main program's file name in folder; limits in milliseconds after the start
  // (startedLimitMs when it was started, missingLimitMs when the file was missing).
  Splash(const QImage& picture, std::string folder, std::string program = "Talvir3", int startedLimitMs = 60000,
         int missingLimitMs = 10000);

  // Called when the window closes.
  std::function<void()> onClosed;
  bool started() const { return started_; }

  // True when a process of the same user runs whose executable name contains the program's name,
  // compared without regard to case.
  static bool isProgramRunning(const std::string& program);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void startProgram();
  void check();

  QImage picture_;
  std::string folder_;
  std::string program_;
  int startedLimitMs_;
  int missingLimitMs_;
  qint64 deadlineMs_ = 0;
  bool started_ = false;
  QElapsedTimer clock_;
  QTimer startTimer_;
  QTimer checkTimer_;
};

}  // namespace talvir4
