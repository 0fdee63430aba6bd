#pragma once

#include "base/Language.h"
#include "descriptor/ModTexts.h"
#include "shell/AuxiliaryWindow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
struct DescriptorFields;

// The mod's texts as a table: a row per text (title, description, each store item's name, each l10n
// key) and a column per language the mod uses. An empty cell of a row that has texts in other
// languages shows the English text the game falls back to, greyed, on a marked background.
class LanguagesTable : public QAbstractTableModel {
    Q_OBJECT
public:
    LanguagesTable(ModTexts& texts, Language interfaceLanguage, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void setInterfaceLanguage(Language language);
    ModTexts::Row rowAt(int row) const { return m_rows.at(row); }
    const QStringList& languages() const { return m_languages; }
    // Whether the cell is empty where another language of its row has a text.
    bool isMissing(int row, int column) const;
    // Tells the view that texts changed, also those of the form's fields.
    void showTextsAgain();

private:
    void rebuild();

    ModTexts& m_texts;
    Language m_language;
    QList<ModTexts::Row> m_rows;
    QStringList m_languages;
};

// The languages window ("Sprachen" / "Languages"), beside the main window: the table of the mod's
// texts, a choice of the game's languages to add as a column, and a field to add or remove an l10n
// key. German and English cells are the form's fields, so a change in either shows in the other.
class LanguagesWindow : public AuxiliaryWindow {
    Q_OBJECT
public:
    LanguagesWindow(QWidget* mainWindow, UserDialogs& dialogs, ModTexts& texts, DescriptorFields& fields);

    QLabel* hintLabel;
    QTableView* table;
    QComboBox* languageBox; // the game's languages the table has no column for
    QPushButton* addLanguageButton;
    QLineEdit* keyEdit;
    QPushButton* addKeyButton;
    QPushButton* removeKeyButton;

    LanguagesTable& model() { return *m_model; }

    // Shows the window's texts in English, or in German for any other language.
    void showIn(Language language);

    void addLanguage();
    void addKey();
    // Removes the key in the key field, else that of the current row.
    void removeKey();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void placeControls();
    void fillLanguageBox();

    ModTexts& m_texts;
    LanguagesTable* m_model;
    Language m_language = Language::German;
};
