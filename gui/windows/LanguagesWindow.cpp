/*
 * Shows the mod's texts as a table, a row for each text and a column for each language, and lets
 * them be edited in place. LanguagesTable keeps its own lists of rows and languages, renewed when
 * ModTexts reports tableChanged, but reads a cell's text from ModTexts each time it is asked.
 * CellEditing supplies the editors and writes back through the model. LanguagesWindow passes new
 * languages and keys to ModTexts and leaves it to the signals to bring the table and the language
 * box up to date.
 */
#include "windows/LanguagesWindow.h"

#include "descriptor/DescriptorFields.h"
#include "shell/ErrorReport.h"
#include "shell/SkyStyle.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <limits>

namespace {

// The design: the client area and the places within it; the table keeps its distances to the edges
// when the window is resized.
constexpr int designWidth = 900;
constexpr int designHeight = 480;
constexpr int margin = 8;
constexpr int rowHeight = 25;
constexpr int labelHeight = 34;
constexpr int boxWidth = 70;
constexpr int gap = 6;
constexpr int editorLines = 5; // the lines a description's editor shows

const QColor missingBackground(255, 228, 214);

struct WindowTexts {
    const char* title;
    const char* hint;
    const char* addLanguage;
    const char* key;
    const char* addKey;
    const char* removeKey;
    const char* close;
    const char* titleRow;
    const char* descriptionRow;
    const char* storeItemRow; // %1 the store item's number
    const char* missing;      // the tooltip of a missing cell
};

// Matched to the members by position, so a new text goes to the same place in the struct and in
// both tables. The hint's two literals are joined by the compiler into one string.
const WindowTexts germanTexts{"Furrowquill - Sprachen",
                              "Leere Felder, wo andere Sprachen einen Text haben, sind markiert; grau steht dort der "
                              "englische Text, den das Spiel statt dessen zeigt.",
                              "Sprache hinzufügen",
                              "Schlüssel",
                              "Schlüssel hinzufügen",
                              "Schlüssel entfernen",
                              "Schließen",
                              "Titel",
                              "Beschreibung",
                              "Shop-Name %1",
                              "Fehlt: Das Spiel zeigt den englischen Text."};
const WindowTexts englishTexts{"Furrowquill - Languages",
                               "Empty cells where other languages have a text are marked; in grey stands the English "
                               "text the game shows in their place.",
                               "Add language",
                               "Key",
                               "Add key",
                               "Remove key",
                               "Close",
                               "Title",
                               "Description",
                               "Shop name %1",
                               "Missing: the game shows the English text."};

// Any language other than English gets the German texts.
const WindowTexts& textsIn(Language language)
{
    return language == Language::English ? englishTexts : germanTexts;
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The column whose text stands in for an empty cell in LanguagesTable::data.
const QString english = QStringLiteral("en");

// A button as wide as its caption needs, in the font it is shown in.
int widthFor(const QPushButton& button)
{
    // The 24 pixels leave room for the frame and some space on both sides of the caption.
    return button.fontMetrics().horizontalAdvance(button.text()) + 24;
}

// Descriptions are edited in a field of several lines, every other text in one line.
class CellEditing : public QStyledItemDelegate {
public:
    CellEditing(LanguagesTable& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!isDescription(index)) {
            QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
            // A line edit keeps 32,767 characters by default, and committing would cut a longer
            // text: a cell's text is edited whole.
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->setMaxLength(std::numeric_limits<int>::max());
            return editor;
        }
        // The base class leaves Enter to an editor of this type, so it starts a new line instead
        // of ending the edit; the text is committed when the editor loses the focus.
        auto* editor = new QPlainTextEdit(parent);
        editor->setObjectName(QStringLiteral("descriptionEditor"));
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* lines = qobject_cast<QPlainTextEdit*>(editor))
            lines->setPlainText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* lines = qobject_cast<QPlainTextEdit*>(editor))
            model->setData(index, lines->toPlainText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        // A description's editor may cover the rows below it. With a line spacing of 14 it is at
        // least 14 * 5 + 8 = 78 pixels high; a cell that is already higher keeps its height.
        QRect place = option.rect;
        if (isDescription(index))
            place.setHeight(std::max(place.height(), editor->fontMetrics().lineSpacing() * editorLines + 8));
        editor->setGeometry(place);
    }

private:
    bool isDescription(const QModelIndex& index) const
    {
        // The kind belongs to the row, so a description gets the large editor in every language.
        return m_model.rowAt(index.row()).kind == ModTexts::Kind::Description;
    }

    // Held by reference: the model must live as long as cells are edited.
    LanguagesTable& m_model;
};

} // namespace

// The lists are filled before any view can ask for counts. Later they change only between
// beginResetModel and endResetModel, because views hold indexes that the new counts may no longer
// cover.
LanguagesTable::LanguagesTable(ModTexts& texts, Language interfaceLanguage, QObject* parent)
    : QAbstractTableModel(parent), m_texts(texts), m_language(interfaceLanguage)
{
    rebuild();
    connect(&m_texts, &ModTexts::tableChanged, this, [this] {
        beginResetModel();
        rebuild();
        endResetModel();
    });
    connect(&m_texts, &ModTexts::textChanged, this, &LanguagesTable::showTextsAgain);
}

// Without rows or languages there is no last cell to name: rowCount() - 1 or columnCount() - 1
// would be -1.
void LanguagesTable::showTextsAgain()
{
    // One change may mark or unmark every cell of its row; the view repaints only what it shows.
    if (!m_rows.isEmpty() && !m_languages.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void LanguagesTable::rebuild()
{
    m_rows = m_texts.rows();
    m_languages = m_texts.languages();
}

// A valid parent is a cell, and cells of a flat table have no children; columnCount follows the
// same rule.
int LanguagesTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LanguagesTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_languages.size());
}

// A cell is missing if it is empty while some language has a text for the row. With "Plough" in en
// and nothing in de and fr, de and fr are missing; if all three are empty, none is.
bool LanguagesTable::isMissing(int row, int column) const
{
    const ModTexts::Row& text = m_rows.at(row);
    if (!m_texts.text(text, m_languages.at(column)).isEmpty())
        return false;
    return std::any_of(m_languages.begin(), m_languages.end(),
                       [&](const QString& language) { return !m_texts.text(text, language).isEmpty(); });
}

QVariant LanguagesTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Row and column are used unchecked from here on, so an index made before a model reset must
    // not be passed in.
    const ModTexts::Row& row = m_rows.at(index.row());
    const QString& language = m_languages.at(index.column());
    const QString value = m_texts.text(row, language);
    switch (role) {
    case Qt::EditRole:
        // The cell's own text, empty if there is none, so that editing does not start from the
        // English one.
        return value;
    case Qt::DisplayRole:
        // Where the text is missing, the one the game falls back to.
        return value.isEmpty() ? m_texts.text(row, english) : value;
    // Grey goes by the empty cell alone, so it also applies where isMissing is false; then there
    // is no text to draw.
    case Qt::ForegroundRole:
        if (value.isEmpty())
            return QColor(Qt::gray);
        break;
    case Qt::BackgroundRole:
        if (isMissing(index.row(), index.column()))
            return missingBackground;
        break;
    case Qt::ToolTipRole:
        if (isMissing(index.row(), index.column()))
            return text(textsIn(m_language).missing);
        // The whole text, for cells too narrow to show it.
        return value;
    default:
        break;
    }
    return {};
}

// Returns false for a row that ModTexts does not let be edited, the same test as in flags. No
// dataChanged is emitted here: repainting is left to showTextsAgain, which is connected to
// textChanged and to the form's fields.
bool LanguagesTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_texts.isEditable(m_rows.at(index.row())))
        return false;
    m_texts.setText(m_rows.at(index.row()), m_languages.at(index.column()), value.toString());
    return true;
}

Qt::ItemFlags LanguagesTable::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && m_texts.isEditable(m_rows.at(index.row())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant LanguagesTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Column headings are the language codes themselves and do not depend on the interface
    // language.
    if (orientation == Qt::Horizontal)
        return m_languages.value(section);
    const ModTexts::Row& row = m_rows.at(section);
    const WindowTexts& texts = textsIn(m_language);
    switch (row.kind) {
    case ModTexts::Kind::Title:
        return text(texts.titleRow);
    case ModTexts::Kind::Description:
        return text(texts.descriptionRow);
    case ModTexts::Kind::StoreItemName:
        // The index counts from 0 and the heading from 1: index 0 reads "Shop name 1".
        return text(texts.storeItemRow).arg(row.index + 1);
    // Leaves the switch for the row's own name, which needs no translation.
    case ModTexts::Kind::L10n:
        break;
    }
    return m_texts.rowName(row);
}

// Only the row headings are announced as changed; the tooltip is the other text that depends on
// the language, and it is looked up when it is asked for. An empty table has no last heading to
// name.
void LanguagesTable::setInterfaceLanguage(Language language)
{
    m_language = language;
    if (!m_rows.isEmpty())
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

LanguagesWindow::LanguagesWindow(QWidget* mainWindow, UserDialogs& dialogs, ModTexts& texts, DescriptorFields& fields)
    : AuxiliaryWindow(mainWindow, dialogs), m_texts(texts), m_model(new LanguagesTable(texts, Language::German, this))
{
    setObjectName(QStringLiteral("languagesWindow"));
    setFont(designFont(11));
    createControls();
    // The form's German and English fields are cells of the table.
    for (EditField* field : {&fields.titleDe, &fields.titleEn, &fields.descriptionDe, &fields.descriptionEn,
                             &fields.shopNameDe, &fields.shopNameEn})
        connect(field, &EditField::changed, m_model, &LanguagesTable::showTextsAgain);
    // The model connected to this signal earlier, in its own constructor, and Qt calls slots in
    // the order they were connected. So its languages are already renewed when the box is filled
    // from them.
    connect(&m_texts, &ModTexts::tableChanged, this, [this] { fillLanguageBox(); });
    resize(designWidth, designHeight);
    // Sets the captions and then places the controls, whose widths depend on them; it must follow
    // createControls and resize.
    showIn(m_language);
}

void LanguagesWindow::createControls()
{
    hintLabel = new QLabel(this);
    hintLabel->setObjectName(QStringLiteral("hintLabel"));
    hintLabel->setWordWrap(true);

    table = new QTableView(this);
    table->setObjectName(QStringLiteral("languagesTable"));
    table->setModel(m_model);
    // A view does not take ownership of its delegate, so the table is made its parent and deletes
    // it.
    table->setItemDelegate(new CellEditing(*m_model, table));
    table->setWordWrap(false);
    // Keeps rows at one height, also for a description of many lines; its editor grows instead.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setDefaultSectionSize(160);
    // Typing on a cell starts editing at once, besides a double-click and the platform's edit key.
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);

    languageBox = new QComboBox(this);
    languageBox->setObjectName(QStringLiteral("languageBox"));
    addLanguageButton = new QPushButton(this);
    addLanguageButton->setObjectName(QStringLiteral("addLanguageButton"));
    keyEdit = new QLineEdit(this);
    keyEdit->setObjectName(QStringLiteral("keyEdit"));
    addKeyButton = new QPushButton(this);
    addKeyButton->setObjectName(QStringLiteral("addKeyButton"));
    removeKeyButton = new QPushButton(this);
    removeKeyButton->setObjectName(QStringLiteral("removeKeyButton"));

    ErrorReport::bind(addLanguageButton, &QPushButton::clicked, dialogs(), this, [this] { addLanguage(); });
    ErrorReport::bind(addKeyButton, &QPushButton::clicked, dialogs(), this, [this] { addKey(); });
    ErrorReport::bind(removeKeyButton, &QPushButton::clicked, dialogs(), this, [this] { removeKey(); });
    // Enter in the key field does the same as the button for adding a key.
    ErrorReport::bind(keyEdit, &QLineEdit::returnPressed, dialogs(), this, [this] { addKey(); });
    setTabOrder(table, languageBox);
    setTabOrder(languageBox, addLanguageButton);
    setTabOrder(addLanguageButton, keyEdit);
    setTabOrder(keyEdit, addKeyButton);
    setTabOrder(addKeyButton, removeKeyButton);
    setTabOrder(removeKeyButton, Button1);
    // Uses the language box and its button, so both must have been created.
    fillLanguageBox();
}

void LanguagesWindow::placeControls()
{
    const int clientWidth = qMax(0, width() - 2 * margin);
    int left = margin;
    // Puts a control at the running left edge and moves that edge past it by one gap, so the order
    // of the calls is the order on screen.
    const auto place = [&](QWidget* control, int controlWidth) {
        control->setGeometry(left, margin, controlWidth, rowHeight);
        left += controlWidth + gap;
    };
    place(languageBox, boxWidth);
    place(addLanguageButton, widthFor(*addLanguageButton));
    // A second gap sets the language controls apart from those for the keys.
    left += gap;
    // The key field takes what the others leave, but at least 80 pixels. In a window 900 wide with
    // `left` at 216 and buttons of 130 and 140, that is 884 + 8 - 216 - 130 - 140 - 12 = 394, and
    // the last button ends at 892, the right margin.
    const int keyWidth =
        qMax(80, clientWidth + margin - left - widthFor(*addKeyButton) - widthFor(*removeKeyButton) - 2 * gap);
    place(keyEdit, keyWidth);
    place(addKeyButton, widthFor(*addKeyButton));
    place(removeKeyButton, widthFor(*removeKeyButton));

    const int labelTop = margin + rowHeight + gap;
    hintLabel->setGeometry(margin, labelTop, clientWidth, labelHeight);
    const int tableTop = labelTop + labelHeight + gap;
    const int buttonTop = height() - margin - rowHeight;
    // At a height of 480 the table starts at 79 and the Close button at 447, so the table gets 447
    // - 8 - 79 = 360 pixels; a very low window gives it 0 rather than a negative height.
    table->setGeometry(margin, tableTop, clientWidth, qMax(0, buttonTop - margin - tableTop));
    Button1->setGeometry(margin, buttonTop, clientWidth, rowHeight);
}

void LanguagesWindow::resizeEvent(QResizeEvent* event)
{
    AuxiliaryWindow::resizeEvent(event);
    placeControls();
}

// May be called again at any time to change the language. placeControls comes last because the
// buttons are as wide as their new captions.
void LanguagesWindow::showIn(Language language)
{
    m_language = language;
    const WindowTexts& texts = textsIn(language);
    setWindowTitle(text(texts.title));
    hintLabel->setText(text(texts.hint));
    addLanguageButton->setText(text(texts.addLanguage));
    keyEdit->setPlaceholderText(text(texts.key));
    addKeyButton->setText(text(texts.addKey));
    removeKeyButton->setText(text(texts.removeKey));
    Button1->setText(text(texts.close));
    m_model->setInterfaceLanguage(language);
    placeControls();
}

// Offers the game's languages that the table does not have yet. Clearing drops the user's choice,
// and the first code added becomes the current one; when none is left, the button is disabled.
void LanguagesWindow::fillLanguageBox()
{
    languageBox->clear();
    for (const QString& code : GameLanguages::codes()) {
        if (!m_model->languages().contains(code))
            languageBox->addItem(code);
    }
    addLanguageButton->setEnabled(languageBox->count() > 0);
}

void LanguagesWindow::addLanguage()
{
    // The index is -1 when the box is empty.
    if (languageBox->currentIndex() >= 0)
        m_texts.addLanguage(languageBox->currentText());
}

void LanguagesWindow::addKey()
{
    const QString key = keyEdit->text().trimmed();
    // A refused key stays in the field, where it can be corrected. For an accepted one, the code
    // below counts on tableChanged having renewed the model before this call returns; otherwise
    // the last row would be an older one.
    if (!m_texts.addKey(key))
        return;
    keyEdit->clear();
    // The new key is the last row; its first cell is ready for its text.
    table->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
}

void LanguagesWindow::removeKey()
{
    // A typed key goes before the selected row, so the selection counts only while the field is
    // empty.
    QString key = keyEdit->text().trimmed();
    if (key.isEmpty() && table->currentIndex().isValid()) {
        const ModTexts::Row row = m_model->rowAt(table->currentIndex().row());
        // Titles, descriptions and shop names have no key to remove, so selecting one of them
        // leaves `key` empty and nothing happens.
        if (row.kind == ModTexts::Kind::L10n)
            key = m_texts.rowName(row);
    }
    // An unknown key is left in the field, and ModTexts is not asked to remove it.
    if (!key.isEmpty() && m_texts.rowOfKey(key)) {
        m_texts.removeKey(key);
        keyEdit->clear();
    }
}
