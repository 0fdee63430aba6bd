#include "shell/SkyStyle.h"

#include "shell/IconOnRequest.h"
#include "shell/UserDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QPalette>
#include <QStyleFactory>

// Q_INIT_RESOURCE declares a function of the global namespace, so it is called from one too.
static void registerResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

const QString skyName = QStringLiteral("Sky");
const QString designFamily = QStringLiteral("Tahoma");

// Wine's own Tahoma (Debian's fonts-wine), metric-compatible with the design font. The package puts
// it outside fontconfig's folders, so the desktop does not offer it; the program adds it itself.
const char* const wineTahomaFiles[] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"};

// The colours under the style sheet: Fusion draws check marks, radio dots, arrows and scroll bars
// from these, so the sheet need not restyle those parts.
QPalette skyPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xe4, 0xf1, 0xfb));
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x24, 0x38));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf0, 0xf7, 0xfd));
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Button, QColor(0xd3, 0xe9, 0xf9));
    palette.setColor(QPalette::ButtonText, QColor(0x10, 0x24, 0x38));
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x86, 0xd0));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xfd, 0xfe, 0xff));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(0xe9, 0xf4, 0xfc));
    palette.setColor(QPalette::Mid, QColor(0x9c, 0xc4, 0xe4));
    palette.setColor(QPalette::Dark, QColor(0x6d, 0x9c, 0xc4));
    palette.setColor(QPalette::Shadow, QColor(0x3e, 0x5f, 0x7c));
    palette.setColor(QPalette::Link, QColor(0x1a, 0x5f, 0xb4));
    const QColor greyText(0x8a, 0x98, 0xa5);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, greyText);
    palette.setColor(QPalette::Disabled, QPalette::Text, greyText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, greyText);
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xee, 0xf1, 0xf4));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0xe3, 0xe8, 0xec));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0xa9, 0xb8, 0xc5));
    return palette;
}

QString skyStyleSheet()
{
    QFile sheet(QStringLiteral(":/sky.qss"));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(sheet.readAll());
}

} // namespace

QStringList carriedStyles()
{
    return {skyName};
}

bool applyStyle(QApplication& app, const QString& name, UserDialogs& dialogs)
{
    if (!carriedStyles().contains(name, Qt::CaseInsensitive)) {
        dialogs.showError(nullptr, QStringLiteral("Stil '%1' nicht gefunden").arg(name));
        return false;
    }
    loadProgramResources();
    // Setting a style resets the application's palette, so the palette comes after it.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(skyPalette());
    app.setStyleSheet(skyStyleSheet());
    return true;
}

void loadProgramResources()
{
    static const bool registered = (registerResources(), true);
    Q_UNUSED(registered);
}

bool isDesignTypefaceInstalled()
{
    return loadDesignTypeface();
}

bool loadDesignTypeface()
{
    // Asked once: fontconfig's families do not change while the program runs, and a font added
    // to the application stays for its whole life.
    static const bool available = [] {
        if (QFontDatabase::hasFamily(designFamily))
            return true;
        bool added = false;
        for (const char* file : wineTahomaFiles) {
            const int font = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            added |= QFontDatabase::applicationFontFamilies(font).contains(designFamily);
        }
        return added;
    }();
    return available;
}

QIcon programIcon()
{
    loadProgramResources();
    // Kept for the program's life and rarely drawn, while the largest picture alone takes 256 KiB
    // decoded: each picture is decoded from its file when it is asked for.
    static const QStringList files{QStringLiteral(":/furrowquill.png"), QStringLiteral(":/furrowquill-48.png"),
                                   QStringLiteral(":/furrowquill-32.png")};
    QList<QSize> sizes;
    for (const QString& file : files)
        sizes.append(QImageReader(file).size());
    return iconOnRequest(
        [] {
            QIcon icon;
            for (const QString& file : files)
                icon.addFile(file);
            return icon;
        },
        sizes, [](qsizetype file) { return QPixmap::fromImage(QImageReader(files.at(file)).read()); });
}

QFont designFont(int pixelSize, bool bold)
{
    QFont font =
        isDesignTypefaceInstalled() ? QFont(designFamily) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
