-- session: Common, PriceListCommon, TourIndexOnlyHotelQry
-- The only-hotel price list of package :CatPackId and hotel :Hotel: every line and occupancy
-- from today on, hidden rooms and boards included (the window :MinCheckIn to :MaxCheckIn is
-- accepted and ignored), with early-booking prices when :WithEB is 1. One row: the document
-- (NULL when nothing is priced) and hasEB, read back into the in-out :hasEB. Needs no flights.
select "doc", "hasEB"
from pg_temp.TourIndexOnlyHotelQry(cast(:CatPackId as integer), cast(:Hotel as text),
                                   cast(:MinCheckIn as timestamp), cast(:MaxCheckIn as timestamp),
                                   cast(:WithEB as integer), cast(:hasEB as integer))
