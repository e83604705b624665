#include "support/tls_identity.h"

#include <openssl/x509.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace fenro::test {

namespace {

void runOpenssl(const QString& folder, const QStringList& arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A program that cannot be started also makes waitForFinished return false, so a missing
    // openssl ends here just as a timeout does.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        throw std::runtime_error("openssl could not make the test certificate: "
                                 + openssl.readAllStandardError().toStdString());
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The authorities trusted so far, then `caFile`, in one bundle that
// SSL_CERT_FILE names from now on.
void trustBeside(const QString& folder, const QString& caFile)
{
    QString trusted = qEnvironmentVariable(X509_get_default_cert_file_env());
    if (trusted.isEmpty())
        trusted = QString::fromLocal8Bit(X509_get_default_cert_file());
    const QString bundle = folder + QStringLiteral("/bundle.pem");
    QFile out(bundle);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("could not write the test trust bundle");
    // The newline keeps the last line of one PEM file and the first of the next apart if the
    // former lacks its own. An unreadable file contributes nothing.
    out.write(contentOf(trusted) + '\n' + contentOf(caFile));
    out.close();
    qputenv(X509_get_default_cert_file_env(), bundle.toLocal8Bit());
}

TlsIdentity makeIdentity(const QString& folder)
{
    const QStringList days{QStringLiteral("-days"), QStringLiteral("2")};
    runOpenssl(folder, QStringList{"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=Fenro throw-away test CA",
                                   "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                   "keyUsage=critical,keyCertSign,cRLSign", "-keyout", "ca.key", "-out", "ca.pem"}
                           + days);
    runOpenssl(folder, {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
                        "-out", "server.csr"});
    QFile extensions(folder + QStringLiteral("/server.ext"));
    if (!extensions.open(QIODevice::WriteOnly))
        throw std::runtime_error("could not write the test certificate's extensions");
    extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    extensions.close();
    runOpenssl(folder, QStringList{"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                   "-CAcreateserial", "-extfile", "server.ext", "-out", "server.pem"}
                           + days);
    trustBeside(folder, folder + QStringLiteral("/ca.pem"));
    return {folder + QStringLiteral("/server.pem"), folder + QStringLiteral("/server.key")};
}

}  // namespace

const TlsIdentity& throwAwayLocalIdentity()
{
    // Declared before `identity`, so it is destroyed after it and the files last until the process
    // ends. If makeIdentity throws, `identity` stays uninitialised and the next call tries again
    // in the same folder.
    static QTemporaryDir folder;
    static const TlsIdentity identity = makeIdentity(folder.path());
    return identity;
}

}  // namespace fenro::test
