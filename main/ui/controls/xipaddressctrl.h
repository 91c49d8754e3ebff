#pragma once
#include <QFrame>
#include <QString>
#include <array>
#include <cstdint>

class QLineEdit;

// An IP-address field: four number fields of 0 to 255, each of which may be blank, with
// conversion to and from dotted text and, optionally, the application profile.
class CXIPAddressCtrl : public QFrame {
  Q_OBJECT

 public:
  explicit CXIPAddressCtrl(QWidget* parent = nullptr);

  // The address-control operations: fields left to right; GetAddress gives the number of non-blank
  // fields (blank fields read 0).
  int GetAddress(uint8_t& field0, uint8_t& field1, uint8_t& field2, uint8_t& field3) const;
  void SetAddress(uint8_t field0, uint8_t field1, uint8_t field2, uint8_t field3);
  void ClearAddress();
  bool IsBlank() const;
  void SetFieldFocus(int field);
  QLineEdit* field(int index) const { return m_fields[static_cast<size_t>(index)]; }

  // "%u.%u.%u.%u"; returns the number of non-blank fields.
  int GetAddressText(QString& text) const;
  // Pieces between '.', carriage returns and line feeds, each read as a decimal number and cut to
  // its lowest 8 bits; missing pieces are 0.
  void SetAddressText(const QString& text);
  QString LoadAddressFromProfile(const QString& section, const QString& entry, const QString& defaultText);
  void SaveAddressToProfile(const QString& section, const QString& entry) const;

 signals:
  void addressChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fieldEdited(int index);

  std::array<QLineEdit*, 4> m_fields{};
};
