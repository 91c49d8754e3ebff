#pragma once

// The scanner window of the GSM test-channel scan: its overall bar and the end of the scan.
class ChannelScanView {
 public:
  virtual ~ChannelScanView() = default;
  virtual void SetProgress(int percent) = 0;
  virtual void ScanFinished() = 0;
  // A scan that an error ended: the start button is offered again (no "Save").
  virtual void ScanFailed() = 0;
};
