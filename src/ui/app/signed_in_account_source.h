#pragma once

#include "ui/app/account_row.h"

#include <QObject>

#include <optional>

namespace fenro {

// Tells the shell who is signed in to the Fenro platform. The platform
// session provides one; without it the shell knows only the mail accounts.
class SignedInAccountSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The signed-in account with its overview, or none when signed out.
    virtual std::optional<SignedInAccount> signedInAccount() const = 0;

signals:
    void signedInAccountChanged();
};

}  // namespace fenro
