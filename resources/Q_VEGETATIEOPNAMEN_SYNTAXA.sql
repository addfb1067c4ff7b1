-- The relevés of a mapping package with their national vegetation types: one row per relevé and
-- national type, one row without a type for a relevé that has none. The identifications come
-- out as they stand: the program takes the relevé numbers from them and orders by those, keeping
-- the order below among rows of the same relevé.
--
-- Columns, by position: 1 relevé identification, 2 local vegetation type, 3 national type
-- (syntaxon code).
SELECT VegetatieOpname.identificatie,
       VegetatieOpname.vegetatieTypeLokaal,
       VegetatieTypeLandelijk.vegetatieTypeLandelijkSyntaxonCode
FROM VegetatieOpname
     LEFT JOIN VegetatieTypeLandelijk
         ON VegetatieTypeLandelijk.vegetatieOpnameIdentificatie = VegetatieOpname.identificatie
ORDER BY VegetatieOpname.rowid, VegetatieTypeLandelijk.rowid
