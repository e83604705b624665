/*
 * Exercises the platform's limits and error answers with requests written by hand over a TCP
 * socket, which allows malformed and oversized ones. `exchange()` sends raw bytes and parses the
 * answer, `call()` builds a well-formed request on top of it, and `login()` builds on `call()`.
 * The tests cover login lockout, the error envelope, bearer tokens, and the bounds on devices and
 * vault entries. Users are added afresh by the tests that need them, because lockouts and bounds
 * are counted per account.
 */
#include "integration/platform_users.h"

#include <gtest/gtest.h>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <string>

namespace fenro {
namespace {

using Json = nlohmann::json;

// Status 0 means that no status line could be read.
struct HttpAnswer {
    int status = 0;
    std::string retryAfter{};
    Json body{};
};

// The platform's limits, asked over plain HTTP/1.1 as any client (or an
// attacker) would. Runs against the fenro-platform of scripts/peers.
class PlatformLimitsTest : public testing::Test {
protected:
    void SetUp() override
    {
        url = QUrl(qEnvironmentVariable("FENRO_TEST_PLATFORM_URL"));
        if (url.isEmpty())
            GTEST_SKIP() << "fenro-platform is not running (start the tests with scripts/test)";
    }

    // Sends `request` as it is and reads the answer until the server closes.
    HttpAnswer exchange(const QByteArray& request)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(url.port()));
        EXPECT_TRUE(socket.waitForConnected(5000));
        socket.write(request);
        QByteArray answer;
        // Reads until the connection closes or 10 s pass without data. A request without
        // "Connection: close" is therefore slow to finish if the server keeps the connection open.
        while (socket.waitForReadyRead(10000) || socket.bytesAvailable() > 0)
            answer += socket.readAll();
        answer += socket.readAll();
        HttpAnswer parsed;
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        const QList<QByteArray> head = answer.left(headEnd).split('\n');
        if (head.isEmpty())
            return parsed;
        // Takes the second word of the status line: "HTTP/1.1 429 ..." gives 429. A missing or
        // non-numeric word gives 0.
        parsed.status = head.first().split(' ').value(1).toInt();
        for (const QByteArray& line : head) {
            // Header names have no fixed case, so the comparison is made in lower case.
            // "retry-after:" has 12 characters, and `trimmed` also drops the carriage return that
            // splitting at "\n" leaves behind.
            if (line.toLower().startsWith("retry-after:"))
                parsed.retryAfter = line.mid(12).trimmed().toStdString();
        }
        // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
        // throwing out of the helper.
        parsed.body = Json::parse(answer.mid(headEnd + 4).toStdString(), nullptr, false);
        return parsed;
    }

    // A null `body` sends no content and a length of 0, whereas `Json::object()` sends "{}". The
    // "Connection: close" header is what lets `exchange()` see the end of the answer promptly.
    HttpAnswer call(const QByteArray& method, const QByteArray& path, const Json& body = nullptr,
                    const QByteArray& authorization = {})
    {
        const QByteArray content = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
        QByteArray request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (!authorization.isEmpty())
            request += "Authorization: " + authorization + "\r\n";
        request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(content.size())
                   + "\r\n\r\n" + content;
        return exchange(request);
    }

    HttpAnswer login(const QString& email, const QString& password)
    {
        return call("POST", "/api/v1/auth/login",
                    {{"email", email.toStdString()},
                     {"password", password.toStdString()},
                     {"device_name", "test"},
                     {"platform", "linux"}});
    }

    // Needs the answer of a successful login; an error answer has no token to read.
    QByteArray tokenOf(const HttpAnswer& answer)
    {
        return QByteArray::fromStdString(answer.body["data"]["token"].get<std::string>());
    }

    QString newUser()
    {
        return test::addPlatformUser(qEnvironmentVariable("FENRO_TEST_PLATFORM_BIN"),
                                     qEnvironmentVariable("FENRO_TEST_PLATFORM_DB"), password);
    }

    static std::string errorCode(const HttpAnswer& answer) { return answer.body["error"].value("code", ""); }

    QUrl url;
    const QString password = QStringLiteral("correct horse battery");
};

// Walks through the lockout in real time. Five wrong passwords get 401, the sixth attempt gets 429
// with a wait of 1 s, and one more wrong password after that wait makes the next wait 2 s.
TEST_F(PlatformLimitsTest, TheSixthWrongPasswordWaitsAndTheWaitDoubles)
{
    const QString email = newUser();
    for (int attempt = 1; attempt <= 5; ++attempt)
        EXPECT_EQ(login(email, "wrong password").status, 401) << attempt;

    // Locked for a second: even the right password waits.
    HttpAnswer sixth = login(email, "wrong password");
    EXPECT_EQ(sixth.status, 429);
    EXPECT_EQ(errorCode(sixth), "too_many_attempts");
    EXPECT_EQ(sixth.retryAfter, "1");
    EXPECT_EQ(login(email, password).status, 429);
    // The address in another letter case is the same account.
    EXPECT_EQ(login(email.toUpper(), password).status, 429);

    // Slightly longer than the 1 s wait, so the next attempt is judged on its password again. The
    // three attempts refused meanwhile did not lengthen the wait: it grows to 2 s, not further,
    // after this one wrong password.
    QThread::msleep(1100);
    EXPECT_EQ(login(email, "wrong password").status, 401);
    const HttpAnswer next = login(email, password);
    EXPECT_EQ(next.status, 429);
    EXPECT_EQ(next.retryAfter, "2");

    QThread::msleep(2100);
    EXPECT_EQ(login(email, password).status, 200);
    // A success starts the count again.
    EXPECT_EQ(login(email, "wrong password").status, 401);
    // Had the earlier failures still counted, the wrong password just before would have locked the
    // account and this login would get 429.
    EXPECT_EQ(login(email, password).status, 200);
}

// Gives `count` lines such as "X-Flood-0: vvv", without the empty line that ends a request head;
// the caller adds that.
QByteArray manyHeaders(int count, int valueLength)
{
    QByteArray headers;
    for (int i = 0; i < count; ++i)
        headers += "X-Flood-" + QByteArray::number(i) + ": " + QByteArray(valueLength, 'v') + "\r\n";
    return headers;
}

TEST_F(PlatformLimitsTest, ErrorsTheServerAnswersItselfUseTheEnvelope)
{
    // The two header cases reach the same error by different routes: 150 short lines are too many,
    // while 20 lines of 5000 characters are few but come to over 100000 bytes. The large body is
    // announced with a length of 2000000 and only two bytes are sent.
    const struct {
        const char* name;
        QByteArray request;
        int status;
        const char* code;
    } cases[] = {
        {"malformed request line", "NONSENSE\r\n\r\n", 400, "invalid_request"},
        {"address too long", "GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 414,
         "uri_too_long"},
        {"body too large",
         // Refused on its length, before the body is read.
         "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 2000000\r\n\r\n{}",
         413, "payload_too_large"},
        {"too many header lines", "GET /api/v1/me HTTP/1.1\r\nHost: x\r\n" + manyHeaders(150, 10) + "\r\n", 431,
         "headers_too_large"},
        {"too large a head", "GET /api/v1/me HTTP/1.1\r\nHost: x\r\n" + manyHeaders(20, 5000) + "\r\n", 431,
         "headers_too_large"},
        {"body not JSON",
         "POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 3\r\n\r\n{{{", 400,
         "invalid_request"},
    };
    for (const auto& c : cases) {
        const HttpAnswer answer = exchange(c.request);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(errorCode(answer), c.code) << c.name;
        // The request id shows that the full envelope is used even where the request was too
        // broken to reach a normal handler.
        EXPECT_TRUE(answer.body["error"].contains("request_id")) << c.name;
    }
}

TEST_F(PlatformLimitsTest, BearerInAnyCaseAndARevokedTokenStopsAtOnce)
{
    const QByteArray token = tokenOf(login(newUser(), password));
    // The last scheme also has two spaces before the token, so extra blanks must be accepted along
    // with mixed case.
    for (const char* scheme : {"Bearer ", "bearer ", "BEARER ", "bEaReR  "})
        EXPECT_EQ(call("GET", "/api/v1/me", nullptr, scheme + token).status, 200) << scheme;
    // The same valid token under another scheme is refused, so the scheme name does matter.
    EXPECT_EQ(call("GET", "/api/v1/me", nullptr, "Basic " + token).status, 401);

    EXPECT_EQ(call("POST", "/api/v1/auth/logout", Json::object(), "Bearer " + token).status, 200);
    EXPECT_EQ(call("GET", "/api/v1/me", nullptr, "Bearer " + token).status, 401);
}

TEST_F(PlatformLimitsTest, LoginsSayWhenTheirTokenExpires)
{
    const HttpAnswer answer = login(newUser(), password);
    ASSERT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.body["data"].contains("expires_at"));
}

TEST_F(PlatformLimitsTest, DevicesAndVaultEntriesPerUserAreBounded)
{
    const QString email = newUser();
    const QByteArray first = tokenOf(login(email, password));
    QByteArray latest;
    // With the first login this makes 21 sessions for one user, and the last one pushes out the
    // first.
    for (int device = 2; device <= 21; ++device)
        latest = tokenOf(login(email, password));
    EXPECT_EQ(call("GET", "/api/v1/me", nullptr, "Bearer " + first).status, 401) << "the oldest device is signed out";
    EXPECT_EQ(call("GET", "/api/v1/me", nullptr, "Bearer " + latest).status, 200);

    const QByteArray auth = "Bearer " + latest;
    // Entries need an existing vault, so it is created before the loop.
    ASSERT_EQ(call("PUT", "/api/v1/vault", {{"kcv", "check"}, {"version", 1}}, auth).status, 200);
    // Fills e0 to e199, which is 200 entries. The next new id gets 409, while writing e7 again
    // succeeds because it adds no entry.
    for (int entry = 0; entry < 200; ++entry)
        ASSERT_EQ(call("PUT", "/api/v1/vault/entries/e" + QByteArray::number(entry), {{"blob", "sealed"}}, auth).status,
                  200)
            << entry;
    const HttpAnswer over = call("PUT", "/api/v1/vault/entries/one-more", {{"blob", "sealed"}}, auth);
    EXPECT_EQ(over.status, 409);
    EXPECT_EQ(errorCode(over), "limit_reached");
    EXPECT_EQ(call("PUT", "/api/v1/vault/entries/e7", {{"blob", "resealed"}}, auth).status, 200)
        << "an existing entry can still change";
}

}  // namespace
}  // namespace fenro
