/*
 * Holds the names of the seven pH indicator tables, in landscape index order, and reads the
 * database key from the settings, falling back to the built-in default.
 */
#include "KorvalenConstantsAndTypes.h"

#include "SettingsStore.h"

const char *const PHTables[7] = {
    "pH_H2O_Zuidlimburg",
    "pH_H2O_Hogere_zandgronden",
    "pH_H2O_Kalkarme_duinen",
    "pH_H2O_kalkh_klei_Uiterw_en_Flevo",
    "pH_H2O_Kalkrijke_duinen",
    "pH_H2O_Laagveen_en_veenweide",
    "pH_H2O_ontkalkte_delen_Rivier_en_zeeklei",
};

QString DatabasePassword()
{
    return SettingText(QStringLiteral("Algemeen/DatabaseSleutel"), DefaultDatabasePassword);
}
