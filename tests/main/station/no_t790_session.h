// A station without a T790: its settings are never readable and it never initialises, so the
// connection page stores its box "UnChecked".
#pragma once

#include "ConnectionController.h"

class NoT790Session : public T790Session {
 public:
  int ReadT790Settings() override { return -1; }
  void OnT790Settings() override {}
  bool InitializeT790() override { return false; }
};
