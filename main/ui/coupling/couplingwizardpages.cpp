// The wizard's input pages: bands and features, coupling method, calculation type, name and picture.
#include "coupling/couplingwizardpages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/boxservice.h"
#include "common/dialogunits.h"
#include "common/picture.h"
#include "common/resources.h"
#include "controls/tooltiplistctrl.h"
#include "coupling/couplingwizard.h"
#include "filehelpers.h"
#include "platform/fs/paths.h"

namespace couplingpages {

// Each byte becomes the character with the same code, so Latin-1 text survives the round trip
// through bytes(). Reading through c_str() ends the text at the first zero byte.
QString latin(const std::string& text) { return QString::fromLatin1(text.c_str()); }
// The way back from a control to the model. Characters outside Latin-1 have no byte here and are
// lost or replaced.
std::string bytes(const QString& text) { return text.toLatin1().toStdString(); }

// Hands back the same pointer with its concrete type, so a control can be created, numbered and
// stored in one expression.
template <class T>
T* withId(T* widget, int id) {
  setControlId(widget, id);
  return widget;
}

QLabel* wrappedLabel(QWidget* parent, int id, const QRect& geometry) {
  auto* label = withId(new QLabel(parent), id);
  label->setWordWrap(true);
  label->setGeometry(geometry);
  return label;
}

// A one-column check-box list without header, as wide as the list.
void prepareCheckList(ListControl& list, const QRect& geometry) {
  list.setGeometry(geometry);
  // The first argument clears the view-type bits before the second adds the report view, so no
  // earlier view type stays mixed in.
  list.ModifyStyle(ListControl::LVS_TYPEMASK, ListControl::LVS_REPORT | ListControl::LVS_SINGLESEL |
                                                  ListControl::LVS_NOCOLUMNHEADER | ListControl::LVS_SHOWSELALWAYS);
  list.SetExtendedStyle(ListControl::LVS_EX_CHECKBOXES | ListControl::LVS_EX_FULLROWSELECT);
  // The column is 24 narrower than the list: 226 for the band list of 250, 171 for the feature
  // list of 195.
  list.InsertColumn(0, QString(), ListControl::LVCFMT_LEFT, geometry.width() - 24);
}

// The pictures folder (program folder + "Data\CPL_DB\Pictures").
std::string picturesFolder() {
  // "Data" is appended without a separator, so the folder from GetAppDirectory has to end with
  // one. The result keeps its backslashes; callers pass it through platform::resolvePath before
  // touching the disk.
  std::string folder;
  GetAppDirectory(folder);
  return folder + "Data\\CPL_DB\\Pictures";
}

}  // namespace couplingpages

// Both lists start at the same place, because the page serves two steps and SetPageMode shows one
// of them at a time. They stay empty until fillLists is called.
CCouplingWizardChild1::CCouplingWizardChild1(CCouplingWizard& wizard, QWidget* parent)
    : QWidget(parent), wizard_(wizard) {
  setControlId(this, kDialogId);
  title_ = couplingpages::wrappedLabel(this, kListTitle, QRect(10, 5, 240, 20));
  bands_ = couplingpages::withId(new CToolTipListCtrl(this), kBands);
  couplingpages::prepareCheckList(*bands_, QRect(10, 28, 250, 215));
  features_ = couplingpages::withId(new ListControl(this), kFeatures);
  couplingpages::prepareCheckList(*features_, QRect(10, 28, 195, 215));
  instruction_ = couplingpages::wrappedLabel(this, kInstruction, QRect(280, 35, 310, 60));
  second_ = couplingpages::wrappedLabel(this, kSecondInstruction, QRect(280, 105, 310, 50));
  hint_ = couplingpages::wrappedLabel(this, kWcdmaHint, QRect(220, 165, 370, 50));
  connect(bands_, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& index) { OnClickBandList(index.row()); });
}

// Rows are inserted in catalogue order, so row i stands for entry i. retrieveData relies on this
// when it copies the ticks back, so sorting or filtering the rows would put ticks on the wrong
// entries.
void CCouplingWizardChild1::fillLists() {
  bands_->DeleteAllItems();
  features_->DeleteAllItems();
  const BandCatalogue& catalogue = wizard_.model().catalogue;
  for (size_t i = 0; i < catalogue.bands.size(); ++i) {
    const int row = bands_->InsertItem(static_cast<int>(i), couplingpages::latin(catalogue.bands[i].text));
    if (!catalogue.bands[i].toolTip.empty())
      bands_->SetCellToolTip(row, 0, couplingpages::latin(catalogue.bands[i].toolTip));
    bands_->SetCheck(row, catalogue.bands[i].ticked);
  }
  for (size_t i = 0; i < catalogue.features.size(); ++i) {
    const int row = features_->InsertItem(static_cast<int>(i), couplingpages::latin(catalogue.features[i].text));
    features_->SetCheck(row, catalogue.features[i].ticked);
  }
}

void CCouplingWizardChild1::retrieveData() {
  BandCatalogue& catalogue = wizard_.model().catalogue;
  // Bounded by the catalogue and by the rows shown: while the list is still empty nothing is
  // copied, and the ticks already set in the catalogue survive.
  for (size_t i = 0; i < catalogue.bands.size() && static_cast<int>(i) < bands_->GetItemCount(); ++i)
    catalogue.bands[i].ticked = bands_->GetCheck(static_cast<int>(i));
  for (size_t i = 0; i < catalogue.features.size() && static_cast<int>(i) < features_->GetItemCount(); ++i)
    catalogue.features[i].ticked = features_->GetCheck(static_cast<int>(i));
}

// A TETRA model takes one band: the clicked row keeps its tick, the others lose theirs.
void CCouplingWizardChild1::OnClickBandList(int row) {
  CouplingWizardModel& model = wizard_.model();
  // rfind with position 0 is a prefix test: a technology text beginning with "TETRA" matches, one
  // that has it further on does not. Outside modes 2 and 4 several bands may stay ticked.
  if (!((model.mode == 2 || model.mode == 4) && model.Technology().rfind("TETRA", 0) == 0)) return;
  // The clicked row is left as the click made it, so unticking it leaves no band selected at all.
  for (int other = 0; other < bands_->GetItemCount(); ++other)
    if (other != row) bands_->SetCheck(other, false);
}

// Switches the shared page between bands and features; a value other than 1 or 2 changes nothing.
// The feature list is narrower, so the texts beside it move left from 280 to 220.
void CCouplingWizardChild1::SetPageMode(int mode) {
  if (mode == 1) {
    bands_->show();
    features_->hide();
    hint_->hide();
    instruction_->move(280, 35);
    second_->move(280, 105);
    title_->setText(QStringLiteral("Bands"));
    instruction_->setText(
        QStringLiteral("Please select all frequency bands and systems which are supported by the "
                       "mobile phone for the coupling factor calculation."));
    second_->setText(QStringLiteral("For measuring coupling factors a golden mobile should be used."));
  } else if (mode == 2) {
    bands_->hide();
    features_->show();
    // This is the wizard's own mode from the model, not the page mode passed in: the WCDMA hint
    // appears in wizard mode 1 only.
    hint_->setVisible(wizard_.model().mode == 1);
    instruction_->move(220, 35);
    second_->move(220, 105);
    hint_->move(220, 165);
    title_->setText(QStringLiteral("Features"));
    instruction_->setText(QStringLiteral("Please select all available features for the connected phone."));
    second_->setText(QStringLiteral("The entries are stored in the phone information database."));
    hint_->setText(QStringLiteral(
        "Please select 'WCDMA loop back mode 1' or 'WCDMA Speech call' only if default CPL procedure fails."));
  }
}

CCouplingWizardChild2::CCouplingWizardChild2(CCouplingWizard& wizard, QWidget* parent)
    : QWidget(parent), wizard_(wizard) {
  setControlId(this, kDialogId);
  auto* kindGroup = new QButtonGroup(this);
  int y = 5;
  // The array index, the entry in CouplerKinds() and the id in the button group are all the same
  // kind number, which is also what the model stores.
  for (size_t kind = 0; kind < kinds_.size(); ++kind) {
    const CouplerKindInfo& info = CouplerKinds()[kind];
    kinds_[kind] = couplingpages::withId(new QRadioButton(QLatin1String(info.caption), this), info.id);
    kindGroup->addButton(kinds_[kind], static_cast<int>(kind));
    // clicked comes from the user and not from setChecked, so pushData can tick a radio button
    // without running this handler again.
    connect(kinds_[kind], &QRadioButton::clicked, this, [this, kind] { OnClickKind(static_cast<int>(kind)); });
  }
  // Standard kinds and the TETRA kinds share their places; which are shown depends on the mode.
  const int order[] = {0, 1, 2, 3, 7, 4, 8, 9};
  // Rows are 23 apart from y = 5: kind 0 at 5, kind 3 at 74, then kind 7 at 97, kind 4 at 120, and
  // kind 9 last at 166. That leaves y at 189 for the note below the list.
  for (int kind : order) {
    kinds_[static_cast<size_t>(kind)]->setGeometry(10, y, 300, 22);
    y += 23;
  }
  // Kinds 5 and 6 lie exactly over kinds 0 and 1. pushData never shows both pairs together.
  kinds_[5]->setGeometry(10, 5, 300, 22);
  kinds_[6]->setGeometry(10, 28, 300, 22);
  (new QLabel(QStringLiteral("(Please select under Configuration - Coupler: User Connection to use these values)"),
              this))
      ->setGeometry(10, y, 590, 20);
  positionGroup_ = couplingpages::withId(new QGroupBox(this), kPositionGroup);
  positionGroup_->setGeometry(320, 0, 275, 185);
  question_ = couplingpages::wrappedLabel(this, kQuestion, QRect(330, 20, 255, 65));
  // A group of its own keeps these two radio buttons exclusive between themselves; without it they
  // would compete with other radio buttons of the same parent.
  auto* positionModes = new QButtonGroup(this);
  automatic_ = couplingpages::withId(new QRadioButton(QStringLiteral("Automatic Position Finding"), this), kAutomatic);
  manual_ = couplingpages::withId(new QRadioButton(QStringLiteral("Manual Position Setting"), this), kManual);
  positionModes->addButton(automatic_, 0);
  positionModes->addButton(manual_, 1);
  automatic_->setGeometry(330, 90, 250, 22);
  manual_->setGeometry(330, 115, 250, 22);
  positions_ = couplingpages::withId(new QComboBox(this), kPositions);
  // The order matters: the model stores the index, and with "No positioning used" first the index
  // is also the position number.
  positions_->addItems({QStringLiteral("No positioning used"), QStringLiteral("1"), QStringLiteral("2"),
                        QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
  positions_->setGeometry(345, 145, 160, 24);
  letters_ = couplingpages::withId(new QComboBox(this), kLetters);
  letters_->addItems(
      {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
  letters_->setGeometry(515, 145, 60, 24);
  tabletGroup_ = couplingpages::withId(new QGroupBox(this), kTabletGroup);
  tabletGroup_->setGeometry(320, 190, 275, 58);
  tabletHint_ = couplingpages::wrappedLabel(this, kTabletHint, QRect(330, 196, 260, 32));
  tabletHint_->setText(
      QStringLiteral("Select below option for tablets which doesn't have an option to pick up GSM "
                     "voice call."));
  tablet_ = couplingpages::withId(new QCheckBox(QStringLiteral("Tablet with no GSM voice Capability"), this), kTablet);
  tablet_->setGeometry(330, 227, 260, 20);
  // The instruction controls use the same area as the question text; pushData shows each by its
  // own flag from the model.
  instructionLabel_ = couplingpages::wrappedLabel(this, kInstructionLabel, QRect(330, 20, 250, 20));
  instructionLabel_->setText(QStringLiteral("Instructions:"));
  instruction_ = couplingpages::withId(new QLineEdit(this), kInstruction);
  instruction_->setGeometry(330, 42, 255, 24);
  // The limit also cuts text set by pushData, and the next retrieveData then takes the shortened
  // text into the model.
  instruction_->setMaxLength(140);
  // Take back, change, show: pushData rewrites the whole page, so without the retrieveData before
  // it the list choices and the typed instruction would fall back to the model's older values.
  connect(automatic_, &QRadioButton::clicked, this, [this] {
    retrieveData();
    wizard_.model().ClickAutomatic();
    pushData();
  });
  connect(manual_, &QRadioButton::clicked, this, [this] {
    retrieveData();
    wizard_.model().ClickManual();
    pushData();
  });
  // The box has already flipped by itself, so only the model is told. The call passes no state,
  // which means box and model must agree beforehand; pushData sees to that by setting the box from
  // the model.
  connect(tablet_, &QCheckBox::clicked, this, [this] { wizard_.model().ToggleTablet(); });
}

void CCouplingWizardChild2::OnInitDialog() { pushData(); }

void CCouplingWizardChild2::OnClickKind(int kind) {
  retrieveData();
  wizard_.model().ClickKind(kind);
  pushData();
}

// Lets the model adjust the coupler settings and then redraws. The controls are read first, so
// choices made earlier on this page take part and are not overwritten.
void CCouplingWizardChild2::PrepareCouplerPage() {
  retrieveData();
  wizard_.model().PrepareCouplerPage();
  pushData();
}

void CCouplingWizardChild2::pushData() {
  const CouplerPage& page = wizard_.model().coupler;
  for (size_t kind = 0; kind < kinds_.size(); ++kind) {
    const bool tetraKind = kind == 5 || kind == 6;
    const bool standardKind = kind <= 3 || kind == 7;
    // With TETRA kinds shown, 4, 5, 6, 8 and 9 are visible; otherwise 0 to 4 and 7 to 9. Kinds 4,
    // 8 and 9 therefore appear in both cases and need places of their own.
    kinds_[kind]->setVisible(page.tetraKinds ? !standardKind : !tetraKind);
  }
  // The array has ten buttons; a kind outside 0 to 9 leaves the current selection as it is.
  if (page.kind >= 0 && page.kind < 10) kinds_[static_cast<size_t>(page.kind)]->setChecked(true);
  positionGroup_->setTitle(couplingpages::latin(page.groupCaption));
  question_->setText(couplingpages::latin(page.question));
  for (QWidget* control : std::initializer_list<QWidget*>{positionGroup_, question_, automatic_, manual_, positions_})
    control->setVisible(page.positionControlsShown);
  // The letters need both flags: hiding the position controls hides them too, whatever
  // letterListShown says.
  letters_->setVisible(page.positionControlsShown && page.letterListShown);
  (page.positionMode == 0 ? automatic_ : manual_)->setChecked(true);
  automatic_->setEnabled(page.automaticEnabled);
  positions_->setEnabled(page.positionListEnabled);
  letters_->setEnabled(page.letterListEnabled);
  positions_->setCurrentIndex(page.positionIndex);
  letters_->setCurrentIndex(page.letterIndex);
  for (QWidget* control : std::initializer_list<QWidget*>{tabletGroup_, tabletHint_, tablet_})
    control->setVisible(page.tabletOptionShown);
  // The box states the opposite of the model's flag: ticked means no GSM voice, so gsmVoice = true
  // clears it.
  tablet_->setChecked(!page.gsmVoice);
  instructionLabel_->setVisible(page.instructionShown);
  instruction_->setVisible(page.instructionShown);
  instruction_->setText(couplingpages::latin(page.instructionText));
}

// Reads only the two lists and the instruction. Kind, position mode and the tablet option reach
// the model through their click handlers, so ticking those buttons from code does not change it.
void CCouplingWizardChild2::retrieveData() {
  CouplerPage& page = wizard_.model().coupler;
  // A combo box without a selection gives -1, and pushData passes the same value back to clear it
  // again.
  page.positionIndex = positions_->currentIndex();
  page.letterIndex = letters_->currentIndex();
  page.instructionText = couplingpages::bytes(instruction_->text());
}

CCouplingWizardChild3::CCouplingWizardChild3(CCouplingWizard& wizard, QWidget* parent)
    : QWidget(parent), wizard_(wizard) {
  setControlId(this, kDialogId);
  auto* types = new QButtonGroup(this);
  couplerOnly_ = couplingpages::withId(new QRadioButton(QStringLiteral("Coupler only"), this), kCouplerOnly);
  cable_ = couplingpages::withId(new QRadioButton(QStringLiteral("Cable + Coupler"), this), kCableAndCoupler);
  types->addButton(couplerOnly_, 0);
  types->addButton(cable_, 1);
  couplerOnly_->setGeometry(10, 5, 200, 22);
  cable_->setGeometry(220, 5, 200, 22);
  (new QLabel(QStringLiteral("MAX TX Power [dBm]"), this))->setGeometry(130, 40, 150, 20);
  (new QLabel(QStringLiteral("Channel Sensitivity [dBm]"), this))->setGeometry(300, 40, 180, 20);
  const char* const classes[] = {"US800", "USPCS", "NMT 450", "KPCS", "AWS", "IMT2000"};
  // One index links the caption, both control ids and the model's arrays. For i = 2 that is "NMT
  // 450" with ids 1217 and 1220 at y = 129, so a new class must take the same place in all of
  // them.
  for (size_t i = 0; i < 6; ++i) {
    const int y = 65 + static_cast<int>(i) * 32;
    (new QLabel(QLatin1String(classes[i]), this))->setGeometry(10, y, 110, 24);
    power_[i] = couplingpages::withId(new QDoubleSpinBox(this), kMaxTxPower[i]);
    // A spin box clamps what it is given: a model value of 60 shows as 50.0, and the next
    // retrieveData writes 50.0 back into the model. The sensitivity range works the same way.
    power_[i]->setRange(0.0, 50.0);
    sensitivity_[i] = couplingpages::withId(new QDoubleSpinBox(this), kSensitivity[i]);
    sensitivity_[i]->setRange(-120.0, -25.0);
    for (QDoubleSpinBox* box : {power_[i], sensitivity_[i]}) {
      // Values are rounded to one decimal when set, so 23.46 comes back from the control as 23.5.
      box->setDecimals(1);
      // The C locale keeps the point as decimal separator whatever the system's regional settings
      // are.
      box->setLocale(QLocale::c());
      box->setReadOnly(true);
    }
    power_[i]->setGeometry(130, y, 110, 24);
    sensitivity_[i]->setGeometry(300, y, 110, 24);
  }
  // The fields are read before the type changes, so values typed so far are in the model when
  // pushData redraws all twelve fields.
  connect(couplerOnly_, &QRadioButton::clicked, this, [this] {
    retrieveData();
    wizard_.model().ChooseCouplerOnly();
    pushData();
  });
  connect(cable_, &QRadioButton::clicked, this, [this] {
    retrieveData();
    wizard_.model().ChooseCableAndCoupler();
    pushData();
  });
  // The model's values from the start: every step switch takes the fields back into it.
  pushData();
}

// The model decides which band classes may be edited, and pushData turns that into read-only
// states. Reading the fields first keeps what was typed into them.
void CCouplingWizardChild3::EnableBandClassFields() {
  retrieveData();
  wizard_.model().EnableBandClassFields();
  pushData();
}

void CCouplingWizardChild3::pushData() {
  const CalculationPage& page = wizard_.model().calculation;
  (page.calculationType == 0 ? couplerOnly_ : cable_)->setChecked(true);
  for (size_t i = 0; i < 6; ++i) {
    power_[i]->setValue(page.maxTxPower[i]);
    sensitivity_[i]->setValue(page.sensitivity[i]);
    // editable is the opposite of read-only. A locked field still shows its value and is still
    // read by retrieveData.
    power_[i]->setReadOnly(!page.editable[i]);
    sensitivity_[i]->setReadOnly(!page.editable[i]);
  }
}

// The calculation type is not read here; the radio buttons' click handlers are what bring it into
// the model.
void CCouplingWizardChild3::retrieveData() {
  CalculationPage& page = wizard_.model().calculation;
  for (size_t i = 0; i < 6; ++i) {
    page.maxTxPower[i] = power_[i]->value();
    page.sensitivity[i] = sensitivity_[i]->value();
  }
}

CCouplingWizardChild4::CCouplingWizardChild4(CCouplingWizard& wizard, QWidget* parent)
    : QWidget(parent), wizard_(wizard) {
  setControlId(this, kDialogId);
  (new QLabel(QStringLiteral("Name"), this))->setGeometry(10, 10, 80, 22);
  name_ = couplingpages::withId(new QLineEdit(this), kName);
  name_->setGeometry(95, 10, 280, 24);
  (new QLabel(QStringLiteral("Picture"), this))->setGeometry(10, 45, 80, 22);
  picture_ = couplingpages::withId(new QLineEdit(this), kPicture);
  picture_->setGeometry(95, 45, 240, 24);
  auto* browse = couplingpages::withId(new QPushButton(QStringLiteral("..."), this), kBrowse);
  browse->setGeometry(340, 45, 35, 24);
  display_ = couplingpages::withId(new QLabel(this), kDisplay);
  display_->setGeometry(420, 10, 145, 180);
  display_->setAlignment(Qt::AlignCenter);
  connect(browse, &QPushButton::clicked, this, &CCouplingWizardChild4::OnBrowse);
  // textEdited comes from typing only, so setText in pushData does not lead back here. Each edit
  // of the name also takes the picture field along, since retrieveData reads both.
  connect(name_, &QLineEdit::textEdited, this, [this] { retrieveData(); });
}

// Has to run once the model holds its presets: nameEnabled is applied here and not in pushData, so
// a later change of that flag would not reach the field.
void CCouplingWizardChild4::OnInitDialog() {
  pushData();
  name_->setEnabled(wizard_.model().nameEnabled);
  ShowPicture();
}

void CCouplingWizardChild4::ShowPicture() {
  const std::string text = wizard_.model().pictureText;
  // A bare file name is looked up in the pictures folder, while text with either kind of slash is
  // used as a path as it stands: "phone.bmp" gets the folder in front, "C:\pics\phone.bmp" does
  // not.
  const bool folderPart = text.find('\\') != std::string::npos || text.find('/') != std::string::npos;
  const std::string path = folderPart ? text : couplingpages::picturesFolder() + "\\" + text;
  const QString resolved = QString::fromStdString(platform::resolvePath(path));
  // Empty text, a missing file and a folder all lead to the default picture. The flag, which
  // showsDefaultPicture reports, is judged by the file's presence and not by whether it could be
  // loaded.
  defaultPicture_ = text.empty() || !QFileInfo(resolved).isFile();
  display_->setPixmap(defaultPicture_ ? bitmapResource(resource::kBitmapNoPhone)
                                      : LoadFittedPicture(resolved, 145, 180, resource::kBitmapNoPhone));
}

void CCouplingWizardChild4::OnBrowse() {
  // Takes typed text into the model before the dialog opens; otherwise the pushData at the end
  // would undo an unsaved name.
  retrieveData();
  FilePickRequest request;
  request.title = QStringLiteral("Open");
  request.startFolder = QString::fromStdString(platform::resolvePath(couplingpages::picturesFolder()));
  request.filter = QStringLiteral(
      "Supported files (*.bmp *.jpg *.gif);;BMP - Windows Bitmap (*.bmp);;JPG/JPEG - JPG "
      "Files (*.jpg *.jpeg);;GIF - Compuserve GIF (*.gif)");
  const QString chosen = boxService().pickFile(this, request);
  // An empty result means no file was chosen; the picture on display and the model's text stay.
  if (chosen.isEmpty()) return;
  const QFileInfo info(chosen);
  const QString folder = QString::fromStdString(platform::resolvePath(couplingpages::picturesFolder()));
  // A file directly in the pictures folder is stored by name alone, which ShowPicture completes
  // again later. A file anywhere else, subfolders included, keeps its full path, whose slashes
  // tell ShowPicture not to add the folder.
  wizard_.model().pictureText = info.absolutePath() == QFileInfo(folder).absoluteFilePath()
                                    ? couplingpages::bytes(info.fileName())
                                    : couplingpages::bytes(chosen);
  ShowPicture();
  pushData();
}

void CCouplingWizardChild4::pushData() {
  name_->setText(couplingpages::latin(wizard_.model().nameText));
  picture_->setText(couplingpages::latin(wizard_.model().pictureText));
}

// Stores the text only; it neither checks that the picture exists nor redraws it. A typed picture
// name appears when ShowPicture is next called.
void CCouplingWizardChild4::retrieveData() {
  wizard_.model().nameText = couplingpages::bytes(name_->text());
  wizard_.model().pictureText = couplingpages::bytes(picture_->text());
}
