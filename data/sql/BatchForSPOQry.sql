-- session: Common, Periods
-- Turns the back office's waiting period requests (CatXMLExpDetBatch, Status 0) into waiting
-- periods of styles 6 and 5 and marks them done (pg_temp.BatchForSPO). One statement: it all
-- happens, or nothing. Runs one at a time with the reconfiguration; repeating it changes
-- nothing more.
select pg_temp.BatchForSPO()
