#pragma once

#include "descriptor/FieldTable.h"
#include "descriptor/FieldValues.h"

#include <QList>
#include <QString>
#include <utility>
#include <vector>

// What the reader learnt of an opened descriptor beyond the fields' values, so that a save writes
// back as the file had it whatever the user did not change, and the user is told what the form
// shows differently from the file.
struct OpenedDescriptor {
    // Something of the file that the form shows otherwise than the file writes it.
    struct Note {
        enum class Kind {
            // A text in parts (texts, sections and comments), shown joined; written back as read
            // while its field is unchanged.
            ReadInParts,
            // Markup where the form expects a text: the field stays empty and cannot be edited, and
            // the element is written back as read.
            KeptAsRead,
            // A store item given by attributes (xmlFilename=…) as later editions of the game write
            // it: the shop section cannot be edited, and the item is written back as read.
            StoreItemKept,
        };
        Kind kind;
        QString path; // from the document element: "title/de", "storeItems/storeItem/functions/function[3]"
        qsizetype line = 0;
    };

    // A function given in several languages (<function><en>…</en><de>…</de></function>): one item of
    // the function list, shown by its text in the interface language.
    struct LanguageFunction {
        int item = -1;
        QList<std::pair<QString, QString>> texts; // language code and text, in the file's order

        // The text in `language` ("de", "en"), else the English one, else the first.
        QString textIn(const QString& language) const;
    };

    // Whether a descriptor was opened: false after New.
    bool isOpen() const { return !values.isEmpty(); }

    // The fields right after reading.
    FieldValues values;
    QList<Note> notes;
    // The fields whose element holds markup where the form expects a text.
    std::vector<FieldTable::Member> keptFields;
    // The first store item is given by attributes.
    bool storeItemKept = false;
    // For each element under the first store item's functions, in order, the item of the function
    // list it stands for, or -1 for one that stands for none (empty, or markup the form cannot show).
    QList<int> functionItems;
    QList<LanguageFunction> languageFunctions;

    bool isKept(const FieldTable::Member& member) const;
};
