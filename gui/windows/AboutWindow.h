#pragma once

#include "shell/AuxiliaryWindow.h"

class QLabel;
class UserDialogs;

// The about window: the program's title line (the main window's title, in German until the About
// command sets it per language), version line and the maker's notice, with two pictures, over the
// main window.
class TForm2 : public AuxiliaryWindow {
    Q_OBJECT
public:
    TForm2(QWidget* mainWindow, UserDialogs& dialogs);

    QLabel* Image1;
    QLabel* Label1; // title line, per language
    QLabel* Label2; // version line
    QLabel* Label3; // the maker's notice
    QLabel* Image2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void sizeLabelsToText();
};
