-- The map elements of a mapping database ("Digitale Standaard"): one row per vegetation type
-- per polygon element. Runs on in-memory copies of the four tables, whose text columns compare
-- without regard to case, as Access compares them. The condition on Element.Locatietype drops
-- the rows that found no element, so the first join keeps only vegetation types of polygons; a
-- key found twice in a joined table gives a row for each.
--
-- Columns, by position: 1 element id, 2 local vegetation type, 3 cover (per cent), 4 community
-- and form of the type, 5 national type (syntaxon), 6 its Dutch and 7 its scientific name,
-- 8 survey date, 9 the type's share of the element's area (hectares).
--
-- Column 4 joins community and form as Access's "&" joins texts: a missing half counts as an
-- empty text and the ", " stays ("Heide, " without a form, ", " for a type the database does
-- not describe). The Access reader cannot tell a NULL from an empty text anyway, so both must
-- give the same.
SELECT Element.elmid AS elmid,
       KarteringVegetatietype.Vegetatietype AS Vegetatietype,
       KarteringVegetatietype.bedekking_num AS bedekking_num,
       ifnull(VegetatieType.Gemeenschap, '') || ', ' || ifnull(VegetatieType.Vorm, '') AS Gemeenschap,
       DornType.Code AS Syntaxon,
       DornType.LandTypeNed AS LandTypeNed,
       DornType.LandTypeWet AS LandTypeWet,
       Element.Datum AS Datum,
       Element.Oppervlakte * KarteringVegetatietype.bedekking_num * 0.01 AS Oppervlakte
FROM KarteringVegetatietype
     LEFT JOIN Element ON KarteringVegetatietype.Locatie = Element.intern_id
     LEFT JOIN VegetatieType ON KarteringVegetatietype.Vegetatietype = VegetatieType.Code
     LEFT JOIN DornType ON VegetatieType.DornType = DornType.Cata_ID
WHERE Element.Locatietype = 'v'
ORDER BY KarteringVegetatietype.rowid, Element.rowid, VegetatieType.rowid, DornType.rowid;
