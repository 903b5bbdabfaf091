-- session: Common, PriceListCommon, MerlinQry
-- The groups (hotel, holiday package, market, operator) that the INVIA runs export, with the
-- hotel's record id (the photos' folder) and the last check-in priced: the group list of the
-- group styles (new groups of the packages that the run's macros let through, and the groups
-- booked under style :StyleNo whose export was requested again; a NULL :StyleNo, the
-- early-booking run, lists every priced group and no request). A group whose hotel is gone
-- drops out. The macros are conditions on the package P, each ending in "and ".
select H.RecID as "RecId", g.Hotel, g.HolPack, g.Market, g.Operator, g.MaxCheckIn
from pg_temp.MerlinNewQry(cast(:StyleNo as smallint),
                          array(select P.RecID from CatalogPack P
                                where
&B2B -- publication for B2B
&B2C -- publication for B2C
&Market -- markets of the run
                                  true)) g
join Hotel H on H.Code = g.Hotel
order by g.Hotel collate "C", g.HolPack collate "C", g.Market collate "C",
         g.Operator collate "C"
