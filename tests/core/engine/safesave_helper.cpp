// Does one file operation of the engine and reports how it went, for tst_safesave, which runs it
// as an unprivileged user so that permission checks really apply:
//   safesave_helper save PATH TEXT [TIMES]
//                                       saves a descriptor of the one line TEXT to PATH (a file or a
//                                       mod archive), TIMES times in a row (once when not given)
//   safesave_helper setting PATH VALUE  writes LastAuthor=VALUE into the settings file PATH
//   safesave_helper read PATH           reads PATH through the guarded file read
//   safesave_helper usersetting DATA VALUE
//                                       writes LastAuthor=VALUE as the program does with the data
//                                       folder DATA (into the user's file where DATA is protected)
//   safesave_helper readsetting DATA KEY
//                                       prints the value of KEY in [Config] as the program reads it
// Exit status 0 when it worked, 1 with the error's message on standard output when it did not,
// 2 for wrong arguments.

#include "base/Error.h"
#include "base/FileRead.h"
#include "engine/DataFolder.h"
#include "engine/DocumentCommands.h"
#include "engine/SettingsStore.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString command = arguments.value(1);
    const QString path = arguments.value(2);
    try {
        if (command == u"save" && (arguments.size() == 4 || arguments.size() == 5)) {
            const int times = arguments.size() == 5 ? arguments.at(4).toInt() : 1;
            for (int i = 0; i < times; ++i)
                DocumentCommands::writeSavedFile(TextLines::Utf8Lines(arguments.at(3).toUtf8()),
                                                 DescriptorLocation::of(path));
        } else if (command == u"setting" && arguments.size() == 4)
            SettingsStore(path).WriteString(QStringLiteral("Config"), QStringLiteral("LastAuthor"), arguments.at(3));
        else if (command == u"read" && arguments.size() == 3)
            FileRead::readFile(path);
        else if (command == u"usersetting" && arguments.size() == 4)
            SettingsStore::forDataFolder(DataFolder(path)).WriteString(u"Config"_s, u"LastAuthor"_s, arguments.at(3));
        else if (command == u"readsetting" && arguments.size() == 4)
            std::fputs(SettingsStore::forDataFolder(DataFolder(path))
                           .ReadString(u"Config"_s, arguments.at(3), u"<none>"_s)
                           .toUtf8()
                           .constData(),
                       stdout);
        else
            return 2;
    } catch (const Error& error) {
        std::fputs(error.message().toUtf8().constData(), stdout);
        return 1;
    }
    return 0;
}
