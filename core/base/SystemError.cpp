/*
 * Turns errno values into fixed German sentences by one switch; codes of like meaning share a
 * sentence, and an unlisted code is reported by its number. The wording for paths that are no
 * regular file comes from a second function, which works from a file mode. The folder error is
 * passed on to it, so a folder is described alike whether a failed call or a look at the mode
 * revealed it. The code is always handed in; errno itself is not read here.
 */
#include "base/SystemError.h"

#include <cerrno>
#include <sys/stat.h>

namespace SystemError {

QString reasonText(int code)
{
    switch (code) {
    case ENOENT:
        return QStringLiteral("Die Datei oder der Ordner existiert nicht.");
    case EACCES:
        return QStringLiteral("Zugriff verweigert.");
    case EPERM:
        return QStringLiteral("Die Aktion ist nicht erlaubt.");
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei.");
    case EDQUOT:
        return QStringLiteral("Das Speicherkontingent auf dem Datenträger ist erschöpft.");
    case EFBIG:
        return QStringLiteral("Die Datei würde größer, als erlaubt ist.");
    case EROFS:
        return QStringLiteral("Das Dateisystem ist schreibgeschützt.");
    case EISDIR:
        // There is no st_mode at hand here; the bare type bits are enough, because S_ISDIR looks
        // at nothing else.
        return notRegularFileText(S_IFDIR);
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner.");
    case ELOOP:
        return QStringLiteral("Der Pfad enthält zu viele oder kreisförmige symbolische Verknüpfungen.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang.");
    case EIO:
        return QStringLiteral("Beim Lesen oder Schreiben des Datenträgers ist ein Fehler aufgetreten.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien geöffnet.");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("Die Datei wird gerade benutzt.");
    case ENOMEM:
        return QStringLiteral("Der Arbeitsspeicher reicht nicht aus.");
    case EAGAIN:
        return QStringLiteral("Die Datei ist gerade nicht verfügbar.");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Das Gerät existiert nicht.");
    case EXDEV:
        return QStringLiteral("Die Pfade liegen auf verschiedenen Dateisystemen.");
    case EMLINK:
        return QStringLiteral("Die Datei hat zu viele Verknüpfungen.");
    case EEXIST:
        return QStringLiteral("Die Datei existiert bereits.");
    case EINVAL:
        return QStringLiteral("Das Dateisystem unterstützt diese Aktion nicht.");
    default:
        return QStringLiteral("Systemfehler %1.").arg(code);
    }
}

QString notRegularFileText(unsigned mode)
{
    // The macro masks out the permission bits, so a mode of 040755 counts as a folder just as
    // 040000 does.
    if (S_ISDIR(mode))
        return QStringLiteral("Der Pfad ist ein Ordner, keine Datei.");
    return QStringLiteral("Es ist keine gewöhnliche Datei.");
}

} // namespace SystemError
