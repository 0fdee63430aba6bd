#pragma once

#include "base/Language.h"

#include "engine/ModCheck.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The check of whole mods for furrowquill-cli: the mods found under the paths given, each checked
// by ModCheck, and the findings as text lines, JSON or SARIF 2.1.0.
namespace ModsCheck {

enum class Format { Text, Json, Sarif };

// The reports, without the findings of the ids in `ignored`, in `format`.
QByteArray formatted(const QList<ModCheck::ModReport>& mods, Format format, Language language);

// One finding as a line of the text form: "FILE:LINE:COL: severity id: message", with a line end.
QString findingLine(const ModCheck::ModReport& mod, const ModCheck::Finding& finding, Language language);

// Drops the findings of the ids in `ignored`.
void dropIgnored(QList<ModCheck::ModReport>& mods, const QStringList& ignored);

// 0 when no mod has an error or a warning, 1 when one has, 2 when one could not be read; info
// findings count for nothing.
int exitStatus(const QList<ModCheck::ModReport>& mods);

} // namespace ModsCheck
