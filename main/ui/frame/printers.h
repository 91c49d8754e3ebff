#pragma once

class QPrinter;
class QWidget;

// The printer to print on: with useDefault the default printer without a dialog, otherwise the
// one chosen in the print dialog; null when the dialog is cancelled. The caller owns it.
QPrinter* GetPrinterDC(bool useDefault, QWidget* parent);
