/*
 * Puts a list, or null, into the global IO_List and restores the previous one at scope end, so
 * scopes must end in reverse order.
 */
#pragma once
// IO_List for one test's scope.

#include "files/filehandling.h"

#include <memory>

class IoListScope {
public:
    explicit IoListScope(std::unique_ptr<QList<TIO>> list) : m_saved(std::move(IO_List))
    {
        IO_List = std::move(list);
    }
    ~IoListScope() { IO_List = std::move(m_saved); }
    IoListScope(const IoListScope &) = delete;
    IoListScope &operator=(const IoListScope &) = delete;

private:
    std::unique_ptr<QList<TIO>> m_saved;
};
