#pragma once
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <optional>

// A static text that behaves as a hyperlink: underlined text in a link colour that changes while the
// pointer is over it and after a successful visit, a hand cursor, a tool tip with the target, and
// a click that opens the target with the desktop's handler.
//
// The link is set up once the owner has given it its text and place: by PreSubclassWindow(), or
// when it is first shown. Until then the setters only store their values.
class CHyperLink : public QLabel {
  Q_OBJECT

 public:
  // Result of OpenTarget: above kOpenFailed means the target was opened.
  static constexpr int kOpenFailed = 32;
  // Show command handed to OpenTarget by a click.
  static constexpr int SW_SHOW = 5;

  explicit CHyperLink(QWidget* parent = nullptr);
  CHyperLink(const QString& text, QWidget* parent);

  void PreSubclassWindow();
  bool IsSetUp() const { return m_setUp; }

  void SetTarget(const QString& target);
  QString GetTarget() const { return m_target; }

  // An invalid hover colour stands for the palette's highlight colour.
  void SetLinkColors(const QColor& link, const QColor& visited, const QColor& hover = QColor());
  QColor GetLinkColor() const { return m_linkColor; }
  QColor GetVisitedColor() const { return m_visitedColor; }
  QColor GetHoverColor() const { return m_hoverColor; }
  // The colour the text is drawn in now: hover, else visited, else link.
  QColor currentTextColor() const;

  void SetVisited(bool visited = true);
  bool IsVisited() const { return m_visited; }
  bool IsPointerOver() const { return m_over; }

  // No cursor loads the default hand cursor.
  void SetHandCursor(const std::optional<QCursor>& cursor);
  std::optional<QCursor> GetHandCursor() const { return m_handCursor; }

  void SetUnderlined(bool underlined = true);
  bool IsUnderlined() const { return m_underlined; }

  void SetFitToText(bool fit = true);
  bool IsFitToText() const { return m_fitToText; }

  // Opens a web address, a mail address or a file with the desktop's handler. The result follows
  // the shell's convention: above 32 on success, else an error number (2 file not found, 3 path not
  // found, 31 no application for the target).
  static int OpenTarget(const QString& target, int showCommand);
  // The explanation shown for a failed opening.
  static QString OpenErrorText(int result);

 public slots:
  void OnClicked();

 protected:
  void showEvent(QShowEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void makeLinkFont();
  void applyColour();
  void applyCursor();
  void PositionWindow();

  QColor m_linkColor{0, 0, 238};
  QColor m_visitedColor{85, 26, 139};
  QColor m_hoverColor;
  bool m_over = false;
  bool m_visited = false;
  bool m_underlined = true;
  bool m_fitToText = true;
  bool m_setUp = false;
  QString m_target;
  std::optional<QCursor> m_handCursor;
};
