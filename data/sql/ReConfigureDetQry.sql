-- session: Common, Periods
-- Merges the waiting periods of style :StyleNo per master row into the fewest periods (two
-- periods merge when they overlap or one begins on the day after the other ends), drops waiting
-- periods whose pair lost every price header, and makes a period that a merged range meets
-- exactly wait again. One statement: it all happens, or nothing (pg_temp.ReConfigureDet). Runs
-- one at a time with the batch; repeating it changes nothing more.
select pg_temp.ReConfigureDet(cast(:StyleNo as smallint))
