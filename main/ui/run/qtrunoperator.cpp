#include "run/qtrunoperator.h"

#include <log4cxx/logger.h>

#include <QTimer>

#include "common/boxservice.h"
#include "common/stationtext.h"
#include "controls/dirdialog.h"
#include "platform/waits/onewait.h"
#include "run/picturedialogs.h"
#include "run/promptdialogs.h"
#include "x2t/tech2test.h"

namespace qtrunoperator {

unsigned iconStyle(RunOperator::Icon icon) {
  switch (icon) {
    case RunOperator::Icon::Information:
      return win::MB_ICONINFORMATION;
    case RunOperator::Icon::Error:
    case RunOperator::Icon::Stop:
      return win::MB_ICONSTOP;
    case RunOperator::Icon::Warning:
      return win::MB_ICONWARNING;
  }
  return 0;
}

log4cxx::LoggerPtr logger() {
  static log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("Menue");
  return logger;
}

}  // namespace qtrunoperator

QtRunOperator::QtRunOperator(RunDialogHost host) : host_(std::move(host)) {}

template <typename Dialog>
void QtRunOperator::prepare(Dialog& dialog) const {
  dialog.m_strIdentifier = host_.identifierText ? host_.identifierText() : QString();
  dialog.m_pCompactWindow = host_.compactWindow ? host_.compactWindow() : nullptr;
}

void QtRunOperator::messageBox(const std::string& text, Icon icon) {
  boxService().messageBox(host_.mainWindow, stationtext::text(text), stationCaption(),
                          win::MB_OK | qtrunoperator::iconStyle(icon));
}

bool QtRunOperator::okCancelBox(const std::string& text) {
  return boxService().messageBox(host_.mainWindow, stationtext::text(text), stationCaption(),
                                 win::MB_OKCANCEL | win::MB_ICONERROR) == win::IDOK;
}

int QtRunOperator::decisionBox(const std::string& text, bool messageOnly, const std::string& leftLabel,
                               const std::string& rightLabel) {
  CDecisionDlg dialog(host_.mainWindow);
  prepare(dialog);
  dialog.m_strText = stationtext::text(text);
  dialog.m_bInfoOnly = messageOnly;
  dialog.m_strYesText = stationtext::text(leftLabel);
  dialog.m_strNoText = stationtext::text(rightLabel);
  dialog.DoModal();
  return dialog.m_nResult;
}

bool QtRunOperator::yesNoQuestion(const std::string& text) {
  return boxService().messageBox(host_.mainWindow, stationtext::text(text), stationCaption(),
                                 win::MB_YESNO | win::MB_ICONQUESTION) == win::IDYES;
}

int QtRunOperator::decision3Box(const std::string& text, const std::string& leftLabel, const std::string& middleLabel,
                                const std::string& rightLabel) {
  CDecisionDlg3Btn dialog(host_.mainWindow);
  prepare(dialog);
  dialog.m_strText = stationtext::text(text);
  dialog.m_strLeftText = stationtext::text(leftLabel);
  dialog.m_strMiddleText = stationtext::text(middleLabel);
  dialog.m_strRightText = stationtext::text(rightLabel);
  dialog.DoModal();
  return dialog.m_nResult;
}

RunOperator::Input QtRunOperator::inputBox(const std::string& prompt, const std::string& lastValue, bool password) {
  // What is typed is handed back only; it is never logged (it may be a password).
  Input input;
  if (!lastValue.empty() && !password) {
    CMsgRetryDlg dialog(host_.mainWindow);
    prepare(dialog);
    dialog.m_strPrompt = stationtext::text(prompt);
    const int result = dialog.DoModal();
    if (result == win::IDOK) {
      input.button = Input::Button::Ok;
      input.text = stationtext::bytes(dialog.m_strInput);
    } else if (result == CMsgRetryDlg::kLastValue) {
      input.button = Input::Button::LastValue;
    }
    return input;
  }
  CMsgDlg dialog(host_.mainWindow);
  prepare(dialog);
  dialog.m_strPrompt = stationtext::text(prompt);
  dialog.m_bPassword = password;
  if (dialog.DoModal() == win::IDOK) {
    input.button = Input::Button::Ok;
    input.text = stationtext::bytes(dialog.m_strInput);
  }
  return input;
}

RunOperator::Input QtRunOperator::programInputBox(const std::string& prompt, bool password,
                                                  const std::function<bool()>& ended) {
  Input input;
  if (ended()) return input;
  CMsgDlg dialog(host_.mainWindow);
  prepare(dialog);
  dialog.m_strPrompt = stationtext::text(prompt);
  dialog.m_bPassword = password;
  // The Stop pressed meanwhile (on the run panel, or by the window's close) ends the dialog: its
  // answer would not be taken.
  QTimer watch;
  watch.setInterval(platform::waits::kSliceMs);
  QObject::connect(&watch, &QTimer::timeout, &dialog, [&dialog, &ended] {
    if (ended()) dialog.done(win::IDCANCEL);
  });
  watch.start();
  if (dialog.DoModalBesideOwner() == win::IDOK && !ended()) {
    input.button = Input::Button::Ok;
    input.text = stationtext::bytes(dialog.m_strInput);
  }
  return input;
}

int QtRunOperator::listBox(const std::string& prompt, const std::vector<std::string>& entries) {
  CListBoxMsg dialog(host_.mainWindow);
  prepare(dialog);
  dialog.m_strPrompt = stationtext::text(prompt);
  dialog.m_szEntries.reserve(entries.size());
  for (const std::string& entry : entries) dialog.m_szEntries.push_back(stationtext::text(entry));
  if (dialog.DoModalBesideOwner() != win::IDOK) return -1;
  return dialog.m_nResult - 1;
}

std::optional<std::string> QtRunOperator::assignBox(const std::string& tac, const std::vector<std::string>& choices,
                                                    const std::string& models, const std::string& pictures) {
  if (!host_.assignDialog) {
    LOG4CXX_WARN(qtrunoperator::logger(), "No TAC assignment dialog available; assignment of " << tac << " skipped");
    return std::nullopt;
  }
  return host_.assignDialog(tac, choices, models, pictures);
}

std::optional<RunOperator::TechAssignment> QtRunOperator::techAssignBox(const std::string& fileName,
                                                                        const std::string& title,
                                                                        const std::string& scopeText,
                                                                        const std::string& systems) {
  CTech2Test dialog(host_.mainWindow);
  prepare(dialog);
  dialog.m_strUsedFile = stationtext::text(fileName);
  dialog.m_strKindLabel = stationtext::text(title);
  dialog.m_strScope = stationtext::text(scopeText);
  dialog.m_strSystems = stationtext::text(systems);
  if (dialog.DoModal() != win::IDOK) return std::nullopt;
  return TechAssignment{stationtext::bytes(dialog.m_strSystems), stationtext::bytes(dialog.m_strScript)};
}

int QtRunOperator::imeiCompareBox(const std::string& phoneImei, const std::string& scannedImei,
                                  const std::string& message) {
  CIMEICompare dialog(host_.mainWindow);
  prepare(dialog);
  dialog.m_strPhoneImei = stationtext::text(phoneImei);
  dialog.m_strScannedImei = stationtext::text(scannedImei);
  if (!message.empty()) dialog.m_strMessage = stationtext::text(message);
  return dialog.DoModalBesideOwner();
}

std::string QtRunOperator::folderBox(const std::string& prompt, const std::string& initialFolder) {
  CDirDialog chooser;
  chooser.m_prompt = stationtext::text(prompt);
  chooser.m_selectedFolder = stationtext::text(initialFolder);
  chooser.m_ownerStaysUsable = true;
  if (!chooser.DoBrowse(host_.mainWindow)) return std::string();
  return stationtext::bytes(chooser.m_path);
}

void QtRunOperator::missingOptionBox(const std::string& option, const std::string& instrument,
                                     const std::string& serialNumber) {
  CMissingOptions dialog(host_.mainWindow);
  prepare(dialog);
  dialog.m_strOptions = stationtext::text(option);
  dialog.m_strInstrument = stationtext::text(instrument);
  dialog.m_strSerialNumber = stationtext::text(serialNumber);
  dialog.DoModal();
}

void QtRunOperator::pictureBox(const Pictures& request) {
  PictureRequest shown;
  shown.pictureList = stationtext::text(request.picture);
  shown.secondPicture = stationtext::text(request.secondPicture);
  shown.text = stationtext::text(request.text);
  shown.instruction = stationtext::text(request.secondText);
  switch (request.kind) {
    case Pictures::Kind::Single: {
      CBmpDlg dialog(host_.mainWindow);
      prepare(dialog);
      dialog.m_request = shown;
      dialog.DoModal();
      break;
    }
    case Pictures::Kind::Two: {
      CBmp2Dlg dialog(host_.mainWindow);
      prepare(dialog);
      dialog.m_request = shown;
      dialog.DoModal();
      break;
    }
    case Pictures::Kind::Instruction: {
      CBmpUserInstDlg dialog(host_.mainWindow);
      prepare(dialog);
      dialog.m_request = shown;
      dialog.DoModal();
      break;
    }
    case Pictures::Kind::InstructionCompact: {
      CBmpUserInstCompact dialog(host_.mainWindow);
      prepare(dialog);
      dialog.m_request = shown;
      dialog.DoModal();
      break;
    }
  }
}
