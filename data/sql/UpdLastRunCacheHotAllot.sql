-- session: Common
-- Stamps the time of a complete allotment-cache run on the empty market's row (the back office
-- pads the empty market to one blank in some databases: trailing blanks do not count).
update ParamSystem set LastRunCacheHotAllot = pg_temp.HbNow() where rtrim(Market) = ''
