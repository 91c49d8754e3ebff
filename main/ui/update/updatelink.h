#pragma once
#include <memory>

class UpdateLink;

// The software update as the main window is given it: the check, the update dialog, its settings,
// the information message and the T635 coupling-database update.
std::unique_ptr<UpdateLink> makeUpdateLink();
