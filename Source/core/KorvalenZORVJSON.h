#pragma once
// What the mapping service ZORV says, read from its JSON: the search reply (TRootClass with one
// TResultsClass per vegetation-mapping package), the token of a login, and the login's request
// body.
//
// Everything here comes from the network, so it is read through QJsonDocument and checked
// field by field: a reply that is no JSON object, or a field the program relies on that has the
// wrong type, is refused as a whole with EKorvalenError. Fields the program does not use are
// read when they have the expected type and otherwise left at their default, so an unexpected
// "limit" (the search asks for "inf") does not cost the user the list.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <vector>

// One package of the search reply. The JSON key of each field is its name without the "F" and
// with a lower-case first letter.
class TResultsClass
{
public:
    QString FBronhouder;   // owner of the source data
    double FId = 0;        // the service's own id; not used
    QString FId_lokaal_id; // local id: first part of the package's address
    int32_t FId_versie = 0; // version: second part of the package's address
    QString FKwaliteit;    // quality
    QString FNaam;         // area name: list column, map label, name of the downloaded file
    QString FPoint;        // location as a WKT point in the Dutch national grid (EPSG:28992)

    QJsonObject ToJson() const;
    QString ToJsonString() const;
    // Throws EKorvalenError when a field that is used has the wrong type.
    static TResultsClass FromJson(const QJsonObject &object);
    static TResultsClass FromJsonString(const QString &text);
};

// The search reply.
class TRootClass
{
public:
    int32_t FLimit = 0;
    int32_t FCount = 0; // number of packages found; the list follows it
    double FOffset = 0;
    std::vector<TResultsClass> FResults;
    bool FSuccess = false;

    QString ToJsonString() const;
    // Throws EKorvalenError when the text is no JSON object, or "count" or "results" (or a used
    // field of a result) has the wrong type. "count" is not compared with the results here: the
    // caller decides what a count beyond them means.
    static TRootClass FromJsonString(const QByteArray &text);
    static TRootClass FromJsonString(const QString &text);
};

// The token of the login reply: a JSON object whose member "token" is a non-empty text. Throws
// EKorvalenError otherwise. Only characters that may stand in an HTTP header are accepted, so a
// token cannot smuggle a second header into the requests that carry it.
QByteArray ParseZorvToken(const QByteArray &reply);

// The login's body: {"username": ..., "password": ...} as compact UTF-8 JSON, every character of
// both texts escaped as JSON needs (a quote in a password stays part of the password).
QByteArray ZorvLoginBody(const QString &userName, const QString &password);

// A WKT point "POINT (x y)" (case-insensitive, with an optional "SRID=n;" in front and an
// optional third coordinate) to its x and y. False for anything else, or coordinates that are
// not finite.
bool ParseWktPoint(const QString &wkt, double &x, double &y);
