-- session: Common, PriceListCommon, Style3Qry
-- The style-3 price list of package :CatPackId and hotel :Hotel: every priced line and
-- occupancy from today on (the window :MinCheckIn to :MaxCheckIn is accepted and ignored), with
-- early-booking prices when :WithEB is 1. One row: the document (NULL when nothing is priced)
-- and hasEB, read back into the in-out :hasEB. Reads pg_temp.Flights, which TmpFlightQry and
-- InsTmpFlight built for the package on this connection.
select "doc", "hasEB"
from pg_temp.Style3Qry(cast(:CatPackId as integer), cast(:Hotel as text),
                       cast(:MinCheckIn as timestamp), cast(:MaxCheckIn as timestamp),
                       cast(:WithEB as integer), cast(:hasEB as integer))
