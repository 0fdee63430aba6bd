// Makes the program's icon in the sizes of the desktop's hicolor icon theme from its one source
// picture: OUTPUT_FOLDER/<size>x<size>/apps/NAME.png for each size. The build runs it, so the
// sizes never drift from the source.
//
// Usage: furrowquill-iconsizes SOURCE.png NAME OUTPUT_FOLDER

#include <QDir>
#include <QImage>
#include <cstdio>

namespace {

const int hicolorSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "Usage: furrowquill-iconsizes SOURCE.png NAME OUTPUT_FOLDER\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull() || source.width() != source.height()) {
        std::fprintf(stderr, "furrowquill-iconsizes: %s is no square picture\n", argv[1]);
        return 1;
    }
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    for (const int size : hicolorSizes) {
        if (size > source.width()) {
            std::fprintf(stderr, "furrowquill-iconsizes: the source is smaller than %d pixels\n", size);
            return 1;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(output).arg(size);
        const QString path = folder + u'/' + name + QStringLiteral(".png");
        const QImage scaled = source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder) || !scaled.save(path, "PNG")) {
            std::fprintf(stderr, "furrowquill-iconsizes: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
