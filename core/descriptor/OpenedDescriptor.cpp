/*
 * Lookups over what reading a descriptor left: a function's text by language, and whether a field
 * is kept as read.
 */
#include "descriptor/OpenedDescriptor.h"

#include "descriptor/DescriptorFormat.h"

#include <algorithm>

QString OpenedDescriptor::LanguageFunction::textIn(const QString& language) const
{
    // With texts in "de" and "fr", asking for "it" finds neither it nor English and yields the
    // first, "de".
    for (const QString& wanted : {language, QString::fromLatin1(DescriptorFormat::English)}) {
        const auto found =
            std::find_if(texts.cbegin(), texts.cend(), [&](const auto& text) { return text.first == wanted; });
        if (found != texts.cend())
            return found->second;
    }
    return texts.isEmpty() ? QString() : texts.first().second;
}

bool OpenedDescriptor::isKept(const FieldTable::Member& member) const
{
    return std::find(keptFields.cbegin(), keptFields.cend(), member) != keptFields.cend();
}
