#pragma once
// Features that a save found wanting, in the order it found them: the first few by number and
// key, as a message names them (see FeatureNames.h), the rest counted.

#include <QString>
#include <QStringList>

#include <vector>

class TFeatureNames;

class TFeatureList
{
public:
    struct TFeature
    {
        qint64 Number;
        QString Key;
        QString Text;
    };

    // A feature by its number from 1 and its key, with what is said of it (may be empty).
    void Add(qint64 number, const QString &key, const QString &text = QString());
    // The features of a list found after the ones of this one.
    void Append(const TFeatureList &later);
    qint64 Count() const { return FCount; }
    bool Empty() const { return FCount == 0; }
    // The first ones, each named ("vlak 3 (ElmID 12)") and followed by its text where it has one.
    QStringList Named(const TFeatureNames &names) const;

    // The first one added; only when there is one.
    const TFeature &First() const { return FFirst.front(); }

private:
    std::vector<TFeature> FFirst;
    qint64 FCount = 0;
};
