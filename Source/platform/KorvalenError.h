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

// The message of any error as the user sees it: the program's own Dutch text, or the text of a
// standard error.
inline QString ErrorText(const std::exception &e)
{
    if (const auto *k = dynamic_cast<const EKorvalenError *>(&e))
        return k->Message();
    return QString::fromUtf8(e.what());
}
