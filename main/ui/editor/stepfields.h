#pragma once
#include <QPushButton>
#include <QString>
#include <string>

class QWidget;

// What the step editors share: reading their number fields as the platform does (the whole text one
// number, C locale) and the question before a typed comma splits a step's field.
namespace stepfields {

bool readInteger(const QString& text, int& value);
bool readReal(const QString& text, double& value);

// Shows the platform's refusal of a field's text and puts the focus back on the field.
void refuse(QWidget* owner, const QString& text, QWidget* field);

// True when the text holds no comma or the user keeps it; false (the caller returns to the field)
// after No.
bool keepComma(QWidget* owner, const QString& text);

}  // namespace stepfields

#include "run/rundialog.h"

class QLabel;
class QPushButton;

// The frame every step editor window shares: its control id and title, the "Description" group
// at the top with the static 1273, and the OK and Cancel row (Cancel rejects, OK calls the
// dialog's own check).
class CStepEditorDialog : public CRunDialog {
  Q_OBJECT

 public:
  static constexpr int kDescription = 1273;

 protected:
  // Sizes and rectangles in dialog units.
  CStepEditorDialog(QWidget* parent, int dialogId, const QString& title, int width, int height);
  // The group spans the dialog's width from the top, the given height.
  void addDescription(int groupHeight);
  // OK (with its text) and Cancel centred at the given top; OK runs the slot.
  template <typename Dialog>
  void addOkCancel(const QString& okText, int top, void (Dialog::*onOk)()) {
    connect(addOkCancelButtons(okText, top), &QPushButton::clicked, static_cast<Dialog*>(this), onOk);
  }
  void setDescription(const std::string& text);

 private:
  QPushButton* addOkCancelButtons(const QString& okText, int top);

  int widthUnits_;
  QLabel* description_ = nullptr;
};
