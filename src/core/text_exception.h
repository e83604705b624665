#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

namespace fenro {

// An error whose user-visible text is fixed when it is raised; `what()` gives
// exactly that text (UTF-8), `text()` gives it as a QString.
class TextException : public std::exception {
public:
    explicit TextException(QString text) : text_(std::move(text)), utf8_(text_.toUtf8()) {}

    const char* what() const noexcept override { return utf8_.constData(); }
    const QString& text() const noexcept { return text_; }

private:
    QString text_;
    QByteArray utf8_;
};

}  // namespace fenro
