// Reads arbitrary bytes as a mod archive. Whatever the bytes, the archive layer either refuses them
// with an error or gives a descriptor within the load limit; and a descriptor written into an
// archive it accepted reads back the same, with the other entries' names unchanged.

#include "FuzzSupport.h"
#include "base/Error.h"
#include "engine/ModArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = FuzzSupport::scratchFile("mod.zip");
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    FuzzSupport::writeFile(path, bytes);

    QStringList names;
    try {
        names = ModArchive::entryNames(path);
        const ModArchive::DescriptorEntry descriptor = ModArchive::readDescriptor(path);
        if (descriptor.bytes.size() > 16 * 1024 * 1024)
            FuzzSupport::failExpectation("a descriptor over the load limit was read", bytes);
    } catch (const Error&) {
        return 0;
    }

    const QByteArray written = "<modDesc descVersion=\"23\"/>\r\n";
    try {
        ModArchive::replaceDescriptorEntry(path, written);
    } catch (const Error& error) {
        FuzzSupport::failExpectation("an archive that was read cannot be written", bytes, error.what());
    }
    if (ModArchive::readDescriptor(path).bytes != written)
        FuzzSupport::failExpectation("the descriptor written does not read back", bytes);
    if (ModArchive::entryNames(path) != names)
        FuzzSupport::failExpectation("writing the descriptor changed the entries", names.join(u'|').toUtf8(),
                                     ModArchive::entryNames(path).join(u'|').toUtf8());
    return 0;
}
