#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <vector>

namespace fenro {

// The roles of a list model, each declared once: its number, the name QML
// reads it by, how a row's value is made and, where that is cheaper than
// making both values, how to tell that two versions of a row differ in it.
// The model's roleNames, data and the changed roles of an update all come
// from here, so a role cannot be named in one and forgotten in another.
template <typename Row>
class RoleTable {
public:
    struct Role {
        int role;
        const char* name;
        std::function<QVariant(const Row&)> value;
        // Whether the value differs between two versions of one row; empty
        // compares the values themselves.
        std::function<bool(const Row& before, const Row& after)> differs{};
    };

    RoleTable(std::initializer_list<Role> roles) : roles_(roles) {}

    // Adds the roles of a model that extends another's rows.
    void add(std::initializer_list<Role> roles) { roles_.insert(roles_.end(), roles); }

    QHash<int, QByteArray> names() const
    {
        QHash<int, QByteArray> names;
        for (const Role& entry : roles_)
            names.insert(entry.role, entry.name);
        return names;
    }

    QVariant value(const Row& row, int role) const
    {
        for (const Role& entry : roles_) {
            if (entry.role == role)
                return entry.value(row);
        }
        return {};
    }

    // The roles whose values differ between `before` and `after`.
    QList<int> changed(const Row& before, const Row& after) const
    {
        QList<int> roles;
        for (const Role& entry : roles_) {
            const bool differs =
                entry.differs ? entry.differs(before, after) : entry.value(before) != entry.value(after);
            if (differs)
                roles << entry.role;
        }
        return roles;
    }

private:
    std::vector<Role> roles_;
};

// A `differs` that compares the fields a value is made from.
template <typename Row, typename... Fields>
auto differIn(Fields Row::*... fields)
{
    return [fields...](const Row& before, const Row& after) { return ((before.*fields != after.*fields) || ...); };
}

// A `differs` for a role whose value a kept row never changes.
template <typename Row>
bool neverDiffers(const Row&, const Row&)
{
    return false;
}

}  // namespace fenro
