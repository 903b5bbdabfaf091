-- Rebuilds the allotment cache of one hotel ('' = every hotel).
select dbo.usp_PrepareCacheHotelAllotments(:Hotel)
