#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;
class QIcon;
class UserDialogs;

// The program's look: the visual style "Sky" carried in its resources, and the fonts its windows
// are designed for.

// The visual styles the program carries, by their names: just "Sky".
QStringList carriedStyles();

// Looks `name` up among the carried styles without regard to case and applies it to `app` (the
// Fusion style, a light-blue palette and the style sheet) and returns true. For a name the program
// does not carry it shows "Stil '<name>' nicht gefunden" through `dialogs` and returns false; the
// application keeps the look it had.
bool applyStyle(QApplication& app, const QString& name, UserDialogs& dialogs);

// Registers the program's resources (the style sheet, the icon ":/furrowquill.png" and the about
// window's pictures) with Qt's resource system. They live in a static library, whose resources
// the linker would otherwise drop; calling this more than once does no harm.
void loadProgramResources();

// Makes Tahoma, the typeface the windows are laid out for, available: the one fontconfig offers,
// else Wine's Tahoma from Debian's fonts-wine, added to the application's fonts. Returns whether
// Tahoma is there. Needs a QGuiApplication; the work is done once, later calls only answer.
bool loadDesignTypeface();

// Whether Tahoma is available, loading it as loadDesignTypeface() does when it is not yet.
bool isDesignTypefaceInstalled();

// The program's icon, in the sizes its resources carry, each decoded when it is asked for.
QIcon programIcon();

// The font the windows are laid out for: Tahoma at `pixelSize` where it is installed, else the
// desktop's sans font at the same size. Pixel sizes, because the windows' places are in pixels.
QFont designFont(int pixelSize, bool bold = false);
