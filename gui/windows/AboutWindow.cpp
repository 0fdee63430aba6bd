#include "windows/AboutWindow.h"

#include "lang/TextCatalogue.h"
#include "shell/SkyStyle.h"

#include "ProgramVersion.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr int designWidth = 513;
constexpr int designHeight = 152;
constexpr int pictureSize = 96;
constexpr int labelLeft = 110;
constexpr int image2Left = 407;
constexpr int labelPixelSize = 12; // Tahoma 9 pt at 96 pixels per inch
constexpr int smallestLabelPixelSize = 8;

const QColor skyBlue(50, 200, 250);

const QString notice = QStringLiteral("© 2026 Furrowquill-Entwickler");

// The build number stands with four digits, as the version line has always shown it.
QString versionLine()
{
    return QStringLiteral("Version %1.%2.%3.%4 :: Build Date %5")
        .arg(ProgramVersion::major)
        .arg(ProgramVersion::minor)
        .arg(ProgramVersion::patch)
        .arg(ProgramVersion::build, 4, 10, QLatin1Char('0'))
        .arg(QLatin1String(ProgramVersion::buildDate));
}

QStringList labelTexts()
{
    return {TextCatalogue::windowTitle(TextCatalogue::German), TextCatalogue::windowTitle(TextCatalogue::English),
            versionLine(), notice};
}

// The labels' bold font at the largest size up to Tahoma's 9 pt at which every text the labels
// show ends before the right picture. Tahoma fits at full size; a wider desktop font is made
// smaller rather than running into the picture.
QFont labelFont()
{
    const int room = image2Left - labelLeft - 4;
    for (int pixelSize = labelPixelSize; pixelSize > smallestLabelPixelSize; --pixelSize) {
        const QFont font = designFont(pixelSize, true);
        const QFontMetrics metrics(font);
        const QStringList texts = labelTexts();
        if (std::all_of(texts.begin(), texts.end(),
                        [&](const QString& text) { return metrics.horizontalAdvance(text) <= room; }))
            return font;
    }
    return designFont(smallestLabelPixelSize, true);
}

QLabel* createPicture(QWidget* parent, const char* name, const QString& resource, int left)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(QString::fromLatin1(name));
    picture->setPixmap(QPixmap(resource));
    picture->setGeometry(left, 8, pictureSize, pictureSize);
    return picture;
}

QLabel* createLabel(QWidget* parent, const char* name, const QString& text, int top, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->move(labelLeft, top);
    label->adjustSize();
    return label;
}

} // namespace

TForm2::TForm2(QWidget* mainWindow, UserDialogs& dialogs) : AuxiliaryWindow(mainWindow, dialogs)
{
    loadProgramResources();
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Furrowquill - Info"));
    setFixedSize(designWidth, designHeight);
    setFont(designFont(11));
    QPalette background = palette();
    background.setColor(QPalette::Window, skyBlue);
    setPalette(background);
    setAutoFillBackground(true);
    createControls();
}

void TForm2::createControls()
{
    Button1->setGeometry(8, 120, 495, 25);

    Image1 = createPicture(this, "Image1", QStringLiteral(":/about-field.png"), 8);
    const QFont font = labelFont();
    Label1 = createLabel(this, "Label1", TextCatalogue::windowTitle(TextCatalogue::German), 16, font);
    Label2 = createLabel(this, "Label2", versionLine(), 48, font);
    Label3 = createLabel(this, "Label3", notice, 80, font);
    Image2 = createPicture(this, "Image2", QStringLiteral(":/about-wheel.png"), image2Left);
}

// The About command sets Label1's text per language; a label outside a layout keeps its old
// size, so the labels are fitted to their texts whenever the window is shown.
void TForm2::sizeLabelsToText()
{
    for (QLabel* label : {Label1, Label2, Label3})
        label->adjustSize();
}

void TForm2::showEvent(QShowEvent* event)
{
    AuxiliaryWindow::showEvent(event);
    sizeLabelsToText();
}
