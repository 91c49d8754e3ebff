// The coupling factor wizard's frame: its pages, the step switch, Back, Next, Enter, Save Values /
// Repeat and Cancel.
#include "coupling/couplingwizard.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <exception>

#include "BasicException.h"
#include "UserModelWriters.h"
#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/resources.h"
#include "coupling/couplingwizardpages.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"
#include "platform/profile/atomicfile.h"

CouplingWizardPages CCouplingWizard::s_pages;
CCouplingWizard* CCouplingWizard::s_open = nullptr;

namespace couplingwizardframe {

QString latin(const std::string& text) { return QString::fromLatin1(text.c_str()); }

// The catalogue's text, or nothing when calculate.ini cannot be read.
bool readCatalogue(std::string& text) {
  return platform::readWholeFile(platform::resolvePath(GetInitDataPath("calculate.ini")), text);
}

}  // namespace couplingwizardframe

CCouplingWizard::CCouplingWizard(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Coupling Factor Wizard"));
  setWindowIcon(iconResource(128));
  setFixedSize(dlu::toPixels(427, 268));
  title_ = new QLabel(QStringLiteral("Automatic Coupling Factor Calculator"), this);
  setControlId(title_, kTitle);
  QFont font = title_->font();
  font.setBold(true);
  font.setPointSize(font.pointSize() + 4);
  title_->setFont(font);
  title_->setGeometry(15, 8, 470, 26);
  enter_ = addButton(QString(), kEnter, QRect(0, 0, 1, 1));
  enter_->hide();
  const int buttonsY = height() - 40;
  back_ = addButton(QStringLiteral("<< Back"), kBack, QRect(width() - 420, buttonsY, 95, 26));
  next_ = addButton(QStringLiteral("Next >>"), kNext, QRect(width() - 320, buttonsY, 95, 26));
  save_ = addButton(QStringLiteral("Save Values"), kSaveValues, QRect(width() - 220, buttonsY, 95, 26));
  cancel_ = addButton(QStringLiteral("&Cancel"), kCancel, QRect(width() - 115, buttonsY, 95, 26));
  back_->hide();
  pictureButton_ = addButton(QString(), kPictureButton, QRect(15, buttonsY, 94, 25));
  pictureButton_->setFlat(true);
  pictureButton_->setIcon(QIcon(bitmapResource(resource::kBitmapLogo)));
  pictureButton_->setIconSize(QSize(94, 25));
  connect(back_, &QPushButton::clicked, this, &CCouplingWizard::OnBack);
  connect(next_, &QPushButton::clicked, this, &CCouplingWizard::OnNext);
  connect(enter_, &QPushButton::clicked, this, &CCouplingWizard::OnEnter);
  connect(save_, &QPushButton::clicked, this, &CCouplingWizard::OnSaveValues);
  connect(cancel_, &QPushButton::clicked, this, &CCouplingWizard::OnBnClickedCancel);
  model_.technologyText = [this] { return links.technologyText ? links.technologyText() : std::string(); };
  model_.productName = [this] { return links.productName ? links.productName() : std::string(); };
  model_.configuredCoupler = [this] { return links.configuredCoupler ? links.configuredCoupler() : std::string(); };
  model_.errorBox = [this](const std::string& text) { errorBox(text); };
}

CCouplingWizard::~CCouplingWizard() {
  if (s_open == this) {
    s_open = nullptr;
    s_pages = CouplingWizardPages();
  }
}

CCouplingWizard* CCouplingWizard::openWizard() { return s_open; }

int CCouplingWizard::DoModal() {
  const int result = CRunDialog::DoModal();
  destroyPages();
  return result;
}

// The pages go when the modal run is over, never under a measurement that still runs.
void CCouplingWizard::destroyPages() {
  for (QWidget* page : std::initializer_list<QWidget*>{s_pages.child1, s_pages.child2, s_pages.child3, s_pages.child4,
                                                       s_pages.child5, s_pages.child6, s_pages.child7})
    delete page;
  s_pages = CouplingWizardPages();
  if (s_open == this) s_open = nullptr;
}

void CCouplingWizard::errorBox(const std::string& text) {
  MessageBox(this, couplingwizardframe::latin(text), applicationCaption(), win::MB_OK | win::MB_ICONERROR);
}

void CCouplingWizard::OnInitDialog() {
  s_open = this;
  ended_ = false;
  measuring_ = false;
  s_pages.child1 = new CCouplingWizardChild1(*this, this);
  s_pages.child2 = new CCouplingWizardChild2(*this, this);
  s_pages.child3 = new CCouplingWizardChild3(*this, this);
  s_pages.child4 = new CCouplingWizardChild4(*this, this);
  s_pages.child5 = new CCouplingWizardChild5(*this, this);
  s_pages.child6 = new CCouplingWizardChild6(*this, this);
  s_pages.child7 = new CCouplingWizardChild7(*this, this);
  for (QWidget* page : std::initializer_list<QWidget*>{s_pages.child1, s_pages.child2, s_pages.child3, s_pages.child4,
                                                       s_pages.child5, s_pages.child6, s_pages.child7}) {
    page->setGeometry(15, 39, 600, page == s_pages.child3 ? 350 : 250);
    page->hide();
  }
  model_.averager.Reset();
  model_.InitCouplerPage();
  s_pages.child2->OnInitDialog();
  s_pages.child4->OnInitDialog();
  next_->setEnabled(true);
  LoadBandLists();
}

void CCouplingWizard::LoadBandLists() {
  if (links.openShieldBox) links.openShieldBox();
  std::string text;
  const bool read = couplingwizardframe::readCatalogue(text);
  if (!model_.LoadBandLists(read ? &text : nullptr)) return;
  s_pages.child1->fillLists();
  s_pages.child2->pushData();
  s_pages.child4->pushData();
  if (model_.addValues && model_.catalogue.branch == CatalogueBranch::GsmWcdmaLte) s_pages.child4->ShowPicture();
  SetWizardStep(0);
}

void CCouplingWizard::retrieveData() {
  if (!s_pages.child1 || s_open != this) return;
  s_pages.child1->retrieveData();
  s_pages.child2->retrieveData();
  s_pages.child3->retrieveData();
  s_pages.child4->retrieveData();
}

void CCouplingWizard::pushData() {
  if (!s_pages.child1 || s_open != this) return;
  s_pages.child2->pushData();
  s_pages.child3->pushData();
  s_pages.child4->pushData();
  s_pages.child5->pushData();
  s_pages.child6->pushData();
  s_pages.child7->pushData();
}

void CCouplingWizard::showPage(QWidget* page) {
  for (QWidget* each : std::initializer_list<QWidget*>{s_pages.child1, s_pages.child2, s_pages.child3, s_pages.child4,
                                                       s_pages.child5, s_pages.child6, s_pages.child7})
    each->setVisible(each == page);
}

void CCouplingWizard::SetWizardStep(int step) {
  if (s_open != this || !s_pages.child1) return;
  retrieveData();
  model_.step = step;
  switch (step) {
    case 0:
      back_->hide();
      save_->hide();
      s_pages.child1->SetPageMode(1);
      showPage(s_pages.child1);
      break;
    case 2:
      back_->show();
      s_pages.child2->PrepareCouplerPage();
      s_pages.child1->SetPageMode(2);
      showPage(s_pages.child1);
      break;
    case 4:
    case 5:
    case 6:
      back_->show();
      next_->show();
      save_->hide();
      if (step == 5) s_pages.child3->EnableBandClassFields();
      pushData();
      showPage(step == 4   ? static_cast<QWidget*>(s_pages.child2)
               : step == 5 ? static_cast<QWidget*>(s_pages.child3)
                           : s_pages.child4);
      break;
    case 7: {
      back_->hide();
      next_->hide();
      model_.progressCaption = model_.coupler.positionMode == 1 ? "Calculating Coupling Factors" : "Position Finding";
      s_pages.child5->pushData();
      showPage(s_pages.child5);
      if (!links.calculateCouplingLoss) break;
      measuring_ = true;
      try {
        links.calculateCouplingLoss();
      } catch (ProductModuleException* error) {
        measuring_ = false;
        OnBnClickedCancel();
        delete error;
        return;
      } catch (...) {
        measuring_ = false;
        throw;
      }
      measuring_ = false;
      return;  // the measurement has already moved the wizard on (or closed it)
    }
    case 8:
    case 9:
      back_->hide();
      next_->hide();
      save_->show();
      model_.saveCaptionRepeat = step == 9 && model_.factorsOutOfRange;
      save_->setText(model_.saveCaptionRepeat ? QStringLiteral("Repeat") : QStringLiteral("Save Values"));
      pushData();
      showPage(step == 8 ? static_cast<QWidget*>(s_pages.child7) : s_pages.child6);
      break;
    default:
      break;
  }
  update();
}

void CCouplingWizard::applyOutcome(const StepOutcome& outcome) {
  if (!outcome.refusal.empty()) errorBox(outcome.refusal);
  if (outcome.endOk) {
    retrieveData();
    endDialog(win::IDOK);
  } else if (outcome.endCancel) {
    endDialog(win::IDCANCEL);
  } else if (outcome.step >= 0) {
    pushData();
    SetWizardStep(outcome.step);
  }
}

void CCouplingWizard::OnBack() { applyOutcome(model_.Back()); }

void CCouplingWizard::OnNext() {
  retrieveData();
  applyOutcome(model_.Next());
}

void CCouplingWizard::OnEnter() {
  retrieveData();
  applyOutcome(model_.Enter());
}

void CCouplingWizard::OnSaveValues() {
  retrieveData();
  if (model_.saveCaptionRepeat) {
    applyOutcome(model_.Repeat());
    return;
  }
  if (links.clearFormerImei) links.clearFormerImei();
  if (!links.writer && !userWriters_) {
    std::string folder = GetCplDbPath("");
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    userWriters_ = std::make_unique<UserModelWriters>(folder);
  }
  applyOutcome(model_.SaveValues(links.writer ? *links.writer : *userWriters_));
}

void CCouplingWizard::endDialog(int result) {
  if (ended_) return;
  ended_ = true;
  model_.mode = 0;
  model_.averagingRunCount = 0;
  done(result);
}

void CCouplingWizard::Cancel() { endDialog(win::IDCANCEL); }

// Cancel while the measurement runs only asks for the user break: the measurement notices it at its
// next poll and ends itself (disconnect, reset) before the pages go.
void CCouplingWizard::OnBnClickedCancel() {
  try {
    if (model_.step == 7 && measuring_ && links.cancelMeasurement) links.cancelMeasurement();
    endDialog(win::IDCANCEL);
  } catch (std::exception* error) {
    MessageBox(this, QString::fromLocal8Bit(error->what()), stationCaption(), win::MB_OK | win::MB_ICONERROR);
    delete error;
  } catch (...) {
  }
}

void CCouplingWizard::reject() { OnBnClickedCancel(); }

void CCouplingWizard::closeEvent(QCloseEvent* event) {
  OnBnClickedCancel();
  event->accept();
}

void CCouplingWizard::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnEnter();
    return;
  }
  CRunDialog::keyPressEvent(event);
}
