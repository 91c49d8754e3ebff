#pragma once

class QPagedPaintDevice;
class QWidget;

// The printer to print on: with useDefault the default printer without a dialog, otherwise the
// one chosen in the print dialog; null when the dialog is cancelled. The caller owns it.
QPagedPaintDevice* GetPrinterDC(bool useDefault, QWidget* parent);
