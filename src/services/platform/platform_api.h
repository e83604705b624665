#pragma once

#include "services/platform/platform_records.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace fenro {

// Client of the platform server's JSON API under "/api/v1". Answers are
// {"data": ...} on success; any status outside 200-299 raises ApiException
// with the server's error code and message (or "internal_error" and
// "Something went wrong."). A "data" of the wrong kind raises
// FormatException; transport failures raise NetworkException.
class PlatformApi {
public:
    using Json = nlohmann::ordered_json;

    explicit PlatformApi(QString baseUrl);
    PlatformApi();  // the build-time platform address
    ~PlatformApi();

    // The bearer token sent with every request but the login.
    std::optional<QString> token() const { return token_; }
    void setToken(std::optional<QString> token) { token_ = std::move(token); }

    // Signs in and keeps the returned token for the following requests.
    QCoro::Task<LoginResult> login(QString deviceName, QString email, QString password);
    QCoro::Task<AccountOverview> me();
    QCoro::Task<std::vector<Json>> composeActions();
    QCoro::Task<Json> createComposeAction(QString instruction, QString name);
    QCoro::Task<> pushSenderRules(std::vector<Json> rules);
    QCoro::Task<> createVault(QString kcv);
    // {"vault": {"kcv", "version"} or null, "entries": [{"id", "blob"}, ...]}
    QCoro::Task<Json> fetchVault();
    QCoro::Task<> deleteVault();
    QCoro::Task<> putVaultEntry(QString id, QString blob);
    QCoro::Task<> deleteVaultEntry(QString id);
    QCoro::Task<IntelligenceToken> intelligenceToken();

private:
    enum class Authorisation { bearer, none };

    // One request. Endpoints build it as a named value and move it into the
    // helpers, so that no temporary spans a suspension of the coroutines.
    struct Call {
        const char* method = "GET";
        QString path{};
        std::optional<Json> body{};
        Authorisation authorisation = Authorisation::bearer;
    };

    struct Answer {
        int status = 0;
        QByteArray body{};
    };

    QCoro::Task<Answer> send(Call call);
    // Sends and checks the status; the answer's body is not read.
    QCoro::Task<> perform(Call call);
    // Sends, checks the status and returns "data", which must be of `kind`.
    QCoro::Task<Json> dataOf(Call call, Json::value_t kind);

    QString baseUrl_;
    std::optional<QString> token_;
    std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace fenro
