#pragma once
#include <array>
#include <string>

#include "run/rundialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTextBrowser;

// "HTML Format Settings" (dialog 233): the HTML result page's picture, headline, header and footer
// texts, font sizes and slim page, kept in Config\Settings.xml. "Preview" renders the sample result
// text Config\Template.txt with the values shown; "Ok" saves and closes only after a complete save.
class CHtmlExport : public CRunDialog {
  Q_OBJECT

 public:
  explicit CHtmlExport(QWidget* parent = nullptr);

  void LoadSettings();
  // The first key that could not be saved; empty after a complete save.
  std::string SaveSettings();

  QTextBrowser* browser() const { return m_browser; }

 public slots:
  void OnOk();
  void OnCancel();
  void OnBrowsePicture();
  void OnPreview();

 protected:
  void OnInitDialog() override;

 private:
  QComboBox* sizeCombo(int id, const QRect& geometry);
  QPlainTextEdit* textEdit(int id, const QRect& geometry);
  int alignment() const;
  std::string settingsPath() const;

  QLineEdit* m_picture;
  std::array<QRadioButton*, 3> m_align{};
  QComboBox *m_headlineSize, *m_textSize, *m_headerSize, *m_footerSize;
  QPlainTextEdit *m_headline, *m_header, *m_footer;
  QCheckBox* m_slim;
  QPushButton* m_preview;
  QTextBrowser* m_browser;
};
