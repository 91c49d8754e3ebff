#pragma once
#include <QDialog>
#include <QString>

class QPushButton;
class QRect;

// The base of the dialogs a running test opens. The caller sets the station's identifier text
// (shown after the fixed word of several captions; empty when none is set) and, while the compact
// window is open, that window: the dialogs centre on it then. DoModal initialises the dialog and
// runs it; Escape and the window's close command end it with IDCANCEL (2).
class CRunDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CRunDialog(QWidget* parent = nullptr);

  // Initialises the dialog (OnInitDialog) and runs it modally; gives the code it ended with.
  int DoModal();
  // As DoModal, but the owner's window stays usable while the dialog is open (the run panel's Stop
  // can be pressed): the dialog opens centred on its owner, or on the compact window when one is set.
  int DoModalBesideOwner();
  // Initialises the dialog and shows it modeless (the main window's "Phone Under Test" window).
  void ShowModeless();

  QString m_strIdentifier;
  QWidget* m_pCompactWindow = nullptr;

 public slots:
  void reject() override;

 protected:
  // Fills the controls from the members before the dialog is shown. A dialog without controls to
  // fill has nothing to do here, so the base does nothing.
  virtual void OnInitDialog() {}
  // Centres the dialog on the compact window when one is set; otherwise leaves its position to the
  // owner (Qt centres a dialog on its parent).
  void centreOnCompactWindow();
  // A push button with its control id.
  QPushButton* addButton(const QString& text, int id, const QRect& geometry);
};

namespace rundialog {
// The text as the dialogs show it: every "\n\r" becomes "\r\n" (the order the text controls expect).
QString swapLineEnds(const QString& text);
// The text for a Qt text control: CR LF pairs and single CRs become line feeds.
QString toDisplayLines(const QString& text);
// The width a title bar needs to show the dialog's caption whole: the caption in a title font
// (window managers draw it larger than the 8-point dialog font, and bold), the window icon and the
// three frame buttons.
int captionWidth(const QWidget* dialog);
}  // namespace rundialog
