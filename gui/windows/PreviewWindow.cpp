#include "windows/PreviewWindow.h"

#include "engine/DocumentCommands.h"
#include "shell/ErrorReport.h"
#include "shell/SkyStyle.h"
#include "widgets/TAdvMemo.h"
#include "widgets/XmlHighlighter.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace {

// The design: the client area and the places within it. The editor and the button keep their
// distances to the edges they are anchored to when the window is resized.
constexpr int designWidth = 584;
constexpr int designHeight = 466;
constexpr int margin = 8;
constexpr int buttonHeight = 25;
constexpr int buttonDistanceToBottom = designHeight - 409;
constexpr int editorDistanceToBottom = designHeight - (8 + 395);
constexpr int statusBarHeight = 19;
constexpr int sizePanelWidth = 150;

} // namespace

TForm3::TForm3(QWidget* mainWindow, std::function<QString()> currentFileName, UserDialogs& dialogs)
    : AuxiliaryWindow(mainWindow, dialogs), m_currentFileName(std::move(currentFileName))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Furrowquill - modDesc.xml Preview"));
    setFont(designFont(11));
    createControls();
    resize(designWidth, designHeight);
    placeControls();
}

void TForm3::createControls()
{
    AdvMemo1 = new TAdvMemo(this);
    AdvMemo1->setObjectName(QStringLiteral("AdvMemo1"));
    AdvXMLMemoStyler1 = new XmlHighlighter(AdvMemo1->document());
    AdvXMLMemoStyler1->setObjectName(QStringLiteral("AdvXMLMemoStyler1"));
    AdvMemo1->colourOnDemand(AdvXMLMemoStyler1);
    // Save refills the editor while the window is hidden; only a shown preview needs its text laid out.
    AdvMemo1->setFilledWhenShown(true);
    setTabOrder(Button1, AdvMemo1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // A size grip would cover the end of the size panel's 150 pixels; the window's frame resizes it.
    StatusBar1->setSizeGripEnabled(false);
    // The panels are placed by StatusBar1Resize, not by the bar's own layout, so that their widths
    // are exactly the bar's width less 150 and 150.
    locationPanel = new QLabel(QStringLiteral("Speicherort: <kein>"), StatusBar1);
    locationPanel->setObjectName(QStringLiteral("locationPanel"));
    sizePanel = new QLabel(QStringLiteral("Dateigröße: 0 byte"), StatusBar1);
    sizePanel->setObjectName(QStringLiteral("sizePanel"));
    StatusBar1->installEventFilter(this);
}

void TForm3::placeControls()
{
    const int clientWidth = qMax(0, width() - 2 * margin);
    AdvMemo1->setGeometry(margin, margin, clientWidth, qMax(0, height() - margin - editorDistanceToBottom));
    Button1->setGeometry(margin, height() - buttonDistanceToBottom, clientWidth, buttonHeight);
    StatusBar1->setGeometry(0, height() - statusBarHeight, width(), statusBarHeight);
}

void TForm3::FormShow()
{
    const QString fileName = m_currentFileName ? m_currentFileName() : QString();
    const QString location = LocationPrefix + (fileName.isEmpty() ? NoFileText : fileName);
    locationPanel->setText(location);
    // A long path is cut off by the panel; the tip shows it whole.
    locationPanel->setToolTip(location);
    sizePanel->setText(SizePrefix + QString::number(savedSize()) + QStringLiteral(" byte"));
}

// Lines the writer marked as already in the saved form are the saved file's bytes themselves, so
// their size is known without decoding every line of the editor and counting it again.
qsizetype TForm3::savedSize() const
{
    const TextLines::Utf8Lines* given = AdvMemo1->givenUtf8Lines();
    if (given && given->form() == TextLines::Utf8Lines::Form::TrimmedCrLf)
        return given->utf8().size();
    return DocumentCommands::savedFileSize(AdvMemo1->Lines());
}

void TForm3::StatusBar1Resize()
{
    const int barWidth = StatusBar1->width();
    const int locationWidth = qMax(0, barWidth - sizePanelWidth);
    locationPanel->setGeometry(0, 0, locationWidth, StatusBar1->height());
    sizePanel->setGeometry(locationWidth, 0, barWidth - locationWidth, StatusBar1->height());
}

void TForm3::setVisible(bool visible)
{
    if (visible)
        AdvMemo1->fillWaitingLines();
    AuxiliaryWindow::setVisible(visible);
}

void TForm3::showEvent(QShowEvent* event)
{
    AuxiliaryWindow::showEvent(event);
    ErrorReport::run(dialogs(), this, [this] { FormShow(); });
}

void TForm3::resizeEvent(QResizeEvent* event)
{
    AuxiliaryWindow::resizeEvent(event);
    placeControls();
}

bool TForm3::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StatusBar1 && event->type() == QEvent::Resize)
        ErrorReport::run(dialogs(), this, [this] { StatusBar1Resize(); });
    return AuxiliaryWindow::eventFilter(watched, event);
}
