#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace fenro::test {

// The bytes of a file under tests/fixtures.
inline QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(FENRO_FIXTURES_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

}  // namespace fenro::test
