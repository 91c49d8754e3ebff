#include "controls/editlistitem.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <initializer_list>

#include "common/boxservice.h"
#include "common/dialogunits.h"

CEditListItem::CEditListItem(QWidget* parent) : CRunDialog(parent) {
  setControlId(this, kDialogId);
  setWindowTitle(QStringLiteral("Edit"));
  setFixedSize(dlu::toPixels(186, 74));
  label_ = new QLabel(this);
  setControlId(label_, kLabel);
  label_->setGeometry(dlu::toPixels(7, 7, 172, 10));
  auto input = [this](int id) {
    auto* field = new QLineEdit(this);
    setControlId(field, id);
    field->setGeometry(dlu::toPixels(7, 22, 172, 14));
    field->hide();
    return field;
  };
  integer_ = input(kInteger);
  text_ = input(kText);
  real_ = input(kReal);
  choices_ = new QComboBox(this);
  setControlId(choices_, kChoices);
  choices_->setGeometry(dlu::toPixels(7, 22, 172, 14));  // the template's 60 is the drop-down's height
  choices_->hide();
  QPushButton* ok = addButton(QStringLiteral("OK"), win::IDOK, dlu::toPixels(40, 50, 50, 14));
  ok->setDefault(true);
  QPushButton* cancel = addButton(QStringLiteral("Cancel"), win::IDCANCEL, dlu::toPixels(96, 50, 50, 14));
  connect(ok, &QPushButton::clicked, this, &CEditListItem::OnOK);
  connect(cancel, &QPushButton::clicked, this, &CEditListItem::reject);
}

bool CEditListItem::Edit(EditRequest& request, QWidget* parent) {
  CEditListItem dialog(parent);
  dialog.m_request = request;
  if (dialog.DoModal() != win::IDOK) return false;
  request = dialog.m_request;
  return true;
}

void CEditListItem::OnInitDialog() {
  setWindowTitle(QString::fromLatin1(m_request.caption.c_str()));
  // A long caption ("Edit Report Summary Storage") widens the dialog so its title bar shows it
  // whole: the label and the inputs grow with it, the buttons stay centred.
  if (const int extra = rundialog::captionWidth(this) - width(); extra > 0) {
    setFixedWidth(width() + extra);
    for (QWidget* wide : std::initializer_list<QWidget*>{label_, integer_, text_, real_, choices_})
      wide->resize(wide->width() + extra, wide->height());
    for (QPushButton* button : findChildren<QPushButton*>()) button->move(button->x() + extra / 2, button->y());
  }
  label_->setText(m_strLabel);
  QWidget* shown = nullptr;
  switch (m_request.mode) {
    case typedrows::kInteger:
      integer_->setText(QString::number(m_request.value));
      shown = integer_;
      break;
    case typedrows::kText:
    case typedrows::kReal:
    case typedrows::kPassword:
      text_->setEchoMode(m_request.mode == typedrows::kPassword ? QLineEdit::Password : QLineEdit::Normal);
      text_->setText(QString::fromLatin1(m_request.text.c_str()));
      shown = text_;
      break;
    case typedrows::kChoice:
      shown = choices_;
      break;
    default:
      break;
  }
  if (!m_request.choices.empty()) {
    const editing::ChoiceList list = editing::listItemChoices(m_request.choices);
    entries_ = list.entries;
    choices_->clear();
    for (const std::string& entry : entries_) choices_->addItem(QString::fromLatin1(entry.c_str()));
    choices_->setCurrentIndex(list.selected);
  }
  if (shown) {
    shown->show();
    shown->setFocus();
  }
}

void CEditListItem::OnOK() {
  switch (m_request.mode) {
    case typedrows::kInteger: {
      bool number = false;
      const int value = integer_->text().trimmed().toInt(&number);
      if (!number) {
        AfxMessageBox(QStringLiteral("Please enter an integer."), win::MB_OK | win::MB_ICONEXCLAMATION);
        integer_->setFocus();
        return;
      }
      m_request.value = value;
      if (const auto refusal = editing::integerRangeRefusal(m_request.caption, value, m_request.range)) {
        AfxMessageBox(QString::fromLatin1(refusal->c_str()));
        integer_->setFocus();
        return;
      }
      break;
    }
    case typedrows::kReal: {
      const std::string typed = text_->text().toLatin1().toStdString();
      if (const auto refusal = editing::realRangeRefusal(m_request.caption, editing::listItemRealValue(typed),
                                                         m_request.realMinimum, m_request.realMaximum)) {
        AfxMessageBox(QString::fromLatin1(refusal->c_str()));
        text_->setFocus();
        text_->selectAll();
        return;
      }
      m_request.text = typed;
      break;
    }
    case typedrows::kText:
    case typedrows::kPassword:
      m_request.text = text_->text().toLatin1().toStdString();
      break;
    default:
      break;
  }
  const int chosen = choices_->currentIndex();
  if (!entries_.empty() && chosen >= 0) {
    m_request.text = entries_[static_cast<size_t>(chosen)];
    m_request.choices = editing::reorderedChoices(entries_, chosen);
  }
  done(win::IDOK);
}
