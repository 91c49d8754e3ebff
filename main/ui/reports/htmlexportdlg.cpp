#include "reports/htmlexportdlg.h"

#include <log4cxx/logger.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBrowser>
#include <QUrl>
#include <exception>

#include "DeviceSettings.h"
#include "HtmlExportGenerator.h"
#include "ResultFormatSettings.h"
#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/dialogunits.h"
#include "common/stationtext.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"

namespace htmlexportdlg {

log4cxx::LoggerPtr logger() { return log4cxx::Logger::getLogger("Menue"); }

// Runs a handler's work; a failure is logged and, for a standard exception, shown. The dialog stays.
template <class Work>
void guarded(QWidget* dialog, Work work) {
  try {
    work();
  } catch (const std::exception& e) {
    LOG4CXX_ERROR(logger(), e.what());
    MessageBox(dialog, QString::fromLocal8Bit(e.what()), stationCaption(), win::MB_ICONSTOP);
  } catch (...) {
    LOG4CXX_ERROR(logger(), "Unknown Exception");
  }
}

// A stored size is shown as it is; none shows "10".
void showSize(QComboBox* combo, const std::string& stored) {
  combo->setCurrentText(stored.empty() ? QStringLiteral("10") : stationtext::text(stored));
}

}  // namespace htmlexportdlg

CHtmlExport::CHtmlExport(QWidget* parent) : CRunDialog(parent) {
  setWindowTitle(QStringLiteral("HTML Format Settings"));
  setControlId(this, 233);
  resize(dlu::toPixels(480, 330));
  auto* pictureGroup = new QGroupBox(QStringLiteral("Picture"), this);
  pictureGroup->setGeometry(dlu::toPixels(7, 4, 200, 62));
  auto* pictureLabel = new QLabel(QStringLiteral("Picture Path:"), this);
  pictureLabel->setGeometry(dlu::toPixels(14, 16, 50, 10));
  m_picture = new QLineEdit(this);
  setControlId(m_picture, 1022);
  m_picture->setGeometry(dlu::toPixels(64, 14, 118, 12));
  connect(addButton(QStringLiteral("..."), 1284, dlu::toPixels(185, 14, 16, 12)), &QPushButton::clicked, this,
          &CHtmlExport::OnBrowsePicture);
  const char* alignTexts[] = {"Align Left", "Align Center", "Align Right"};
  for (int i = 0; i < 3; ++i) {
    m_align[i] = new QRadioButton(QString::fromLatin1(alignTexts[i]), this);
    setControlId(m_align[i], 1142 + i);
    m_align[i]->setGeometry(dlu::toPixels(14 + 62 * i, 34, 60, 10));
  }
  auto group = [this](const char* title, const QRect& geometry) {
    auto* box = new QGroupBox(QString::fromLatin1(title), this);
    box->setGeometry(geometry);
  };
  group("HeadLine", dlu::toPixels(7, 70, 200, 60));
  m_headlineSize = sizeCombo(1285, dlu::toPixels(60, 80, 40, 80));
  m_headline = textEdit(1286, dlu::toPixels(14, 96, 186, 30));
  group("Text Section", dlu::toPixels(7, 134, 200, 40));
  m_textSize = sizeCombo(1287, dlu::toPixels(60, 144, 40, 80));
  m_slim = new QCheckBox(QStringLiteral("Generate Slim export File"), this);
  setControlId(m_slim, 1282);
  m_slim->setGeometry(dlu::toPixels(14, 160, 120, 10));
  group("Header Text", dlu::toPixels(7, 178, 200, 60));
  m_headerSize = sizeCombo(1036, dlu::toPixels(60, 188, 40, 80));
  m_header = textEdit(1032, dlu::toPixels(14, 204, 186, 30));
  group("Footer Text", dlu::toPixels(7, 242, 200, 60));
  m_footerSize = sizeCombo(1037, dlu::toPixels(60, 252, 40, 80));
  m_footer = textEdit(1033, dlu::toPixels(14, 268, 186, 30));
  group("Preview", dlu::toPixels(212, 4, 261, 298));
  m_browser = new QTextBrowser(this);
  setControlId(m_browser, 1283);
  m_browser->setGeometry(dlu::toPixels(218, 14, 249, 282));
  m_browser->hide();
  m_preview = addButton(QStringLiteral("Preview"), 1127, dlu::toPixels(7, 310, 50, 14));
  connect(m_preview, &QPushButton::clicked, this, &CHtmlExport::OnPreview);
  QPushButton* ok = addButton(QStringLiteral("Ok"), 1125, dlu::toPixels(368, 310, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CHtmlExport::OnOk);
  connect(addButton(QStringLiteral("Cancel"), 1126, dlu::toPixels(423, 310, 50, 14)), &QPushButton::clicked, this,
          &CHtmlExport::OnCancel);
}

QComboBox* CHtmlExport::sizeCombo(int id, const QRect& geometry) {
  auto* label = new QLabel(QStringLiteral("Font Size: "), this);
  label->setGeometry(geometry.x() - dlu::toPixelsX(44), geometry.y() + 2, dlu::toPixelsX(42), dlu::toPixelsY(10));
  auto* combo = new QComboBox(this);
  setControlId(combo, id);
  combo->setEditable(true);
  combo->setGeometry(geometry.x(), geometry.y(), geometry.width(), dlu::toPixelsY(12));
  return combo;
}

QPlainTextEdit* CHtmlExport::textEdit(int id, const QRect& geometry) {
  auto* edit = new QPlainTextEdit(this);
  setControlId(edit, id);
  edit->setGeometry(geometry);
  return edit;
}

std::string CHtmlExport::settingsPath() const { return DeviceSettingsPath(); }

int CHtmlExport::alignment() const {
  for (int i = 0; i < 3; ++i)
    if (m_align[i]->isChecked()) return i;
  return 0;
}

void CHtmlExport::OnInitDialog() {
  htmlexportdlg::guarded(this, [this] { LoadSettings(); });
}

void CHtmlExport::LoadSettings() {
  for (QComboBox* combo : {m_headlineSize, m_textSize, m_headerSize, m_footerSize}) {
    combo->clear();
    for (int size = 5; size <= 12; ++size) combo->addItem(QString::number(size));
    combo->setCurrentIndex(0);
  }
  HtmlSettings settings;
  settings.alignment = alignment();
  settings.Load(settingsPath());
  m_picture->setText(stationtext::text(settings.picturePath));
  m_align[static_cast<size_t>(settings.alignment)]->setChecked(true);
  m_slim->setChecked(settings.slim);
  m_footer->setPlainText(stationtext::text(settings.footerText));
  m_headline->setPlainText(stationtext::text(settings.headlineText));
  m_header->setPlainText(stationtext::text(settings.headerText));
  htmlexportdlg::showSize(m_headlineSize, settings.headlineFontSize);
  htmlexportdlg::showSize(m_textSize, settings.textFontSize);
  htmlexportdlg::showSize(m_headerSize, settings.headerFontSize);
  htmlexportdlg::showSize(m_footerSize, settings.footerFontSize);
}

std::string CHtmlExport::SaveSettings() {
  HtmlSettings settings;
  settings.picturePath = stationtext::bytes(m_picture->text());
  settings.alignment = alignment();
  settings.headlineText = stationtext::bytes(m_headline->toPlainText());
  settings.headerText = stationtext::bytes(m_header->toPlainText());
  settings.footerText = stationtext::bytes(m_footer->toPlainText());
  settings.slim = m_slim->isChecked();
  settings.headlineFontSize = stationtext::bytes(m_headlineSize->currentText());
  settings.textFontSize = stationtext::bytes(m_textSize->currentText());
  settings.headerFontSize = stationtext::bytes(m_headerSize->currentText());
  settings.footerFontSize = stationtext::bytes(m_footerSize->currentText());
  return settings.Save(settingsPath()).value_or(std::string());
}

void CHtmlExport::OnOk() {
  htmlexportdlg::guarded(this, [this] {
    m_preview->setEnabled(true);
    const std::string failed = SaveSettings();
    if (!failed.empty()) {
      MessageBox(this,
                 QStringLiteral("The setting \"%1\" could not be saved in Config\\Settings.xml.")
                     .arg(stationtext::text(failed)),
                 stationCaption(), win::MB_ICONSTOP);
      return;
    }
    MessageBox(this, QStringLiteral("Settings are saved correctly"), stationCaption(), win::MB_ICONINFORMATION);
    done(win::IDOK);
  });
}

void CHtmlExport::OnCancel() { done(win::IDCANCEL); }

void CHtmlExport::OnBrowsePicture() {
  htmlexportdlg::guarded(this, [this] {
    FilePickRequest request;
    request.title = QStringLiteral("Open");
    request.startFile = m_picture->text();
    request.filter = qtFileFilter(QStringLiteral("Picture Files (*.bmp,*.jpg)|*.bmp;*.jpg||"));
    const QString chosen = boxService().pickFile(this, request);
    if (!chosen.isEmpty()) m_picture->setText(chosen);
  });
  // Relative names such as "Config/Settings.xml" count from the program folder.
  std::string program;
  GetAppDirectory(program);
  SetWorkingDirectory(program);
}

void CHtmlExport::OnPreview() {
  htmlexportdlg::guarded(this, [this] {
    static const char* const kAlign[] = {"left", "center", "right"};
    std::string program;
    GetAppDirectory(program);
    const std::string full = platform::resolvePath(program + "Config\\HtmlPreview.html");
    const std::string slimPage = platform::resolvePath(program + "Config\\SlimPreview.html");
    CHtmlExportGenerator generator(
        stationtext::bytes(m_picture->text()), kAlign[alignment()], stationtext::bytes(m_headline->toPlainText()),
        stationtext::bytes(m_headlineSize->currentText()), stationtext::bytes(m_textSize->currentText()),
        m_slim->isChecked(), stationtext::bytes(m_header->toPlainText()),
        stationtext::bytes(m_headerSize->currentText()), stationtext::bytes(m_footer->toPlainText()),
        stationtext::bytes(m_footerSize->currentText()), platform::resolvePath(program + "Config\\Template.txt"), full,
        slimPage);
    if (generator.Generate() == 1) {
      m_browser->show();
      m_browser->setSource(QUrl::fromLocalFile(QString::fromStdString(m_slim->isChecked() ? slimPage : full)));
    } else {
      MessageBox(this, QStringLiteral("Problems in generating html file"), stationCaption(), win::MB_ICONSTOP);
    }
  });
}
