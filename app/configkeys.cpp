/*
 * Carries one key's value between the configuration file and its control, the binding's type
 * choosing the integer, flag or text call in both directions.
 */
#include "app/configkeys.h"

#include "files/privateprofile.h"

#include <type_traits>

void ConfigKey::load(const TIniFile &ini) const
{
    std::visit(
        [&](const auto &b) {
            using T = std::decay_t<decltype(b.state())>;
            // T is what state() returns; a type added to the variant falls to the text branch
            // unless given its own here and in save.
            if constexpr (std::is_same_v<T, int32_t>)
                b.apply(ini.ReadInteger(section, name, b.state()));
            else if constexpr (std::is_same_v<T, bool>)
                b.apply(ini.ReadBool(section, name, b.state()));
            else
                b.apply(ini.ReadString(section, name, b.state()));
        },
        binding);
}

void ConfigKey::save(IniFileUpdate &update) const
{
    std::visit(
        [&](const auto &b) {
            using T = std::decay_t<decltype(b.state())>;
            // The control is read now, not when the update is committed.
            if constexpr (std::is_same_v<T, int32_t>)
                update.WriteInteger(section, name, b.state());
            else if constexpr (std::is_same_v<T, bool>)
                update.WriteBool(section, name, b.state());
            else
                update.WriteString(section, name, b.state());
        },
        binding);
}
