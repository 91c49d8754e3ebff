#pragma once
#include <array>

#include "main/editing/measurementeditor.h"
#include "editor/stepfields.h"

class CNumericEdit;
class ListControl;
class PrintoutChecks;
class QComboBox;
class QLabel;

// The measurement step editor (dialog 219): up to three parameter slots under "Settings" and the
// group's measurements as a check list under "Measurements". A view of its form: the caller sets
// m_form, runs the dialog and after OK reads m_form back.
class CEditPrintout : public CStepEditorDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 219;
  static constexpr int kMeasurements = 1286;
  // The control ids of slot j (0-based): label static, value field, choice list, range static.
  struct SlotIds {
    int label, value, list, range;
  };
  static SlotIds slotIds(int slot);

  explicit CEditPrintout(QWidget* parent = nullptr);

  editing::MeasurementForm m_form;

  ListControl* list() const { return list_; }

 public slots:
  void OnClickList(int row);
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  struct Slot {
    QLabel* label;
    CNumericEdit* value;
    QComboBox* list;
    QLabel* range;
  };

  std::array<Slot, editing::kMeasurementSlots> slots_{};
  ListControl* list_;
  PrintoutChecks* checks_;
};
