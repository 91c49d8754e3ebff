#include <QCheckBox>
#include <QFileInfo>
#include <chrono>
#include <thread>

#include "common/boxservice.h"
#include "common/dialoghelpers.h"
#include "common/stationtext.h"
#include "editor/edittestscript.h"
#include "editor/steplistctrl.h"
#include "editor/tabtesteditor.h"
#include "main/editing/scriptfiles.h"
#include "main/editing/stepcatalogue.h"
#include "main/editing/steplines.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"
#include "platform/waits/waits.h"
#include "scrambler.h"

namespace tabtesteditorscript {

const QString kScriptFilter = QStringLiteral("Script File (*.rbt) |*.rbt||");

}  // namespace tabtesteditorscript

int CTabTestEditor::box(const QString& text, unsigned style) { return MessageBox(this, text, stationCaption(), style); }

// --- Editing one step.

void CTabTestEditor::OnDblclkStepList() {
  const int row = stepList_->GetNextItem(-1, ListControl::LVNI_SELECTED);
  if (row >= 0) {
    editing::StepEditContext context{m_categories, *dialogs_, *this};
    if (editing::editStepRow(context, static_cast<int16_t>(row))) MarkScriptModified();
  }
  FitColumnWidths();
}

void CTabTestEditor::OnRdblclkStepList() {
  const int row = stepList_->GetNextItem(-1, ListControl::LVNI_SELECTED);
  if (row >= 0) {
    editing::StepEditContext context{m_categories, *dialogs_, *this};
    if (editing::editWholeStepRow(context, static_cast<int16_t>(row))) MarkScriptModified();
  }
  FitColumnWidths();
}

bool CTabTestEditor::OnKeydownStepList(int key, Qt::KeyboardModifiers modifiers) {
  const bool control = modifiers & Qt::ControlModifier;
  bool changed = true;
  if (control && key == Qt::Key_C) {
    stepList_->CopySelection();
    changed = false;
  } else if (control && key == Qt::Key_V) {
    stepList_->PasteRows();
  } else if (control && key == Qt::Key_X) {
    stepList_->CutSelection();
  } else if (control) {
    return false;
  } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    stepList_->DeleteSelection();
  } else if (key == Qt::Key_Insert) {
    stepList_->PasteRows();
  } else if (key == Qt::Key_F7) {
    OnEnableDisableSteps();
    return true;
  } else if (key == Qt::Key_F8) {
    stepList_->MoveSelectionUp();
  } else if (key == Qt::Key_F9) {
    stepList_->MoveSelectionDown();
  } else {
    return false;
  }
  if (changed) MarkScriptModified();
  FitColumnWidths();
  return true;
}

// --- Loading.

void CTabTestEditor::OnLoadTestScript() {
  QString title;
  const QString path =
      BrowseOpenFile(QStringLiteral("Load Test Script..."), QString(), QString(), tabtesteditorscript::kScriptFilter,
                     title, stationtext::text(editing::defaultScriptFolder()));
  if (path.isEmpty()) return;
  m_strScriptPath = path;
  LoadScriptFile(path);
}

void CTabTestEditor::LoadScriptFile(const QString& path) {
  stepList_->DeleteAllItems();
  m_strFileTitle = QFileInfo(path).fileName();
  m_strScriptName = m_strFileTitle;
  showScriptName();
  std::string bytes;
  if (platform::readWholeFile(platform::resolvePath(stationtext::bytes(path)), bytes)) {
    int row = 0;
    for (const std::string& line : editing::textLines(bytes)) stepList_->InsertItem(row++, stationtext::text(line));
    ConvertScriptToNewStandard();
  } else {
    box(QStringLiteral("The system cannot find ") + m_strFileTitle + QStringLiteral("    "), win::MB_ICONSTOP);
    m_strFileTitle.clear();
  }
  FitColumnWidths();
}

void CTabTestEditor::ConvertScriptToNewStandard() {
  std::string stored;
  m_bConvertConfirmed = false;
  if (!platform::readWholeFile(editing::editorDataPath("commands.ini"), stored)) return;
  const editing::StepConversion conversion(descrambleTextLines(stored));
  std::vector<std::string> rows = stepRows();
  conversion.convertRows(rows, [this] {
    m_bConvertConfirmed =
        box(QString::fromLatin1(editing::kConvertQuestion), win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
    return m_bConvertConfirmed;
  });
  for (size_t row = 0; row < rows.size(); ++row)
    if (rows[row] != rowText(static_cast<int>(row))) setRowText(static_cast<int>(row), rows[row]);
}

// --- Compile and Save.

bool CTabTestEditor::readErrorTexts() {
  m_errorTexts.clear();
  std::string bytes;
  if (!platform::readWholeFile(editing::editorDataPath("Checkerroreng.ini"), bytes)) return false;
  m_errorTexts = editing::textLines(bytes);
  return true;
}

bool CTabTestEditor::checkStepOrder(const std::vector<std::string>& rows) {
  const int mode = editing::stepOrderMode(rows);
  if (mode == 0) return true;
  for (size_t row = 0; row < rows.size(); ++row) {
    selectOnly(stepList_, static_cast<int>(row));
    std::this_thread::sleep_for(std::chrono::milliseconds(platform::scaledWaitMs(13)));
    const int result = m_checker.CheckStepOrder(rows[row], mode);
    if (result != 0 &&
        box(stationtext::text(editing::stepOrderQuestion(m_errorTexts, result)), win::MB_YESNO) != win::IDYES)
      return false;
    repaint();
  }
  return true;
}

void CTabTestEditor::OnCompileAndSave() {
  const std::vector<std::string> rows = stepRows();
  if (rows.empty()) {
    m_strScriptName.clear();
    showScriptName();
    return;
  }
  // The run reads lines in pieces of 2,047 characters: a longer step would run as two steps.
  const int overlong = editing::firstOverlongRow(rows);
  if (overlong >= 0) {
    selectOnly(stepList_, overlong);
    box(QStringLiteral("Step %1 is longer than %2 characters and cannot be saved.    ")
            .arg(overlong + 1)
            .arg(editing::kMaxStepLength),
        win::MB_ICONSTOP);
    return;
  }
  if (!readErrorTexts()) box(QStringLiteral("Cannot find ErrorFile"), win::MB_ICONSTOP);
  m_checker.ResetStepOrderFlags();
  stepList_->ModifyStyle(0, ListControl::LVS_SINGLESEL);
  const bool checked = checkStepOrder(rows);
  stepList_->ModifyStyle(ListControl::LVS_SINGLESEL, 0);
  if (!checked) return;

  QString fileName;
  QString path = BrowseSaveFile(QStringLiteral("Save Test Script as..."), m_strFileTitle, QStringLiteral(".rbt"),
                                tabtesteditorscript::kScriptFilter, fileName, m_strScriptPath);
  if (path.isEmpty()) return;
  path = stationtext::text(editing::lowerCaseFileName(stationtext::bytes(path)));
  fileName = fileName.toLower();
  const std::string rbt = stationtext::bytes(path);
  const std::string rbe = saveEncrypted_->isChecked() ? editing::protectedTwinPath(rbt) : std::string();
  if (QFileInfo::exists(stationtext::text(platform::resolvePath(rbt))) &&
      box(QStringLiteral("File already exists. Overwrite it?   "), win::MB_YESNO) != win::IDYES)
    return;
  std::string failed;
  if (!editing::writeScriptFiles(rows, rbt, rbe, failed)) {
    box(QStringLiteral("The file ") + stationtext::text(failed) + QStringLiteral(" cannot be written.    "),
        win::MB_ICONSTOP);
    return;
  }
  m_strFileTitle = fileName;
  m_strScriptName = m_strFileTitle;
  showScriptName();
}
