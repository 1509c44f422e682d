#pragma once
// The keys of a configuration file, each bound to the control whose state
// it keeps, so that reading and writing the file go by one table: what is
// read back is what was written, key for key.

#include <QString>

#include <cstdint>
#include <functional>
#include <variant>

class IniFileUpdate;
class TIniFile;

// How a key's value meets its control.
template <class T>
struct ConfigBinding {
    std::function<T()> state;       // the control's state as the file keeps it
    std::function<void(T)> apply;   // a value from the file made the control's state
};

struct ConfigKey {
    QString section;
    QString name;
    std::variant<ConfigBinding<int32_t>, ConfigBinding<bool>, ConfigBinding<QString>> binding;

    // Applies the key's value; a missing key, or an integer or flag that is
    // no integer, applies the control's own state again.
    void load(const TIniFile &ini) const;
    // Adds the control's state to the update, which writes it with the rest.
    void save(IniFileUpdate &update) const;
};
