-- The species records of the relevés of a mapping package. The program takes the relevé number
-- from the identification and orders by it and then by species code.
--
-- Columns, by position: 1 relevé identification, 2 stratum, 3 species code, 4 cover code.
SELECT vegetatieOpnameIdentificatie,
       vegetatieStratumCode,
       soortCode,
       abundantieSchaalCode
FROM VegetatieOpnameSoort
ORDER BY rowid
