#pragma once

#include "shell/AuxiliaryWindow.h"

#include <QString>
#include <functional>

class QLabel;
class QStatusBar;
class TAdvMemo;
class UserDialogs;
class XmlHighlighter;

// The preview window, over the main window: the descriptor as coloured XML, with the file it
// belongs to and its size.
class TForm3 : public AuxiliaryWindow {
    Q_OBJECT
public:
    // `mainWindow` is enabled again when the preview closes; `currentFileName` tells the file the
    // descriptor belongs to (empty when it has none).
    TForm3(QWidget* mainWindow, std::function<QString()> currentFileName, UserDialogs& dialogs);

    TAdvMemo* AdvMemo1; // the preview editor
    XmlHighlighter* AdvXMLMemoStyler1;
    QStatusBar* StatusBar1;
    QLabel* locationPanel; // status panel 0
    QLabel* sizePanel;     // status panel 1

    // Set per language by the Preview command; empty at start.
    QString LocationPrefix;
    QString SizePrefix;
    QString NoFileText;

    // Runs each time the window becomes visible: the location and the size (the bytes of the
    // editor's text as Save writes it) in the status bar.
    void FormShow();
    // Panel 0 takes the bar's width less 150 pixels; panel 1 the rest.
    void StatusBar1Resize();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void placeControls();
    qsizetype savedSize() const;

    std::function<QString()> m_currentFileName;
};
