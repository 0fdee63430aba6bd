// Applies arbitrary JSON to the form's fields as `furrowquill-cli write` does. Whatever the fields
// then hold, their JSON must apply to a new form and give the same JSON again.

#include "FuzzSupport.h"
#include "base/Error.h"
#include "descriptor/DescriptorFields.h"
#include "engine/FormJson.h"
#include "engine/Preferences.h"
#include "engine/SettingsStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A new form with the functions of the shipped settings, read once.
void fillLists(DescriptorFields& fields)
{
    static const QStringList functions =
        Preferences::functions(SettingsStore(QStringLiteral(FURROWQUILL_DATA_DIR "/Config.ini")));
    fields.functions.setItems(functions);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument json = QJsonDocument::fromJson(FuzzSupport::bytesOf(data, size));
    if (!json.isObject())
        return 0;
    DescriptorFields fields;
    fillLists(fields);
    try {
        FormJson::apply(json.object(), fields);
    } catch (const Error&) {
        // Wrong keys and types are refused; the fields set before the error stay set.
    }
    const QByteArray first = FormJson::toJson(fields);

    const QJsonDocument again = QJsonDocument::fromJson(first);
    if (!again.isObject())
        FuzzSupport::failExpectation("the fields' JSON does not parse", first);
    DescriptorFields copy;
    fillLists(copy);
    try {
        FormJson::apply(again.object(), copy);
    } catch (const Error& error) {
        FuzzSupport::failExpectation("the fields' JSON is refused", first, error.what());
    }
    const QByteArray second = FormJson::toJson(copy);
    if (second != first)
        FuzzSupport::failExpectation("the fields' JSON gives other fields", first, second);
    return 0;
}
