#pragma once

#include <QStringList>

// The sixteen fill types the game knows, as a new form lists them (alphabetical, letter case
// aside): written out here so that the tests check the program's list against the game's names.
inline const QStringList gameFillTypes = {
    QStringLiteral("barley"),           QStringLiteral("barley_windrow"), QStringLiteral("chaff"),
    QStringLiteral("dryGrass_windrow"), QStringLiteral("fertilizer"),     QStringLiteral("grass"),
    QStringLiteral("liquidManure"),     QStringLiteral("maize"),          QStringLiteral("manure"),
    QStringLiteral("potato"),           QStringLiteral("rape"),           QStringLiteral("silage"),
    QStringLiteral("sugarBeet"),        QStringLiteral("wheat"),          QStringLiteral("wheat_windrow"),
    QStringLiteral("woodChips"),
};
