#pragma once
#include <QString>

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
