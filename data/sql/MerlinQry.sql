-- session: Common, PriceListCommon, MerlinQry
-- The MerlinX price list of the group :Hotel, :HolPack, :Market, :Operator over the catalogue
-- packages of the holiday package that the run's macro MerlinMacro (" and " followed by
-- conditions on the package CP, or empty) lets through. :LatestEB 1 prefers the latest
-- early-booking rule. One row: the document (NULL without a price line), hasEB and hasPrice,
-- read back into the in-out :hasEB and :hasPrice (their start values go in).
select "doc", "hasEB", "hasPrice"
  from pg_temp.MerlinQry(cast(:Hotel as text), cast(:HolPack as text), cast(:Market as text),
                         cast(:Operator as text), cast(:LatestEB as smallint),
                         cast(:hasEB as smallint), cast(:hasPrice as smallint),
                         array(select CP.RecID from CatalogPack CP
                                where CP.HolPack = :HolPack
&MerlinMacro -- publication and market filters of the run
                              ))
