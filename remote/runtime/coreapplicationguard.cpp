#include "coreapplicationguard.h"

#include <QCoreApplication>

CoreApplicationGuard::CoreApplicationGuard() {
  if (QCoreApplication::instance() == nullptr) application_ = new QCoreApplication(argc_, argv_);
}

CoreApplicationGuard::~CoreApplicationGuard() { delete application_; }
