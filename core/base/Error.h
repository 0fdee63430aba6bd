#pragma once

#include <QString>
#include <exception>

// The one kind of error the program raises. Its text is what the user sees in the
// error report, so it is always a complete sentence naming the file or element concerned.
class Error : public std::exception {
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
