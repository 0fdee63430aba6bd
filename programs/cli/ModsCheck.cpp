#include "cli/ModsCheck.h"

#include "base/MessageText.h"
#include "engine/ModArchive.h"

#include "ProgramVersion.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace ModsCheck {

namespace {

using ModCheck::Finding;
using ModCheck::ModReport;
using ModCheck::Severity;

QString fileOf(const ModReport& mod, const Finding& finding)
{
    if (finding.file.isEmpty())
        return mod.path;
    return ModArchive::isArchivePath(mod.path) ? ModArchive::displayName(mod.path, finding.file)
                                               : mod.path + u'/' + finding.file;
}

struct Counts {
    int errors = 0, warnings = 0, infos = 0;
    void add(const ModReport& mod)
    {
        for (const Finding& finding : mod.findings) {
            errors += finding.severity == Severity::Error;
            warnings += finding.severity == Severity::Warning;
            infos += finding.severity == Severity::Info;
        }
    }
};

QByteArray asText(const QList<ModReport>& mods, Language language)
{
    QString text;
    Counts all;
    for (const ModReport& mod : mods) {
        Counts counts;
        counts.add(mod);
        all.add(mod);
        text += QStringLiteral("%1: %2 errors, %3 warnings, %4 infos\n")
                    .arg(MessageText::fileName(mod.path))
                    .arg(counts.errors)
                    .arg(counts.warnings)
                    .arg(counts.infos);
        for (const Finding& finding : mod.findings)
            text += findingLine(mod, finding, language);
    }
    text += QStringLiteral("%1 mods checked: %2 errors, %3 warnings, %4 infos\n")
                .arg(mods.size())
                .arg(all.errors)
                .arg(all.warnings)
                .arg(all.infos);
    return text.toUtf8();
}

QJsonObject fixAsJson(const ModCheck::Fix& fix)
{
    return {{"kind", fix.kind == ModCheck::Fix::Kind::ReplaceValue ? "replace-value" : "create-file"},
            {"file", fix.file},
            {"line", qint64(fix.line)},
            {"from", fix.from},
            {"to", fix.to}};
}

QByteArray asJson(const QList<ModReport>& mods, Language language)
{
    QJsonArray reports;
    Counts all;
    for (const ModReport& mod : mods) {
        all.add(mod);
        QJsonArray findings;
        for (const Finding& finding : mod.findings) {
            QJsonObject object{{"id", finding.id},
                               {"severity", DescriptorCheck::severityName(finding.severity)},
                               {"file", finding.file},
                               {"line", qint64(finding.line)},
                               {"column", qint64(finding.column)},
                               {"message", finding.message(language)}};
            if (finding.fix)
                object.insert("fix", fixAsJson(*finding.fix));
            findings.append(object);
        }
        reports.append(QJsonObject{{"path", mod.path},
                                   {"name", mod.name},
                                   {"title", mod.title},
                                   {"author", mod.author},
                                   {"version", mod.version},
                                   {"findings", findings}});
    }
    const QJsonObject summary{
        {"mods", qint64(mods.size())}, {"errors", all.errors}, {"warnings", all.warnings}, {"infos", all.infos}};
    return QJsonDocument(QJsonObject{{"mods", reports}, {"summary", summary}}).toJson(QJsonDocument::Indented);
}

QString sarifLevel(Severity severity)
{
    return severity == Severity::Error     ? QStringLiteral("error")
           : severity == Severity::Warning ? QStringLiteral("warning")
                                           : QStringLiteral("note");
}

QJsonObject sarifRule(const QString& id, Severity severity, const char* english)
{
    return {{"id", id},
            {"shortDescription", QJsonObject{{"text", QString::fromUtf8(english)}}},
            {"defaultConfiguration", QJsonObject{{"level", sarifLevel(severity)}}}};
}

// The file as a relative URI reference: "/" between the archive and the entry.
QString sarifUri(const ModReport& mod, const Finding& finding)
{
    const QString path = finding.file.isEmpty() ? mod.path : mod.path + u'/' + finding.file;
    return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

QByteArray asSarif(const QList<ModReport>& mods, Language language)
{
    QJsonArray rules;
    for (const DescriptorCheck::Rule& rule : DescriptorCheck::rules())
        rules.append(sarifRule(QString::fromLatin1(rule.id), rule.severity, rule.english));
    for (const ModCheck::Rule& rule : ModCheck::rules())
        rules.append(sarifRule(QString::fromLatin1(rule.id), rule.severity, rule.english));
    QJsonArray results;
    for (const ModReport& mod : mods) {
        for (const Finding& finding : mod.findings) {
            QJsonObject physical{{"artifactLocation", QJsonObject{{"uri", sarifUri(mod, finding)}}}};
            if (finding.line > 0) {
                QJsonObject region{{"startLine", qint64(finding.line)}};
                if (finding.column > 0)
                    region.insert("startColumn", qint64(finding.column));
                physical.insert("region", region);
            }
            results.append(QJsonObject{{"ruleId", finding.id},
                                       {"level", sarifLevel(finding.severity)},
                                       {"message", QJsonObject{{"text", finding.message(language)}}},
                                       {"locations", QJsonArray{QJsonObject{{"physicalLocation", physical}}}}});
        }
    }
    const QJsonObject driver{
        {"name", "furrowquill-cli"},
        {"version",
         QStringLiteral("%1.%2.%3").arg(ProgramVersion::major).arg(ProgramVersion::minor).arg(ProgramVersion::patch)},
        {"rules", rules}};
    const QJsonObject run{{"tool", QJsonObject{{"driver", driver}}}, {"results", results}};
    return QJsonDocument(QJsonObject{{"version", "2.1.0"},
                                     {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                                     {"runs", QJsonArray{run}}})
        .toJson(QJsonDocument::Indented);
}

} // namespace

QString findingLine(const ModReport& mod, const Finding& finding, Language language)
{
    QString place = MessageText::fileName(fileOf(mod, finding));
    if (finding.line > 0)
        place += QStringLiteral(":%1:%2").arg(finding.line).arg(finding.column);
    return QStringLiteral("%1: %2 %3: %4\n")
        .arg(place, DescriptorCheck::severityName(finding.severity), finding.id, finding.message(language));
}

void dropIgnored(QList<ModReport>& mods, const QStringList& ignored)
{
    for (ModReport& mod : mods)
        mod.findings.removeIf([&ignored](const Finding& finding) { return ignored.contains(finding.id); });
}

QByteArray formatted(const QList<ModReport>& mods, Format format, Language language)
{
    switch (format) {
    case Format::Json:
        return asJson(mods, language);
    case Format::Sarif:
        return asSarif(mods, language);
    case Format::Text:
        break;
    }
    return asText(mods, language);
}

int exitStatus(const QList<ModReport>& mods)
{
    int status = 0;
    for (const ModReport& mod : mods) {
        if (mod.unusable)
            return 2;
        for (const Finding& finding : mod.findings) {
            if (finding.severity != Severity::Info)
                status = 1;
        }
    }
    return status;
}

} // namespace ModsCheck
