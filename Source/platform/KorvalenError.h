#pragma once
// The program's own error: carries its message as Unicode text, so a Dutch message survives the
// trip through std::exception unchanged.

#include <QString>
#include <stdexcept>

class EKorvalenError : public std::runtime_error
{
public:
    explicit EKorvalenError(const QString &message)
        : std::runtime_error(message.toStdString()), FMessage(message)
    {
    }
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};
