-- session: Common, PriceListCommon, MerlinQry
-- The groups (hotel, holiday package, market, operator) that a group style exports, with the
-- last check-in priced (the current time for a re-export request): new groups of the catalogue
-- packages that the run's macros let through, and the groups booked under style :StyleNo whose
-- export was requested again. A NULL :StyleNo (the early-booking run) lists every priced group
-- and no request. The macros are conditions on the package P, each ending in "and ".
select Hotel, HolPack, Market, Operator, MaxCheckIn
from pg_temp.MerlinNewQry(cast(:StyleNo as smallint),
                          array(select P.RecID from CatalogPack P
                                where
&B2B -- publication for B2B
&B2C -- publication for B2C
&Market -- markets of the run
                                  true))
