-- The reference database (Korvalen.db3): an empty database with every table and view the
-- program reads or writes. The build fills it from the demo data files and leaves it plain; the
-- program encrypts a plain file itself on its first open.
--
-- Run as one script (several statements). Names are case-insensitive in SQLite, but the program
-- and the management import use exactly the spelling below.

-- The version shown in the status bar: the last row counts.
CREATE TABLE versie (
    versie TEXT
);

-- Vegetation types with their classification; the national types are the rows of 'DORN'.
-- Codes are stored as delivered; the program trims blanks when it reads them.
CREATE TABLE vegetatietypen (
    syntaxoncode  TEXT NOT NULL,
    wetnaam       TEXT,
    nednaam       TEXT,
    classificatie TEXT
);

-- Growth forms: a batch run may leave out the species of one growth form.
CREATE TABLE levensengroeivormen (
    species_nr INTEGER NOT NULL,
    groeivorm  TEXT
);
CREATE INDEX levensengroeivormen_groeivorm ON levensengroeivormen (groeivorm);

-- Kept for the data set; the program does not read it (the table browser leaves it out).
CREATE TABLE storingssoorten (
    nummer   INTEGER,
    wet_naam TEXT,
    ned_naam TEXT
);

-- The species list against which the project dialog checks species numbers and names: valid
-- names by ZQ2ValidID where IsSynonym = 0, synonyms by ZQ2SpeciesID where IsSynonym = 1.
CREATE TABLE uris_Floranld2017 (
    ZQ2ValidID     INTEGER NOT NULL,
    ZQ2SpeciesID   INTEGER NOT NULL,
    ScientificName TEXT NOT NULL,
    IsSynonym      INTEGER NOT NULL DEFAULT 0 CHECK (IsSynonym IN (0, 1))
);

-- Species codes of the mapping packages, translated to the species of the indicator tables.
CREATE TABLE soortcodes (
    soortcode TEXT PRIMARY KEY,
    wet_naam  TEXT,
    ned_naam  TEXT,
    nummer    INTEGER NOT NULL
);

-- Cover codes of the mapping packages, translated to a cover percentage.
CREATE TABLE covercodes (
    covercode TEXT PRIMARY KEY,
    bedekking INTEGER NOT NULL
);

-- The mapping-package import reads these two by column position, not by name:
-- 1 code, 2 scientific name, 3 Dutch name, 4 species number ...
CREATE VIEW v_soortenlijst AS
    SELECT soortcode, wet_naam, ned_naam, nummer FROM soortcodes;
-- ... and 1 cover code, 2 cover percentage.
CREATE VIEW v_covercodes AS
    SELECT covercode, bedekking FROM covercodes;

-- One indicator table per site factor, all with the same columns:
--   nummer    species number
--   wet_naam  scientific name
--   ned_naam  Dutch name
--   vast      0 not fixed, any other value fixed (the management import stores -1)
--   gewicht   weight
--   IN        the indicator value ("IN" is a keyword, so it is always quoted)
-- A species may have more than one row; the loading lets the last one decide. The index serves
-- the one query per species and site factor that opening a project runs.
-- Terrestrial site factors 1 to 5.
CREATE TABLE "Trofie_Heel_Nederland" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "Trofie_Heel_Nederland_nummer" ON "Trofie_Heel_Nederland" (nummer);
CREATE TABLE "GVG_Heel_Nederland" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "GVG_Heel_Nederland_nummer" ON "GVG_Heel_Nederland" (nummer);
CREATE TABLE "GLG_Hoogveen" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "GLG_Hoogveen_nummer" ON "GLG_Hoogveen" (nummer);
CREATE TABLE "Zout_Wadden" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "Zout_Wadden_nummer" ON "Zout_Wadden" (nummer);
CREATE TABLE "Kwel_hogere_zandgronden" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "Kwel_hogere_zandgronden_nummer" ON "Kwel_hogere_zandgronden" (nummer);

-- Terrestrial site factor 0, pH, one table per landscape (landscape index 0 to 6).
CREATE TABLE "pH_H2O_Zuidlimburg" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "pH_H2O_Zuidlimburg_nummer" ON "pH_H2O_Zuidlimburg" (nummer);
CREATE TABLE "pH_H2O_Hogere_zandgronden" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "pH_H2O_Hogere_zandgronden_nummer" ON "pH_H2O_Hogere_zandgronden" (nummer);
CREATE TABLE "pH_H2O_Kalkarme_duinen" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "pH_H2O_Kalkarme_duinen_nummer" ON "pH_H2O_Kalkarme_duinen" (nummer);
CREATE TABLE "pH_H2O_kalkh_klei_Uiterw_en_Flevo" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "pH_H2O_kalkh_klei_Uiterw_en_Flevo_nummer" ON "pH_H2O_kalkh_klei_Uiterw_en_Flevo" (nummer);
CREATE TABLE "pH_H2O_Kalkrijke_duinen" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "pH_H2O_Kalkrijke_duinen_nummer" ON "pH_H2O_Kalkrijke_duinen" (nummer);
CREATE TABLE "pH_H2O_Laagveen_en_veenweide" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "pH_H2O_Laagveen_en_veenweide_nummer" ON "pH_H2O_Laagveen_en_veenweide" (nummer);
CREATE TABLE "pH_H2O_ontkalkte_delen_Rivier_en_zeeklei" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "pH_H2O_ontkalkte_delen_Rivier_en_zeeklei_nummer" ON "pH_H2O_ontkalkte_delen_Rivier_en_zeeklei" (nummer);

-- The eight aquatic site factors.
CREATE TABLE "Aqua_Cl_W_indics_R2" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "Aqua_Cl_W_indics_R2_nummer" ON "Aqua_Cl_W_indics_R2" (nummer);
CREATE TABLE "Aqua_CO2_Indics_R2" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "Aqua_CO2_Indics_R2_nummer" ON "Aqua_CO2_Indics_R2" (nummer);
CREATE TABLE "Aqua_HCO3_Indics_R2" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "Aqua_HCO3_Indics_R2_nummer" ON "Aqua_HCO3_Indics_R2" (nummer);
CREATE TABLE "Aqua_S_W_indics_R2" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "Aqua_S_W_indics_R2_nummer" ON "Aqua_S_W_indics_R2" (nummer);
CREATE TABLE "Aqua_TP_W_indics_R2" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "Aqua_TP_W_indics_R2_nummer" ON "Aqua_TP_W_indics_R2" (nummer);
CREATE TABLE "Aqua_TN_W_Indics_R2" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "Aqua_TN_W_Indics_R2_nummer" ON "Aqua_TN_W_Indics_R2" (nummer);
CREATE TABLE "Aqua_pH_veld_Indics_R2" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "Aqua_pH_veld_Indics_R2_nummer" ON "Aqua_pH_veld_Indics_R2" (nummer);
CREATE TABLE "Aqua_TP_P_Indics_R2" (
    nummer   INTEGER NOT NULL,
    wet_naam TEXT,
    ned_naam TEXT,
    vast     INTEGER NOT NULL DEFAULT 0,
    gewicht  INTEGER,
    "IN"     REAL
);
CREATE INDEX "Aqua_TP_P_Indics_R2_nummer" ON "Aqua_TP_P_Indics_R2" (nummer);
