#include "controls/hyperlink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QUrl>

#include "controls/messagebeep.h"

CHyperLink::CHyperLink(QWidget* parent) : CHyperLink(QString(), parent) {}

CHyperLink::CHyperLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // A static text sits at the top left of its rectangle unless its owner aligns it otherwise.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setAutoFillBackground(false);
  setTextFormat(Qt::PlainText);
  setMouseTracking(true);
  applyColour();
}

void CHyperLink::PreSubclassWindow() {
  if (m_setUp) return;
  if (m_target.isEmpty()) m_target = text();
  if (text().isEmpty()) setText(m_target);
  Q_ASSERT(!m_target.isEmpty());
  m_setUp = true;
  makeLinkFont();
  PositionWindow();
  if (!m_handCursor) SetHandCursor(std::nullopt);
  setToolTip(m_target);
  applyColour();
}

void CHyperLink::showEvent(QShowEvent* event) {
  PreSubclassWindow();
  QLabel::showEvent(event);
}

void CHyperLink::SetTarget(const QString& target) {
  m_target = target;
  if (m_setUp) {
    PositionWindow();
    setToolTip(m_target);
  }
}

void CHyperLink::SetLinkColors(const QColor& link, const QColor& visited, const QColor& hover) {
  m_linkColor = link;
  m_visitedColor = visited;
  m_hoverColor = hover;
  if (m_setUp) applyColour();
}

QColor CHyperLink::currentTextColor() const {
  if (m_over) return m_hoverColor.isValid() ? m_hoverColor : palette().color(QPalette::Highlight);
  return m_visited ? m_visitedColor : m_linkColor;
}

void CHyperLink::SetVisited(bool visited) {
  m_visited = visited;
  if (m_setUp) applyColour();
}

void CHyperLink::SetHandCursor(const std::optional<QCursor>& cursor) {
  m_handCursor = cursor ? cursor : std::optional<QCursor>(QCursor(Qt::PointingHandCursor));
  applyCursor();
}

void CHyperLink::SetUnderlined(bool underlined) {
  m_underlined = underlined;
  if (m_setUp) {
    makeLinkFont();
    update();
  }
}

void CHyperLink::SetFitToText(bool fit) {
  m_fitToText = fit;
  if (m_setUp) PositionWindow();
}

void CHyperLink::makeLinkFont() {
  QFont linkFont = font();
  linkFont.setUnderline(m_underlined);
  setFont(linkFont);
}

void CHyperLink::applyColour() {
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, currentTextColor());
  setPalette(colours);
  update();
}

void CHyperLink::applyCursor() {
  if (m_handCursor)
    setCursor(*m_handCursor);
  else
    unsetCursor();
}

void CHyperLink::PositionWindow() {
  if (!m_fitToText) return;
  QRect rect = geometry();
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(text());
  const int textHeight = metrics.height();
  const Qt::Alignment align = alignment();
  if (align & Qt::AlignVCenter)
    rect.adjust(0, (rect.height() - textHeight) / 2, 0, -((rect.height() - textHeight) / 2));
  rect.setHeight(textHeight);
  if (align & Qt::AlignHCenter) {
    const int dx = (rect.width() - textWidth) / 2;
    rect.setLeft(rect.left() + dx);
    rect.setWidth(textWidth);
  } else if (align & Qt::AlignRight) {
    rect.setLeft(rect.right() + 1 - textWidth);
  } else {
    rect.setWidth(textWidth);
  }
  setGeometry(rect);
}

void CHyperLink::mouseMoveEvent(QMouseEvent* event) {
  const bool inside = rect().contains(event->position().toPoint());
  if (!m_over && inside) {
    m_over = true;
    applyColour();
    repaint();
  } else if (m_over && !inside) {
    m_over = false;
    applyColour();
    repaint();
  }
  QLabel::mouseMoveEvent(event);
}

void CHyperLink::leaveEvent(QEvent* event) {
  if (m_over) {
    m_over = false;
    applyColour();
  }
  QLabel::leaveEvent(event);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) OnClicked();
}

void CHyperLink::OnClicked() {
  const int result = OpenTarget(m_target, SW_SHOW);
  m_visited = result > kOpenFailed;
  if (m_visited) {
    SetVisited();
    return;
  }
  applyColour();
  controls::exclamationBeep();
  QMessageBox box(QMessageBox::Warning, QApplication::applicationName(),
                  QStringLiteral("Unable to open hyperlink:\n\n") + OpenErrorText(result), QMessageBox::Ok, this);
  box.exec();
}

int CHyperLink::OpenTarget(const QString& target, int /*showCommand: the desktop decides*/) {
  const QUrl url = QUrl::fromUserInput(target, QDir::currentPath());
  if (!url.isValid()) return 2;
  if (url.isLocalFile()) {
    const QFileInfo file(url.toLocalFile());
    if (!file.exists()) return file.dir().exists() ? 2 : 3;
  }
  return QDesktopServices::openUrl(url) ? kOpenFailed + 1 : 31;
}

QString CHyperLink::OpenErrorText(int result) {
  switch (result) {
    case 0:
      return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2:
      return QStringLiteral("The specified file was not found.");
    case 3:
      return QStringLiteral("The specified path was not found.");
    case 5:
      return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8:
      return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
      return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26:
      return QStringLiteral("A sharing violation occurred. ");
    case 27:
      return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
      return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29:
      return QStringLiteral("The DDE transaction failed.");
    case 30:
      return QStringLiteral(
          "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.");
    case 31:
      return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32:
      return QStringLiteral("The specified dynamic-link library was not found.");
    default:
      return QStringLiteral("Unknown Error (%1) occurred.").arg(result);
  }
}
