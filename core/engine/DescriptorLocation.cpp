/*
 * Pairs a path, kept as given, with the kind ModArchive::isArchivePath() decides.
 */
#include "engine/DescriptorLocation.h"

#include "engine/ModArchive.h"

DescriptorLocation DescriptorLocation::of(const QString& path)
{
    return {path, ModArchive::isArchivePath(path) ? Kind::ArchiveEntry : Kind::File};
}
