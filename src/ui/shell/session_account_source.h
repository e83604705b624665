#pragma once

#include "ui/app/signed_in_account_source.h"

#include <memory>

namespace fenro {

class SessionController;

// The shell's view of the platform session: the signed-in account, if the
// session carries an account overview.
class SessionAccountSource final : public SignedInAccountSource {
    Q_OBJECT

public:
    explicit SessionAccountSource(std::shared_ptr<SessionController> session, QObject* parent = nullptr);

    std::optional<SignedInAccount> signedInAccount() const override;

private:
    std::shared_ptr<SessionController> session_;
};

}  // namespace fenro
