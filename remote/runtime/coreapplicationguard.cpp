/*
 * Supplies a Qt core application when none exists; otherwise application_ stays null and the
 * delete does nothing.
 */
#include "coreapplicationguard.h"

#include <QCoreApplication>

CoreApplicationGuard::CoreApplicationGuard() {
  if (QCoreApplication::instance() == nullptr) application_ = new QCoreApplication(argc_, argv_);
}

CoreApplicationGuard::~CoreApplicationGuard() {
  if (std::this_thread::get_id() == creator_) delete application_;
}
