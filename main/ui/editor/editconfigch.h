#pragma once
#include "main/editing/channelconfigeditor.h"
#include "editor/stepfields.h"

class CNumericEdit;
class QComboBox;
class QLabel;

// The channel-configuration step editor (dialog 189): the channel list with its channel number,
// the MS levels, the BS level and the timeslot, shown as the word needs them. A view of its form:
// the caller sets m_form, runs the dialog and after OK reads m_form back.
class CEditConfigCH : public CStepEditorDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 189;
  static constexpr int kChannelLabel = 2142, kChannelList = 1165, kNumberLabel = 2143,
                       kNumberField = 1166, kMsLevel13Label = 1167, kMsLevel13Field = 1169, kTimeslotList = 1174,
                       kMsLevel24Label = 1171, kMsLevel24Field = 1173, kBsLevelLabel = 1168, kBsLevelField = 1023;

  explicit CEditConfigCH(QWidget* parent = nullptr);

  editing::ChannelConfigForm m_form;

 public slots:
  void OnSelchangeChannel(int entry);
  void OnSelchangeTimeslot(int entry);
  void OnOK();

 protected:
  void OnInitDialog() override;

 private:
  QLabel* channelLabel_;
  QComboBox* channelList_;
  QLabel* numberLabel_;
  CNumericEdit* numberField_;
  QLabel* ms13Label_;
  CNumericEdit* ms13Field_;
  QComboBox* timeslotList_;
  QLabel* ms24Label_;
  CNumericEdit* ms24Field_;
  QLabel* bsLabel_;
  CNumericEdit* bsField_;
};
