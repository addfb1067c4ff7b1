-- The vegetation types of the mapped polygons of a mapping package, one row per type per
-- polygon, with the polygon's survey date. The program takes the element id from the
-- identification (the same way as for the polygons themselves) and orders by it.
--
-- Columns, by position: 1 polygon identification, 2 local type, 3 cover (per cent), 4 local type
-- name, 5 national type (syntaxon code), 6 its scientific and 7 its Dutch name, 8 survey date.
SELECT VegetatieTypeLokaalMetBedekkingVlak.vegetatieIdentificatie,
       VegetatieTypeLokaalMetBedekkingVlak.vegetatieTypeLokaal,
       VegetatieTypeLokaalMetBedekkingVlak.bedekkingsPercentage,
       VegetatieTypeLokaalMetBedekkingVlak.vegetatieTypeLokaalNaam,
       VegetatieTypeLokaalMetBedekkingVlak.vegetatieTypeLandelijkSyntaxonCode,
       VegetatieTypeLokaalMetBedekkingVlak.vegetatieTypeLandelijkWetNaam,
       VegetatieTypeLokaalMetBedekkingVlak.vegetatieTypeLandelijkNedNaam,
       VegetatieVlak.veldSituatieDatum
FROM VegetatieTypeLokaalMetBedekkingVlak
     JOIN VegetatieVlak
         ON VegetatieTypeLokaalMetBedekkingVlak.vegetatieIdentificatie = VegetatieVlak.identificatie
ORDER BY VegetatieTypeLokaalMetBedekkingVlak.rowid
