-- session: Common, PriceListCommon, TourIndexQry
-- The TourIndex price list of package :CatPackId and hotel :Hotel for the check-in window
-- :MinCheckIn to :MaxCheckIn (a window that ends before now means every check-in), with
-- early-booking prices when :WithEB is 1 (:LatestEB 1 prefers the latest rule). One row: the
-- document (NULL when nothing is priced) and hasEB, read back into the in-out :hasEB. Reads
-- pg_temp.Flights, which TmpFlightQry and InsTmpFlight built for the package on this connection.
select "doc", "hasEB"
from pg_temp.TourIndexQry(cast(:CatPackId as integer), cast(:Hotel as text),
                          cast(:MinCheckIn as timestamp), cast(:MaxCheckIn as timestamp),
                          cast(:WithEB as integer), cast(:LatestEB as integer),
                          cast(:hasEB as integer))
