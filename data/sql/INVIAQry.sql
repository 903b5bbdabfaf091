-- session: Common, PriceListCommon, MerlinQry, INVIAQry
-- The INVIA price list of the group :Hotel, :HolPack, :Market, :Operator over the catalogue
-- packages of the holiday package that the run's macro INVIAMacro (" and " followed by
-- conditions on the package CP, or empty) lets through. Each hotel reference lists the photos
-- named in pg_temp.FileList under :ImageFilesUrl || :HotelRecId || '/'. One row: the document
-- (NULL without a price line), hasEB and hasPrice, read back into the in-out :hasEB and
-- :hasPrice (their start values go in).
select "doc", "hasEB", "hasPrice"
  from pg_temp.INVIAQry(cast(:Hotel as text), cast(:HolPack as text), cast(:Market as text),
                        cast(:Operator as text), cast(:ImageFilesUrl as text),
                        cast(:HotelRecId as integer), cast(:hasEB as smallint),
                        cast(:hasPrice as smallint),
                        array(select CP.RecID from CatalogPack CP
                               where CP.HolPack = :HolPack
&INVIAMacro -- publication and market filters of the run
                             ))
