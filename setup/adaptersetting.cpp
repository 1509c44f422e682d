/*
 * Picks the adapter's wiring by precedence and keeps it as text: storeWiring writes under the
 * section and key that chooseWiring reads, so what wiringText produces must stay readable by
 * parseWiring.
 */
#include "setup/adaptersetting.h"

#include "files/privateprofile.h"

WiringChoice chooseWiring(const QString &option, const TIniFile &ini)
{
    WiringChoice choice;
    if (!option.isEmpty()) {
        // An option that does not parse is not reported here; the search goes on with the stored
        // wiring.
        if (const std::optional<AdapterWiring> given = parseWiring(option)) {
            choice.wiring = *given;
            choice.source = WiringChoice::Source::Option;
            return choice;
        }
    }
    const QString stored = ini.ReadString(kAdapterSection, kWiringKey, QString());
    if (stored.isEmpty())
        return choice;
    QString error;
    if (const std::optional<AdapterWiring> wiring = parseWiring(stored, &error)) {
        choice.wiring = *wiring;
        choice.source = WiringChoice::Source::Stored;
    } else {
        // The source stays Default, and the text names file, section and key.
        choice.problem = QStringLiteral("%1 [%2] %3: %4; es gilt die übliche Verdrahtung")
                             .arg(ini.FileName(), kAdapterSection, kWiringKey, error);
    }
    return choice;
}

void storeWiring(IniFileUpdate &update, const AdapterWiring &wiring)
{
    update.WriteString(kAdapterSection, kWiringKey, wiringText(wiring));
}

QString wiringNote(const AdapterWiring &wiring)
{
    return wiring.isDefault() ? QString() : QStringLiteral(" (Verdrahtung: %1)").arg(wiringText(wiring));
}
