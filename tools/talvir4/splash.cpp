#include "tools/talvir4/splash.h"

#include <unistd.h>

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/process/process.h"

namespace talvir4 {

QRegion makeRegion(const QImage& picture) {
  QRegion region;
  if (picture.isNull()) return region;
  const QRgb first = picture.pixel(0, 0);
  const QRgb key = qRgb(qRed(first) ^ 255, qGreen(first), qBlue(first));
  const int w = picture.width();
  const int h = picture.height();
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      while (x < w && (picture.pixel(x, y) & 0xffffff) == (key & 0xffffff)) ++x;
      if (x >= w) break;
      const int start = x;
      while (x < w && (picture.pixel(x, y) & 0xffffff) != (key & 0xffffff)) ++x;
      region += QRect(start, y, x - start, 1);
    }
  }
  return region;
}

QImage splashPicture() {
  // A key-coloured frame around a rounded panel; pixel (0, 0) is the key colour with its red
  // component inverted, so the frame is cut away.
  QImage image(480, 360, QImage::Format_RGB32);
  const QColor key(0, 128, 128);
  image.fill(key);
  image.setPixel(0, 0, qRgb(255, 128, 128));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(24, 52, 96));
  painter.drawRoundedRect(QRect(8, 8, 464, 344), 40, 40);
  painter.setPen(QColor(235, 235, 235));
  QFont font = painter.font();
  font.setPointSize(40);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(8, 8, 464, 260), Qt::AlignCenter, "Talvir");
  font.setPointSize(12);
  font.setBold(false);
  painter.setFont(font);
  painter.drawText(QRect(8, 240, 464, 80), Qt::AlignCenter, "Loading...");
  return image;
}

Splash::Splash(const QImage& picture, std::string folder, std::string program, int startedLimitMs, int missingLimitMs)
    : picture_(picture),
      folder_(std::move(folder)),
      program_(std::move(program)),
      startedLimitMs_(startedLimitMs),
      missingLimitMs_(missingLimitMs) {
  setWindowTitle("Talvir startup");
  setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(palette);
  setAutoFillBackground(true);
  setFixedSize(picture_.size());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  setMask(makeRegion(picture_));
  clock_.start();
  startTimer_.setSingleShot(true);
  connect(&startTimer_, &QTimer::timeout, this, [this] { startProgram(); });
  connect(&checkTimer_, &QTimer::timeout, this, [this] { check(); });
  startTimer_.start(100);
}

bool Splash::isProgramRunning(const std::string& program) {
  const auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  const std::string wanted = lower(program);
  for (const auto& process : platform::process::listProcesses())
    if (process.owner == geteuid() && lower(process.name).find(wanted) != std::string::npos) return true;
  return false;
}

void Splash::startProgram() {
  // Started from the splash's own folder, never from the current one.
  std::string path = folder_;
  if (!path.empty() && path.back() != '/') path += '/';
  path += program_;
  std::error_code ec;
  started_ = std::filesystem::is_regular_file(path, ec) && platform::process::startDetached(path, {});
  deadlineMs_ = clock_.elapsed() + (started_ ? startedLimitMs_ : missingLimitMs_);
  checkTimer_.start(400);
}

void Splash::check() {
  if (isProgramRunning(program_) || clock_.elapsed() >= deadlineMs_) {
    checkTimer_.stop();
    close();
    return;
  }
  checkTimer_.setInterval(250);
}

void Splash::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

void Splash::closeEvent(QCloseEvent* event) {
  startTimer_.stop();
  checkTimer_.stop();
  event->accept();
  if (onClosed) onClosed();
}

}  // namespace talvir4
