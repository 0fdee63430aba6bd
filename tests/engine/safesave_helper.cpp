// Does one file operation of the engine and reports how it went, for tst_safesave, which runs it
// as an unprivileged user so that permission checks really apply:
//   safesave_helper save PATH TEXT      saves a descriptor of the one line TEXT to PATH
//   safesave_helper setting PATH VALUE  writes LastAuthor=VALUE into the settings file PATH
//   safesave_helper read PATH           reads PATH through the guarded file read
// Exit status 0 when it worked, 1 with the error's message on standard output when it did not,
// 2 for wrong arguments.

#include "base/Error.h"
#include "base/FileRead.h"
#include "engine/DocumentCommands.h"
#include "engine/SettingsStore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.value(1);
    const QString path = arguments.value(2);
    try {
        if (command == u"save" && arguments.size() == 4)
            DocumentCommands::writeSavedFile(TextLines::Utf8Lines(arguments.at(3).toUtf8()), path);
        else if (command == u"setting" && arguments.size() == 4)
            SettingsStore(path).WriteString(QStringLiteral("Config"), QStringLiteral("LastAuthor"), arguments.at(3));
        else if (command == u"read" && arguments.size() == 3)
            FileRead::readFile(path);
        else
            return 2;
    } catch (const Error& error) {
        std::fputs(error.message().toUtf8().constData(), stdout);
        return 1;
    }
    return 0;
}
