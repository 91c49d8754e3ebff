#pragma once
#include <QIcon>
#include <QPixmap>

// The program's built-in pictures, by their resource numbers. They are drawn when the program is
// built (main/ui/resourcegen) and kept in it; a bitmap is read from the program once, on first use.
namespace resource {
constexpr int kIconMain = 128;
constexpr int kIconUpdateAvailable = 205;
constexpr int kIconSyncWaiting = 258;
constexpr int kIconInformation = 259;
constexpr int kBitmapLogo = 154;
constexpr int kBitmapNoPhone = 163;
constexpr int kBitmapBanner = 166;
}  // namespace resource

// A bitmap resource (154 the maker's logo with its white made transparent, 163 the phone picture
// shown when none can be read, 166 the banner); an empty pixmap for an unknown number.
QPixmap bitmapResource(int id);
// An icon resource (128, 205, 258, 259); an empty icon for an unknown number.
QIcon iconResource(int id);
