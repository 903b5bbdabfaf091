-- session: PriceListCommon
-- Empties the session table pg_temp.Flights (creating it in a new session) that InsTmpFlight
-- fills with the flights of one package and the price-list templates read on the same
-- connection; ends by selecting it.
select pg_temp.EmptyFlights();
select * from pg_temp.Flights order by Flight, Date
